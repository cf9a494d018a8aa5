/*
 * Tests ICUEncodingConv, which converts text between named encodings and returns new char arrays
 * for the caller to free, and the choice of internal encoding from a file found through ZEFO. Take
 * wraps each result in unique_ptr<char[]> and reads it as a C string. One group checks how that
 * file is parsed and the windows-1252 fallback. The conversion group checks each direction, blanks
 * for characters with no place, empty output on failure and buffer growth. The last group shows
 * that messages remember the internal encoding per ZEFO value and per thread, while new converters
 * read the file again.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/CException.h"
#include "common/CMessage.h"
#include "common/ICUEncodingConv.h"
#include "testsupport/ZefoFixture.h"

namespace {

using PEMB::ICUEncodingConv;

using Converted = std::unique_ptr<char[]>;

// Takes ownership so the array is released with delete[], and copies the text up to its first NUL.
std::string Take(char* raw) {
  Converted owned(raw);
  return std::string(owned.get());
}

const std::string kSjisNihon = "\x93\xFA\x96\x7B";  // 日本
const std::string kUtf8Nihon = "\xE6\x97\xA5\xE6\x9C\xAC";

class DefaultEncodingTest : public pemb_test::ZefoFixture {};

TEST_F(DefaultEncodingTest, FileContentsDecideTheName) {
  struct Case {
    const char* file;  // nullptr: no file at all
    const char* expected;
  } cases[] = {
      {nullptr, "windows-1252"},
      {"", "windows-1252"},
      {"# comment\n\n#another\n", "windows-1252"},
      {"windows-1250\n", "windows-1250"},
      {"# set by the installer\n\nwindows-1250\nshift_jis\n", "windows-1250"},
      {"windows-1250\r\n", "windows-1250"},
      {"  windows-1250 \t\n", "windows-1250"},
      {"windows-1250", "windows-1250"},  // no final line end
  };
  for (const auto& c : cases) {
    // Each row gets a fresh ScopedZefo, so each case reads only its own file.
    pemb_test::ScopedZefo zefo;
    if (c.file != nullptr) zefo.setDefaultEncodingFile(c.file);
    EXPECT_EQ(ICUEncodingConv::getDefaultInternalEncoding(), c.expected)
        << "file: " << (c.file ? c.file : "(none)");
  }
}

TEST_F(DefaultEncodingTest, UnsetZefoGivesWindows1252) {
  zefo_.setDefaultEncoding("windows-1250");
  // With ZEFO unset no file is found, and the fallback applies even though a setting was written.
  zefo_.unset();
  EXPECT_EQ(ICUEncodingConv::getDefaultInternalEncoding(), "windows-1252");
}

TEST_F(DefaultEncodingTest, InternalNameFollowsConfiguredCodePage) {
  zefo_.setDefaultEncoding("windows-1250");
  ICUEncodingConv conv;
  // The name windows-1252 passed to convertToUTF8 stands for the configured internal encoding, so
  // the byte is read as windows-1250; utf8ToWindows1252 likewise writes windows-1250.
  EXPECT_EQ(Take(conv.convertToUTF8("windows-1252", "\xE8", 1, 4)), "\xC4\x8D");
  EXPECT_EQ(Take(conv.utf8ToWindows1252("\xC4\x8D", 2)), "\xE8");
  // Outside the two UTF-8 operations the name means the code page itself.
  EXPECT_EQ(Take(conv.convertToSJIS("windows-1252", "\xE8", 1, 2)), " ");
}

TEST_F(DefaultEncodingTest, UnknownConfiguredNameFallsBackToWindows1252) {
  zefo_.setDefaultEncoding("no-such-code-page");
  ICUEncodingConv conv;
  // An unknown configured name gives windows-1252 as the internal encoding, so both bytes decode
  // under windows-1252.
  EXPECT_EQ(Take(conv.convertToUTF8("windows-1252", "\xE8\x80", 2, 4)), "\xC3\xA8\xE2\x82\xAC");
  // The converters after it are opened all the same.
  EXPECT_EQ(Take(conv.convertToUTF8("shift_jis", kSjisNihon.data(), 4, 4)), kUtf8Nihon);
}

class ConversionTest : public pemb_test::ZefoFixture {
 protected:
  ICUEncodingConv conv_;
};

// The last argument is the size factor for the output buffer, and 4 covers every row. Encoding
// names match regardless of case and of - against _.
TEST_F(ConversionTest, ToUtf8FromEachCodePage) {
  struct Case {
    const char* encoding;
    std::string input;
    std::string expected;
  } cases[] = {
      {"windows-1252", "caf\xE9 \x80 \x9C", "caf\xC3\xA9 \xE2\x82\xAC \xC5\x93"},
      {"WINDOWS-1252", "\xE9", "\xC3\xA9"},
      {"windows-1250", "\x8A\xE8", "\xC5\xA0\xC4\x8D"},
      {"shift_jis", kSjisNihon, kUtf8Nihon},
      {"Shift-JIS", kSjisNihon + "\xB1", kUtf8Nihon + "\xEF\xBD\xB1"},  // half-width katakana
      {"iso-8859-1", "\xE9", "\xC3\xA9"},
      {"utf-8", "\xC3\xA9", "\xC3\xA9"},
      {"euc-jp", "\xC6\xFC\xCB\xDC", kUtf8Nihon},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(
        Take(conv_.convertToUTF8(c.encoding, c.input.data(), static_cast<int>(c.input.size()), 4)),
        c.expected)
        << c.encoding;
  }
}

TEST_F(ConversionTest, FromUtf8IntoEachCodePage) {
  struct Case {
    const char* encoding;
    std::string input;
    std::string expected;
  } cases[] = {
      {"windows-1252", "caf\xC3\xA9 \xE2\x82\xAC", "caf\xE9 \x80"},
      {"windows-1252", "a" + kUtf8Nihon + "b", "a  b"},  // one blank per character
      {"shift_jis", kUtf8Nihon, kSjisNihon},
      {"shift_jis", "\xC3\xA9", " "},
      {"windows-1250", "\xC5\xA0", "\x8A"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Take(conv_.convertFromUTF8(c.encoding, c.input.data(),
                                         static_cast<int>(c.input.size()), 4)),
              c.expected)
        << c.encoding;
  }
}

TEST_F(ConversionTest, ShiftJisOperations) {
  // convertToSJIS converts from the named encoding into Shift_JIS, and convertFromSJIS converts
  // the other way; the last argument is again the size factor.
  EXPECT_EQ(Take(conv_.convertToSJIS("utf-8", kUtf8Nihon.data(), 6, 2)), kSjisNihon);
  EXPECT_EQ(Take(conv_.convertToSJIS("UTF-8", kUtf8Nihon.data(), 6, 2)), kSjisNihon);
  EXPECT_EQ(Take(conv_.convertToSJIS("euc-jp", "\xC6\xFC\xCB\xDC", 4, 2)), kSjisNihon);
  EXPECT_EQ(Take(conv_.convertFromSJIS("utf-8", kSjisNihon.data(), 4, 4)), kUtf8Nihon);
  EXPECT_EQ(Take(conv_.convertFromSJIS("euc-jp", kSjisNihon.data(), 4, 4)), "\xC6\xFC\xCB\xDC");
}

TEST_F(ConversionTest, IntoInternalEncoding) {
  // utf8ToWindows1252 takes no encoding name, and characters with no place again become one blank
  // each.
  EXPECT_EQ(Take(conv_.utf8ToWindows1252("\xC3\xA9t\xC3\xA9", 6)), "\xE9t\xE9");
  EXPECT_EQ(Take(conv_.utf8ToWindows1252(kUtf8Nihon.data(), 6)), "  ");
  EXPECT_EQ(Take(conv_.convertToWindows1252("iso-8859-2", "\xB1\xB9", 2)),
            " \x9A");  // a-ogonek has no place
  // Lengths are in bytes, so one UTF-16LE unit has length 2.
  EXPECT_EQ(Take(conv_.convertToWindows1252("utf-16le", "\xE9\x00", 2)), "\xE9");
  EXPECT_EQ(Take(conv_.convertToWindows1252("shift_jis", kSjisNihon.data(), 4)), "  ");
}

TEST_F(ConversionTest, EmptyAndFailedConversionsGiveEmptyText) {
  // Empty input, or an encoding ICU cannot open, gives an empty but readable string for Take to
  // copy.
  EXPECT_EQ(Take(conv_.convertToUTF8("windows-1252", "", 0, 4)), "");
  EXPECT_EQ(Take(conv_.convertFromUTF8("shift_jis", "", 0, 4)), "");
  EXPECT_EQ(Take(conv_.utf8ToWindows1252("", 0)), "");
  EXPECT_EQ(Take(conv_.convertToUTF8("no-such-charset", "abc", 3, 4)), "");
  EXPECT_EQ(Take(conv_.convertToSJIS("no-such-charset", "abc", 3, 2)), "");
  EXPECT_EQ(Take(conv_.convertToWindows1252("no-such-charset", "abc", 3)), "");
}

TEST_F(ConversionTest, TooSmallFactorDoesNotCutTheText) {
  // Factor 1 cannot hold the UTF-8 form; the buffer is grown instead.
  const std::string latin(1000, '\xE9');
  std::string expected;
  for (int i = 0; i < 1000; ++i) expected += "\xC3\xA9";
  // Factor 1 gives a first buffer of 1000 bytes, while the UTF-8 form needs 2000.
  EXPECT_EQ(Take(conv_.convertToUTF8("windows-1252", latin.data(), 1000, 1)), expected);
}

TEST_F(ConversionTest, StopsAtLengthNotAtNul) {
  const char text[] = "ab\0cd";
  // Length 5 includes the NUL, which is converted like any other byte; reading five bytes of the
  // result shows it.
  Converted out(conv_.convertToUTF8("windows-1252", text, 5, 4));
  EXPECT_EQ(std::string(out.get(), 5), std::string("ab\0cd", 5));
  // Only the first 3 of the 6 bytes are converted.
  EXPECT_EQ(Take(conv_.convertToUTF8("windows-1252", "abcdef", 3, 4)), "abc");
}

// 0xE8 is e grave in windows-1252 and c caron in windows-1250: the UTF-8 form
// of a message's text tells which internal encoding it was converted from.
const char kE8[] = "\xE8";
const char kEGrave[] = "\xC3\xA8";
const char kCCaron[] = "\xC4\x8D";

// The message treats windows-1252 as the internal encoding, so its UTF-8 text shows which code
// page was in force.
std::string MessageText() {
  return PEMB::CMessage(1, PEMB::CMessage::MSG_WARNING, kE8, "windows-1252").getMessage();
}

class InternalEncodingMemoryTest : public pemb_test::ZefoFixture {};

// Rewriting the file under the same ZEFO shows whether a message re-reads it.
TEST_F(InternalEncodingMemoryTest, MessagesReadTheFileOncePerZefo) {
  zefo_.setDefaultEncoding("windows-1250");
  EXPECT_EQ(MessageText(), kCCaron);
  // This rewrites the file under the same ZEFO, yet messages and exceptions still give the
  // windows-1250 result.
  zefo_.setDefaultEncoding("windows-1252");
  EXPECT_EQ(MessageText(), kCCaron);
  EXPECT_EQ(PEMB::CException(1, kE8, "f", 1).getMessage().substr(0, 2), kCCaron);
  // Asked directly, the file is read again.
  EXPECT_EQ(ICUEncodingConv::getDefaultInternalEncoding(), "windows-1252");
  ICUEncodingConv conv;
  // A converter constructed now reads the rewritten file and decodes the byte as windows-1252.
  EXPECT_EQ(Take(conv.convertToUTF8("windows-1252", kE8, 1, 4)), kEGrave);
}

TEST_F(InternalEncodingMemoryTest, ChangedZefoIsHonoured) {
  zefo_.setDefaultEncoding("windows-1250");
  // A second ZEFO directory with the other setting, which the rows switch between.
  pemb_test::ScopedZefo other;
  other.setDefaultEncoding("windows-1252");
  struct Case {
    const char* label;
    const char* zefo;  // nullptr: unset
    const char* expected;
  } cases[] = {
      {"first directory", zefo_.dir().path().c_str(), kCCaron},
      {"second directory", other.dir().path().c_str(), kEGrave},
      {"first again", zefo_.dir().path().c_str(), kCCaron},
      {"unset", nullptr, kEGrave},
      {"first after unset", zefo_.dir().path().c_str(), kCCaron},
  };
  for (const Case& c : cases) {
    if (c.zefo != nullptr) {
      setenv("ZEFO", c.zefo, 1);
    } else {
      unsetenv("ZEFO");
    }
    // Messages and a new converter agree for every ZEFO value, including a return to an earlier
    // one and the unset case.
    EXPECT_EQ(MessageText(), c.expected) << c.label;
    ICUEncodingConv conv;
    EXPECT_EQ(Take(conv.convertToUTF8("windows-1252", kE8, 1, 4)), c.expected) << c.label;
  }
}

// Each thread keeps its own converters; all of them answer alike.
TEST_F(InternalEncodingMemoryTest, MessagesFromSeveralThreads) {
  zefo_.setDefaultEncoding("windows-1250");
  constexpr int kThreads = 4;
  std::vector<int> wrong(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &wrong] {
      // Each thread adds its mismatches to its own slot only, so the threads never write the same
      // element.
      for (int i = 0; i < 200; ++i) wrong[t] += MessageText() != kCCaron;
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;
}

}  // namespace
