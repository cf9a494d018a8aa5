// The feed reader as the web-feed node runs it: the request is a text-model
// document, the reader is the built jar started through the installation's
// jre/bin/java script by NPServiceAPIJar, feeds come from a local HTTP server
// (or a file address), and the result is read back with libNPAtom.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/crc.hpp>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "common/CMessage.h"
#include "src/NewsPullNode/NPAtom/NPAtom.h"
#include "src/NewsPullNode/NPServiceAPIJar.h"
#include "src/NewsPullNode/tests/RecordingProcessCallback.h"
#include "testsupport/LocalHttpServer.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/TempDir.h"
#include "testsupport/UtcTime.h"
#include "vornml/src/VORNML.h"

namespace {

namespace fs = std::filesystem;
using pemb_test::LocalHttpServer;

struct Settings {
  int maxRecords = 0;
  bool reuse = false;
};

// Milliseconds since the epoch of a UTC wall-clock time, as decimal text.
std::string UtcMillis(int year, int month, int day, int hour, int minute, int second,
                      int millis = 0) {
  return std::to_string(pemb_test::UtcSeconds(year, month, day, hour, minute, second) * 1000 +
                        millis);
}

std::string Rss2(const std::string& items) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<rss version=\"2.0\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><channel>"
         "<title>Channel</title>" +
         items + "</channel></rss>";
}

std::string Item(const std::string& title) { return "<item><title>" + title + "</title></item>"; }

// A gzip reply of text made of pieces: bytes as given, and a unit of one to
// four bytes repeated, coded as back-references, so that tens of megabytes
// take a few hundred kilobytes (one block of fixed codes).
class GzipWriter {
 public:
  GzipWriter() {
    out_ = std::string("\x1f\x8b\x08\0\0\0\0\0\0\xff", 10);
    Bits(1, 1);  // the last block
    Bits(1, 2);  // fixed codes
  }

  GzipWriter& Text(const std::string& text) {
    for (char c : text) Literal(static_cast<unsigned char>(c));
    crc_.process_bytes(text.data(), text.size());
    size_ += static_cast<uint32_t>(text.size());
    return *this;
  }

  GzipWriter& Repeat(const std::string& unit, size_t times) {
    const size_t total = unit.size() * times;
    size_t done = 0;
    for (; done < unit.size(); ++done) Literal(static_cast<unsigned char>(unit[done]));
    for (; total - done >= 258; done += 258) {
      Code(0xC5, 8);                                    // length 258
      Code(static_cast<uint32_t>(unit.size() - 1), 5);  // distance: one unit back
    }
    for (; done < total; ++done) Literal(static_cast<unsigned char>(unit[done % unit.size()]));
    const size_t perChunk = 65536 / unit.size();
    std::string chunk;
    for (size_t i = 0; i < perChunk; ++i) chunk += unit;
    for (size_t left = times; left > 0;) {
      const size_t n = std::min(left, perChunk);
      crc_.process_bytes(chunk.data(), n * unit.size());
      left -= n;
    }
    size_ += static_cast<uint32_t>(total);
    return *this;
  }

  std::string Finish() {
    Code(0, 7);  // end of block
    if (held_ > 0) Bits(0, 8 - held_);
    Word(crc_.checksum());
    Word(size_);
    return out_;
  }

 private:
  // Deflate packs values from the low bit up, Huffman codes from their top bit.
  void Bits(uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
      acc_ |= ((value >> i) & 1u) << held_;
      if (++held_ == 8) {
        out_ += static_cast<char>(acc_);
        acc_ = 0;
        held_ = 0;
      }
    }
  }
  void Code(uint32_t code, int length) {
    for (int i = length - 1; i >= 0; --i) Bits((code >> i) & 1u, 1);
  }
  void Literal(unsigned char c) {
    if (c < 144) {
      Code(0x30 + c, 8);
    } else {
      Code(0x190 + (c - 144), 9);
    }
  }
  void Word(uint32_t value) {
    for (int i = 0; i < 4; ++i) out_ += static_cast<char>((value >> (8 * i)) & 0xFF);
  }

  std::string out_;
  uint32_t acc_ = 0;
  int held_ = 0;
  boost::crc_32_type crc_;
  uint32_t size_ = 0;
};

