/*
 * Covers the compiled and source dictionary readers, the manager that stores terms, and the term
 * pool. The test writer builds compiled images, which CompiledLanguageDictionnaryTermIterator
 * reads back as "form/codes" lists. Source files are written to a temporary directory and read
 * through LanguageDictionnaryReader. The manager fixture loads images or single terms, and
 * describe reports what findTerm returns: its codes, flags and type id.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Extractor/src/dvmExtractComponent/LanguageDictionnaryManager.h"
#include "Extractor/src/dvmExtractComponent/LanguageDictionnaryReader.h"
#include "Extractor/src/dvmExtractComponent/TokenDelimiter.h"
#include "Extractor/src/dvmExtractComponent/tests/language_dictionary_writer.h"
#include "testsupport/RecordingCallback.h"
#include "testsupport/TempDir.h"

namespace {

using PEMB::CompiledLanguageDictionnaryTermIterator;
using PEMB::LanguageDictionnaryManager;
using PEMB::LanguageDictionnaryTerm;
using pemb_test::DictionaryEntry;
using pemb_test::Int32Bytes;
using pemb_test::LanguageDictionaryHeader;
using pemb_test::LanguageDictionaryImage;
using pemb_test::LanguageDictionaryRecord;

// "form/codes" of every entry an iterator yields.
std::vector<std::string> entriesOf(PEMB::ILanguageDictionnaryTermIterator& terms) {
  // Drains the iterator, so it yields entries only once.
  std::vector<std::string> out;
  while (terms.hasMore()) {
    const LanguageDictionnaryTerm* term = terms.next();
    out.push_back(term->getFormText() + "/" + term->getPoSText());
  }
  return out;
}

// Cycles 'a' to 'z', so repeated(28) is the alphabet followed by "ab". A prefix of a longer result
// equals the shorter result, which lets cut forms be compared with repeated(65) or repeated(99).
std::string repeated(std::size_t size) {
  std::string text;
  for (std::size_t i = 0; i < size; ++i) text += static_cast<char>('a' + i % 26);
  return text;
}

// Flag true writes plain texts and false writes scrambled ones. A scrambled form of 66 bytes is
// cut to 65, yet the next record is still found, while a plain form of 66 bytes stays whole. The
// header count bounds the records read: 0 or a negative count gives none, and a count above the
// records keeps those present.
TEST(CompiledLanguageDictionaryTest, Records) {
  const std::string text65 = repeated(65);
  const std::string text66 = repeated(66);
  // Byte 4 of a whole record is set to 0x80 to build the case "negative length stops". Reading
  // keeps "kept" and loses "lost" after it.
  std::string negative = LanguageDictionaryRecord({"bad", "n"}, true);
  negative[4] = static_cast<char>(0x80);
  // Eight letters overwrite bytes 5 to 12, leaving the codes with no zero byte. The reader is
  // expected to keep only the first seven, "abcdefg".
  std::string eightCodes = LanguageDictionaryRecord({"codes", ""}, true);
  eightCodes.replace(5, 8, "abcdefgh");
  struct Case {
    const char* name;
    std::string image;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"plain flag 1 keeps texts",
       LanguageDictionaryImage({{"house", "n"}, {"Big Apple", "nu"}}, true),
       {"house/n", "Big Apple/nu"}},
      {"scrambled",
       LanguageDictionaryImage({{"house", "n"}, {"run", "vn"}}, false),
       {"house/n", "run/vn"}},
      {"scrambled 65 bytes kept whole",
       LanguageDictionaryImage({{text65, "n"}, {"next", "s"}}, false),
       {text65 + "/n", "next/s"}},
      {"scrambled 66 bytes cut to 65, next record still found",
       LanguageDictionaryImage({{text66, "n"}, {"next", "s"}}, false),
       {text65 + "/n", "next/s"}},
      {"plain 66 bytes kept whole",
       LanguageDictionaryImage({{text66, "n"}}, true),
       {text66 + "/n"}},
      {"count 0",
       LanguageDictionaryHeader(false, 0) + LanguageDictionaryRecord({"x", "n"}, false),
       {}},
      {"negative count",
       LanguageDictionaryHeader(true, -3) + LanguageDictionaryRecord({"x", "n"}, true),
       {}},
      {"count beyond the records keeps them",
       LanguageDictionaryHeader(true, 5) + LanguageDictionaryRecord({"one", "n"}, true),
       {"one/n"}},
      {"count below the records stops at it",
       LanguageDictionaryHeader(true, 1) + LanguageDictionaryRecord({"one", "n"}, true) +
           LanguageDictionaryRecord({"two", "n"}, true),
       {"one/n"}},
      {"negative length stops",
       LanguageDictionaryHeader(true, 3) + LanguageDictionaryRecord({"kept", "n"}, true) +
           negative + LanguageDictionaryRecord({"lost", "n"}, true),
       {"kept/n"}},
      {"truncated text stops",
       LanguageDictionaryHeader(true, 2) + LanguageDictionaryRecord({"kept", "n"}, true) +
           LanguageDictionaryRecord({"truncated", "n"}, true).substr(0, 16),
       {"kept/n"}},
      {"truncated record header stops",
       LanguageDictionaryHeader(true, 2) + LanguageDictionaryRecord({"kept", "n"}, true) +
           "rrrr\x03",
       {"kept/n"}},
      {"short header", Int32Bytes(1) + "\x01", {}},
      {"codes without a zero byte: seven",
       LanguageDictionaryHeader(true, 1) + eightCodes,
       {"codes/abcdefg"}},
      {"an embedded zero ends the form",
       LanguageDictionaryImage({{std::string("ab\0cd", 5), "n"}}, false),
       {"ab/n"}},
  };
  // A fresh iterator reads each image from its start.
  for (const Case& c : cases) {
    CompiledLanguageDictionnaryTermIterator terms(c.image.data(), c.image.size());
    EXPECT_EQ(entriesOf(terms), c.expected) << c.name;
  }
}

TEST(CompiledLanguageDictionaryTest, ByteSixtyFiveIsStoredAsItIs) {
  // The key ends at byte 64: a writer leaves byte 64 (the 65th) unscrambled.
  const std::string text65 = repeated(65);
  const std::string image = LanguageDictionaryImage({{text65, "n"}}, false);
  // The image's last byte is the 65th byte of the form, so it must equal the form's last character
  // unchanged.
  EXPECT_EQ(image.back(), text65.back());
}

// Source lines are "form:codes". Reading ends at a line starting with ':', at a form longer than
// 99 or at codes longer than 9, keeping the cut entry. An empty line, or a line without ':',
// becomes part of the next form along with its line end.
TEST(SourceLanguageDictionaryTest, Lines) {
  struct Case {
    const char* name;
    std::string content;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"abc:nn", "abc:nn\nhouse:n\n", {"abc/nn", "house/n"}},
      {"CR LF lines", "abc:nn\r\nhouse:n\r\n", {"abc/nn", "house/n"}},
      {"a leading ':' ends the reading", "abc:n\n:nn\nlater:n\n", {"abc/n"}},
      {"an empty line joins the next form", "abc:n\n\nlater:n\n", {"abc/n", "\nlater/n"}},
      {"a line without ':' runs into the next", "ab\ncd:n\n", {"ab\ncd/n"}},
      {"form cut to 99 ends the reading", repeated(120) + ":n\nlater:n\n", {repeated(99) + "/n"}},
      {"codes cut to 9 end the reading", "abc:nnnnnnnnnnnn\nlater:n\n", {"abc/nnnnnnnnn"}},
      {"last line without line end", "abc:n", {"abc/n"}},
  };
  for (const Case& c : cases) {
    pemb_test::TempDir dir;
    // writeFile returns the path of the file it wrote, which the reader opens.
    PEMB::LanguageDictionnaryReader reader(dir.writeFile("dic/english.txt", c.content));
    std::unique_ptr<PEMB::ILanguageDictionnaryTermIterator> terms(
        reader.createLanguageDictionnaryTermIterator(false));
    EXPECT_EQ(entriesOf(*terms), c.expected) << c.name;
  }
}

// A manager over an English token delimiter.
class LanguageDictionaryManagerTest : public ::testing::Test {
 protected:
  // Each test gets a manager whose delimiter was built with language id 2.
  LanguageDictionaryManagerTest() { manager.setTokenDelimiter(&delimiter); }

  // "form/codes/flags" of the entry findTerm gives, "-" for none; flags are
  // F forced, I inflected, R codes replaced, then the type id.
  std::string describe(const std::string& form) const {
    // For example, a forced entry with type id 5 reads "house/n/F5", and a plain one reads
    // "house/n/-1".
    const LanguageDictionnaryTerm* term = manager.findTerm(form);
    if (term == nullptr) return "-";
    std::string flags = std::string(term->isForced() ? "F" : "") +
                        (term->isInflected() ? "I" : "") + (term->isPoSReplaced() ? "R" : "");
    return term->getFormText() + "/" + term->getPoSText() + "/" + flags +
           std::to_string(term->getTypeId());
  }

  // Records are inserted in image order, so with duplicates the earliest one defines the entry.
  void load(const std::string& image) {
    CompiledLanguageDictionnaryTermIterator terms(image.data(), image.size());
    while (terms.hasMore()) manager.createAndInsertTerm(*terms.next());
  }

  PEMB::TokenDelimiter delimiter{2, "", nullptr, nullptr};
  LanguageDictionnaryManager manager;
};

// "house" keeps its first codes, n, against a later v and against "House" with u. "run" is
// unaffected.
TEST_F(LanguageDictionaryManagerTest, FirstDefinitionWins) {
  load(LanguageDictionaryImage({{"house", "n"}, {"house", "v"}, {"House", "u"}, {"run", "v"}},
                               false));
  EXPECT_EQ(describe("house"), "house/n/-1");
  EXPECT_EQ(describe("run"), "run/v/-1");

  // A later record of exactly the form passes its flags on, nothing else.
  LanguageDictionnaryTerm flagged("house", "u");
  flagged.setForced(true);
  flagged.setInflected(true);
  flagged.setTypeId(7);
  manager.createAndInsertTerm(flagged);
  EXPECT_EQ(describe("house"), "house/n/FI-1");
  // A form differing in case adds nothing and passes nothing on.
  LanguageDictionnaryTerm capital("RUN", "u");
  capital.setForced(true);
  manager.createAndInsertTerm(capital);
  EXPECT_EQ(describe("run"), "run/v/-1");
  // The same rule for forms and codes given as texts.
  EXPECT_EQ(manager.createAndInsertTerm("run", "n")->getPoSText(), "v");
}

// Empty forms are refused with null, and lookups are exact: neither the prefix "house" nor the
// longer "households" finds "household".
TEST_F(LanguageDictionaryManagerTest, EmptyFormsAndPartialForms) {
  EXPECT_EQ(manager.createAndInsertTerm("", "n"), nullptr);
  LanguageDictionnaryTerm empty("", "n");
  EXPECT_EQ(manager.createAndInsertTerm(empty), nullptr);
  manager.createAndInsertTerm("household", "n");
  EXPECT_EQ(describe("house"), "-");
  EXPECT_EQ(describe("household"), "household/n/-1");
  EXPECT_EQ(describe("households"), "-");
}

// The manager holds twelve separators with empty codes. Type 3 is for doubled line ends and type 4
// for everything else, including a single line end, '.', ':' and " - ".
TEST_F(LanguageDictionaryManagerTest, Separators) {
  const std::map<std::string, int> expected = {
      {"\r\n\r\n", 3}, {"\r\r", 3}, {"\n\n", 3}, {"\r\n", 4}, {"\r", 4}, {"\n", 4},
      {"..", 4},       {".", 4},    {" - ", 4},  {":", 4},    {";", 4},  {"|", 4}};
  // In round 1, after erase removed both the separators and "word", addSeparators must restore
  // exactly the same twelve.
  for (int round = 0; round < 2; ++round) {
    std::map<std::string, int> held;
    std::unique_ptr<PEMB::IMatchIterator> all(manager.getTrie().getMatchedElems());
    while (all->hasMore()) held[all->next()->getForm()] = all->next()->getMatchType();
    EXPECT_EQ(held, expected) << "round " << round;
    EXPECT_EQ(describe("\n\n"), "\n\n//-1");
    // Emptied after a corpus, the dictionary takes them again for the next.
    manager.createAndInsertTerm("word", "n");
    manager.erase();
    EXPECT_EQ(manager.findTerm("."), nullptr);
    EXPECT_EQ(manager.findTerm("word"), nullptr);
    manager.addSeparators();
  }
}

// "plain" has no tab, so it is a form with no codes. Codes longer than 9 are cut to 9, and the
// 1200-letter form is cut to 999 letters.
TEST_F(LanguageDictionaryManagerTest, TermList) {
  std::vector<std::string> lines = {
      "data mining\tnn\t1", "big\tu", "plain", "\tn", "long\tabcdefghijkl", repeated(1200) + "\tn"};
  manager.addTermList(lines);
  EXPECT_EQ(describe("data mining"), "data mining/nn/-1");
  EXPECT_EQ(describe("big"), "big/u/-1");
  EXPECT_EQ(describe("plain"), "plain//-1");
  EXPECT_EQ(describe("long"), "long/abcdefghi/-1");
  EXPECT_EQ(describe(repeated(999)), repeated(999) + "/n/-1");
}

// The form runs to the first tab, the codes to the second, and the flag is the rest of the line,
// tabs and all. The codes and the flag are each cut to 9 characters and the form to 999, and a
// missing field is empty.
TEST(LanguageDictionaryManagerListLine, FieldsAndTheirBounds) {
  struct Case {
    const char* name;
    std::string line;
    std::string form;
    std::string pos;
    std::string flag;
  } const cases[] = {
      {"all three", "credit card\ts\t1", "credit card", "s", "1"},
      {"form only", "plain", "plain", "", ""},
      {"empty line", "", "", "", ""},
      {"trailing tab after the form", "a\t", "a", "", ""},
      {"trailing tab after the codes", "a\ts\t", "a", "s", ""},
      {"empty form", "\tn\t1", "", "n", "1"},
      {"the flag is the rest of the line", "a\ts\t1\tmore", "a", "s", "1\tmore"},
      {"long codes", "a\tabcdefghijkl\t1", "a", "abcdefghi", "1"},
      {"long flag", "a\ts\t0123456789", "a", "s", "012345678"},
      {"long form", repeated(1200) + "\tnn", repeated(999), "nn", ""},
  };
  for (const Case& c : cases) {
    const LanguageDictionnaryManager::ListLine fields =
        LanguageDictionnaryManager::splitListLine(c.line);
    EXPECT_EQ(fields.form, c.form) << c.name;
    EXPECT_EQ(fields.pos, c.pos) << c.name;
    EXPECT_EQ(fields.flag, c.flag) << c.name;
  }
}

// The forced "House" marks the stored "house" as forced with type 5 while keeping its codes n.
// "acme corp" is added as new. The separator ":" is marked forced but keeps its type 4.
TEST_F(LanguageDictionaryManagerTest, ForcedTerms) {
  manager.createAndInsertTerm("house", "n");
  std::map<std::string, LanguageDictionnaryTerm> forced;
  forced.emplace("House", LanguageDictionnaryTerm("House", "u"));
  forced.emplace("acme corp", LanguageDictionnaryTerm("acme corp", "nn"));
  forced.emplace(":", LanguageDictionnaryTerm(":", "n"));
  for (auto& entry : forced) {
    entry.second.setTypeId(5);
    entry.second.setForced(true);
  }
  manager.loadForcedTerms(forced);
  // Found in any case: marked, typed, codes kept.
  EXPECT_EQ(describe("house"), "house/n/F5");
  EXPECT_EQ(describe("acme corp"), "acme corp/nn/F5");
  const LanguageDictionnaryTerm* separator = manager.findTerm(":");
  ASSERT_NE(separator, nullptr);
  EXPECT_EQ(separator->getMatchType(), 4);
  EXPECT_TRUE(separator->isForced());
}

// Codes holding 'm' become just "n" and get R, so "sm" turns wholly into "n". Codes without 'm',
// such as "n" and "uv", stay as they are.
TEST_F(LanguageDictionaryManagerTest, ReplacePoS) {
  struct Case {
    const char* form;
    const char* pos;
    const char* expected;
  };
  const Case cases[] = {
      {"stopword", "sm", "stopword/n/R-1"},
      {"noun", "n", "noun/n/-1"},
      {"mixed", "m", "mixed/n/R-1"},
      {"other", "uv", "other/uv/-1"},
  };
  for (const Case& c : cases) manager.createAndInsertTerm(c.form, c.pos);
  manager.replacePoS('m', 'n');
  for (const Case& c : cases) EXPECT_EQ(describe(c.form), c.expected) << c.form;
  // Separators are not words.
  manager.replacePoS('\0', 'x');
  // Replacing '\0' does not give separators any codes.
  EXPECT_EQ(manager.findTerm(".")->getPoSText(), "");
}

// The compiled file is loaded with true and the source file with false, and both load without any
// message. Their entries sit side by side afterwards.
TEST_F(LanguageDictionaryManagerTest, DictionaryFiles) {
  pemb_test::TempDir dir;
  const std::string compiled =
      dir.writeFile("dic/english.ext", LanguageDictionaryImage({{"house", "n"}}, false));
  const std::string source = dir.writeFile("dic/english.txt", "tree:n\n");
  pemb_test::RecordingCallback callback;
  EXPECT_TRUE(manager.loadDictionaryFromFile(compiled, true, &callback));
  EXPECT_TRUE(manager.loadDictionaryFromFile(source, false, &callback));
  EXPECT_TRUE(callback.messages().empty());
  EXPECT_EQ(describe("house"), "house/n/-1");
  EXPECT_EQ(describe("tree"), "tree/n/-1");

  // A missing file and a directory each make loading return false. Each one sends a message, and
  // the first is warning 1289 naming the path.
  const std::string missing = dir.file("dic/german.ext");
  EXPECT_FALSE(manager.loadDictionaryFromFile(missing, true, &callback));
  EXPECT_FALSE(manager.loadDictionaryFromFile(dir.file("dic"), true, &callback));
  ASSERT_EQ(callback.messages().size(), 2u);
  EXPECT_EQ(callback.messages()[0].getMessageID(), 1289);
  EXPECT_EQ(callback.messages()[0].getMessageLevel(), PEMB::CMessage::MSG_WARNING);
  EXPECT_NE(callback.messages()[0].getMessage().find(missing), std::string::npos);
  // With no callback, the failure still shows in the return value.
  EXPECT_FALSE(manager.loadDictionaryFromFile(missing, true));
  // What was there stays.
  EXPECT_EQ(describe("house"), "house/n/-1");
}

// Terms come in blocks of 100, so the 101st term needs a second block. reset keeps one block and
// hands terms out from its start again, and erase frees every block.
TEST(LanguageDictionaryPoolTest, BlocksOfAHundred) {
  PEMB::LanguageDictionnaryTermFactory pool;
  // Resetting a pool that has never handed out a term leaves it with no block.
  pool.reset();
  EXPECT_EQ(pool.blockCount(), 0u);
  LanguageDictionnaryTerm* first = pool.createLanguageDictionnaryTerm();
  first->init("used", "n");
  first->setMatchType(PEMB::MATCH_SENTENCE_END);
  for (int i = 1; i < 100; ++i) pool.createLanguageDictionnaryTerm();
  EXPECT_EQ(pool.blockCount(), 1u);
  pool.createLanguageDictionnaryTerm();
  EXPECT_EQ(pool.blockCount(), 2u);
  pool.reset();
  EXPECT_EQ(pool.blockCount(), 1u);
  LanguageDictionnaryTerm* again = pool.createLanguageDictionnaryTerm();
  // The recycled first term has lost its form, its codes and MATCH_SENTENCE_END, so every field is
  // back to its initial value.
  EXPECT_EQ(again, first);
  EXPECT_EQ(again->getFormText(), "");
  EXPECT_EQ(again->getPoSText(), "");
  EXPECT_EQ(again->getMatchType(), PEMB::MATCH_INDEXED_TERM);
  EXPECT_EQ(again->getTypeId(), -1);
  pool.erase();
  EXPECT_EQ(pool.blockCount(), 0u);
}

}  // namespace
