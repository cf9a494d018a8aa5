/*
 * Tests NPAtom's reading of feed-reader results: which elements fill which fields, case-blind
 * names, encodings, accumulation over parses, faults, and the bounds on entities, depth and
 * repeated text. Most tests compare Describe's one-line-per-entry rendering with expected rows, so
 * a table case states each entry in a few words. Faults are checked for code 0 and for the file
 * they name: the handler's for what the reader refuses, the parser's for encoding and file
 * problems. The last test checks the deferred writing against PlainReading, a handler that writes
 * each field whole at its end tag.
 */
#include "src/NewsPullNode/NPAtom/NPAtom.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/TransService.hpp>

#include "common/CException.h"
#include "src/NewsPullNode/NPAtom/SaxText.h"
#include "testsupport/CpuTime.h"
#include "testsupport/TempDir.h"

namespace {

using PEMB::CException;
using PEMB::Entry;
using PEMB::NPAtom;

// These must equal the file names the handler and the parser put into their exceptions; the fault
// tests compare them exactly.
const char kHandlerFile[] = "src/NewsPullNode/NPAtom/SaxHandler";
const char kParserFile[] = "src/NewsPullNode/NPAtom/NPAtom";

std::string Join(const std::vector<std::string>& items) {
  std::string text;
  // Joins with "|"; {"A1", "A2", "A3"} gives "A1|A2|A3".
  for (const std::string& item : items) text += (text.empty() ? "" : "|") + item;
  return text;
}

// One line per entry naming only the fields that differ from a new entry,
// so a table row states an entry in a few words.
std::string Describe(const Entry& e) {
  std::string text;
  // Separates pairs with one space, so a row reads "title=T summary=S".
  const auto add = [&text](const std::string& key, const std::string& value) {
    text += (text.empty() ? "" : " ") + key + "=" + value;
  };
  if (!e.title.empty()) add("title", e.title);
  if (!e.summary.empty()) add("summary", e.summary);
  if (!e.content.empty()) add("content", e.content);
  if (!e.published.empty()) add("published", e.published);
  if (!e.updated.empty()) add("updated", e.updated);
  // problem_type 0 is the new-entry value, so it is left out like the empty texts.
  if (e.problem_type != 0) add("type", std::to_string(e.problem_type));
  if (!e.problem_msg.empty()) add("msg", e.problem_msg);
  // Lists are bracketed, as in authors=[A1|A2].
  if (!e.authors.empty()) add("authors", "[" + Join(e.authors) + "]");
  if (!e.contributors.empty()) add("contributors", "[" + Join(e.contributors) + "]");
  return text;
}

std::vector<std::string> Describe(const NPAtom& atom) {
  std::vector<std::string> lines;
  // One line per entry, in m_entries order; an entry with all defaults gives "".
  for (const auto& entry : atom.m_entries) lines.push_back(Describe(*entry));
  return lines;
}

// Wraps body in a UTF-8 declaration and a <feed> root.
std::string Feed(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<feed>" + body + "</feed>";
}

struct Case {
  const char* name;
  std::string xml;
  // The expected Describe lines; {} means no entry and {""} one default entry.
  std::vector<std::string> entries;
};

TEST(NPAtomParse, ReadsEntriesAsTheResultFormatSays) {
  // Some rows pin edge rules. "problem_type with a space first" stays 0 because its first
  // character is not a digit. "past the range of int" expects toInt's result 2147483647. The
  // Latin-1 row reads the document in its declared encoding and still writes UTF-8. "marker words"
  // shows that escaped tags in a text stay text.
  const Case cases[] = {
      {"entry in capitals", Feed("<ENTRY><TITLE>a</TITLE></ENTRY>"), {"title=a"}},
      {"entry in mixed case", Feed("<Entry><Title>a</Title></Entry>"), {"title=a"}},
      {"entry with a namespace prefix",
       "<a:feed xmlns:a='http://www.w3.org/2005/Atom'><a:entry><a:title>a</a:title></a:entry>"
       "</a:feed>",
       {"title=a"}},
      {"the root itself an entry", "<entry><title>a</title></entry>", {"title=a"}},
      {"no entry element",
       Feed("<title>Feed</title><author><name>Owner</name></author><item><title>i</title></item>"),
       {}},
      {"empty names add nothing",
       Feed("<entry><author><name></name></author><author><name/></author>"
            "<contributor><name></name></contributor></entry>"),
       {""}},
      {"a feed-level author adds its names nowhere",
       Feed("<author><name>Owner</name></author><entry><title>t</title></entry>"
            "<contributor><name>Helper</name></contributor>"),
       {"title=t"}},
      {"a title outside every entry changes nothing",
       Feed("<title>Feed</title><entry/><title>after</title>"),
       {""}},
      {"a title inside an author changes nothing",
       Feed("<entry><title>t</title><author><title>x</title><name>n</name></author></entry>"),
       {"title=t authors=[n]"}},
      {"problem_type 3", Feed("<entry><problem_type>3</problem_type></entry>"), {"type=3"}},
      {"problem_type with a space first",
       Feed("<entry><problem_type> 3</problem_type></entry>"),
       {""}},
      {"problem_type x", Feed("<entry><problem_type>x</problem_type></entry>"), {""}},
      {"problem_type x keeps an earlier number",
       Feed("<entry><problem_type>1</problem_type><problem_type>x</problem_type></entry>"),
       {"type=1"}},
      {"problem_type past the range of int",
       Feed("<entry><problem_type>99999999999</problem_type></entry>"),
       {"type=2147483647"}},
      {"every field",
       Feed("<entry><title>T</title><summary>S</summary><content>C</content>"
            "<published>yesterday</published><updated>2026-13-45T99:99</updated>"
            "<problem_type>1</problem_type><problem_msg>M</problem_msg>"
            "<author><name>A1</name></author><author><name>A2</name><name>A3</name></author>"
            "<contributor><name>C1</name></contributor></entry>"),
       {"title=T summary=S content=C published=yesterday updated=2026-13-45T99:99 type=1 msg=M "
        "authors=[A1|A2|A3] contributors=[C1]"}},
      {"a later field replaces, an empty one empties",
       Feed("<entry><title>a</title><title>b</title><summary>s</summary><summary/></entry>"),
       {"title=b"}},
      {"an element with children keeps the text after its last child's start",
       Feed("<entry><content>A<b>B</b>C</content><title>x<i/></title></entry>"),
       {"content=BC"}},
      {"unknown elements inside an entry are passed over",
       Feed("<entry><m:group xmlns:m='urn:m'>junk<m:x/></m:group><link href='h'/>"
            "<title>t</title><category term='c'>cat</category></entry>"),
       {"title=t"}},
      {"a name outside author and contributor changes nothing",
       Feed("<entry><name>n</name></entry>"),
       {""}},
      {"only a name directly inside an entry's author or contributor counts",
       Feed("<entry><contributor><author><name>deep</name></author><name>c</name></contributor>"
            "</entry>"),
       {"contributors=[c]"}},
      {"nested entries in the order of their start tags",
       Feed("<entry><entry><title>in</title></entry><title>out</title></entry>"),
       {"title=out", "title=in"}},
      {"character data of CDATA sections and references",
       Feed("<entry><content><![CDATA[<p>x &amp; y</p>]]></content>"
            "<summary>&lt;b&gt; &amp; &#233; &#x4E2D;</summary></entry>"),
       {"summary=<b> & \xC3\xA9 \xE4\xB8\xAD content=<p>x &amp; y</p>"}},
      {"characters beyond 16 bits as four bytes",
       Feed("<entry><title>\xF0\x9F\x98\x80&#x1F600;</title></entry>"),
       {"title=\xF0\x9F\x98\x80\xF0\x9F\x98\x80"}},
      {"a Latin-1 document, with a reference Latin-1 cannot hold",
       "<?xml version='1.0' encoding='ISO-8859-1'?><feed><entry><title>caf\xE9 &#x4E2D;</title>"
       "</entry></feed>",
       {"title=caf\xC3\xA9 \xE4\xB8\xAD"}},
      {"a UTF-8 byte order mark, white space before the root",
       "\xEF\xBB\xBF<?xml version='1.0'?>\n\n<feed><entry><title>t</title></entry></feed>\n",
       {"title=t"}},
      {"a DOCTYPE with an internal entity",
       "<!DOCTYPE feed [<!ENTITY who 'Ann'>]><feed><entry><author><name>&who;</name></author>"
       "</entry></feed>",
       {"authors=[Ann]"}},
      {"marker words inside texts are only text",
       Feed("<entry><title>EndResultMessage</title><content>&lt;/entry&gt;&lt;entry&gt;"
            "</content></entry>"),
       {"title=EndResultMessage content=</entry><entry>"}},
  };
  for (const Case& c : cases) {
    // A fresh NPAtom per case, since entries accumulate over parses.
    NPAtom atom;
    EXPECT_NO_THROW(atom.parseFromString(c.xml)) << c.name;
    EXPECT_EQ(Describe(atom), c.entries) << c.name;
  }
}

TEST(NPAtomParse, ReadsTheExampleOfTheResultFormat) {
  NPAtom atom;
  // "2x" gives problem_type 2 from its leading digit, and the empty name adds no author.
  atom.parseFromString(
      "<result><entry><title>A</title><author><name>Ann</name></author><author><name></name>"
      "</author><problem_type>2x</problem_type></entry></result>");
  ASSERT_EQ(atom.m_entries.size(), 1u);
  const Entry& e = *atom.m_entries[0];
  EXPECT_EQ(e.title, "A");
  EXPECT_EQ(e.authors, std::vector<std::string>{"Ann"});
  EXPECT_EQ(e.problem_type, 2);
  EXPECT_EQ(Describe(e), "title=A type=2 authors=[Ann]");
  // A new NPAtom writes UTF-8 unless m_encoding is changed before parsing.
  EXPECT_EQ(atom.m_encoding, "utf-8");
}

TEST(NPAtomParse, ReadsHandWrittenAtomAndRssResults) {
  NPAtom atom;
  atom.parseFromFile(
      pemb_test::SourcePath("src/NewsPullNode/NPAtom/tests/fixtures/atom_result.xml"));
  // The second file's entries follow the first's in the same atom; the last row is an entry the
  // feed reader used for a warning.
  atom.parseFromFile(
      pemb_test::SourcePath("src/NewsPullNode/NPAtom/tests/fixtures/rss_result.xml"));
  const std::vector<std::string> expected = {
      "title=Tide tables for December summary=Spring tides on the 4th & the 19th. "
      "content=High water at 06:12. published=2026-12-01T08:30:00.250+01:00 "
      "updated=2026-12-02T09:00:00Z authors=[Mira Ostby] contributors=[Jon Kell|Ada Price]",
      "title=<b>Caf\xC3\xA9 re-opens</b> \xE2\x98\x95 content=<p>Open <em>daily</em> from 7 &amp; "
      "until late.</p> published=2026-11-30 authors=[Sv\xC3\xA9n Str\xC3\xB6m]",
      "title=Ferry timetable changes summary=From Monday the early ferry leaves at 05:40. "
      "published=Mon, 7 Dec 26 06:00:00 GMT updated=1765087200000 authors=[Port desk]",
      "title=Gr\xC3\xBCne Woche summary=Stra\xC3\x9F"
      "enfest am Hafen published=Sun, 06 December 2026 18:00:00 +0100",
      "type=2 msg=Channel2 http://127.0.0.1:1/missing.xml: cannot be read",
  };
  EXPECT_EQ(Describe(atom), expected);
}

TEST(NPAtomParse, EntriesAccumulateOverParsesAndOutliveTheParser) {
  boost::shared_ptr<Entry> kept;
  {
    NPAtom atom;
    atom.parseFromString(Feed("<entry><title>first</title></entry>"));
    // A parse without entries adds none and leaves the earlier ones.
    atom.parseFromString(Feed("<title>no entries</title>"));
    atom.parseFromString(Feed("<entry><title>second</title></entry><entry/>"));
    EXPECT_EQ(Describe(atom), (std::vector<std::string>{"title=first", "title=second", ""}));
    // The shared pointer keeps the first Entry alive after atom is destroyed.
    kept = atom.m_entries[0];
  }
  EXPECT_EQ(kept->title, "first");
}

// Each parser holds its own xerces-c initialisation: one going away, or a
// copy being made, leaves the others working.
TEST(NPAtomParse, SeveralParsersCoexist) {
  // Made first and used last, so it parses after two other initialisations have been given back.
  NPAtom survivor;
  {
    NPAtom first;
    first.parseFromString(Feed("<entry/>"));
    // The copy shares first's entries, then appends only to its own vector: 2 against 1.
    NPAtom copy(first);
    copy.parseFromString(Feed("<entry/>"));
    EXPECT_EQ(copy.m_entries.size(), 2u);
    EXPECT_EQ(first.m_entries.size(), 1u);
  }
  survivor.parseFromString(Feed("<entry><title>still</title></entry>"));
  EXPECT_EQ(Describe(survivor), std::vector<std::string>{"title=still"});
}

// Parses `xml` into `atom`, which must fail with the handler's code 0; the
// fault's message.
std::string FaultOf(NPAtom& atom, const std::string& xml, const char* name) {
  try {
    atom.parseFromString(xml);
    // Reached only when no fault was thrown.
    ADD_FAILURE() << name << ": parsed";
  } catch (const CException& e) {
    EXPECT_EQ(e.getErrorCode(), 0) << name;
    EXPECT_EQ(e.getFileName(), kHandlerFile) << name;
    return e.getMessage();
  }
  // An empty message, which the callers' EXPECT_FALSE also flags.
  return std::string();
}

struct FaultCase {
  const char* name;
  std::string xml;
  // Entries appended before the fault, with the fields settled so far.
  std::vector<std::string> kept;  // entries left behind by the fault
};

TEST(NPAtomParse, OnlyANotWellFormedResultStopsTheParseKeepingEarlierEntries) {
  // sizeof - 1 keeps the zero byte inside and drops the terminator. parseFromString stops at that
  // zero, so the document ends without closing tags.
  static const char kWithZero[] = "<feed><entry><title>t</title>\0</entry></feed>";
  // "two root elements" keeps the first root's entry, because the fault comes at the second root.
  // The undeclared-prefix, control-character and undeclared-entity rows keep an empty entry
  // started before the fault.
  const FaultCase cases[] = {
      {"cut off in the middle",
       "<feed><entry><title>a</title></entry><entry><title>b</title><summary>s",
       {"title=a", "title=b"}},
      {"cut inside a name", "<feed><entry><author><name>An", {""}},
      {"a mismatched end tag", "<feed><entry><title>t</title></feed>", {"title=t"}},
      {"empty", "", {}},
      {"no markup at all", "canceled", {}},
      {"two root elements", "<feed><entry/></feed><feed><entry/></feed>", {""}},
      {"an undeclared prefix", "<feed><entry><x:title>t</x:title></entry></feed>", {""}},
      {"a control character", "<feed><entry><title>&#1;</title></entry></feed>", {""}},
      {"an undeclared entity", "<feed><entry><title>&nbsp;</title></entry></feed>", {""}},
      {"the text ends at its first zero byte",
       std::string(kWithZero, sizeof kWithZero - 1),
       {"title=t"}},
  };
  for (const FaultCase& c : cases) {
    NPAtom atom;
    // A non-empty message shows that the reader's own text was passed on.
    EXPECT_FALSE(FaultOf(atom, c.xml, c.name).empty()) << c.name;
    EXPECT_EQ(Describe(atom), c.kept) << c.name;
  }
}

TEST(NPAtomParse, BytesTheDeclaredEncodingRefusesFailWithCodeZero) {
  // Neither byte sequence is valid UTF-8, which the document declares, so the reader's fatal error
  // becomes the handler's fault.
  for (const char* bytes : {"\xFF\xFE", "\xED\xA0\x80" /* a surrogate written as UTF-8 */}) {
    NPAtom atom;
    try {
      atom.parseFromString(Feed("<entry><title>" + std::string(bytes) + "</title></entry>"));
      ADD_FAILURE() << "parsed";
    } catch (const CException& e) {
      EXPECT_EQ(e.getErrorCode(), 0);
      EXPECT_EQ(e.getFileName(), kHandlerFile);
    }
  }
}

// Only UTF-8 is asked for in the system, but a text in an encoding that
// cannot hold a character gets the transcoder's replacement, not a fault.
TEST(NPAtomParse, CharactersTheOutputEncodingCannotHoldAreReplaced) {
  NPAtom atom;
  // Changed before the parse, since the handler builds its formatter from m_encoding.
  atom.m_encoding = "iso-8859-1";
  atom.parseFromString(Feed("<entry><title>caf\xC3\xA9 \xE4\xB8\xAD!</title></entry>"));
  ASSERT_EQ(atom.m_entries.size(), 1u);
  // é fits Latin-1 as one byte, \xE9; the character outside Latin-1 becomes the replacement byte
  // \x1A.
  EXPECT_EQ(atom.m_entries[0]->title, "caf\xE9 \x1A!");
}

TEST(NPAtomParse, AnEncodingTheParserCannotWriteFailsWithCodeZero) {
  NPAtom atom;
  atom.m_encoding = "no-such-encoding";
  try {
    // The formatter cannot be made, so the fault carries the parser's file name, not the
    // handler's.
    atom.parseFromString(Feed("<entry/>"));
    ADD_FAILURE() << "parsed";
  } catch (const CException& e) {
    EXPECT_EQ(e.getErrorCode(), 0);
    EXPECT_EQ(e.getFileName(), kParserFile);
  }
}

TEST(NPAtomParse, ParsesFilesAndRefusesMissingOrEmptyOnes) {
  pemb_test::TempDir dir;
  dir.writeFile("result.xml", Feed("<entry><title>from a file</title></entry>"));
  dir.writeFile("empty.xml", "");
  NPAtom atom;
  atom.parseFromFile(dir.file("result.xml"));
  EXPECT_EQ(Describe(atom), std::vector<std::string>{"title=from a file"});
  // A missing file and an empty file give the same message.
  for (const std::string& path : {dir.file("missing.xml"), dir.file("empty.xml")}) {
    try {
      atom.parseFromFile(path);
      ADD_FAILURE() << path << ": parsed";
    } catch (const CException& e) {
      EXPECT_EQ(e.getErrorCode(), 0) << path;
      EXPECT_EQ(e.getMessage(), "Invalid input file") << path;
      EXPECT_EQ(e.getFileName(), kParserFile) << path;
    }
  }
  // The two refused files added nothing to the entry read first.
  EXPECT_EQ(atom.m_entries.size(), 1u);
}

// Parses `xml`; a fault must be the parser's code 0. Hands back what was read.
std::vector<std::string> ParseOrFault(const std::string& xml, const char* name) {
  NPAtom atom;
  try {
    atom.parseFromString(xml);
  } catch (const CException& e) {
    EXPECT_EQ(e.getErrorCode(), 0) << name;
    EXPECT_EQ(e.getFileName(), kHandlerFile) << name;
  }
  // Whatever was read before any fault, for the caller to inspect.
  return Describe(atom);
}

// Documents from outside reach no file and cannot blow up: the outside DTD
// and entities are neither loaded nor expanded, and expansion is bounded.
TEST(NPAtomSafety, OutsideDefinitionsAreNeitherLoadedNorExpanded) {
  pemb_test::TempDir dir;
  // writeFile hands back the path, which the DOCTYPEs below point at.
  const std::string dtd = dir.writeFile("outside.dtd", "<!ENTITY secret 'LEAKED'>");
  const std::string secret = dir.writeFile("secret.txt", "LEAKED");
  struct Outside {
    const char* name;
    std::string xml;
  };
  // Each case reaches the files a different way: the DTD itself, a general entity, a parameter
  // entity, and a relative public identifier.
  const Outside cases[] = {
      {"an external DTD", "<!DOCTYPE feed SYSTEM 'file://" + dtd +
                              "'><feed><entry><title>a&secret;</title></entry>"
                              "</feed>"},
      {"an external general entity", "<!DOCTYPE feed [<!ENTITY ext SYSTEM 'file://" + secret +
                                         "'>]><feed><entry><title>a&ext;</title></entry></feed>"},
      {"an external parameter entity",
       "<!DOCTYPE feed [<!ENTITY % p SYSTEM 'file://" + dtd +
           "'> %p;]><feed><entry><title>a&secret;</title></entry></feed>"},
      {"an external DTD by a relative name",
       "<!DOCTYPE feed PUBLIC '-//X//Y' 'outside.dtd'><feed><entry><title>a</title></entry>"
       "</feed>"},
  };
  for (const Outside& c : cases) {
    // No entry line may contain the file text, whether the parse faulted or not.
    for (const std::string& line : ParseOrFault(c.xml, c.name)) {
      EXPECT_EQ(line.find("LEAKED"), std::string::npos) << c.name << ": " << line;
    }
  }
}

TEST(NPAtomSafety, EntityExpansionIsBoundedButPredefinedEntitiesAreFree) {
  std::string laughs = "<!DOCTYPE feed [<!ENTITY l0 'ha'>";
  // Each level refers to the one below ten times, so l10 would expand to 10^10 copies of "ha"; the
  // expansion limit stops it long before that.
  for (int level = 1; level <= 10; ++level) {
    laughs += "<!ENTITY l" + std::to_string(level) + " '";
    for (int i = 0; i < 10; ++i) laughs += "&l" + std::to_string(level - 1) + ";";
    laughs += "'>";
  }
  laughs += "]><feed><entry><title>&l10;</title></entry></feed>";
  const auto started = std::chrono::steady_clock::now();
  NPAtom bomb;
  try {
    bomb.parseFromString(laughs);
    ADD_FAILURE() << "ten billion expansions parsed";
  } catch (const CException& e) {
    EXPECT_EQ(e.getErrorCode(), 0);
  }
  // Stopping early keeps the whole attempt short; expanding fully would not finish in time.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  // Either the fault came before the entry started, or the entry's title was never settled with
  // expanded text.
  EXPECT_TRUE(bomb.m_entries.empty() || bomb.m_entries[0]->title.empty());

  // Escaped feed text is full of references; none of them counts.
  std::string escaped;
  // Each repetition writes "<", "&" and é, which is two bytes in UTF-8, so 4 bytes: 20000 × 4 in
  // total.
  for (int i = 0; i < 20000; ++i) escaped += "&lt;&amp;&#233;";
  NPAtom atom;
  atom.parseFromString(Feed("<entry><content>" + escaped + "</content></entry>"));
  ASSERT_EQ(atom.m_entries.size(), 1u);
  EXPECT_EQ(atom.m_entries[0]->content.size(), 20000u * 4);
}

// What entities may add is bounded when they are declared, before anything
// is expanded; entities within the bound still expand.
TEST(NPAtomSafety, EntitiesThatCouldExpandPastTheBoundAreRefusedAtOnce) {
  std::string uses;
  // 990 uses stay under the 1000-expansion limit, so only the declaration bound can refuse this
  // case.
  for (int i = 0; i < 990; ++i) uses += "&big;";
  const std::string big = "<!DOCTYPE feed [<!ENTITY big '" + std::string(200000, 'x') + "'>]>";
  std::string references;
  for (int i = 0; i < 20000; ++i) references += "%p;";
  struct Refused {
    const char* name;
    std::string xml;
    const char* message;  // a part of it
  } refused[] = {
      {"a 200 KB entity used 990 times",
       big + "<feed><entry><title>" + uses + "</title></entry></feed>",
       "its text has 200000 characters, more than the 4096"},
      {"a parameter entity referred to 20,000 times",
       "<!DOCTYPE feed [<!ENTITY % p '<!--" + std::string(4000, ' ') + "-->'>" + references +
           "]><feed/>",
       "Parameter entity 'p' refused"},
      {"an attribute default made of entities",
       "<!DOCTYPE feed [<!ENTITY s 'x'><!ATTLIST feed a CDATA '&s;&s;'>]><feed/>",
       "Attribute-list declaration after an entity declaration refused"},
  };
  for (const Refused& c : refused) {
    const std::clock_t started = std::clock();
    NPAtom atom;
    const std::string message = FaultOf(atom, c.xml, c.name);
    EXPECT_NE(message.find(c.message), std::string::npos) << c.name << ": " << message;
    // CPU time under a second shows the refusal comes at the declaration, not after expanding.
    EXPECT_LT(pemb_test::CpuSecondsSince(started), 1.0) << c.name;
    // The DTD is refused before the root element, so no entry exists.
    EXPECT_TRUE(atom.m_entries.empty()) << c.name;
  }

  std::string thousand;
  for (int i = 0; i < 1000; ++i) thousand += "&e;";
  NPAtom atom;
  // The attribute list comes before the entity, which is allowed. 1000 uses of a 4096-character
  // entity are both within bounds and expand to 4096000 characters.
  atom.parseFromString("<!DOCTYPE feed [<!ATTLIST feed a CDATA 'd'><!ENTITY e '" +
                       std::string(4096, 'y') + "'>]><feed><entry><title>" + thousand +
                       "</title></entry></feed>");
  ASSERT_EQ(atom.m_entries.size(), 1u);
  EXPECT_EQ(atom.m_entries[0]->title, std::string(4096000, 'y'));
}

// Wraps inner in depth copies of open and close, innermost last.
std::string Nested(const std::string& open, const std::string& inner, const std::string& close,
                   int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += open;
  text += inner;
  for (int i = 0; i < depth; ++i) text += close;
  return text;
}

// Deep nesting costs xerces-c time by the square of the depth, so a result
// nested past the handler's limit ends early with the fault instead; up to
// the limit it is read whole.
TEST(NPAtomSafety, DeepAndWideResultsGiveAResultOrTheFault) {
  const int kMany = 100000;
  struct DeepCase {
    const char* name;
    std::string xml;
    std::vector<std::string> entries;  // empty: the fault is expected
  };
  // "nested to the limit" reaches exactly 1000 levels: feed 1, entry 2, 997 x elements up to 999,
  // title 1000. The check only refuses depths above 1000.
  const DeepCase cases[] = {
      {"nested to the limit",
       Feed("<entry>" + Nested("<x>", "<title>deep</title>", "</x>", 997) + "</entry>"),
       {"title=deep"}},
      {"entries nested past the limit",
       Feed(Nested("<entry><title>t</title>", "", "</entry>", kMany)),
       {}},
      {"unknown elements nested past the limit",
       Feed("<entry>" + Nested("<x>", "<title>deep</title>", "</x>", kMany) + "</entry>"),
       {}},
      {"authors nested past the limit",
       Feed("<entry>" + Nested("<author><name>n</name>", "", "</author>", kMany) + "</entry>"),
       {}},
  };
  // A case with no expected entries can pass only by faulting, since any parse of it yields
  // entries.
  for (const DeepCase& c : cases) {
    const auto started = std::chrono::steady_clock::now();
    NPAtom atom;
    try {
      atom.parseFromString(c.xml);
      EXPECT_EQ(Describe(atom), c.entries) << c.name;
    } catch (const CException& e) {
      EXPECT_TRUE(c.entries.empty()) << c.name << ": " << e.getMessage();
      EXPECT_EQ(e.getErrorCode(), 0) << c.name;
      EXPECT_EQ(e.getFileName(), kHandlerFile) << c.name;
    }
    // Bounds the time, so a past-the-limit case must fail early rather than read 100000 levels.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20)) << c.name;
  }

  std::string wide;
  // 100000 entries side by side stay shallow and must all be read, so breadth never meets the
  // depth limit.
  for (int i = 0; i < kMany; ++i) {
    wide +=
        "<entry><title>" + std::to_string(i) + "</title><author><name>a</name></author></entry>";
  }
  NPAtom atom;
  atom.parseFromString(Feed(wide));
  ASSERT_EQ(atom.m_entries.size(), static_cast<size_t>(kMany));
  EXPECT_EQ(Describe(*atom.m_entries.front()), "title=0 authors=[a]");
  EXPECT_EQ(Describe(*atom.m_entries.back()), "title=99999 authors=[a]");
}

// A field element nested in itself up to the depth limit costs its text
// once, not once per level (each end tag used to write the whole text out
// again): 4 MB beyond ASCII, 997 levels deep.
TEST(NPAtomSafety, AFieldNestedInItselfCostsItsTextOnce) {
  std::string text;
  // 2^21 characters of two bytes each: 4 MiB of text outside ASCII, so the formatter's ASCII
  // shortcut does not apply.
  for (int i = 0; i < (1 << 21); ++i) text += "\xC3\xA9";  // U+00E9, 2 bytes
  const std::string small = "n\xC3\xA9" + std::string(100000, 'n');
  struct DeepCase {
    const char* name;
    std::string xml;
    // Depths stay within 1000: title 2+997=999; title and summary 2+2×498=998; names feed, entry,
    // author plus 996 = 999.
    std::string expected;
  } cases[] = {
      {"title in title", Feed("<entry>" + Nested("<title>", text, "</title>", 997) + "</entry>"),
       "title=" + text},
      {"title and summary in turn",
       Feed("<entry>" + Nested("<title><summary>", text, "</summary></title>", 498) + "</entry>"),
       "title=" + text + " summary=" + text},
      {"problem_type in problem_type",
       Feed("<entry>" + Nested("<problem_type>", "3" + text, "</problem_type>", 997) + "</entry>"),
       "type=3"},
      {"names in one author's name",
       Feed("<entry><author>" + Nested("<name>", small, "</name>", 996) + "</author></entry>"),
       "authors=[" + small + "]"},
  };
  for (const DeepCase& c : cases) {
    const std::clock_t started = std::clock();
    NPAtom atom;
    atom.parseFromString(c.xml);
    // Written out again at each level, the text took over 4 s.
    EXPECT_LT(pemb_test::CpuSecondsSince(started), 2.0) << c.name;
    ASSERT_EQ(atom.m_entries.size(), 1u) << c.name;
    // EXPECT_TRUE keeps a failure from printing the multi-megabyte texts.
    EXPECT_TRUE(Describe(*atom.m_entries[0]) == c.expected) << c.name;
  }
}

// Reads a result the plain way: each end tag of a field writes the whole
// current text into it at once.
class PlainReading : public xercesc::DefaultHandler {
 public:
  void startElement(const XMLCh* const, const XMLCh* const name, const XMLCh* const,
                    const xercesc::Attributes&) override {
    // Cleared at each start tag, as in the handler, so both keep the text after the last child's
    // start.
    text_.clear();
    if (PEMB::SameSaxName(name, "entry")) {
      entries.emplace_back();
      // The entry is kept by index, since entries may reallocate as more are added.
      open_.push_back({'e', entries.size() - 1});
    } else if (PEMB::SameSaxName(name, "author")) {
      open_.push_back({'a', 0});
    } else if (PEMB::SameSaxName(name, "contributor")) {
      open_.push_back({'c', 0});
    }
  }
  void endElement(const XMLCh* const, const XMLCh* const name, const XMLCh* const) override {
    // The whole current text is transcoded at every end tag, with no deferral.
    const std::string text = Utf8();
    if (PEMB::SameSaxName(name, "entry") || PEMB::SameSaxName(name, "author") ||
        PEMB::SameSaxName(name, "contributor")) {
      if (!open_.empty()) open_.pop_back();
      return;
    }
    if (PEMB::SameSaxName(name, "name")) {
      const std::size_t n = open_.size();
      // The same name rule as the handler: a non-empty text in an author or contributor whose
      // parent is an entry.
      if (n < 2 || text.empty() || open_[n - 2].first != 'e' || open_[n - 1].first == 'e') return;
      Entry& entry = entries[open_[n - 2].second];
      (open_[n - 1].first == 'a' ? entry.authors : entry.contributors).push_back(text);
      return;
    }
    // Only the fields the random documents use are read here.
    if (open_.empty() || open_.back().first != 'e') return;
    Entry& entry = entries[open_.back().second];
    if (PEMB::SameSaxName(name, "title")) entry.title = text;
    if (PEMB::SameSaxName(name, "summary")) entry.summary = text;
    if (PEMB::SameSaxName(name, "problem_msg")) entry.problem_msg = text;
    if (PEMB::SameSaxName(name, "problem_type")) PEMB::TakeLeadingNumber(text, entry.problem_type);
  }
  void characters(const XMLCh* const chars, const XMLSize_t length) override {
    text_.append(chars, length);
  }