// The reader installed as the node finds it: module directory D three levels
// below the installation, D/lib holding the jar, <installation>/jre/bin/java
// the runtime script.
class FeedReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    moduleDir_ = root_.path() + "/ext/bin/vorn.PEMBServer";
    fs::create_directories(moduleDir_ + "/lib");
    fs::create_directories(root_.path() + "/jre/bin");
    fs::copy_file(PEMB_FEEDREADER_JAVA_SCRIPT, root_.path() + "/jre/bin/java");
    fs::permissions(root_.path() + "/jre/bin/java",
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                        fs::perms::others_read | fs::perms::others_exec);
    fs::create_symlink(PEMB_FEEDREADER_JAR, moduleDir_ + "/lib/ardel-vorn-ry-newspull-2.4.0.jar");
    sessionDir_ = root_.path() + "/session";
    fs::create_directories(sessionDir_);
  }

  // The request as the node writes it.
  std::string Request(const std::vector<std::string>& urls, const Settings& settings) {
    PEMB::VORNML document;
    document.applicationName = "PEMB";
    document.sessionId = "42";
    auto service = document.addTextService("NEWSPULL");
    int n = 0;
    for (const std::string& url : urls) {
      auto channel = service->addParameter("Channel" + std::to_string(++n));
      channel->addParameter("Url", url);
      for (const char* name : {"Title", "ShortDescription", "Description", "Author", "Contributor",
                               "PublishedDate", "ModifiedDate", "StartRecord"}) {
        channel->addParameter(name, "");
      }
    }
    auto general = service->addParameter("General");
    general->addParameter("RecentEntries", 0);
    general->addParameter("MaxRecordsPerURL", settings.maxRecords);
    general->addParameter("ReUseNewsPulls", settings.reuse ? 1 : 0);
    general->addParameter("ReUseNewsPullsLabel", settings.reuse ? "label" : "null");
    general->addParameter("SessionUserName", "Ambrel");
    general->addParameter("SessionRole", "NewsPull");
    general->addParameter("SessionDir", sessionDir_);
    general->addParameter("HtmlAlg", "None");
    std::string text;
    document.writeToString(text);
    return text;
  }

  // One fetch through the service; the result parsed into `atom_`.
  void Fetch(const std::vector<std::string>& urls, const Settings& settings = Settings()) {
    PEMB::NPServiceAPIJar service;
    recorder_.reports.clear();
    service.setCallBack(recorder_);
    service.getBlogData("42", Request(urls, settings), moduleDir_, result_);
    ASSERT_FALSE(result_.empty()) << "no result; messages: " << Messages();
    atom_ = PEMB::NPAtom();
    atom_.parseFromString(result_);
  }

  std::string Messages() const {
    std::string out;
    for (const pemb_test::Report& r : recorder_.reports) {
      out += "[" + std::to_string(std::get<1>(r)) + "] " + std::get<2>(r) + "\n";
    }
    return out;
  }

  // The texts of the messages of one level, in the order they came.
  std::vector<std::string> Texts(PEMB::CMessage::EMsgLevel level) const {
    std::vector<std::string> out;
    for (const pemb_test::Report& r : recorder_.reports) {
      if (std::get<1>(r) == level) out.push_back(std::get<2>(r));
    }
    return out;
  }

  const std::vector<boost::shared_ptr<PEMB::Entry>>& entries() const { return atom_.m_entries; }

  pemb_test::TempDir root_;
  std::string moduleDir_;
  std::string sessionDir_;
  pemb_test::RecordingProcessCallback recorder_;
  std::string result_;
  PEMB::NPAtom atom_;
};

