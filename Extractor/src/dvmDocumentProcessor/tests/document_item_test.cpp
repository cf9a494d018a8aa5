/*
 * Tests the document-item layer: the two input kinds, file and text, that answer an item's
 * questions; the pooled item that reads through its input; the user item that keeps its own
 * copies; and the factory that hands out pooled items in blocks. An input is wired to a pooled
 * item with setInputItem. copy then moves the pooled item's document into a user item, which is
 * how the processor tests receive their documents. ExpectInitial and Dirty check and change every
 * settable field, so the pool tests can show that a handed-out item was reset.
 */
#include <gtest/gtest.h>

#include <string>

#include "Extractor/src/dvmDocumentProcessor/DocumentProcessorItem.h"
#include "Extractor/src/dvmDocumentProcessor/InputItem.h"
#include "testsupport/TempDir.h"

namespace {

using PEMB::DocumentProcessorItemImp;
using PEMB::DocumentProcessorItemImpFactory;
using PEMB::DocumentProcessorItemUser;
using PEMB::FileItem;
using PEMB::TextItem;

TEST(InputItemTest, FileAndTextAnswerTheirOperations) {
  std::string converted;
  // The FileItem arguments are date, size, path, user id, path id and a pointer to the text
  // converted for it; getText reads through that pointer when called.
  FileItem file(17, 42, "/corpus/a.txt", nullptr, 5, &converted);
  EXPECT_EQ(1, file.getKind());
  EXPECT_EQ(17, file.getDate());
  EXPECT_EQ(42, file.getSize());
  EXPECT_STREQ("/corpus/a.txt", file.getPath());
  EXPECT_EQ(nullptr, file.getUserId());
  EXPECT_EQ(5, file.getPathId());
  EXPECT_FALSE(file.isAlreadyClean());
  EXPECT_EQ(nullptr, file.getText()) << "empty converted text reads as none";
  // Assigning to the string after construction changes what getText returns, so the item holds the
  // pointer and keeps no copy of the text.
  converted = "body";
  EXPECT_STREQ("body", file.getText());
  EXPECT_EQ(nullptr, file.getFilteredPath());
  // An empty filtered path is stored as none, so it reads the same as one never set.
  file.setFilteredPath("");
  EXPECT_EQ(nullptr, file.getFilteredPath());
  file.setFilteredPath("/filtered/a.txt");
  EXPECT_STREQ("/filtered/a.txt", file.getFilteredPath());

  // The size of a text input is the text's length: "some text" has 9 characters. Its date and path
  // id are 0, it has no path, and setFilteredPath has no effect on it.
  TextItem text("some text", true);
  EXPECT_EQ(2, text.getKind());
  EXPECT_EQ(0, text.getDate());
  EXPECT_EQ(9, text.getSize());
  EXPECT_EQ(nullptr, text.getPath());
  EXPECT_STREQ("some text", text.getText());
  EXPECT_TRUE(text.isAlreadyClean());
  EXPECT_EQ(0, text.getPathId());
  text.setFilteredPath("/x");
  EXPECT_EQ(nullptr, text.getFilteredPath());
}

// Each processor owns the text its file inputs read: one processor's
// conversion must not show through another's items.
TEST(InputItemTest, FileTextIsThatOfTheOwningProcessor) {
  std::string firstProcessorText = "first";
  std::string secondProcessorText = "second";
  FileItem a(0, 0, "/a", nullptr, 1, &firstProcessorText);
  FileItem b(0, 0, "/a", nullptr, 1, &secondProcessorText);
  EXPECT_STREQ("first", a.getText());
  EXPECT_STREQ("second", b.getText());
  // A null text pointer is accepted and reads as no text, not as an empty string.
  FileItem none(0, 0, "/a", nullptr, 1, nullptr);
  EXPECT_EQ(nullptr, none.getText());
}

TEST(DocumentItemTest, ItemOverInputsAnswersEmptyTextsForNone) {
  FileItem file(0, 0, "/a.txt", nullptr, 3, nullptr);
  DocumentProcessorItemImp item;
  item.setInputItem(&file);
  // The pooled item turns the input's null answers (user id, filtered path, and the path of a text
  // input) into empty strings, while the path id passes through unchanged.
  EXPECT_STREQ("", item.getUserId());
  EXPECT_STREQ("/a.txt", item.getPath());
  EXPECT_EQ(3, item.getPathId());
  EXPECT_FALSE(item.isFiltered());
  EXPECT_STREQ("", item.getFilteredPath());

  TextItem text("hello", false);
  item.setInputItem(&text);
  EXPECT_STREQ("", item.getPath());
  EXPECT_STREQ("hello", item.getOriginalText());
  EXPECT_FALSE(item.isAlreadyClean());
  // The encoding is set on the input after wiring and still shows through the item, so the item
  // asks its input each time.
  text.setEncoding(229);
  EXPECT_EQ(229, item.getEncoding());
}

TEST(DocumentItemTest, ExtractIdRulesDifferBetweenPoolAndUserItems) {
  DocumentProcessorItemImp pooled;
  // A pooled item starts with an empty id. Once one is set, later empty or null ids are ignored,
  // so "42" stays.
  EXPECT_STREQ("", pooled.getExtractId());
  pooled.setExtractId("42");
  pooled.setExtractId("");
  pooled.setExtractId(nullptr);
  EXPECT_STREQ("42", pooled.getExtractId());

  DocumentProcessorItemUser user;
  // A user item ignores only null; an empty id is taken and clears the old one.
  user.setExtractId("42");
  user.setExtractId(nullptr);
  EXPECT_STREQ("42", user.getExtractId());
  user.setExtractId("");
  EXPECT_STREQ("", user.getExtractId());
}

TEST(DocumentItemTest, SkippedErrorTextComesFromTheMessageTable) {
  DocumentProcessorItemImp item;
  EXPECT_FALSE(item.isSkipped());
  // Any nonzero skip code marks the item as skipped.
  item.setSkippedErrorCode(1199);
  EXPECT_TRUE(item.isSkipped());
  std::string text = "stale";
  // The message comes from a table: 1199 maps to "file too short". The output string is replaced,
  // not appended to, and a code missing from the table (99999) yields an empty string.
  item.getSkippedError(text);
  EXPECT_EQ("file too short", text);
  item.setSkippedErrorCode(99999);
  item.getSkippedError(text);
  EXPECT_EQ("", text);
}

TEST(DocumentItemTest, UserItemKeepsCopies) {
  DocumentProcessorItemUser user;
  EXPECT_EQ(nullptr, user.getText());
  {
    std::string source = "clean text";
    // The user item copies text, path and user id when they are set, so the source string can be
    // overwritten and destroyed first.
    user.setText(source.c_str());
    user.setPath("/p");
    user.setUserId("u7");
    user.setPathId(9);
    source.assign("overwritten");
  }
  EXPECT_STREQ("clean text", user.getText());
  EXPECT_STREQ("/p", user.getPath());
  EXPECT_STREQ("u7", user.getUserId());
  EXPECT_EQ(9, user.getPathId());
  // A null text clears the copy, and getText answers null again.
  user.setText(nullptr);
  EXPECT_EQ(nullptr, user.getText());
}

// Each case copies one pooled item into a user item that still holds a previous text. Every field
// and the input pointer come across. Text comes across only for a document that is not skipped and
// has text; otherwise the old text in the target is cleared to null.
TEST(DocumentItemTest, CopyHandsOutTheDocument) {
  struct Case {
    const char* name;
    int skipCode;
    bool hasText;
    bool expectText;
  };
  const Case cases[] = {
      {"kept document", 0, true, true},
      {"skipped document", 1202, true, false},
      {"document without text", 0, false, false},
  };
  FileItem file(0, 0, "/corpus/f.txt", "user-1", 4, nullptr);
  for (const Case& c : cases) {
    DocumentProcessorItemImp source;
    source.setInputItem(&file);
    source.setExtractId("id-9");
    source.setSkippedErrorCode(c.skipCode);
    source.setOffset(10);
    source.setLength(20);
    source.setDocId(77);
    source.setLanguage(PEMB::LANG_GERMAN);
    const char* text = "the text";
    if (c.hasText) source.setText(text);

    DocumentProcessorItemUser target;
    target.setText("previous document");  // a reused iterator item
    source.copy(target);
    EXPECT_STREQ("user-1", target.getUserId()) << c.name;
    EXPECT_STREQ("/corpus/f.txt", target.getPath()) << c.name;
    EXPECT_EQ(4, target.getPathId()) << c.name;
    EXPECT_STREQ("id-9", target.getExtractId()) << c.name;
    EXPECT_EQ(c.skipCode, target.getSkippedErrorCode()) << c.name;
    EXPECT_EQ(10u, target.getOffset()) << c.name;
    EXPECT_EQ(20u, target.getLength()) << c.name;
    EXPECT_EQ(77, target.getDocId()) << c.name;
    EXPECT_EQ(PEMB::LANG_GERMAN, target.getLanguage()) << c.name;
    EXPECT_EQ(&file, target.getInputItem()) << c.name;
    if (c.expectText) {
      EXPECT_STREQ("the text", target.getText()) << c.name;
      // A different pointer with equal contents shows that the target received a copy of the
      // string.
      EXPECT_NE(text, target.getText()) << c.name << ": the user item keeps a copy";
    } else {
      EXPECT_EQ(nullptr, target.getText()) << c.name;
    }
    // In every case, copying leaves the source without text.
    EXPECT_EQ(nullptr, source.getText()) << c.name;
  }
}

// The original file holds 100 bytes and the filtered file 30. When a filtered file exists and its
// size differs from the length (30 vs 25), the answer is the length. When its size equals the
// length, or it is missing, the answer is the original file's size, 100. Without filtering, a
// nonzero length wins; a zero length falls back to the file size.
TEST(DocumentItemTest, OriginalSizeFollowsFilteredFileAndLength) {
  pemb_test::TempDir dir;
  const std::string original = dir.writeFile("doc.pdf", std::string(100, 'x'));
  dir.writeFile("doc.txt", std::string(30, 'y'));
  struct Case {
    const char* name;
    const char* filteredPath;  // null: not filtered
    unsigned long length;
    long expected;
  };
  const Case cases[] = {
      {"filtered file differing from the length", "doc.txt", 25, 25},
      {"filtered file matching the length", "doc.txt", 30, 100},
      {"filtered file missing", "gone.txt", 25, 100},
      {"not filtered, with length", nullptr, 25, 25},
      {"not filtered, no length", nullptr, 0, 100},
  };
  for (const Case& c : cases) {
    FileItem file(0, 0, original.c_str(), nullptr, 1, nullptr);
    if (c.filteredPath != nullptr) file.setFilteredPath(dir.file(c.filteredPath).c_str());
    DocumentProcessorItemImp item;
    item.setInputItem(&file);
    item.setLength(c.length);
    EXPECT_EQ(c.expected, item.getOriginalSize()) << c.name;
  }
  FileItem missing(0, 0, dir.file("missing.pdf").c_str(), nullptr, 1, nullptr);
  DocumentProcessorItemImp item;
  item.setInputItem(&missing);
  // An original file that cannot be read gives 0.
  EXPECT_EQ(0, item.getOriginalSize()) << "unreadable file";
  TextItem text("abc", false);
  item.setInputItem(&text);
  EXPECT_EQ(0, item.getOriginalSize()) << "text input without length";
}

// These are the reset values a pooled item must show when handed out: no skip code, empty extract
// id, English, no input, no text, and zero offset, length and document id.
void ExpectInitial(DocumentProcessorItemImp* item, const char* where) {
  EXPECT_EQ(0, item->getSkippedErrorCode()) << where;
  EXPECT_STREQ("", item->getExtractId()) << where;
  EXPECT_EQ(PEMB::LANG_ENGLISH, item->getLanguage()) << where;
  EXPECT_EQ(nullptr, item->getInputItem()) << where;
  EXPECT_EQ(nullptr, item->getText()) << where;
  EXPECT_EQ(0u, item->getOffset()) << where;
  EXPECT_EQ(0u, item->getLength()) << where;
  EXPECT_EQ(0, item->getDocId()) << where;
}

// Changes each field that ExpectInitial checks to a non-initial value, so a reset that misses any
// field shows up.
void Dirty(DocumentProcessorItemImp* item, PEMB::InputItem* input) {
  item->setSkippedErrorCode(1199);
  item->setExtractId("old-id");
  item->setLanguage(PEMB::LANG_FRENCH);
  item->setInputItem(input);
  item->setText("old text");
  item->setOffset(3);
  item->setLength(4);
  item->setDocId(5);
}

TEST(DocumentItemPoolTest, RollsOverAtABlockAndReusesTheFirstAfterClear) {
  TextItem input("x", false);
  DocumentProcessorItemImpFactory pool;
  DocumentProcessorItemImp* first = pool.takeItem();
  ExpectInitial(first, "first item");
  Dirty(first, &input);
  DocumentProcessorItemImp* last = first;
  for (size_t i = 1; i < DocumentProcessorItemImpFactory::kBlockSize; ++i) {
    last = pool.takeItem();
    Dirty(last, &input);
  }
  EXPECT_EQ(1u, pool.blockCount());
  // The items of one block are contiguous: the last one sits kBlockSize - 1 places after the
  // first.
  EXPECT_EQ(first + DocumentProcessorItemImpFactory::kBlockSize - 1, last);
  // Taking one item past a full block opens a new block, and that item is fresh.
  DocumentProcessorItemImp* rolled = pool.takeItem();
  EXPECT_EQ(2u, pool.blockCount()) << "item 100001 opens a second block";
  ExpectInitial(rolled, "item 100001");

  // clear keeps one block, and the next take returns the first item of that block with every field
  // reset.
  pool.clear();
  EXPECT_EQ(1u, pool.blockCount());
  DocumentProcessorItemImp* reused = pool.takeItem();
  EXPECT_EQ(first, reused) << "the first block is reused";
  ExpectInitial(reused, "item after clear");
  ExpectInitial(pool.takeItem(), "second item after clear");
}

// Clearing a pool that never allocated leaves zero blocks, and taking an item afterwards still
// works.
TEST(DocumentItemPoolTest, ClearOfAnEmptyPoolIsHarmless) {
  DocumentProcessorItemImpFactory pool;
  pool.clear();
  EXPECT_EQ(0u, pool.blockCount());
  ExpectInitial(pool.takeItem(), "after clearing nothing");
}

}  // namespace
