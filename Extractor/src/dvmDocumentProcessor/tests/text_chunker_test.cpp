/*
 * Tests TextChunkerImp, which cuts an input text into TextChunk ranges with optional doc ids,
 * decides the text encoding and holds language settings. It also tests TextChunkerDocIdManager,
 * which turns a doc-id format into a prefix and a terminator and does the cutting. Chunks drains
 * the chunker's iterator into plain values, so whole chunk lists compare in table-driven cases
 * alongside captured stdout. A chunk's end is exclusive and stops one character before the next
 * chunk's start. A reset chunker must behave like a new one.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Extractor/src/dvmDocumentProcessor/TextChunker.h"
#include "common/LanguageEncoding.h"
#include "testsupport/TempDir.h"

namespace {

using PEMB::ITextChunkIterator;
using PEMB::TextChunk;
using PEMB::TextChunkerDocIdManager;
using PEMB::TextChunkerImp;

// A value copy of a TextChunk, so lists compare with == and print in failure messages.
struct Chunk {
  size_t begin;
  size_t end;
  std::string id;  // "" for none
  bool operator==(const Chunk& o) const { return begin == o.begin && end == o.end && id == o.id; }
};

std::ostream& operator<<(std::ostream& out, const Chunk& c) {
  return out << "[" << c.begin << "," << c.end << " '" << c.id << "']";
}

// The iterator is owned here. Once hasMore is false, next must also return null. A null doc id
// becomes "".
std::vector<Chunk> Chunks(TextChunkerImp& chunker) {
  std::vector<Chunk> out;
  std::unique_ptr<ITextChunkIterator> it(chunker.getTextChunks());
  while (it->hasMore()) {
    const TextChunk* c = it->next();
    out.push_back({c->getBeginPos(), c->getEndPos(), c->getDocId() ? c->getDocId() : ""});
  }
  EXPECT_EQ(nullptr, it->next());
  return out;
}

TEST(TextChunkerDocIdManagerTest, FormatGivesPrefixAndTerminator) {
  struct Case {
    const char* format;
    int result;
    const char* prefix;
    char terminator;
  };
  // The prefix is the text before '%', and the terminator is the character right after the
  // conversion letter, whatever the letter is. "<id>%s</id>" gives "<id>" and '<', while "%s|"
  // gives an empty prefix and '|'. The bare "<" is accepted with neither, and an empty format
  // returns -1.
  const Case cases[] = {
      {"<id>%s</id>", 0, "<id>", '<'},
      {"ID=%d;", 0, "ID=", ';'},
      {"Doc %s", 0, "Doc ", ' '},
      {"Doc %x", 0, "Doc ", ' '},
      {"%s|", 0, "", '|'},
      {"<", 0, "", 0},
      {"", -1, "", 0},
  };
  for (const Case& c : cases) {
    TextChunkerDocIdManager manager;
    EXPECT_EQ(c.result, manager.setDocIdFormat(c.format)) << c.format;
    EXPECT_EQ(c.prefix, manager.getPrefix()) << c.format;
    EXPECT_EQ(c.terminator, manager.getTerminator()) << c.format;
  }
  TextChunkerDocIdManager manager;
  // A later format without '%' keeps the earlier prefix but clears the terminator.
  manager.setDocIdFormat("<doc>%s;");
  manager.setDocIdFormat("NOPERCENT");
  EXPECT_EQ("<doc>", manager.getPrefix()) << "a format without '%' keeps the prefix";
  EXPECT_EQ(0, manager.getTerminator());
}

TEST(TextChunkerTest, CutsByFormat) {
  struct Case {
    const char* name;
    const char* format;  // null: none set
    std::string text;
    std::vector<Chunk> expected;
  };
  const std::string mail = "From: a\nbody one\nFrom: b\nbody two\n";
  // With "<", the text is cut wherever the first tag found recurs. With ":", it is cut at header
  // lines, and text before the first header is dropped; in the later-line case that is 20
  // characters. A '<' with no '>', a missing prefix, an empty id or a format without '%' all leave
  // one whole-text chunk. In the ids case, "<id>12</id> one" starts at 1 and has 15 characters, so
  // it ends at 16, the newline, and the next chunk starts at 17.
  const Case cases[] = {
      {"no format", nullptr, "whole text", {{0, 10, ""}}},
      {"empty format", "", "whole text", {{0, 10, ""}}},
      {"first tag", "<", "<DOC>a\n<DOC>b", {{0, 6, ""}, {7, 13, ""}}},
      {"no tag", "<", "plain text", {{0, 10, ""}}},
      {"'<' without '>'", "<", "a < b", {{0, 5, ""}}},
      {"mail headers", ":", mail, {{0, 16, ""}, {17, 34, ""}}},
      {"header on a later line",
       ":",
       "junk line\nnext line\nSubject: x\nSubject: y",
       {{20, 30, ""}, {31, 41, ""}}},
      {"no header", ":", "line\nline\n", {{0, 10, ""}}},
      {"ids", "<id>%s</id>", "x<id>12</id> one\n<id>34</id> two", {{1, 16, "12"}, {17, 32, "34"}}},
      {"id ends at a blank", "Doc %s", "Doc 1 a\nDoc 2 b", {{0, 7, "1"}, {8, 15, "2"}}},
      {"empty id", "<id>%s</id>", "<id></id>a", {{0, 10, ""}}},
      {"prefix never found", "<id>%s</id>", "nothing here", {{0, 12, ""}}},
      {"format without '%' on a fresh chunker", "DOC", "DOC a DOC b", {{0, 11, ""}}},
      // A missing terminator keeps the documents found so far; the failing
      // one runs to the end; nothing is handed out twice.
      {"missing terminator after documents",
       "ID=%d;",
       "ID=1; a\nID=2; b\nID=3 c",
       {{0, 7, "1"}, {8, 15, "2"}, {16, 22, ""}}},
      {"missing terminator at the first start", "ID=%d;", "xx ID=1 a", {{3, 9, ""}}},
  };
  for (const Case& c : cases) {
    TextChunkerImp chunker;
    if (c.format != nullptr) chunker.setDocIdFormat(c.format);
    testing::internal::CaptureStdout();
    EXPECT_EQ(0, chunker.setInputText(c.text, false, false)) << c.name;
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(c.expected, Chunks(chunker)) << c.name;
    // Only cases whose names begin with "missing terminator" expect the message, so renaming such
    // a case changes what it expects.
    const bool missing = std::string(c.name).find("missing terminator") == 0;
    EXPECT_EQ(missing ? "Can't find doc id\n" : "", out) << c.name;
  }
}

TEST(TextChunkerTest, ManageReportsWhetherEveryDocumentWasFound) {
  struct Case {
    const char* format;
    const char* text;
    int result;
    size_t chunks;
  };
  // manage returns -1 unless every document was found. It still hands back the chunks it cut, such
  // as two for "ID=1; ID=2", and the caller deletes them.
  const Case cases[] = {
      {"<", "<a>1\n<a>2", 0, 2},
      {"<", "none", -1, 0},
      {"ID=%d;", "ID=1; ID=2", -1, 2},
  };
  for (const Case& c : cases) {
    TextChunkerDocIdManager manager;
    manager.setDocIdFormat(c.format);
    std::vector<TextChunk*> chunks;
    testing::internal::CaptureStdout();
    EXPECT_EQ(c.result, manager.manage("ignored", c.text, chunks)) << c.text;
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(c.chunks, chunks.size()) << c.text;
    for (TextChunk* chunk : chunks) delete chunk;
  }
}

TEST(TextChunkerTest, EncodingDecision) {
  struct Case {
    const char* name;
    bool autoDetect;
    int fallback;
    std::string text;
    bool isHtml;
    bool isXml;
    int expected;
  };
  // With detection off, the default encoding wins even over an "<?XML" start. With detection on, a
  // byte-order mark, an HTML charset declaration and "<?XML" in any file each decide the encoding.
  // The lowercase "<?xml" counts only when the input is flagged as XML. Otherwise the fallback is
  // used, and a fallback of -1 gives 0.
  const Case cases[] = {
      {"detection off uses the default", false, 0, "<?XML x", false, false, 1252},
      {"byte-order mark", true, 238, "\xEF\xBB\xBFhello", false, false, 229},
      {"declared charset in HTML", true, 238,
       "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-2\">", true, false,
       154},
      {"<?xml in an xml file", true, 238, "<?xml version=\"1.0\"?><a/>", false, true, 229},
      {"<?xml in another file", true, 238, "<?xml version=\"1.0\"?><a/>", false, false, 238},
      {"<?XML in any file", true, 238, "<?XML version=\"1.0\"?><a/>", false, false, 229},
      {"fallback", true, 213, "plain", false, false, 213},
      {"no fallback", true, -1, "plain", false, false, 0},
  };
  for (const Case& c : cases) {
    TextChunkerImp chunker;
    if (c.autoDetect) {
      chunker.setEncodingAutoDetection(true, c.fallback);
    } else {
      chunker.setDefaultTextEncoding(1252);
    }
    chunker.setInputText(c.text, c.isHtml, c.isXml);
    EXPECT_EQ(c.expected, chunker.getEncoding()) << c.name;
  }
  TextChunkerImp fresh;
  fresh.setInputText("x", false, false);
  EXPECT_EQ(229, fresh.getEncoding()) << "default text encoding";
}

TEST(TextChunkerTest, LanguageSettings) {
  TextChunkerImp chunker;
  // Setting a language through eLang switches auto-detection off; the expected name and id are
  // those asserted.
  chunker.setLanguageAutoDetection(true);
  chunker.setLanguage(PEMB::LANG_GERMAN);
  EXPECT_EQ("english", chunker.getLanguageName());
  EXPECT_EQ(20, chunker.getLanguageId());
  EXPECT_FALSE(chunker.isLanguageAutoDetection());

  testing::internal::CaptureStdout();
  // An unknown name is reported on stdout and leaves the current id unchanged.
  chunker.setLanguage(std::string("klingon"));
  EXPECT_EQ("Unsupported or unknown language: klingon\n", testing::internal::GetCapturedStdout());
  EXPECT_EQ(20, chunker.getLanguageId());

  chunker.setLanguage(std::string("french"));
  EXPECT_EQ(24, chunker.getLanguageId());
  EXPECT_EQ("french", chunker.getLanguageName());

  // An empty name switches auto-detection back on with id 0, and the next input then prints the
  // detection result.
  chunker.setLanguage(std::string(""));
  EXPECT_TRUE(chunker.isLanguageAutoDetection());
  EXPECT_EQ(0, chunker.getLanguageId());
  testing::internal::CaptureStdout();
  chunker.setInputText("text", false, false);
  EXPECT_EQ("Detect language: 0\n", testing::internal::GetCapturedStdout());
}

// A chunker is reused pass after pass: once reset it must cut, decide the
// encoding and name the language as a new one does, whatever it did before.
TEST(TextChunkerTest, ResetChunkerActsAsNew) {
  struct Case {
    const char* name;
    const char* format;  // null: none set
    bool autoDetect;
    std::string text;
  };
  const Case cases[] = {
      {"no format", nullptr, false, "ID=1; a\nID=2; b"},
      {"first tag", "<", false, "<DOC>a\n<DOC>b"},
      {"ids", "<id>%s</id>", false, "x<id>12</id> one\n<id>34</id> two"},
      {"detection", nullptr, true, "<?XML version=\"1.0\"?><a/>"},
  };
  for (const Case& c : cases) {
    // The used chunker differs from a new one in its format, encoding detection, fallback and
    // language, and has cut a text before reset. Both then get identical settings, and every
    // observable output must match.
    TextChunkerImp used;
    used.setDocIdFormat("ID=%d;");
    used.setEncodingAutoDetection(true, 238);
    used.setLanguage(std::string("french"));
    used.setInputText("ID=1; a\nID=2; b", false, false);
    used.reset();
    TextChunkerImp fresh;
    for (TextChunkerImp* chunker : {&used, &fresh}) {
      if (c.format != nullptr) chunker->setDocIdFormat(c.format);
      if (c.autoDetect) chunker->setEncodingAutoDetection(true, 0);
      chunker->setInputText(c.text, false, false);
    }
    EXPECT_EQ(Chunks(fresh), Chunks(used)) << c.name;
    EXPECT_EQ(fresh.getEncoding(), used.getEncoding()) << c.name;
    EXPECT_EQ(fresh.getLanguageId(), used.getLanguageId()) << c.name;
    EXPECT_EQ(fresh.getLanguageName(), used.getLanguageName()) << c.name;
    EXPECT_EQ(fresh.isEncodingAutoDetection(), used.isEncodingAutoDetection()) << c.name;
  }
}

TEST(TextChunkerTest, ReadsFilesAndEmptiesItsList) {
  pemb_test::TempDir dir;
  TextChunkerImp chunker;
  chunker.setEncodingAutoDetection(true, 238);
  chunker.setDocIdFormat("<");
  const std::string xml = dir.writeFile("records.xml", "<?xml version=\"1.0\"?>\n<r>1\n<r>2");
  // The path overload reads the file, and its ".xml" extension lets a lowercase "<?xml" decide the
  // encoding.
  EXPECT_EQ(0, chunker.setInputText(xml));
  EXPECT_EQ(229, chunker.getEncoding()) << "the name's extension says XML";
  EXPECT_EQ(1u, Chunks(chunker).size()) << "the first tag is the declaration";
  const std::string empty = dir.writeFile("empty.txt", "");
  // An empty file and a missing file both return -1; the missing file's stderr output is captured
  // only to keep the log quiet. clean() then empties the chunk list.
  EXPECT_EQ(-1, chunker.setInputText(empty));
  testing::internal::CaptureStderr();
  EXPECT_EQ(-1, chunker.setInputText(dir.file("missing.txt")));
  testing::internal::GetCapturedStderr();
  chunker.clean();
  EXPECT_TRUE(Chunks(chunker).empty());
}

TEST(TextChunkTest, CopiesItsId) {
  // The chunk copies its id, so changing the source string leaves the chunk's id unchanged. An
  // empty id and a null id are both stored as null.
  std::string id = "abc";
  TextChunk chunk(1, 2, id.c_str());
  id[0] = 'z';
  EXPECT_STREQ("abc", chunk.getDocId());
  EXPECT_EQ(nullptr, TextChunk(0, 0, "").getDocId());
  EXPECT_EQ(nullptr, TextChunk(0, 0, nullptr).getDocId());
}

}  // namespace