TEST_F(FeedReaderTest, SeveralChannelsLimitAndMissingFeed) {
  LocalHttpServer server;
  server.serve("/a.xml", Rss2(Item("a1") + Item("a2") + Item("a3")), "application/rss+xml");
  server.serve("/b.xml",
               "<feed xmlns=\"http://www.w3.org/2005/Atom\"><entry><title>b1</title></entry>"
               "<entry><title>b2</title></entry><entry><title>b3</title></entry></feed>",
               "application/atom+xml");
  ASSERT_NO_FATAL_FAILURE(
      Fetch({server.url("/a.xml"), server.url("/gone.xml"), server.url("/b.xml"), ""},
            Settings{2, false}));

  ASSERT_EQ(entries().size(), 6u) << result_;
  EXPECT_EQ(entries()[0]->title, "a1");
  EXPECT_EQ(entries()[1]->title, "a2");
  EXPECT_EQ(entries()[2]->problem_type, 2);
  EXPECT_NE(entries()[2]->problem_msg.find("Channel2"), std::string::npos);
  EXPECT_NE(entries()[2]->problem_msg.find(server.url("/gone.xml")), std::string::npos);
  EXPECT_NE(entries()[2]->problem_msg.find("404"), std::string::npos);
  EXPECT_EQ(entries()[3]->title, "b1");
  EXPECT_EQ(entries()[4]->title, "b2");
  EXPECT_EQ(entries()[5]->problem_type, 2);
  EXPECT_NE(entries()[5]->problem_msg.find("Channel4"), std::string::npos);
  EXPECT_EQ(Texts(PEMB::CMessage::MSG_PROGRESS).size(), 4u) << Messages();
  EXPECT_TRUE(Texts(PEMB::CMessage::MSG_WARNING).empty()) << Messages();

  // 0: no limit.
  ASSERT_NO_FATAL_FAILURE(Fetch({server.url("/a.xml")}));
  EXPECT_EQ(entries().size(), 3u) << result_;
}

// One channel per format, each feed holding one entry with the same fields.
TEST_F(FeedReaderTest, ReadsEveryFeedFormat) {
  struct Case {
    const char* name;
    std::string feed;
    std::string content;
  };
  const std::string rssItem =
      "<item><title>T</title><description>S</description><author>A</author>"
      "<pubDate>Sat, 03 Jan 2004 18:30:02 GMT</pubDate></item>";
  const std::string rdfItem =
      "<item rdf:about=\"x\"><title>T</title><description>S</description>"
      "<dc:creator>A</dc:creator><dc:date>2004-01-03T18:30:02Z</dc:date></item>";
  const Case cases[] = {
      {"RSS 0.91 with its DOCTYPE",
       "<?xml version=\"1.0\"?>\n<!DOCTYPE rss PUBLIC \"-//Netscape Communications//DTD RSS "
       "0.91//EN\" \"http://127.0.0.1:1/rss-0.91.dtd\">\n<rss version=\"0.91\"><channel>" +
           rssItem + "</channel></rss>",
       "S"},
      {"RSS 0.92", "<rss version=\"0.92\"><channel>" + rssItem + "</channel></rss>", "S"},
      {"RSS 2.0 with content:encoded",
       "<rss version=\"2.0\" xmlns:content=\"http://purl.org/rss/1.0/modules/content/\">"
       "<channel><item><title>T</title><description>S</description><author>A</author>"
       "<content:encoded><![CDATA[<p>C</p>]]></content:encoded>"
       "<pubDate>Sat, 03 Jan 2004 18:30:02 GMT</pubDate></item></channel></rss>",
       "<p>C</p>"},
      {"RSS 2.0 with dcterms:issued",
       "<rss version=\"2.0\" xmlns:dcterms=\"http://purl.org/dc/terms/\"><channel><item>"
       "<title>T</title><description>S</description><author>A</author>"
       "<dcterms:issued>2004-01-03T18:30:02Z</dcterms:issued></item></channel></rss>",
       "S"},
      {"RSS 1.0",
       "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
       "xmlns=\"http://purl.org/rss/1.0/\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
       "<channel rdf:about=\"c\"><title>Not an entry</title></channel>" +
           rdfItem + "</rdf:RDF>",
       "S"},
      {"RSS 0.90",
       "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
       "xmlns=\"http://my.netscape.com/rdf/simple/0.9/\" "
       "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><channel><title>Not an entry</title>"
       "</channel>" +
           rdfItem + "</rdf:RDF>",
       "S"},
      {"Atom 0.3",
       "<feed version=\"0.3\" xmlns=\"http://purl.org/atom/ns#\"><title>Not an entry</title>"
       "<entry><title mode=\"escaped\">T</title><summary>S</summary><author><name>A</name>"
       "</author><issued>2004-01-03T19:30:02+01:00</issued>"
       "<modified>2004-01-03T18:30:02Z</modified></entry></feed>",
       ""},
      {"Atom 1.0",
       "<feed xmlns=\"http://www.w3.org/2005/Atom\"><title>Not an entry</title>"
       "<entry><title type=\"text\">T</title><summary>S</summary><author><name>A</name>"
       "</author><published>2004-01-03T18:30:02Z</published>"
       "<updated>2004-01-03T18:30:02.000Z</updated></entry></feed>",
       ""},
  };
  LocalHttpServer server;
  std::vector<std::string> urls;
  int n = 0;
  for (const Case& c : cases) {
    const std::string path = "/feed" + std::to_string(n++) + ".xml";
    server.serve(path, c.feed, "text/xml");
    urls.push_back(server.url(path));
  }
  ASSERT_NO_FATAL_FAILURE(Fetch(urls));

  ASSERT_EQ(entries().size(), std::size(cases)) << result_;
  const std::string when = UtcMillis(2004, 1, 3, 18, 30, 2);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const PEMB::Entry& e = *entries()[i];
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(e.problem_type, 0) << e.problem_msg;
    EXPECT_EQ(e.title, "T");
    EXPECT_EQ(e.summary, "S");
    EXPECT_EQ(e.content, cases[i].content);
    EXPECT_EQ(e.published, when);
    EXPECT_EQ(e.updated, when);
    EXPECT_EQ(e.authors, std::vector<std::string>{"A"});
  }
  // The DOCTYPE's DTD was never asked for (its address is a closed port).
  EXPECT_TRUE(Texts(PEMB::CMessage::MSG_WARNING).empty()) << Messages();
}

