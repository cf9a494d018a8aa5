/*
 * Tests the exception and message types that carry error and progress text, the table of common
 * error texts, the callback interface and the memory-usage helpers. The CException tests run under
 * ZefoFixture, whose zefo_ member sets the configured internal encoding. The expected strings show
 * that exception text is converted from that encoding to UTF-8 when the exception is constructed.
 * The CMessage tests pass the source encoding by name and check constructor defaults, equality and
 * copying. The boundary test throws through pembThrowProbe and checks that the catch here matches
 * the exception by its type.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/CException.h"
#include "common/CMessage.h"
#include "common/ICallback.h"
#include "common/MemoryUsage.h"
#include "common/tests/throw_probe.h"
#include "testsupport/RecordingCallback.h"
#include "testsupport/ZefoFixture.h"

namespace {

using PEMB::CException;
using PEMB::CMessage;

class CExceptionTest : public pemb_test::ZefoFixture {};

TEST_F(CExceptionTest, FullMessageJoinsFileLineCodeAndMessage) {
  CException e(1211, "Problem initializing extractor", "a/b", 202);
  // The full message has the form file:line - code - message; file and line are joined by a colon
  // and the other parts by " - ".
  EXPECT_EQ(e.getFullMessage(), "a/b:202 - 1211 - Problem initializing extractor");
  EXPECT_EQ(e.getErrorCode(), 1211);
  EXPECT_EQ(e.getFileName(), "a/b");
  EXPECT_EQ(e.getLineNumber(), 202);
}

TEST_F(CExceptionTest, MessageIsConvertedFromInternalEncodingToUtf8) {
  // With no encoding configured, the single byte is read in the default internal encoding and
  // re-encoded as two UTF-8 bytes; the full message ends with those same two bytes, so it is built
  // from the converted text.
  CException e(5, std::string("\xE9"), "../f.cpp", 1);
  EXPECT_EQ(e.getMessage(), "\xC3\xA9");
  const std::string full = e.getFullMessage();
  EXPECT_EQ(full.substr(full.size() - 2), "\xC3\xA9");
}

TEST_F(CExceptionTest, ConfiguredInternalEncodingIsHonoured) {
  // This is set before the exception is built, so its constructor converts from windows-1250.
  zefo_.setDefaultEncoding("windows-1250");
  CException e(5, std::string("\xE8"), "f", 1);
  EXPECT_EQ(e.getMessage(), "\xC4\x8D");  // c with caron, not e grave
}

TEST_F(CExceptionTest, EmptyMessageAndEmbeddedNul) {
  // An empty message still gets the trailing separator after the code.
  CException empty(7, "", "f", 3);
  EXPECT_EQ(empty.getFullMessage(), "f:3 - 7 - ");
  // The five-byte string holds a NUL in the middle; only the bytes before it survive, so the
  // message is cut at the first NUL.
  CException nul(7, std::string("ab\0cd", 5), "f", 3);
  EXPECT_EQ(nul.getMessage(), "ab");
}

TEST_F(CExceptionTest, AlreadyUtf8TextIsConvertedAgain) {
  // Throwers pass internal-encoding text; UTF-8 input is not recognised.
  CException e(5, "\xC3\xA9", "f", 1);
  // Each of the two UTF-8 bytes is taken as one internal-encoding character and re-encoded on its
  // own, so two bytes become four.
  EXPECT_EQ(e.getMessage(), "\xC3\x83\xC2\xA9");
}

TEST(CExceptionBoundary, ThrownInSharedLibraryIsCaughtByType) {
  bool caught = false;
  try {
    pembThrowProbe(1180);
  } catch (const CException& e) {
    caught = true;
    EXPECT_EQ(e.getErrorCode(), 1180);
    EXPECT_EQ(e.getMessage(), "thrown in a shared library");
  } catch (...) {
    FAIL() << "caught, but not as PEMB::CException";
  }
  // This fails if pembThrowProbe returned without throwing.
  EXPECT_TRUE(caught);
}

TEST(CMessageTest, DefaultsAndConstructors) {
  // A default message has id 0, detail level, progress 0 and empty text.
  CMessage none;
  EXPECT_EQ(none.getMessageID(), 0);
  EXPECT_EQ(none.getMessageLevel(), CMessage::MSG_DETAIL);
  EXPECT_EQ(none.getProgressStatus(), 0);
  EXPECT_EQ(none.getMessage(), "");

  // The level form keeps progress at 0 and converts the text from the encoding named in the last
  // argument.
  CMessage warning(1179, CMessage::MSG_WARNING, "w\xE9", "windows-1252");
  EXPECT_EQ(warning.getMessageLevel(), CMessage::MSG_WARNING);
  EXPECT_EQ(warning.getProgressStatus(), 0);
  EXPECT_EQ(warning.getMessage(), "w\xC3\xA9");

  // Giving a progress value implies MSG_PROGRESS, and the encoding name is matched regardless of
  // case.
  CMessage progress(1903, "step", 40, "WINDOWS-1252");
  EXPECT_EQ(progress.getMessageLevel(), CMessage::MSG_PROGRESS);
  EXPECT_EQ(progress.getProgressStatus(), 40);

  // The two-argument form carries only the id and the progress, and its text is empty.
  CMessage bare(1904, 75);
  EXPECT_EQ(bare.getMessageLevel(), CMessage::MSG_PROGRESS);
  EXPECT_EQ(bare.getMessage(), "");
  EXPECT_EQ(bare.getProgressStatus(), 75);
}

TEST(CMessageTest, TextInShiftJisAndOtherEncodings) {
  // "日本" in Shift_JIS, under both spellings of the name.
  const std::string sjis = "\x93\xFA\x96\x7B";
  const std::string utf8 = "\xE6\x97\xA5\xE6\x9C\xAC";
  EXPECT_EQ(CMessage(1, sjis, 0, "shift_jis").getMessage(), utf8);
  EXPECT_EQ(CMessage(1, sjis, 0, "Shift-JIS").getMessage(), utf8);
  EXPECT_EQ(CMessage(1, CMessage::MSG_ERROR, "\xB1", "iso-8859-2").getMessage(), "\xC4\x85");
  // An encoding ICU cannot open still gives a defined text.
  EXPECT_EQ(CMessage(1, CMessage::MSG_ERROR, "abc", "no-such-charset").getMessage(), "");
}

TEST(CMessageTest, EqualityIgnoresProgressOnly) {
  CMessage a(1900, "x", 10, "windows-1252");
  CMessage b(1900, "x", 90, "windows-1252");
  // Id 1900, the text and the implied level match here, and the progress difference of 10 against
  // 90 is ignored by both == and !=.
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a != b);
  // The same id and text at a different level are unequal.
  CMessage c(1900, CMessage::MSG_INFORMATION, "x", "windows-1252");
  EXPECT_TRUE(a != c);
  CMessage d(1901, "x", 10, "windows-1252");
  EXPECT_TRUE(a != d);

  CMessage copy;
  copy = a;
  EXPECT_EQ(copy.getProgressStatus(), 10);
  copy.setProgressStatus(55);
  EXPECT_EQ(copy.getProgressStatus(), 55);
  // After the copy's progress is changed to 55 it still equals a, because progress is not
  // compared.
  EXPECT_TRUE(copy == a);
}

TEST(CommonErrorMessages, RowsAnswerCodes1000To1003) {
  // Row n of the table holds the text for code 1000 + n, so index 0 answers code 1000.
  EXPECT_STREQ(PEMB::_PEMBCommonErrorMsg[0], "Execution cancelled by user");
  EXPECT_STREQ(PEMB::_PEMBCommonErrorMsg[1], "A 'new' call did fail");
  EXPECT_STREQ(PEMB::_PEMBCommonErrorMsg[2], "Memory usage");
  EXPECT_STREQ(PEMB::_PEMBCommonErrorMsg[3], "Internal error");
}

TEST(CallbackTest, LocaleDefaultsAndDeletionThroughBase) {
  PEMB::PEMBLocale* locale = new pemb_test::RecordingCallback();
  EXPECT_EQ(locale->language, PEMB::LANG_ALL);
  EXPECT_FALSE(locale->sendDetails);
  // The object is deleted through its PEMBLocale base, which is valid only because the destructor
  // is virtual.
  delete locale;  // virtual destructor: no leak under the sanitizer build

  pemb_test::RecordingCallback callback;
  PEMB::ICallback& asInterface = callback;
  asInterface.reportMessage(CMessage(1900, 5));
  EXPECT_FALSE(asInterface.isCancelRequested());
  // cancelAfter(1) lets one more query answer false before the queries answer true, so each call
  // to isCancelRequested counts.
  callback.cancelAfter(1);
  EXPECT_FALSE(asInterface.isCancelRequested());
  EXPECT_TRUE(asInterface.isCancelRequested());
  ASSERT_EQ(callback.messages().size(), 1u);
  EXPECT_EQ(callback.messages()[0].getProgressStatus(), 5);
}

TEST(MemoryUsageTest, LeavesOutputsAlone) {
  unsigned long a = 3, b = 4;
  // Both helpers leave their out-parameters exactly as they were passed in.
  PEMB::MemoryUsage::getMemoryUsage(a, b);
  EXPECT_EQ(a, 3u);
  EXPECT_EQ(b, 4u);
  std::string info = "kept";
  PEMB::MemoryUsage::getMemoryInfo(info);
  EXPECT_EQ(info, "kept");
}

}  // namespace
