/*
 * Tests DocumentProcessorImp end to end. Corpora are added as strings, paths, file lists or
 * id/path lists, then read in passes through getDocuments iterators, whose items are copied into
 * user items. Phase 0 screens files, cuts them into documents and assigns ids; a later cleaning
 * pass hands out the cleaned text of each recorded document. Pass gathers a pass into Seen
 * records, and SkipsByName keys them by file name and offset where walk order depends on the file
 * system. Several tests compare a reused processor with a fresh one, to show that cleanDocuments
 * followed by a new pass carries nothing over.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Extractor/src/dvmDocumentProcessor/documentProcessorImp.h"
#include "Extractor/src/dvmPrefComponent/Prefer.h"
#include "Extractor/src/dvmResource/DvmNativeResource.h"
#include "common/LanguageIdentifier.h"
#include "testsupport/FakeResource.h"
#include "testsupport/RecordingCallback.h"
#include "testsupport/TempDir.h"

namespace {

using PEMB::DocumentProcessorImp;
using PEMB::DocumentProcessorItemUser;
using pemb_test::FakeResource;
using pemb_test::RecordingCallback;
using pemb_test::TempDir;

// One handed-out document, as the caller sees it.
struct Seen {
  std::string path;
  unsigned long offset;
  unsigned long length;
  int skip;
  int docId;
  std::string text;     // "<none>" without text
  std::string extract;  // extract id
};

std::vector<Seen> Pass(DocumentProcessorImp& processor, PEMB::IDvmResource* resource, int phase,
                       bool clean, PEMB::eLang language = PEMB::LANG_ALL) {
  std::unique_ptr<PEMB::IDocumentProcessorItemIterator> it(
      processor.getDocuments(resource, phase, clean, language));
  std::vector<Seen> out;
  while (it->hasMore()) {
    DocumentProcessorItemUser item;
    it->next(item);
    const char* text = item.getText();
    out.push_back({item.getPath(), item.getOffset(), item.getLength(), item.getSkippedErrorCode(),
                   item.getDocId(), text ? text : "<none>", item.getExtractId()});
  }
  EXPECT_FALSE(it->hasMore()) << "a finished pass stays finished";
  return out;
}

// Skip code per file name (last path part) and offset, for directory walks
// whose order the file system decides.
std::map<std::string, int> SkipsByName(const std::vector<Seen>& seen) {
  std::map<std::string, int> out;
  for (const Seen& s : seen) {
    const std::string name = std::filesystem::path(s.path).filename().string();
    out[name + "@" + std::to_string(s.offset)] = s.skip;
  }
  return out;
}

// The ids keep the order in which the documents were handed out.
std::vector<int> Ids(const std::vector<Seen>& seen) {
  std::vector<int> ids;
  for (const Seen& s : seen) ids.push_back(s.docId);
  return ids;
}

TEST(DocumentProcessorTest, EmptyCorpusEndsAtOnce) {
  DocumentProcessorImp processor;
  // With nothing added, even a pass without a resource ends at once, and the processor reports
  // processed mode.
  EXPECT_TRUE(Pass(processor, nullptr, 0, false).empty());
  EXPECT_TRUE(processor.isProcessedMode());
}

TEST(DocumentProcessorTest, TextInputsInBothPasses) {
  RecordingCallback callback;
  DocumentProcessorImp processor;
  processor.init(&callback, false);
  EXPECT_EQ(0, processor.addCorpusString("A <b>first</b> text.", false, false));
  EXPECT_EQ(0, processor.addCorpusString("Already clean <b>", true, true));
  // A text naming paths is still one text: record content never picks files.
  EXPECT_EQ(0, processor.addCorpusString("<id>1</id><path>/etc/passwd</path>", true, false));
  EXPECT_EQ(3, processor.getCorpusOrigNbFiles());

  const std::vector<Seen> first = Pass(processor, nullptr, 0, false, PEMB::LANG_ENGLISH);
  ASSERT_EQ(3u, first.size());
  EXPECT_EQ("<none>", first[0].text) << "no cleaning asked";
  EXPECT_EQ("<none>", first[1].text) << "a clean text without a cleaner";
  EXPECT_EQ(0u, first[2].offset);
  // The length covers the whole string: 10 bytes for "<id>1</id>" and 24 for the path element give
  // 34.
  EXPECT_EQ(34u, first[2].length);
  // The first pass numbers the documents 1, 2 and 3, in the order they were added.
  EXPECT_EQ((std::vector<int>{1, 2, 3}), Ids(first));

  const std::vector<Seen> second = Pass(processor, nullptr, 1, true, PEMB::LANG_ENGLISH);
  ASSERT_EQ(3u, second.size());
  EXPECT_EQ("A first text.", second[0].text);
  EXPECT_EQ("Already clean <b>", second[1].text);
  EXPECT_EQ(4, second[1].docId) << "a clean text gets a fresh id";
  // Cleaning strips the tags and keeps their contents.
  EXPECT_EQ("1/etc/passwd", second[2].text);
  EXPECT_EQ(1, second[0].docId) << "recorded documents keep their ids";
}

class CorpusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    processor_.init(&callback_, false);
    resource_.checkValidFileExtension = true;
    // ".$" admits files without an extension, and matching ignores case. "md" lacks its dot, so it
    // matches nothing (see ExtensionAndDirectoryTests).
    resource_.extensions = {".txt", ".$", ".HTM", "md"};
    resource_.excludedDirectories = {dir_.file("skipped")};
  }
  TempDir dir_;
  RecordingCallback callback_;
  FakeResource resource_;
  DocumentProcessorImp processor_;
};

TEST_F(CorpusTest, FirstPassScreensAndCutsSecondPassCleans) {
  dir_.writeFile("a.txt", "Plain text file.");
  dir_.writeFile("mail.txt", "From: one\nfirst mail\nFrom: two\nsecond mail\n");
  dir_.writeFile("noext", "No extension here.");
  dir_.writeFile("notes.md", "Not an allowed extension.");
  dir_.writeFile("skipped/c.txt", "In an excluded directory.");
  dir_.writeFile("we`ird.txt", "Grave accent.");
  dir_.writeFile("page.htm", "<html><p>needs the converter</p></html>");
  resource_.documentType = PEMB::DVM_DOCUMENT_TYPE_XML_DATABASE_TEXT;
  resource_.docIds = {":"};
  callback_.sendDetails = true;
  ASSERT_EQ(0, processor_.addCorpusPath((dir_.path() + "/").c_str(),
                                        PEMB::CORPUS_TYPE_DIRECTORY_OR_FILE, false, 0));
  // The count is of files found; the directory under "skipped" still counts.
  EXPECT_EQ(7, processor_.getCorpusOrigNbFiles());

  const std::vector<Seen> first = Pass(processor_, &resource_, 0, false);
  // mail.txt yields two documents. The second starts at byte 21, where "From: two" begins: 10
  // bytes for "From: one\n" and 11 for "first mail\n". notes.md, c.txt under the excluded
  // directory, the file with a grave accent, and page.htm with no converter each get the code
  // shown.
  const std::map<std::string, int> expected = {
      {"a.txt@0", 0},       {"mail.txt@0", 0}, {"mail.txt@21", 0},     {"noext@0", 0},
      {"notes.md@0", 1196}, {"c.txt@0", 1197}, {"we`ird.txt@0", 1201}, {"page.htm@0", 1200},
  };
  EXPECT_EQ(expected, SkipsByName(first));
  EXPECT_TRUE(callback_.hasMessageId(1192)) << "failed conversion reported with details on";
  std::vector<int> ids = Ids(first);
  std::sort(ids.begin(), ids.end());
  // Ids 1 to 8 cover every document, skipped ones included. They are sorted because walk order
  // varies.
  EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}), ids);

  // Shrink a file between passes: its document no longer fits the text.
  dir_.writeFile("a.txt", "Short");
  const std::vector<Seen> second = Pass(processor_, &resource_, 1, true);
  ASSERT_EQ(first.size(), second.size()) << "every document again, once";
  std::map<std::string, std::string> texts;
  std::map<std::string, int> skips;
  for (const Seen& s : second) {
    const std::string key =
        std::filesystem::path(s.path).filename().string() + "@" + std::to_string(s.offset);
    texts[key] = s.text;
    skips[key] = s.skip;
  }
  EXPECT_EQ("From: two\nsecond mail\n", texts["mail.txt@21"]);
  EXPECT_EQ("From: one\nfirst mail", texts["mail.txt@0"]);
  // a.txt now has only 5 bytes, so the cleaning pass skips its document with 1200 and gives no
  // text.
  EXPECT_EQ(1200, skips["a.txt@0"]);
  EXPECT_EQ("<none>", texts["a.txt@0"]);
  EXPECT_EQ(1196, skips["notes.md@0"]) << "skip codes stay";
  EXPECT_EQ("<none>", texts["notes.md@0"]);
}

// A file holding several documents is converted once for all of them: its
// later documents come from the text converted for the first.
TEST_F(CorpusTest, SecondPassConvertsAFileOncePerRunOfItsDocuments) {
  const std::string mail =
      dir_.writeFile("mail.txt", "From: one\nfirst mail\nFrom: two\nsecond mail\n");
  resource_.documentType = PEMB::DVM_DOCUMENT_TYPE_XML_DATABASE_TEXT;
  resource_.docIds = {":"};
  ASSERT_EQ(0,
            processor_.addCorpusPath(mail.c_str(), PEMB::CORPUS_TYPE_DIRECTORY_OR_FILE, false, 0));
  ASSERT_EQ(2u, Pass(processor_, &resource_, 0, false).size());
  std::unique_ptr<PEMB::IDocumentProcessorItemIterator> it(
      processor_.getDocuments(&resource_, 1, true, PEMB::LANG_ALL));
  DocumentProcessorItemUser first;
  ASSERT_TRUE(it->hasMore());
  it->next(first);
  EXPECT_STREQ("From: one\nfirst mail", first.getText());
  // The file is deleted after its first document has been read. The second document still arrives
  // with text and no skip code, so it cannot have been read from disk again.
  ASSERT_EQ(0, std::remove(mail.c_str()));
  DocumentProcessorItemUser second;
  ASSERT_TRUE(it->hasMore());
  it->next(second);
  EXPECT_EQ(0, second.getSkippedErrorCode());
  EXPECT_STREQ("From: two\nsecond mail\n", second.getText());
  EXPECT_FALSE(it->hasMore());
}

TEST(DocumentProcessorTest, CleanTextInACleaningFirstPass) {
  DocumentProcessorImp processor;
  processor.addCorpusString("<b>kept as given</b>", false, true);
  // A cleaning pass can run without an earlier phase 0. The already-clean text comes back as
  // given, tags included.
  const std::vector<Seen> first = Pass(processor, nullptr, 1, true);
  ASSERT_EQ(1u, first.size());
  EXPECT_EQ("<b>kept as given</b>", first[0].text);
  const std::vector<Seen> second = Pass(processor, nullptr, 1, true);
  ASSERT_EQ(1u, second.size());
  EXPECT_EQ("<b>kept as given</b>", second[0].text);
  // Each pass gives an already-clean text a new id, one higher than the pass before.
  EXPECT_EQ(first[0].docId + 1, second[0].docId);
}

TEST_F(CorpusTest, ExtensionAndDirectoryTests) {
  struct Case {
    std::vector<std::string> extensions;
    const char* path;
    bool valid;
  };
  const Case cases[] = {
      {{}, "a.txt", false},      {{".$"}, "README", true},   {{".TXT"}, "a.txt", true},
      {{"txt"}, "a.txt", false}, {{".txt"}, "a.doc", false}, {{".txt"}, "README", false},
  };
  for (const Case& c : cases) {
    FakeResource resource;
    resource.extensions = c.extensions;
    DocumentProcessorImp processor;
    // The iterator is deleted at once; creating it is only what loads the resource's lists into
    // the processor.
    delete processor.getDocuments(&resource, 0, false, PEMB::LANG_ALL);
    EXPECT_EQ(c.valid, processor.isValidExtension(c.path)) << c.path;
  }
  FakeResource resource;
  resource.excludedDirectories = {"C:\\Data\\Old"};
  DocumentProcessorImp processor;
  delete processor.getDocuments(&resource, 0, false, PEMB::LANG_ALL);
  // The excluded prefix matches regardless of case and of slash or backslash.
  EXPECT_FALSE(processor.isValidDirectory("c:/data/old/x.txt"));
  EXPECT_FALSE(processor.isValidDirectory("C:\\DATA\\OLD\\x.txt"));
  EXPECT_TRUE(processor.isValidDirectory("C:/Data/New/x.txt"));
}

// One processor and one resource whose lists change between passes: each
// pass answers from its own lists, whatever the passes before read.
TEST_F(CorpusTest, ListsChangedBetweenPassesAreFollowedInAnyOrder) {
  struct Case {
    const char* name;
    std::vector<std::string> extensions;
    std::vector<std::string> excluded;
    bool validExtension;  // of "C:/Data/Old/a.txt"
    bool validDirectory;
  };
  const Case cases[] = {
      {"both lists", {".txt"}, {"C:\\Data\\Old"}, true, false},
      {"same lists again", {".txt"}, {"C:\\Data\\Old"}, true, false},
      {"no lists", {}, {}, false, true},
      {"other extension", {".doc"}, {"C:\\Data\\Old"}, false, false},
      {"other directory", {".txt", ".doc"}, {"D:\\Old"}, true, true},
      {"excluded by a longer list", {".TXT"}, {"D:\\Old", "c:/data"}, true, false},
  };
  FakeResource resource;
  DocumentProcessorImp processor;
  for (int round = 0; round < 2; ++round) {
    for (size_t i = 0; i < std::size(cases); ++i) {
      // The second round runs the cases in reverse, so each case follows a different one; a list
      // kept from an earlier pass would show.
      const Case& c = cases[round == 0 ? i : std::size(cases) - 1 - i];
      resource.extensions = c.extensions;
      resource.excludedDirectories = c.excluded;
      delete processor.getDocuments(&resource, 0, false, PEMB::LANG_ALL);
      const std::string where = std::string(c.name) + (round == 0 ? " (forward)" : " (backward)");
      EXPECT_EQ(c.validExtension, processor.isValidExtension("C:/Data/Old/a.txt")) << where;
      EXPECT_EQ(c.validDirectory, processor.isValidDirectory("C:/Data/Old/a.txt")) << where;
    }
  }
}

TEST_F(CorpusTest, MissingFileAndGraveAccentDependOnFilters) {
  dir_.writeFile("we`ird.txt", "Grave accent.");
  const std::string list =
      dir_.writeFile("list.lst", dir_.file("missing.txt") + "\n" + dir_.file("we`ird.txt") + "\n");
  ASSERT_EQ(0, processor_.addCorpusPath(list.c_str(), PEMB::CORPUS_TYPE_FILE_LIST, false, 0));
  // Phase 1 without cleaning: the missing file gets 1202. The grave-accent file, which phase 0
  // skipped with 1201 in the earlier test, gets 0 here.
  const std::vector<Seen> unfiltered = Pass(processor_, &resource_, 1, false);
  ASSERT_EQ(2u, unfiltered.size());
  EXPECT_EQ(1202, unfiltered[0].skip);
  EXPECT_EQ(0, unfiltered[1].skip) << "no filters outside phase 0";
}

TEST_F(CorpusTest, FileLists) {
  const std::string longPath = dir_.file(std::string(300, 'l') + ".txt");
  // A tab separates path and user id, and a CRLF ending is accepted. The blank line and the line
  // with an empty path are dropped, so four inputs remain. A trailing tab with nothing after it
  // gives no user id.
  const std::string list = dir_.writeFile(
      "files.lst", dir_.file("a.txt") + "\tuser-1\r\n" + dir_.file("b.txt") + "\n\n\tno-path\n" +
                       longPath + "\tid-long\t\n" + dir_.file("c.txt") + "\t\n");
  ASSERT_EQ(0, processor_.addCorpusPath(list.c_str(), PEMB::CORPUS_TYPE_FILE_LIST, false, 42));
  const auto& inputs = processor_.getInputs();
  ASSERT_EQ(4u, inputs.size());
  EXPECT_STREQ("user-1", inputs[0]->getUserId());
  EXPECT_EQ(nullptr, inputs[1]->getUserId());
  EXPECT_EQ(longPath, inputs[2]->getPath()) << "a long line is one path";
  EXPECT_STREQ("id-long", inputs[2]->getUserId());
  EXPECT_EQ(nullptr, inputs[3]->getUserId());
  // The last argument to addCorpusPath is reported back as the corpus document count.
  EXPECT_EQ(42, processor_.getCorpusNbDocs());
  EXPECT_EQ(1, inputs[0]->getPathId());
  // Path ids run from 1 in list order.
  EXPECT_EQ(4, inputs[3]->getPathId());

  testing::internal::CaptureStderr();
  EXPECT_EQ(-1, processor_.addCorpusPath(dir_.file("none.lst").c_str(), PEMB::CORPUS_TYPE_FILE_LIST,
                                         false, 0));
  // An unreadable list returns -1 and writes its message to stderr, with the double space as
  // written.
  EXPECT_EQ("Could not open  file: " + dir_.file("none.lst") + "\n",
            testing::internal::GetCapturedStderr());
  processor_.cleanDocuments();
}

TEST_F(CorpusTest, IdPathLists) {
  dir_.writeFile("one.txt", "One.");
  const std::string list =
      dir_.writeFile("ids.xml", "<list><ID>7</ID><PATH>" + dir_.file("one.txt") +
                                    "</PATH><other>x</other>" + "<id>8</id><path></path></list>");
  ASSERT_EQ(0,
            processor_.addCorpusPath(list.c_str(), PEMB::CORPUS_TYPE_DIRECTORY_OR_FILE, false, 0));
  const auto& inputs = processor_.getInputs();
  ASSERT_EQ(2u, inputs.size());
  EXPECT_EQ(dir_.file("one.txt"), inputs[0]->getPath());
  EXPECT_STREQ("7", inputs[0]->getUserId());
  // An empty path gets a generated name containing its id, and message 1292 reports it.
  EXPECT_STREQ("Empty-path-for-document-id-8", inputs[1]->getPath());
  ASSERT_TRUE(callback_.hasMessageId(1292));
  EXPECT_EQ("No path associated to document id (8)", callback_.messages().back().getMessage());

  // "<path>" beyond the first 10000 bytes: a plain file.
  const std::string late =
      dir_.writeFile("late.txt", std::string(10000, 'x') + "<path>/etc/passwd</path>");
  ASSERT_EQ(0,
            processor_.addCorpusPath(late.c_str(), PEMB::CORPUS_TYPE_DIRECTORY_OR_FILE, false, 0));
  // Adding the second path replaced the earlier inputs, leaving one. Only the first 10000 bytes
  // are searched for the tag, so this file stays one plain input.
  ASSERT_EQ(1u, processor_.getInputs().size());
  EXPECT_EQ(late, processor_.getInputs()[0]->getPath());
  // An empty list path is refused with -1.
  EXPECT_EQ(-1, processor_.loadIdPathDocumentsList(""));
}

TEST_F(CorpusTest, WalksWildcardsAndLinkLoops) {
  dir_.writeFile("w/a.txt", "a");
  dir_.writeFile("w/b.doc", "b");
  dir_.writeFile("w/sub/c.txt", "c");
  ASSERT_EQ(0, symlink(dir_.file("w").c_str(), dir_.file("w/sub/loop").c_str()));
  ASSERT_EQ(0, processor_.addCorpusPath(dir_.file("w/*.txt").c_str(),
                                        PEMB::CORPUS_TYPE_DIRECTORY_OR_FILE, false, 0));
  // The pattern counts the two files directly in w; c.txt in the subdirectory is not reached.
  EXPECT_EQ(2, processor_.getCorpusOrigNbFiles()) << "every file, no subdirectory";
  ASSERT_EQ(0, processor_.addCorpusPath(dir_.file("w").c_str(), PEMB::CORPUS_TYPE_DIRECTORY_OR_FILE,
                                        false, 0));
  // Each addCorpusPath here replaces the inputs, so the count is 3, not 5. The symbolic link back
  // to w does not make the walk repeat.
  EXPECT_EQ(3, processor_.getCorpusOrigNbFiles()) << "the loop is walked once";
  // The corpus size is the byte total of the three one-byte files.
  EXPECT_EQ(3u, processor_.getCorpusOrigSize());
  EXPECT_EQ(-1, processor_.addCorpusPath("", PEMB::CORPUS_TYPE_DIRECTORY_OR_FILE, false, 0));
  // CORPUS_TYPE_NONE returns 0 and leaves no inputs.
  EXPECT_EQ(0, processor_.addCorpusPath("x", PEMB::CORPUS_TYPE_NONE, false, 0));
  EXPECT_EQ(0, processor_.getCorpusOrigNbFiles());
  EXPECT_EQ(0,
            processor_.addCorpusPath(dir_.path().c_str(), PEMB::CORPUS_TYPE_REPOSITORY, false, 0));
  EXPECT_EQ(0, processor_.getCorpusOrigNbFiles()) << "no repository offers documents";
}

TEST(DocumentProcessorTest, StoredRepositoryOffersNoDocumentsAndTheWarningNamesIt) {
  TempDir dir;
  const std::string path = dir.writeFile("model.xml", "<vornml/>");
  for (const bool withCallback : {true, false}) {
    RecordingCallback callback;
    DocumentProcessorImp processor;
    if (withCallback) processor.init(&callback, false);
    processor.addCorpusString("kept", false, false);
    // The repository path returns 0 and leaves the earlier string input in place. With a callback
    // it raises exactly one warning, 1289, that names the path in parentheses; without one the
    // call still succeeds.
    EXPECT_EQ(0, processor.addCorpusPath(path.c_str(), PEMB::CORPUS_TYPE_REPOSITORY, true, 0));
    EXPECT_EQ(1, processor.getCorpusOrigNbFiles()) << "nothing added, nothing dropped";
    EXPECT_FALSE(processor.isProcessedMode());
    if (!withCallback) continue;
    ASSERT_EQ(1u, callback.messages().size());
    const PEMB::CMessage& warning = callback.messages()[0];
    EXPECT_EQ(1289, warning.getMessageID());
    EXPECT_EQ(PEMB::CMessage::MSG_WARNING, warning.getMessageLevel());
    EXPECT_NE(std::string::npos, warning.getMessage().find("(" + path + ")"))
        << warning.getMessage();
  }
}

TEST(DocumentProcessorTest, ProcessedDocumentsLanguagesAndIds) {
  RecordingCallback callback;
  DocumentProcessorImp processor;
  processor.init(&callback, false);
  processor.addProcessedDocument("/nowhere/a.txt", 50, 0, 0, 10, "", PEMB::LANG_FRENCH, 238, 0);
  processor.addProcessedDocument("/nowhere/b.db", 51, 0, 0, 10, "", PEMB::LANG_ENGLISH, 238, 0);
  processor.addProcessedDocument("/nowhere/c.txt", 52, 0, 0, 10, "", PEMB::LANG_ENGLISH, 238, 1202);
  processor.addProcessedDocument("/nowhere/d.txt", 53, 0, 0, 10, "", PEMB::LANG_FRENCH, 238, 0);
  processor.addProcessedDocument("/nowhere/e.txt", 54, 0, 0, 10, "", PEMB::LANG_ENGLISH, 238, 0);
  // The .db path gets no input, so five stored documents give four files.
  EXPECT_EQ(4, processor.getCorpusOrigNbFiles()) << "no input for a .db path";
  EXPECT_EQ(PEMB::LANG_FRENCH, processor.getMostDetectedLanguage()) << "tie: lowest language";
  std::unique_ptr<PEMB::DocumentProcessorDetectedLanguageIterator> languages(
      processor.getDetectedLanguages());
  std::vector<std::pair<int, int>> counts;
  while (languages->hasMore()) {
    const auto& l = languages->next();
    counts.emplace_back(l.language, l.numberOfDocuments);
  }
  // Each language ends with two documents, and the tie goes to French, whose pair comes first.
  EXPECT_EQ((std::vector<std::pair<int, int>>{{1, 2}, {2, 2}}), counts);

  // The first pass walks the inputs; new ids start after the stored ones.
  const std::vector<Seen> first = Pass(processor, nullptr, 0, false);
  // The first pass numbers new documents after the highest stored id, 54.
  for (const Seen& s : first) EXPECT_GT(s.docId, 54) << s.path;
  processor.cleanDocuments();
  // cleanDocuments resets the most detected language to LANG_ALL.
  EXPECT_EQ(PEMB::LANG_ALL, processor.getMostDetectedLanguage());
}

TEST(DocumentProcessorTest, LanguageFilterPassesOverOtherLanguages) {
  DocumentProcessorImp processor;
  for (const char* text : {"one text", "two text", "three text"}) {
    processor.addCorpusString(text, true, false);
  }
  FakeResource french;
  french.userLanguage = PEMB::LANG_FRENCH;
  // A pass with a French resource records the three texts as French.
  Pass(processor, &french, 1, false, PEMB::LANG_FRENCH);
  FakeResource english;
  EXPECT_EQ(3u, Pass(processor, &english, 1, false, PEMB::LANG_ALL).size());
  EXPECT_EQ(0u, Pass(processor, &english, 1, false, PEMB::LANG_ENGLISH).size())
      << "recorded French items are passed over";
  // The French resource's user language overrides the LANG_ENGLISH argument, so all three pass.
  EXPECT_EQ(3u, Pass(processor, &french, 1, false, PEMB::LANG_ENGLISH).size())
      << "the processor's language is the filter";
}

TEST(DocumentProcessorTest, TextIteratorGivesCdataSections) {
  struct Case {
    bool cdata;
    int maxKBytes;
    std::string text;
    std::string expected;
  };
  const std::string longText(1100, 'x');
  // Without CDATA the output string is left untouched. A zero size limit gives an empty section
  // with "...". The Windows-1252 byte 0xE9 comes out as UTF-8, and "]]>" in the text is broken up
  // so it cannot close the section early. 1100 bytes are cut to 1024 followed by "...".
  const Case cases[] = {
      {true, 0, "anything", "<![CDATA[...]]>"},
      {false, 0, "anything", "untouched"},
      {false, 1, "anything", "untouched"},
      {true, 1, "caf\xE9 a]]>b", "<![CDATA[caf\xC3\xA9 a ]>b]]>"},
      {true, 1, longText, "<![CDATA[" + std::string(1024, 'x') + "...]]>"},
  };
  for (const Case& c : cases) {
    DocumentProcessorImp processor;
    processor.addCorpusString(c.text.c_str(), false, true);
    FakeResource resource;
    // A first pass records the document.
    Pass(processor, &resource, 0, false);
    std::unique_ptr<PEMB::IDocumentProcessorTextIterator> it(
        processor.getTextIterator(&resource, c.cdata, c.maxKBytes));
    ASSERT_TRUE(it->hasMore());
    int docId = 0;
    std::string text = "untouched";
    it->next(docId, text);
    EXPECT_EQ(c.expected, text) << c.cdata << " " << c.maxKBytes;
    EXPECT_EQ(2, docId);
    EXPECT_FALSE(it->hasMore());
  }
}

TEST(DocumentProcessorTest, FilteringDirectoryStaysInsideTheRun) {
  DocumentProcessorImp processor;
  // Absolute paths and paths that climb out with "..", using slash or backslash, are refused with
  // -1.
  EXPECT_EQ(-1, processor.setSaveFilteringInFile(true, "/tmp/absolute"));
  EXPECT_EQ(-1, processor.setSaveFilteringInFile(true, "a/../../b"));
  EXPECT_EQ(-1, processor.setSaveFilteringInFile(true, "..\\up"));
  const std::string relative = "filtering-test-" + std::to_string(getpid()) + "/x";
  // A relative path is accepted and created as a directory, parents included. The pid keeps
  // concurrent runs apart, and the root is removed afterwards.
  EXPECT_EQ(0, processor.setSaveFilteringInFile(true, relative.c_str()));
  EXPECT_TRUE(std::filesystem::is_directory(relative));
  std::filesystem::remove_all("filtering-test-" + std::to_string(getpid()));
}

TEST(DocumentProcessorTest, LanguageIdentifierMakesThePreprocessingPassAllLanguages) {
  DocumentProcessorImp processor;
  PEMB::LanguageIdentifier identifier;
  processor.setLangIdentifier(&identifier);
  FakeResource resource;
  resource.userLanguage = PEMB::LANG_GERMAN;
  delete processor.getDocuments(&resource, 0, false, PEMB::LANG_ALL);
  EXPECT_EQ(PEMB::LANG_ALL, processor.getLanguage());
  delete processor.getDocuments(&resource, 1, false, PEMB::LANG_ALL);
  EXPECT_EQ(PEMB::LANG_GERMAN, processor.getLanguage());
}

// A text handed in under encoding detection reaches the engine in its code
// page whether it came as UTF-8 or already in that code page: read as UTF-8,
// the second would lose its accented letters ("f\xE9vrier" no month).
TEST(DocumentProcessorTest, DetectedTextInUtf8OrInTheCodePage) {
  FakeResource resource;
  resource.textEncoding = PEMB::ENCODING_AUTO;
  resource.userLanguage = PEMB::LANG_FRENCH;
  struct Case {
    const char* name;
    std::string text;
    int encoding;
    std::string engineText;  // in the code page
  };
  // The item reports the encoding found for the input. In both accented cases the engine gets the
  // single byte 0xE9; a plain ASCII text is reported as UTF-8.
  const Case cases[] = {
      {"utf-8", "le 3 f\xC3\xA9vrier 2005", PEMB::ENCODING_UTF_8, "le 3 f\xE9vrier 2005"},
      {"code page", "le 3 f\xE9vrier 2005", PEMB::ENCODING_WINDOWS_1252, "le 3 f\xE9vrier 2005"},
      {"ascii", "le 3 mars 2005", PEMB::ENCODING_UTF_8, "le 3 mars 2005"},
  };
  for (const Case& c : cases) {
    DocumentProcessorImp processor;
    processor.addCorpusString(c.text.c_str(), false, false);
    std::unique_ptr<PEMB::IDocumentProcessorItemIterator> it(
        processor.getDocuments(&resource, 1, true, PEMB::LANG_FRENCH));
    ASSERT_TRUE(it->hasMore()) << c.name;
    DocumentProcessorItemUser item;
    it->next(item);
    EXPECT_EQ(c.encoding, item.getEncoding()) << c.name;
    ASSERT_NE(nullptr, item.getText()) << c.name;
    EXPECT_EQ(c.engineText, item.getText()) << c.name;
  }
}

// The scoring module's way: the corpus is emptied and a pass started for
// every record, the settings possibly changed in between. Each record must
// come out as from a new processor with the settings of its time.
TEST(DocumentProcessorTest, RecordAfterRecordFollowsTheSettings) {
  struct Case {
    const char* name;
    std::function<void(FakeResource&)> set;
    size_t documents;
    int skip;  // of the first document
  };
  // The changes accumulate on one resource: each case keeps what the cases before it set. For
  // example, "minimum lowered" still runs with FULL_TEXT, and the last case turns the character
  // checks back on.
  const Case cases[] = {
      {"XML records cut at their first tag",
       [](FakeResource& r) { r.documentType = PEMB::DVM_DOCUMENT_TYPE_XML_TEXT; }, 2, 0},
      {"full text again: one document",
       [](FakeResource& r) { r.documentType = PEMB::DVM_DOCUMENT_TYPE_FULL_TEXT; }, 1, 0},
      {"minimum raised: too short", [](FakeResource& r) { r.minCharsPerExtract = 1000; }, 1, 1199},
      {"minimum lowered", [](FakeResource& r) { r.minCharsPerExtract = 5; }, 1, 0},
      {"checks off, minimum raised",
       [](FakeResource& r) {
         r.lwSuspendInvalidChar = true;
         r.minCharsPerExtract = 1000;
       },
       1, 0},
      {"checks on, minimum lowered",
       [](FakeResource& r) {
         r.lwSuspendInvalidChar = false;
         r.minCharsPerExtract = 5;
       },
       1, 0},
  };
  // Each record carries doubled spaces, CRLFs and punctuation runs, so that cleaning has work to
  // do.
  const char record[] = "<DOC>First  record,,  text.\r\n</DOC>\n<DOC>Second;\r\n\r\nrecord</DOC>";
  FakeResource resource;
  DocumentProcessorImp reused;
  for (const Case& c : cases) {
    c.set(resource);
    // Empties the reused processor before each record, as the scoring module does, and compares it
    // with a fresh processor given the same resource.
    reused.cleanDocuments();
    reused.addCorpusString(record, false, false);
    const std::vector<Seen> seen = Pass(reused, &resource, 1, true);
    DocumentProcessorImp fresh;
    fresh.addCorpusString(record, false, false);
    const std::vector<Seen> expected = Pass(fresh, &resource, 1, true);
    ASSERT_EQ(c.documents, seen.size()) << c.name;
    ASSERT_EQ(expected.size(), seen.size()) << c.name;
    EXPECT_EQ(c.skip, seen[0].skip) << c.name;
    for (size_t i = 0; i < seen.size(); ++i) {
      EXPECT_EQ(expected[i].text, seen[i].text) << c.name << " #" << i;
      EXPECT_EQ(expected[i].skip, seen[i].skip) << c.name << " #" << i;
      EXPECT_EQ(expected[i].offset, seen[i].offset) << c.name << " #" << i;
      EXPECT_EQ(expected[i].length, seen[i].length) << c.name << " #" << i;
    }
  }
}

// The processor keeps the text input of an emptied corpus for the next
// text. Records of every kind, run one by one through one processor in both
// orders, must each come out as from a new processor, with the settings of
// their time; the kept input must also let go of what the record before
// held (its text, encoding and flag).
TEST(DocumentProcessorTest, KeptTextInputActsAsNew) {
  struct Case {
    const char* name;
    std::string text;
    bool alreadyClean;
    int encoding;  // the setting
  };
  const std::string large(70000, 'w');
  const Case cases[] = {
      {"plain", "A first plain record of text.", false, PEMB::ENCODING_AUTO},
      {"utf-8 letters", "Caf\xC3\xA9 cr\xC3\xA8me record text.", false, PEMB::ENCODING_AUTO},
      {"windows-1252 letters", "Caf\xE9 cr\xE8me record text.", false, PEMB::ENCODING_AUTO},
      {"encoding set", "Caf\xE9 set to windows-1252.", false, PEMB::ENCODING_WINDOWS_1252},
      {"already clean", "<b>kept  as  given</b>", true, PEMB::ENCODING_AUTO},
      {"empty", "", false, PEMB::ENCODING_AUTO},
      {"large", large + " record end.", false, PEMB::ENCODING_AUTO},
      {"short after large", "Tiny one.", false, PEMB::ENCODING_UTF_8},
      {"cut at a NUL", std::string("Before the NUL.\0after it", 25), false, PEMB::ENCODING_AUTO},
  };
  struct Out {
    std::vector<Seen> seen;
    std::vector<std::string> more;  // encoding, language, original text and size
  };
  FakeResource resource;
  resource.lwSuspendInvalidChar = true;
  // Sets the encoding, empties the corpus, adds the text, and runs a phase 2 cleaning pass. A
  // single user item is reused across next calls, so leftovers in it would also show.
  const auto run = [&](DocumentProcessorImp& processor, const Case& c) {
    resource.textEncoding = c.encoding;
    processor.cleanDocuments();
    processor.addCorpusString(c.text.c_str(), false, c.alreadyClean);
    Out out;
    std::unique_ptr<PEMB::IDocumentProcessorItemIterator> it(
        processor.getDocuments(&resource, 2, true, PEMB::LANG_ALL));
    DocumentProcessorItemUser item;
    while (it->hasMore()) {
      it->next(item);
      const char* text = item.getText();
      const char* original = item.getOriginalText();
      out.seen.push_back({item.getPath(), item.getOffset(), item.getLength(),
                          item.getSkippedErrorCode(), item.getDocId(), text ? text : "<none>",
                          item.getExtractId()});
      out.more.push_back(
          std::to_string(item.getEncoding()) + "/" + std::to_string(item.getLanguage()) + "/" +
          (original ? original : "<none>") + "/" + std::to_string(item.getOriginalSize()));
    }
    return out;
  };
  std::vector<Out> expected;
  for (const Case& c : cases) {
    DocumentProcessorImp fresh;
    expected.push_back(run(fresh, c));
  }
  DocumentProcessorImp reused;
  const size_t n = sizeof(cases) / sizeof(cases[0]);
  // The reused processor runs the cases forward, then backward, so each text follows a different
  // predecessor. "short after large" and the NUL case show whether the text from the run before
  // was released.
  for (const bool backwards : {false, true}) {
    for (size_t k = 0; k < n; ++k) {
      const size_t i = backwards ? n - 1 - k : k;
      const Case& c = cases[i];
      const std::string where = std::string(c.name) + (backwards ? " (backwards)" : "");
      const Out seen = run(reused, c);
      ASSERT_EQ(expected[i].seen.size(), seen.seen.size()) << where;
      EXPECT_EQ(expected[i].more, seen.more) << where;
      for (size_t d = 0; d < seen.seen.size(); ++d) {
        EXPECT_EQ(expected[i].seen[d].text, seen.seen[d].text) << where << " #" << d;
        EXPECT_EQ(expected[i].seen[d].skip, seen.seen[d].skip) << where << " #" << d;
        EXPECT_EQ(expected[i].seen[d].offset, seen.seen[d].offset) << where << " #" << d;
        EXPECT_EQ(expected[i].seen[d].length, seen.seen[d].length) << where << " #" << d;
        EXPECT_EQ(expected[i].seen[d].path, seen.seen[d].path) << where << " #" << d;
        EXPECT_EQ(expected[i].seen[d].extract, seen.seen[d].extract) << where << " #" << d;
      }
    }
  }
}

TEST(DocumentProcessorTest, SetUpReadsTheResource) {
  FakeResource resource;
  resource.documentType = PEMB::DVM_DOCUMENT_TYPE_DATABASE_TEXT;
  resource.docIds = {"<a>", "<id>%s</id>"};
  resource.sortDate = "1:2:2003";
  DocumentProcessorImp processor;
  delete processor.getDocuments(&resource, 0, true, PEMB::LANG_ALL);
  // DVM_DOCUMENT_TYPE_DATABASE_TEXT is reported as type 3, and the last entry in docIds becomes
  // the id format.
  EXPECT_EQ(3, processor.getDocumentType());
  EXPECT_EQ("<id>%s</id>", processor.getDocIdFormat());
  EXPECT_EQ(-1, processor.getSortDate()) << "a short date";
  // createDocumentProcessorItem returns an item that the caller owns and that keeps the text set
  // on it.
  std::unique_ptr<PEMB::IDocumentProcessorItem> item(processor.createDocumentProcessorItem());
  item->setText("kept");
  EXPECT_STREQ("kept", item->getText());
}

}  // namespace

namespace {

// The processor set up from the native resource files of a fixture
// directory: the document type from the preference file, the managed tags
// from the resource's tag list.
TEST(DocumentProcessorNativeResourceTest, XmlTextKeepsTheResourceTags) {
  TempDir dir;
  PEMB::Prefer pref;
  // A preference file is written with defaults and the XML text type, then loaded with the
  // fixture's native resource files. The project directory is left empty.
  pref.loadDefaultsFromNothing();
  pref.setDocumentType(PEMB::DVM_DOCUMENT_TYPE_XML_TEXT);
  std::string prefFile = dir.file("dvmpref.txt");
  pref.saveWithCommentPrefFile(prefFile);
  RecordingCallback callback;
  PEMB::DvmNativeResource resource(callback);
  std::string resourceDir =
      pemb_test::SourcePath("Extractor/src/dvmResource/tests/fixtures/native/resource");
  std::string projectDir;
  resource.setResourceWithNativeFiles(resourceDir, projectDir, prefFile);

  DocumentProcessorImp processor;
  processor.init(&callback, false);
  processor.addCorpusString("<DOC><TITLE>Kept title</TITLE><BODY>dropped</BODY></DOC>", false,
                            false);
  const std::vector<Seen> seen = Pass(processor, &resource, 1, true);
  ASSERT_EQ(1u, seen.size());
  // The type from the preference file shows up as 2.
  EXPECT_EQ(2, processor.getDocumentType());
  EXPECT_EQ("<", processor.getDocIdFormat());
  EXPECT_EQ(0, seen[0].skip);
  // The title is kept and the body is dropped, per the fixture's tag list; cleaning ends the text
  // with " .\n".
  EXPECT_EQ("Kept title .\n", seen[0].text);
}

}  // namespace