TEST_F(FeedReaderTest, DatesAsFeedsWriteThem) {
  struct Case {
    const char* text;
    std::string millis;  // "" for a date the reader cannot read
  };
  const Case cases[] = {
      {"Sat, 03 Jan 2004 18:30:02 GMT", UtcMillis(2004, 1, 3, 18, 30, 2)},
      {"3 Jan 2004 18:30:02 +0100", UtcMillis(2004, 1, 3, 17, 30, 2)},
      {"Sat, 3 Jan 04 18:30:02 EST", UtcMillis(2004, 1, 3, 23, 30, 2)},
      {"3 January 2004 18:30 Z", UtcMillis(2004, 1, 3, 18, 30, 0)},
      {"03 jan 99 06:00:00 PDT", UtcMillis(1999, 1, 3, 13, 0, 0)},
      {"Tuesday, 9 Nov 2010 10:00:00 CET", UtcMillis(2010, 11, 9, 9, 0, 0)},
      {"1 Feb 1960 00:00:00 UT", UtcMillis(1960, 2, 1, 0, 0, 0)},
      {"2003-12-13T18:30:02Z", UtcMillis(2003, 12, 13, 18, 30, 2)},
      {"2003-12-13T18:30:02.25+01:00", UtcMillis(2003, 12, 13, 17, 30, 2, 250)},
      {"2003-12-13T18:30:02.123456-05:00", UtcMillis(2003, 12, 13, 23, 30, 2, 123)},
      {"2003-12-13T18:30+05:30", UtcMillis(2003, 12, 13, 13, 0, 0)},
      {"2003-12-13", UtcMillis(2003, 12, 13, 0, 0, 0)},
      {"yesterday", ""},
      {"", ""},
  };
  std::string items;
  for (const Case& c : cases) {
    items += std::string("<item><title>x</title><pubDate>") + c.text + "</pubDate></item>";
  }
  LocalHttpServer server;
  server.serve("/dates.xml", Rss2(items), "text/xml");
  ASSERT_NO_FATAL_FAILURE(Fetch({server.url("/dates.xml")}));

  ASSERT_EQ(entries().size(), std::size(cases)) << result_;
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(entries()[i]->published, cases[i].millis) << "\"" << cases[i].text << "\"";
    EXPECT_EQ(entries()[i]->updated, cases[i].millis) << "\"" << cases[i].text << "\"";
  }
}