  std::vector<Entry> entries;

 private:
  std::string Utf8() const {
    // Transcodes the gathered text to UTF-8, the NPAtom default it is compared with.
    xercesc::TranscodeToStr out(reinterpret_cast<const XMLCh*>(text_.c_str()), text_.size(),
                                "UTF-8");
    return std::string(reinterpret_cast<const char*>(out.str()), out.length());
  }
  std::u16string text_;
  std::vector<std::pair<char, std::size_t>> open_;
};

// Random nestings of the fields, entries, authors and other elements, with
// texts before and after children: the parser's entries are those of the
// plain reading. Names are never nested in names, where the parser keeps one
// name for the nest.
TEST(NPAtomParse, FieldsAreThoseOfThePlainReadingAtAnyNesting) {
  // Index 3 is "name", which the generator keeps out of names.
  const char* const kNames[] = {"entry",   "author",       "contributor", "name", "title",
                                "summary", "problem_type", "problem_msg", "x"};
  const char* const kTexts[] = {"", "a", "7", " 2", "\xC3\xA9t\xC3\xA9", "&lt;b&gt;", "12x"};
  // A fixed seed makes every run generate the same 300 documents.
  std::mt19937 random(52);
  const auto pick = [&random](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
  };
  // Keeps xerces-c initialised for the factory reader below, which no NPAtom sets up.
  NPAtom platform;  // keeps xerces-c initialised
  for (int round = 0; round < 300; ++round) {
    std::string xml;
    const std::function<void(int, bool)> element = [&](int level, bool inName) {
      std::size_t kind = pick(std::size(kNames));
      while (inName && kind == 3) kind = pick(std::size(kNames));
      xml += std::string("<") + kNames[kind] + ">" + kTexts[pick(std::size(kTexts))];
      // Up to three children per element and no children past level 7, which bounds the document's
      // size.
      const std::size_t children = level < 7 ? pick(4) : 0;
      for (std::size_t i = 0; i < children; ++i) {
        element(level + 1, inName || kind == 3);
        xml += kTexts[pick(std::size(kTexts))];
      }
      xml += std::string("</") + kNames[kind] + ">";
    };
    xml = "<feed>";
    for (int i = 0; i < 3; ++i) element(1, false);
    xml += "</feed>";

    PlainReading plain;
    // Default settings are enough here; the generated documents hold no DTD and only predefined
    // references.
    std::unique_ptr<xercesc::SAX2XMLReader> reader(xercesc::XMLReaderFactory::createXMLReader());
    reader->setContentHandler(&plain);
    const xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(xml.data()),
                                            xml.size(), "plain");
    reader->parse(source);
    std::vector<std::string> expected;
    for (const Entry& entry : plain.entries) expected.push_back(Describe(entry));

    NPAtom atom;
    atom.parseFromString(xml);
    // The document is printed on a mismatch so the failing nesting can be reproduced.
    EXPECT_EQ(Describe(atom), expected) << xml;
  }
}

}  // namespace
