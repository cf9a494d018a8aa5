/*
 * Tests the classifier message table and WexMessage: each row against a reference fixture, the
 * text layout of every constructor, refusal of ids outside the table, the alignment check on a
 * deliberately shifted table, and how handleClsException reports and rethrows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classifier/src/Cls/MsgListClassifier.h"
#include "Classifier/src/Cls/WexMessage.h"
#include "common/CException.h"
#include "testsupport/ErrorCode.h"
#include "testsupport/RecordingCallback.h"
#include "testsupport/TempDir.h"

namespace {

using PEMB::CException;
using PEMB::CMessage;

// The fixture holds one "<id>\t<text>" line per id, 2000 to 2098.
TEST(MsgListClassifierTest, EveryTextMatchesTheReferenceList) {
  const std::string all = pemb_test::ReadWholeFile(
      pemb_test::SourcePath("Classifier/src/Cls/tests/fixtures/messages.txt"));
  std::vector<std::string> lines;
  size_t start = 0;
  // Only lines ending in '\n' are collected, so a fixture whose last line lacks a newline comes up
  // one short and fails the size assertion.
  for (size_t end; (end = all.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(all.substr(start, end - start));
  }
  ASSERT_EQ(lines.size(), static_cast<size_t>(PEMB::MSG_LIST_CLASSIFIER_SIZE));
  for (int row = 0; row < PEMB::MSG_LIST_CLASSIFIER_SIZE; ++row) {
    const int id = PEMB::MSG_LIST_CLASSIFIER_FIRST_ID + row;
    const size_t tab = lines[row].find('\t');
    ASSERT_NE(tab, std::string::npos) << row;
    // The id prefix proves the fixture is in table order, so a row mismatch points at the text
    // rather than at misnumbering.
    ASSERT_EQ(std::stoi(lines[row].substr(0, tab)), id);
    EXPECT_EQ(PEMB::MsgListClassifier[row], lines[row].substr(tab + 1)) << id;
    // Checks the same text through WexMessage, covering the index arithmetic in row as well as the
    // raw array.
    EXPECT_EQ(WexMessage(id).getText(), lines[row].substr(tab + 1)) << id;
  }
}

TEST(WexMessageTest, Constructors) {
  struct Case {
    const char* name;
    WexMessage message;
    const char* expected;
  } cases[] = {
      {"text", WexMessage(std::string("as given [x]")), "as given [x]"},
      {"id", WexMessage(2019), "Can't provide inverse link type"},
      {"id, id", WexMessage(2013, 2074), "An element doesn't exist [concept]"},
      {"id, id, id", WexMessage(2038, 2093, 2090),
       "Unable to load VORNML element [<lexGroup>][<tm>]"},
      {"id, text", WexMessage(2058, std::string("HAS_X")), "Unknown link name [HAS_X]"},
      {"id, text, text", WexMessage(2047, std::string("f.xml"), std::string("12")),
       "Parse error (file,line) [f.xml][12]"},
      {"id, id, text", WexMessage(2018, 2085, std::string("7")),
       "Can't find object by id [term][7]"},
      {"empty details", WexMessage(2058, std::string()), "Unknown link name []"},
      {"first and last rows", WexMessage(2000, 2098), "OK [EndClsStrings]"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.message.getText(), c.expected) << c.name;
  }
}

TEST(WexMessageTest, IdsOutsideTheTableAreRefused) {
  struct Case {
    const char* name;
    // A plain function pointer suffices because each case is a captureless lambda.
    void (*make)();
  } cases[] = {
      {"below", [] { WexMessage(1999); }},
      {"above", [] { WexMessage(2099); }},
      {"negative", [] { WexMessage(-2000); }},
      {"second id", [] { WexMessage(2000, 5000); }},
      {"third id", [] { WexMessage(2000, 2001, 0); }},
      {"id with texts", [] { WexMessage(3000, std::string("a"), std::string("b")); }},
  };
  for (const Case& c : cases) {
    const pemb_test::ThrownError thrown = pemb_test::Thrown(c.make);
    EXPECT_EQ(thrown.code, 2065) << c.name;
    // rfind with position 0 returning 0 is a prefix test, since the rest of the text names the
    // refused id.
    EXPECT_EQ(thrown.message.rfind("Internal error [message id ", 0), 0u) << thrown.message;
  }
}

TEST(WexMessageTest, CheckGuardsTheTableAlignment) {
  EXPECT_TRUE(WexMessage::check());
  std::vector<const char*> shifted(PEMB::MsgListClassifier,
                                   PEMB::MsgListClassifier + PEMB::MSG_LIST_CLASSIFIER_SIZE);
  // Erasing index 10 moves every later row down by one, so row 2082 holds "parameters". The pushed
  // "" keeps 99 rows so the check reads only inside the vector.
  shifted.erase(shifted.begin() + 10);
  shifted.push_back("");
  const pemb_test::ThrownError thrown =
      pemb_test::Thrown([&] { PEMB::checkClassifierMessages(shifted.data()); });
  EXPECT_EQ(thrown.code, 2065) << "a shifted table";
  EXPECT_EQ(thrown.message, "Inconsitant Classifier messages");
  EXPECT_EQ(thrown.line, 33);
  EXPECT_EQ(thrown.file, "Classifier/src/Cls/WexMessage.cpp");
}

TEST(WexMessageTest, HandleClsExceptionReportsAndRethrowsErrors) {
  struct Case {
    int code;
    bool warning;
  } cases[] = {{2001, true}, {2002, true}, {2000, false}, {2003, false}, {2019, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(WexMessage::isWarning(c.code), c.warning) << c.code;
    pemb_test::RecordingCallback callback;
    CException e(c.code, WexMessage(c.code).getText(), "Classifier/x.cpp", 9);
    bool rethrown = false;
    try {
      WexMessage::handleClsException(e, callback);
    } catch (const CException& again) {
      rethrown = true;
      EXPECT_EQ(again.getErrorCode(), c.code);
      EXPECT_EQ(again.getFullMessage(), e.getFullMessage());
    }
    EXPECT_EQ(rethrown, !c.warning) << c.code;
    ASSERT_EQ(callback.messages().size(), 1u) << c.code;
    const CMessage& m = callback.messages()[0];
    EXPECT_EQ(m.getMessageID(), c.code);
    EXPECT_EQ(m.getMessageLevel(), c.warning ? CMessage::MSG_WARNING : CMessage::MSG_ERROR);
    // The reported text is the exception's full message, prefixed by file, line and code, as the
    // next test shows with "f:1 - 2058 - ...".
    EXPECT_EQ(m.getMessage(), e.getFullMessage());
  }
}

TEST(WexMessageTest, HandleClsExceptionKeepsNonAsciiText) {
  // "Unknown link name [caf\xE9]" in the internal encoding.
  CException e(2058, WexMessage(2058, std::string("caf\xE9")).getText(), "f", 1);
  pemb_test::RecordingCallback callback;
  EXPECT_THROW(WexMessage::handleClsException(e, callback), CException);
  ASSERT_EQ(callback.messages().size(), 1u);
  EXPECT_EQ(callback.messages()[0].getMessage(), "f:1 - 2058 - Unknown link name [caf\xC3\xA9]");
}

}  // namespace