TEST_F(FeedReaderTest, ReUseReadsTheKeptFeedWithTheServerStopped) {
  LocalHttpServer server;
  server.serve("/kept.xml", Rss2(Item("k1") + Item("k2")), "text/xml");
  const std::string url = server.url("/kept.xml");
  ASSERT_NO_FATAL_FAILURE(Fetch({url}, Settings{0, true}));
  ASSERT_EQ(entries().size(), 2u) << result_;
  EXPECT_EQ(server.hits("/kept.xml"), 1);
  server.stop();

  ASSERT_NO_FATAL_FAILURE(Fetch({url}, Settings{0, true}));
  ASSERT_EQ(entries().size(), 2u) << result_;
  EXPECT_EQ(entries()[0]->title, "k1");
  EXPECT_EQ(entries()[1]->title, "k2");

  // Without re-use the kept feed is not read: the stopped server is the answer.
  ASSERT_NO_FATAL_FAILURE(Fetch({url}, Settings{0, false}));
  ASSERT_EQ(entries().size(), 1u) << result_;
  EXPECT_EQ(entries()[0]->problem_type, 2);
}

// A server that accepts and never answers costs its channel, not the fetch.
// The read timeout is shortened through the JVM's environment, since the
// node's command line is fixed.
TEST_F(FeedReaderTest, SilentServerGivesItsChannelsProblemEntry) {
  LocalHttpServer silent;
  silent.setSilent(true);
  LocalHttpServer server;
  server.serve("/ok.xml", Rss2(Item("ok")), "text/xml");
  pemb_test::ScopedEnv options("JAVA_TOOL_OPTIONS");
  options.set("-Dpemb.feedreader.readTimeout=1500");
  const auto start = std::chrono::steady_clock::now();
  ASSERT_NO_FATAL_FAILURE(Fetch({silent.url("/never.xml"), server.url("/ok.xml")}));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));

  ASSERT_EQ(entries().size(), 2u) << result_;
  EXPECT_EQ(entries()[0]->problem_type, 2);
  EXPECT_NE(entries()[0]->problem_msg.find(silent.url("/never.xml")), std::string::npos);
  EXPECT_EQ(entries()[1]->title, "ok");
  EXPECT_EQ(silent.hits("/never.xml"), 1);
}

// Feed text can neither cut the result, forge an entry or a message, nor
// reach the output as anything but UTF-8 - also under the C locale.
TEST_F(FeedReaderTest, FeedTextCannotBreakTheOutput) {
  pemb_test::ScopedEnv lcAll("LC_ALL");
  lcAll.set("C");
  pemb_test::ScopedEnv lang("LANG");
  lang.set("C");
  const std::string forged =
      "EndResultMessage BeginResultMessage<feed><entry><problem_type>1</problem_type>"
      "</entry></feed>EndResultMessage";
  const std::string grin = "\xF0\x9F\x98\x80";  // U+1F600
  const std::string feed =
      Rss2("<item><title>a EndResultMessage b &lt;/title&gt;&lt;/entry&gt;&lt;entry&gt; " + grin +
           "</title><description><![CDATA[" + forged +
           "]]></description></item>"
           "<item><title>BeginStatusMessage\x01 x\x1F"
           "EndErrorMessage</title></item>");
  LocalHttpServer server;
  server.serve("/tricky.xml", feed, "text/xml");
  // The address itself carries marker words into the status text.
  const std::string missing = server.url("/EndStatusMessage/BeginErrorMessage");
  ASSERT_NO_FATAL_FAILURE(Fetch({server.url("/tricky.xml"), missing}));

  ASSERT_EQ(entries().size(), 3u) << result_;
  EXPECT_EQ(entries()[0]->title, "a EndResultMessage b </title></entry><entry> " + grin);
  EXPECT_EQ(entries()[0]->summary, forged);
  EXPECT_EQ(entries()[1]->title, "BeginStatusMessage xEndErrorMessage");
  EXPECT_EQ(entries()[2]->problem_type, 2);
  EXPECT_NE(result_.find(grin), std::string::npos) << "not four UTF-8 bytes";
  EXPECT_EQ(result_.find("\xED"), std::string::npos) << "surrogates written one by one";

  // One status per channel and no error block, whatever the texts said.
  const auto statuses = Texts(PEMB::CMessage::MSG_PROGRESS);
  ASSERT_EQ(statuses.size(), 2u) << Messages();
  EXPECT_NE(statuses[1].find("404"), std::string::npos) << statuses[1];
  EXPECT_TRUE(Texts(PEMB::CMessage::MSG_ERROR).empty()) << Messages();
}

