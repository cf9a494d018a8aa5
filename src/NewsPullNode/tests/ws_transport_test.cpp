/*
 * Tests how WsTransportConf reads an axis-style configuration: which transport receivers named
 * http and https it keeps, with the numbers of their port and statusPort parameters, from a string
 * or a file. Each table row pairs an XML text with the expected Describe of m_http and m_https.
 * When parsing fails, a CException with code 0, the file name kFile and a non-empty message is
 * expected, and whatever was read before the failure stays in the object. A last test checks that
 * one object parses again after a failed parse.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/CException.h"
#include "src/NewsPullNode/WsTransportConf.h"
#include "testsupport/TempDir.h"

namespace {

using PEMB::CException;
using PEMB::TransportReceiver;
using PEMB::WsTransportConf;

// The file name that every CException from the parser is expected to report.
const char kFile[] = "src/Common/WsTransportSaxHandler";

// "-" for a receiver not found, else "port/statusPort".
std::string Describe(const boost::shared_ptr<TransportReceiver>& receiver) {
  // Null means no receiver of that name was found; otherwise, for example, port 8080 and
  // statusPort 6060 give "8080/6060".
  if (!receiver) return "-";
  return std::to_string(receiver->port) + "/" + std::to_string(receiver->statusPort);
}

// Builds one transportReceiver element with a fixed class and the two parameters the parser reads;
// an empty string gives an element with empty text.
std::string Receiver(const std::string& name, const std::string& port,
                     const std::string& statusPort) {
  return "<transportReceiver name='" + name + "' class='x.Receiver'>" + "<parameter name='port'>" +
         port + "</parameter>" + "<parameter name='statusPort'>" + statusPort +
         "</parameter></transportReceiver>";
}

// One table row: a name for failure messages, the XML to parse, and the expected Describe of the
// http and the https receiver.
struct Case {
  const char* name;
  std::string xml;
  const char* http;
  const char* https;
};

// The rows fix these rules: names and parameter names match without regard to case or namespace
// prefix; a port is read from its leading digits ("80x" gives 80; empty, "p80" or " 80" give 0); a
// missing parameter gives 0, as "5/0" shows; a value too large for int is capped at 2147483647.
TEST(WsTransportConf, FindsTheHttpAndHttpsReceivers) {
  const Case cases[] = {
      {"HTTP in capitals and https",
       "<axisconfig>" + Receiver("HTTP", "8080", "6060") + Receiver("https", "8080", "6060") +
           "</axisconfig>",
       "8080/6060", "8080/6060"},
      {"names and values in any case, with a namespace prefix",
       "<c:axisconfig xmlns:c='urn:c'><c:TRANSPORTRECEIVER c:NAME='Https'>"
       "<c:Parameter c:Name='STATUSPORT'>7</c:Parameter><c:parameter name='Port'>8</c:parameter>"
       "</c:TRANSPORTRECEIVER></c:axisconfig>",
       "-", "8/7"},
      {"an empty port", "<c>" + Receiver("http", "", "6060") + "</c>", "0/6060", "-"},
      {"a port beginning with a letter", "<c>" + Receiver("http", "p80", "6060") + "</c>", "0/6060",
       "-"},
      {"a port beginning with a space", "<c>" + Receiver("http", " 80", " 60") + "</c>", "0/0",
       "-"},
      {"a port with trailing text", "<c>" + Receiver("http", "80x", "60 ") + "</c>", "80/60", "-"},
      {"a receiver without a name is read and dropped",
       "<c><transportReceiver class='x'><parameter name='port'>1</parameter>"
       "</transportReceiver></c>",
       "-", "-"},
      {"other receivers and parameters change nothing",
       "<c><parameter name='port'>1</parameter>" + Receiver("tcp", "2", "3") +
           "<transportReceiver name='http'><parameter name='host'>4</parameter>"
           "<parameter name='port'>5</parameter></transportReceiver>"
           "<parameter name='statusPort'>6</parameter></c>",
       "5/0", "-"},
      {"a later receiver of the same name replaces the earlier",
       "<c>" + Receiver("http", "1", "2") + Receiver("http", "3", "") + "</c>", "3/0", "-"},
      {"only the first name attribute names the receiver",
       "<c><transportReceiver name='http' x:name='https' xmlns:x='urn:x'>"
       "<parameter name='port'>9</parameter></transportReceiver></c>",
       "9/0", "-"},
      {"a parameter inside an unknown element of a receiver still counts",
       "<c><transportReceiver name='https'><group><parameter name='port'>4</parameter></group>"
       "</transportReceiver></c>",
       "-", "4/0"},
      {"a child element of a parameter clears its flags",
       "<c><transportReceiver name='http'><parameter name='port'>1<!-- c --><b/>23</parameter>"
       "</transportReceiver></c>",
       "0/0", "-"},
      {"a number past the range of int", "<c>" + Receiver("http", "99999999999", "1") + "</c>",
       "2147483647/1", "-"},
  };
  for (const Case& c : cases) {
    // A fresh object for each row, so that receivers found in one row cannot carry over into the
    // next.
    WsTransportConf conf;
    EXPECT_NO_THROW(conf.parseFromString(c.xml)) << c.name;
    EXPECT_EQ(Describe(conf.m_http), c.http) << c.name;
    EXPECT_EQ(Describe(conf.m_https), c.https) << c.name;
  }
}

TEST(WsTransportConf, FaultsAreCodeZeroAndKeepWhatWasRead) {
  pemb_test::TempDir dir;
  // The file holds a number that would be a valid port; the entity row expects 0/0, so its
  // contents must never reach the port.
  const std::string secret = dir.writeFile("secret.txt", "4242");
  // In the cut-off row, the http receiver was complete before the break, and the https receiver
  // had begun, so it exists with both numbers at 0.
  const Case cases[] = {
      {"cut off", "<c>" + Receiver("http", "80", "81") + "<transportReceiver name='https'><para",
       "80/81", "0/0"},
      {"empty", "", "-", "-"},
      {"not XML", "port=80", "-", "-"},
      {"an external entity is not read",
       "<!DOCTYPE c [<!ENTITY p SYSTEM 'file://" + secret +
           "'>]><c><transportReceiver name='http'><parameter name='port'>&p;</parameter>"
           "</transportReceiver></c>",
       "0/0", "-"},
  };
  for (const Case& c : cases) {
    WsTransportConf conf;
    try {
      conf.parseFromString(c.xml);
      // Reached only if the parse returned, which no row here allows.
      ADD_FAILURE() << c.name << ": parsed";
    } catch (const CException& e) {
      EXPECT_EQ(e.getErrorCode(), 0) << c.name;
      EXPECT_EQ(e.getFileName(), kFile) << c.name;
      EXPECT_FALSE(e.getMessage().empty()) << c.name;
    }
    // Checked after the catch, so that receivers read before the error must survive it.
    EXPECT_EQ(Describe(conf.m_http), c.http) << c.name;
    EXPECT_EQ(Describe(conf.m_https), c.https) << c.name;
  }
}

TEST(WsTransportConf, ReadsFilesAndRefusesMissingOrEmptyOnes) {
  pemb_test::TempDir dir;
  dir.writeFile("axis2.xml", "<?xml version='1.0'?>\n<axisconfig name='server'>\n  " +
                                 Receiver("http", "8080", "6060") + "\n</axisconfig>\n");
  dir.writeFile("empty.xml", "");
  WsTransportConf conf;
  conf.parseFromFile(dir.file("axis2.xml"));
  EXPECT_EQ(Describe(conf.m_http), "8080/6060");
  // A missing file and an empty file must both fail with the same message, "Invalid input file",
  // before any XML is read.
  for (const std::string& path : {dir.file("missing.xml"), dir.file("empty.xml")}) {
    try {
      conf.parseFromFile(path);
      ADD_FAILURE() << path << ": parsed";
    } catch (const CException& e) {
      EXPECT_EQ(e.getErrorCode(), 0) << path;
      EXPECT_EQ(e.getMessage(), "Invalid input file") << path;
      EXPECT_EQ(e.getFileName(), kFile) << path;
    }
  }
}

// Each parse starts and ends its own use of xerces-c, also when it fails, so
// parses in a row work.
TEST(WsTransportConf, ParsesInARowAfterAFault) {
  WsTransportConf conf;
  // The parse that fails comes first, so the next parse shows that the failure left nothing behind
  // that blocks later parses.
  EXPECT_THROW(conf.parseFromString("<c>"), CException);
  conf.parseFromString("<c>" + Receiver("https", "1", "2") + "</c>");
  EXPECT_EQ(Describe(conf.m_https), "1/2");
}

}  // namespace