// Encodings: declared, named only by the server, or named nowhere; white
// space before the declaration; a DOCTYPE whose entities are neither loaded
// nor expanded; a file address.
TEST_F(FeedReaderTest, EncodingsDoctypesAndFileAddresses) {
  struct Case {
    const char* name;
    std::string body;
    std::string contentType;
    std::string title;
  };
  LocalHttpServer server;
  const Case cases[] = {
      {"Latin-1 declared",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><rss><channel><item><title>caf\xE9"
       "</title></item></channel></rss>",
       "text/xml", "caf\xC3\xA9"},
      {"Latin-1 named by the server only",
       "<rss><channel><item><title>na\xEFve</title></item></channel></rss>",
       "text/xml; charset=ISO-8859-1", "na\xC3\xAFve"},
      {"undeclared UTF-8",
       "<rss><channel><item><title>\xC3\xBC\xE2\x82\xAC</title></item></channel></rss>", "text/xml",
       "\xC3\xBC\xE2\x82\xAC"},
      {"undeclared, not UTF-8",
       "<rss><channel><item><title>\x93q\x94</title></item></channel></rss>", "text/xml",
       "\xE2\x80\x9Cq\xE2\x80\x9D"},
      {"white space before the declaration", "\n  \r\n" + Rss2(Item("spaced")), "text/xml",
       "spaced"},
      {"DOCTYPE with entities",
       "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY inner \"EXPANDED\">"
       "<!ENTITY outer SYSTEM \"" +
           server.url("/secret") +
           "\">]><rss><channel><item><title>a&inner;&outer;b</title>"
           "</item></channel></rss>",
       "text/xml", "ab"},
  };
  std::vector<std::string> urls;
  int n = 0;
  for (const Case& c : cases) {
    const std::string path = "/enc" + std::to_string(n++) + ".xml";
    server.serve(path, c.body, c.contentType);
    urls.push_back(server.url(path));
  }
  urls.push_back("file://" + root_.writeFile("local.xml", Rss2(Item("from a file"))));
  ASSERT_NO_FATAL_FAILURE(Fetch(urls));

  ASSERT_EQ(entries().size(), std::size(cases) + 1) << result_;
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(entries()[i]->title, cases[i].title) << cases[i].name << ": " << result_;
  }
  EXPECT_EQ(entries().back()->title, "from a file");
  EXPECT_EQ(server.hits("/secret"), 0);
}

// Nesting as deep as the parser takes, in text and in Atom XHTML: the deep
// entries are read whole and the channel after them keeps its entry.
TEST_F(FeedReaderTest, DeepNestingIsReadWhole) {
  std::string open;
  std::string close;
  for (int i = 0; i < 20000; ++i) {
    open += "<b>";
    close += "</b>";
  }
  LocalHttpServer server;
  server.serve("/deep.xml",
               Rss2("<item><title>" + open + "deep" + close + "</title><description>" + open +
                    "text" + close + "</description></item>"),
               "text/xml");
  server.serve("/deep-atom.xml",
               "<feed xmlns=\"http://www.w3.org/2005/Atom\"><entry><title>x</title>"
               "<content type=\"xhtml\"><div xmlns=\"http://www.w3.org/1999/xhtml\">" +
                   open + "deep" + close + "</div></content></entry></feed>",
               "application/atom+xml");
  server.serve("/ok.xml", Rss2(Item("ok")), "text/xml");
  ASSERT_NO_FATAL_FAILURE(
      Fetch({server.url("/deep.xml"), server.url("/deep-atom.xml"), server.url("/ok.xml")}));

  ASSERT_EQ(entries().size(), 3u) << Messages();
  EXPECT_EQ(entries()[0]->title, "deep");
  EXPECT_EQ(entries()[0]->summary, "text");
  EXPECT_EQ(entries()[1]->content,
            "<b xmlns=\"http://www.w3.org/1999/xhtml\">" + open.substr(3) + "deep" + close);
  EXPECT_EQ(entries()[2]->title, "ok");
  EXPECT_TRUE(Texts(PEMB::CMessage::MSG_ERROR).empty()) << Messages();
}

// 30 MB of '<' in a gzip reply of 190 KB, four times that escaped, stops at
// what one channel may add: one warning naming the limit, and the good
// feed's entries are kept.
TEST_F(FeedReaderTest, ChannelPastItsLimitIsStoppedWithAWarning) {
  LocalHttpServer server;
  server.serve("/escaped.xml",
               GzipWriter()
                   .Text("<rss><channel><item><title>bomb</title><description><![CDATA[")
                   .Repeat("<", 30000000)
                   .Text("]]></description></item></channel></rss>")
                   .Finish(),
               "text/xml", 200, "gzip");
  server.serve("/ok.xml", Rss2(Item("ok1") + Item("ok2")), "text/xml");
  ASSERT_NO_FATAL_FAILURE(Fetch({server.url("/escaped.xml"), server.url("/ok.xml")}));

  ASSERT_EQ(entries().size(), 3u) << Messages();
  EXPECT_EQ(entries()[0]->problem_type, 2);
  EXPECT_NE(entries()[0]->problem_msg.find("Channel1"), std::string::npos);
  EXPECT_NE(entries()[0]->problem_msg.find("limit of 16777216 bytes"), std::string::npos)
      << entries()[0]->problem_msg;
  EXPECT_EQ(entries()[1]->title, "ok1");
  EXPECT_EQ(entries()[2]->title, "ok2");
  EXPECT_TRUE(Texts(PEMB::CMessage::MSG_ERROR).empty()) << Messages();
}

// A feed's text quoted by the parser's message is cut in the warning and the
// status: three feeds whose messages would each quote 17 MB (past a third of
// what the whole result may hold) leave room for the good channel after them.
TEST_F(FeedReaderTest, MessagesQuotingAFeedAreCut) {
  LocalHttpServer server;
  const std::string huge = GzipWriter()
                               .Text("<rss><channel><title>&#")
                               .Repeat("1", 17000000)
                               .Text(";</title></channel></rss>")
                               .Finish();
  std::vector<std::string> urls;
  for (const char* path : {"/quoted1.xml", "/quoted2.xml", "/quoted3.xml"}) {
    server.serve(path, huge, "text/xml", 200, "gzip");
    urls.push_back(server.url(path));
  }
  server.serve("/ok.xml", Rss2(Item("ok1") + Item("ok2")), "text/xml");
  urls.push_back(server.url("/ok.xml"));
  ASSERT_NO_FATAL_FAILURE(Fetch(urls));

  const std::string ellipsis = "\xE2\x80\xA6";
  ASSERT_EQ(entries().size(), 5u) << Messages().substr(0, 2000);
  const auto statuses = Texts(PEMB::CMessage::MSG_PROGRESS);
  ASSERT_EQ(statuses.size(), 4u);
  for (int i = 0; i < 3; ++i) {
    const std::string& warning = entries()[i]->problem_msg;
    SCOPED_TRACE(warning.substr(0, 200));
    EXPECT_EQ(entries()[i]->problem_type, 2);
    EXPECT_NE(warning.find("Channel" + std::to_string(i + 1)), std::string::npos);
    EXPECT_NE(warning.find("&#1111111111"), std::string::npos);
    EXPECT_LT(warning.size(), 1500u);
    EXPECT_EQ(warning.rfind(ellipsis), warning.size() - ellipsis.size());
    EXPECT_LT(statuses[i].size(), 1500u);
  }
  EXPECT_EQ(entries()[3]->title, "ok1");
  EXPECT_EQ(entries()[4]->title, "ok2");
  EXPECT_TRUE(Texts(PEMB::CMessage::MSG_ERROR).empty()) << Messages().substr(0, 2000);
}

// An address is quoted cut too, in the channel's name for its messages and in
// an exception's message that quotes it again.
TEST_F(FeedReaderTest, MessagesQuotingALongAddressAreCut) {
  const std::string ellipsis = "\xE2\x80\xA6";
  const struct {
    const char* name;
    std::string url;
    const char* why;
  } cases[] = {
      {"missing file", "file://" + root_.path() + "/" + std::string(5000, 'a'), "no such file"},
      {"no address", "http://127.0.0.1/ " + std::string(5000, 'b'), "not an address"},
  };
  std::vector<std::string> urls;
  for (const auto& c : cases) urls.push_back(c.url);
  ASSERT_NO_FATAL_FAILURE(Fetch(urls));

  ASSERT_EQ(entries().size(), std::size(cases)) << result_.substr(0, 2000);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string& warning = entries()[i]->problem_msg;
    SCOPED_TRACE(cases[i].name + (": " + warning.substr(0, 200)));
    EXPECT_EQ(entries()[i]->problem_type, 2);
    EXPECT_NE(warning.find(cases[i].url.substr(0, 900)), std::string::npos);
    EXPECT_NE(warning.find(ellipsis + ")"), std::string::npos);
    EXPECT_NE(warning.find(cases[i].why), std::string::npos);
    EXPECT_LT(warning.size(), 2500u);
  }
}

// What reading a channel sets up on first use is set up before the first
// channel, while the heap is empty: a class whose initialisation failed for
// want of memory inside a channel would stay unusable for every later one.
// The JVM's log of class initialisations shows the order.
TEST_F(FeedReaderTest, ChannelClassesAreReadyBeforeTheFirstChannel) {
  const std::string log = root_.path() + "/init.log";
  pemb_test::ScopedEnv options("JAVA_TOOL_OPTIONS");
  options.set("-Xlog:class+init=info:file=" + log);
  ASSERT_NO_FATAL_FAILURE(Fetch({"file://" + root_.writeFile("a.xml", Rss2(Item("a")))}));
  ASSERT_EQ(entries().size(), 1u) << result_;

  const std::string text = pemb_test::ReadWholeFile(log);
  // Made by the first channel's fetch.
  const size_t fetched = text.find("Initializing 'pemb/feedreader/Fetcher$Fetched'");
  ASSERT_NE(fetched, std::string::npos) << text.substr(0, 2000);
  for (const char* name :
       {"pemb/feedreader/FeedParser", "pemb/feedreader/Text", "pemb/feedreader/Dates",
        "java/time/LocalDateTime", "java/time/ZoneOffset"}) {
    EXPECT_LT(text.find("Initializing '" + std::string(name) + "'"), fetched) << name;
  }
}

// A run whose session directory is gone (its run ended) does not make it
// again: the channel keeps its entries and says it was not kept.
TEST_F(FeedReaderTest, GoneSessionDirectoryIsNotMadeAgain) {
  LocalHttpServer server;
  server.serve("/a.xml", Rss2(Item("a1")), "text/xml");
  fs::remove(sessionDir_);
  ASSERT_NO_FATAL_FAILURE(Fetch({server.url("/a.xml")}));

  ASSERT_EQ(entries().size(), 2u) << result_;
  EXPECT_EQ(entries()[0]->title, "a1");
  EXPECT_EQ(entries()[1]->problem_type, 2);
  EXPECT_NE(entries()[1]->problem_msg.find("not kept in the session directory"), std::string::npos)
      << entries()[1]->problem_msg;
  EXPECT_FALSE(fs::exists(sessionDir_));
}

}  // namespace
