// The native resource's iterators over types, forced types, entities,
// regular expressions, normalisations and text-link patterns.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "Extractor/src/dvmResource/DvmNativeResource.h"
#include "Extractor/src/dvmResource/tests/native_resource_test_util.h"
#include "common/CException.h"
#include "testsupport/TempDir.h"

namespace {

using Lines = std::vector<std::string>;
using PEMB::DvmNativeResource;
using pemb_test::NativeFixture;
using pemb_test::NativeResource;

// Drains an iterator, turning each item into a value with `f`.
template <typename It, typename F>
auto Collect(It* raw, F f) {
  // Collect takes ownership of the iterator and deletes it on return. f runs while the iterator is
  // still alive, so it should return copied values rather than pointers into the items.
  std::unique_ptr<It> it(raw);
  // The element type is deduced from f applied to next()'s type. decltype does not evaluate, so no
  // item is consumed here.
  std::vector<decltype(f(it->next()))> out;
  while (it->hasMore()) out.push_back(f(it->next()));
  return out;
}

// Copies each string item into a plain vector.
Lines Strings(PEMB::IDvmResourceStringsIterator* it) {
  return Collect(it, [](const std::string& s) { return s; });
}

// id, code, name, user-defined, positive, entity, inflections, keyword position
using NativeTypeRow = std::tuple<int, std::string, std::string, bool, bool, bool, int, int>;

// Gives one row per type, in the order the type iterator yields them.
std::vector<NativeTypeRow> Types(DvmNativeResource& r) {
  return Collect(r.createTypeIterator(), [](PEMB::IDvmResourceType* t) {
    return NativeTypeRow{t->getId(),
                         t->getCode(),
                         t->getName(),
                         t->isUserDefined(),
                         t->isPositive(),
                         t->isNonLingEntity(),
                         t->getGenerateFlexion(),
                         t->getKWMatchPosition()};
  });
}

// The first type of that name, from a new iterator kept alive by the caller.
PEMB::IDvmResourceType* FindType(PEMB::IDvmResourceTypeIterator* it, const std::string& name) {
  // The search advances the caller's iterator, so a later search on the same iterator starts after
  // the type found. Callers must therefore search in iteration order, as in Xname, Date, Unknown,
  // then Organization.
  while (it->hasMore()) {
    PEMB::IDvmResourceType* type = it->next();
    if (type->getName() == name) return type;
  }
  // When no type has the name, the iterator is left exhausted and later searches on it find
  // nothing.
  return nullptr;
}

// Returns the fixture's preference file as one string, for tests that edit it or copy it into a
// temporary directory.
std::string DefaultPref() {
  return pemb_test::ReadWholeFile(NativeFixture("resource/dvmpref.txt"));
}

// ------------------------------------------------------------ types

TEST(NativeTypes, ConfiguredEntityAndBuiltInTypesInOrder) {
  // The expected order is the configured types 1000 and 1001, then the entity types 5000 to 5002,
  // then the built-ins 1 and 10001 to 10004.
  NativeResource r(NativeFixture("resource"));
  const std::vector<NativeTypeRow> expected = {
      {1000, "X", "Xname", true, true, false, 2, PEMB::ANCHOR_S},
      {1001, "Y", "Yname", true, false, false, 0, PEMB::ANCHOR_E},
      {5000, "DT", "Date", false, false, true, 0, PEMB::ANCHOR_A},
      {5001, "M", "Money", false, false, true, 0, PEMB::ANCHOR_A},
      {5002, "PC", "Percent", false, false, true, 0, PEMB::ANCHOR_A},
      {1, "U", "Unknown", false, false, false, 0, PEMB::ANCHOR_A},
      {10001, "O", "Organization", false, true, false, 0, PEMB::ANCHOR_S},
      {10002, "D", "Product", false, true, false, 0, PEMB::ANCHOR_A},
      {10003, "P", "Person", false, false, false, 0, PEMB::ANCHOR_A},
      {10004, "L", "Location", false, true, false, 0, PEMB::ANCHOR_A},
  };
  // Whole tuples are compared, so any difference in id, flags, inflection or anchor makes the test
  // fail.
  EXPECT_EQ(expected, Types(*r));

  // The base class's type table is built from the same iterator.
  r->initTypeInfo();
  // initTypeInfo fills the base table, after which lookup by id and by code work.
  EXPECT_STREQ("Xname", r->getTypeName(1000));
  EXPECT_EQ(10003, r->getUniqTypeId("P"));
}

TEST(NativeTypes, KeywordsAndTermsFromTheTypeFiles) {
  NativeResource r(NativeFixture("resource"));
  std::unique_ptr<PEMB::IDvmResourceTypeIterator> it(r->createTypeIterator());
  std::vector<PEMB::DvmResourceTypeTerm> terms;

  PEMB::IDvmResourceType* x = FindType(it.get(), "Xname");
  ASSERT_NE(nullptr, x);
  x->getKeyWords(terms);
  ASSERT_EQ(2u, terms.size());  // all lines, '#' included
  EXPECT_EQ("kw1", terms[0].text);
  EXPECT_EQ("#kw2", terms[1].text);
  // The keyword takes its inflection value 2 and its anchor S from the Xname type row.
  EXPECT_EQ(2, terms[0].generateFlexion);
  EXPECT_EQ(PEMB::ANCHOR_S, terms[0].anchor);
  x->getTerms(terms);
  ASSERT_EQ(1u, terms.size());
  EXPECT_EQ("t1", terms[0].text);
  // Plain terms carry ANCHOR_NONE, unlike keywords, which take the type's anchor.
  EXPECT_EQ(PEMB::ANCHOR_NONE, terms[0].anchor);

  PEMB::IDvmResourceType* date = FindType(it.get(), "Date");
  ASSERT_NE(nullptr, date);
  // The vector is given three stale entries, so the empty result proves that getKeyWords clears
  // its output rather than appending.
  terms.resize(3);
  date->getKeyWords(terms);
  EXPECT_TRUE(terms.empty());

  PEMB::IDvmResourceType* unknown = FindType(it.get(), "Unknown");
  ASSERT_NE(nullptr, unknown);
  unknown->getTerms(terms);
  EXPECT_TRUE(terms.empty());

  // Organization is a built-in type, yet it still gets the keyword "Inc" from this resource's
  // files.
  PEMB::IDvmResourceType* organization = FindType(it.get(), "Organization");
  ASSERT_NE(nullptr, organization);
  organization->getKeyWords(terms);
  ASSERT_EQ(1u, terms.size());
  EXPECT_EQ("Inc", terms[0].text);
  EXPECT_EQ(PEMB::ANCHOR_S, terms[0].anchor);
}

// Each resource has its own built-in type objects: walking another
// resource's types does not send this resource's built-ins to its files.
TEST(NativeTypes, BuiltInTypesBelongToTheirResource) {
  NativeResource a(NativeFixture("resource"));
  // A second resource reads the "other" fixture, whose Organization keyword differs from the
  // first.
  NativeResource b(NativeFixture("other"));
  std::unique_ptr<PEMB::IDvmResourceTypeIterator> itA(a->createTypeIterator());
  PEMB::IDvmResourceType* orgA = FindType(itA.get(), "Organization");
  ASSERT_NE(nullptr, orgA);

  std::unique_ptr<PEMB::IDvmResourceTypeIterator> itB(b->createTypeIterator());
  PEMB::IDvmResourceType* orgB = FindType(itB.get(), "Organization");
  ASSERT_NE(nullptr, orgB);
  // Distinct objects show that built-in types are not shared between resources.
  EXPECT_NE(orgA, orgB);

  std::vector<PEMB::DvmResourceTypeTerm> terms;
  orgA->getKeyWords(terms);
  ASSERT_EQ(1u, terms.size());
  EXPECT_EQ("Inc", terms[0].text);
  // Reading orgB after orgA still gives "GmbH", so each object reads its own resource's files.
  orgB->getKeyWords(terms);
  ASSERT_EQ(1u, terms.size());
  EXPECT_EQ("GmbH", terms[0].text);
}

TEST(NativeTypes, StructuredTypesFromTheKeys) {
  pemb_test::TempDir project;
  std::string pref = DefaultPref();
  // Document type 1 (structured text) on the sixth line.
  const std::size_t line = pref.find(" 0              | Document Type");
  ASSERT_NE(std::string::npos, line);
  pref[line + 1] = '1';
  project.writeFile("dvmpref.txt", pref);
  // After TITLE, the keys name P and Xname, which already exist as types, and Org1, Keyword,
  // Keyword2 and Q. The expected rows show only Keyword, Org and Q added.
  project.writeFile("mclef.txt",
                    "TITLE:\nKW:;Keyword2\nA:.Org1\nB:.P\nC:.Xname\nD:;Keyword\nE:.Q\n");
  NativeResource r(NativeFixture("resource"), project.path());

  const std::vector<NativeTypeRow> all = Types(*r);
  // Thirteen rows are the ten standard rows plus three structured ones.
  ASSERT_EQ(13u, all.size());
  // The structured types start right after the ten standard rows, at index 10.
  const std::vector<NativeTypeRow> structured(all.begin() + 10, all.end());
  const std::vector<NativeTypeRow> expected = {
      {1002, "", "Keyword", true, false, false, 0, PEMB::ANCHOR_A},
      {1003, "", "Org", true, false, false, 0, PEMB::ANCHOR_A},
      {1004, "Q", "Q", true, false, false, 0, PEMB::ANCHOR_A},
  };
  // The structured ids go on from 1002, after the configured 1000 and 1001. Org has an empty code,
  // while Q uses its name as its code.
  EXPECT_EQ(expected, structured);

  // Structured types have no keyword files, whatever type came before.
  std::unique_ptr<PEMB::IDvmResourceTypeIterator> it(r->createTypeIterator());
  PEMB::IDvmResourceType* keyword = FindType(it.get(), "Keyword");
  ASSERT_NE(nullptr, keyword);
  std::vector<PEMB::DvmResourceTypeTerm> terms;
  keyword->getKeyWords(terms);
  EXPECT_TRUE(terms.empty());
}

// typeCode2typeIds appends to the vector, so the 7 already in it stays. X gives 1000 and P gives
// 10003, and the code "none" adds nothing.
TEST(NativeTypes, TypeCodeToIds) {
  NativeResource r(NativeFixture("resource"));
  std::vector<int> ids = {7};
  r->typeCode2typeIds("X", ids);
  r->typeCode2typeIds("P", ids);
  r->typeCode2typeIds("none", ids);
  EXPECT_EQ((std::vector<int>{7, 1000, 10003}), ids);
}

// ------------------------------------------------------------ forced types and entities

// "a,b,P" splits at its last comma; a line without comma and a code that
// names no type are skipped.
TEST(NativeForcedTypes, TermsWithTheirTypes) {
  NativeResource r(NativeFixture("resource"));
  const auto items = Collect(r->createForcedTypeTermIterator(),
                             [](auto* t) { return std::make_pair(t->getTerm(), t->getTypeId()); });
  // The code P resolves to Person, id 10003, and X resolves to 1000.
  const std::vector<std::pair<std::string, int>> expected = {{"a,b", 10003}, {"foo", 1000}};
  EXPECT_EQ(expected, items);
}

using EntityRow = std::tuple<std::string, int, std::string, std::string>;

// Gives one row per non-linguistic entity: name, type id, code and part of speech.
std::vector<EntityRow> Entities(DvmNativeResource& r) {
  return Collect(r.createNonLingEntityIterator(), [](PEMB::IDvmResourceNonLingEntity* e) {
    return EntityRow{e->getName(), e->getTypeId(), e->getCode(), e->getPoS()};
  });
}

// Language 0 counts for every language; a field over 31 characters, a line
// that does not parse and a line of another language are skipped.
TEST(NativeEntities, LinesOfTheWorkingLanguage) {
  NativeResource r(NativeFixture("resource"));
  const std::vector<EntityRow> english = {
      {"Date", 5000, "DT", "Noun"}, {"Money", 5001, "M", "Noun"}, {"Percent", 5002, "PC", "Noun"}};
  EXPECT_EQ(english, Entities(*r));

  // Changing the language is enough to change the result: the next entity iterator reads the file
  // again for French, without a new resource.
  r->setLanguage(PEMB::LANG_FRENCH);
  const std::vector<EntityRow> french = {{"Date", 5000, "DT", "Noun"},
                                         {"Prix", 5001, "PX", "Noun"}};
  EXPECT_EQ(french, Entities(*r));
}

// Calling hasMore twice must not advance the iterator, and the second item must still get id 5001,
// which is not renumbered.
TEST(NativeEntities, HasMoreDoesNotSkipOrRenumber) {
  NativeResource r(NativeFixture("resource"));
  std::unique_ptr<PEMB::IDvmResourceNonLingEntityIterator> it(r->createNonLingEntityIterator());
  EXPECT_TRUE(it->hasMore());
  EXPECT_TRUE(it->hasMore());
  EXPECT_EQ("Date", it->next()->getName());
  EXPECT_TRUE(it->hasMore());
  EXPECT_EQ(5001, it->next()->getTypeId());
}

// ------------------------------------------------------------ regular expressions

using Pair = std::pair<std::string, std::string>;

// Names and values are kept exactly as written, including the quote and angle bracket in "Q\">X".
TEST(NativeRegexp, MacrosOfAllMacroSections) {
  NativeResource r(NativeFixture("resource"));
  const auto macros = Collect(r->createRegexpMacroIterator(), [](auto* m) {
    return Pair{m->getName(), m->getValue()};
  });
  const std::vector<Pair> expected = {
      {"ALPHA", "[a-z]"}, {"DIGIT", "[0-9]"}, {"Q\">X", "v<1"}, {"SEP", "[-/]"}};
  EXPECT_EQ(expected, macros);
}

// One case for the regular-expression iterator: a display name, the language and entity prefix to
// ask for, and the expected name/value pairs.
struct RegexpCase {
  const char* name;
  PEMB::eLang language;
  std::string entity;
  std::vector<Pair> expected;
};

// Lets gtest print a case by its name instead of dumping its bytes.
void PrintTo(const RegexpCase& c, std::ostream* os) { *os << c.name; }

class NativeRegexpSections : public ::testing::TestWithParam<RegexpCase> {};

// The iterator takes both the language and an entity prefix, and yields the name/value lines of
// the matching sections.
TEST_P(NativeRegexpSections, ByPrefix) {
  NativeResource r(NativeFixture("resource"));
  const auto items =
      Collect(r->createNonLingRegexpIterator(GetParam().language, GetParam().entity), [](auto* e) {
        return Pair{e->getName(), e->getValue()};
      });
  EXPECT_EQ(GetParam().expected, items);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NativeRegexpSections,
    ::testing::Values(
        // The prefix english/Date also selects english/DateTime.
        RegexpCase{
            "EnglishDate",
            PEMB::LANG_ENGLISH,
            "Date",
            {{"caseSensitive", "false"}, {"regexp", "DIGIT+/DIGIT+"}, {"regexp", "DIGIT+:DIGIT+"}}},
        RegexpCase{"FrenchDate", PEMB::LANG_FRENCH, "Date", {{"regexp", "fr"}}},
        RegexpCase{"AllLanguages", PEMB::LANG_ALL, "Date", {{"accentSensitive", "true"}}},
        RegexpCase{"NoSection", PEMB::LANG_ENGLISH, "Nothing", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NativeNormalization, RawLinesInByteOrderOnce) {
  NativeResource r(NativeFixture("resource"));
  // Gathers the English normalisation lines of one entity; an entity without a section yields
  // nothing.
  auto values = [&](const std::string& entity) {
    return Collect(r->createNonLingNormalizationIterator(PEMB::LANG_ENGLISH, entity),
                   [](auto* n) { return n->getValue(); });
  };
  EXPECT_EQ((Lines{"alpha => a", "zeta => z"}), values("Date"));
  EXPECT_EQ(Lines{"$ => USD"}, values("Money"));
  EXPECT_TRUE(values("None").empty());
}

// ------------------------------------------------------------ text links

TEST(NativeTextLink, VariablesWithWordsAndTypes) {
  NativeResource r(NativeFixture("resource"));
  std::unique_ptr<PEMB::IDvmResourceTlaVariablesIterator> it(r->createTlaVariablesIterator());
  ASSERT_TRUE(it->hasMore());
  PEMB::IDvmResourceTlaVariable* variable = it->next();
  EXPECT_EQ("Person", variable->getName());
  // The word list comes back as one unsplit string, "john|jane".
  EXPECT_EQ(Lines{"john|jane"}, Strings(variable->createListWordsIterator()));
  const auto types = Collect(variable->createListTypesIterator(), [](int id) { return id; });
  // The variable has one type id per input; the second input resolves to -1.
  EXPECT_EQ((std::vector<int>{10003, -1}), types);
  // "variable2" has no name and is skipped.
  EXPECT_FALSE(it->hasMore());
}

TEST(NativeTextLink, MacrosWithoutType) {
  NativeResource r(NativeFixture("resource"));
  const auto macros = Collect(r->createTlaMacrosIterator(), [](auto* m) {
    // Macros carry no type, so every id is -1, and "mVerb" has an empty value.
    return std::make_tuple(m->getName(), m->getValue(), m->getTypeId());
  });
  const std::vector<std::tuple<std::string, std::string, int>> expected = {{"mNoun", "($Noun)", -1},
                                                                           {"mVerb", "", -1}};
  EXPECT_EQ(expected, macros);
}

// Each set's patterns end at the next set; a pattern before any set makes
// "set 0".
TEST(NativeTextLink, SetsAndTheirPatterns) {
  NativeResource r(NativeFixture("resource"));
  std::vector<std::pair<std::string, Lines>> sets;
  std::unique_ptr<PEMB::IDvmResourceTlaSetsIterator> it(r->createTlaSetsIterator());
  while (it->hasMore()) {
    PEMB::IDvmResourceTlaSet* set = it->next();
    Lines patterns = Collect(set->createTlaPatternsIterator(), [](auto* p) {
      // Each pattern is rendered as name=value@order. The order names count up across sets,
      // pattern0 to pattern3, and do not restart in each set.
      return p->getName() + "=" + p->getValue() + "@" + p->getOrderName();
    });
    sets.emplace_back(set->getName(), patterns);
  }
  const std::vector<std::pair<std::string, Lines>> expected = {
      {"set 0", {"early=a b@pattern0"}},
      {"set1", {"p1=x y@pattern1", "p2=z@pattern2"}},
      {"set2", {"p3=w@pattern3"}}};
  EXPECT_EQ(expected, sets);
}

// Set names can be read without opening any pattern iterator.
TEST(NativeTextLink, SetsWithoutWalkingPatterns) {
  NativeResource r(NativeFixture("resource"));
  const Lines names = Collect(r->createTlaSetsIterator(), [](auto* s) { return s->getName(); });
  EXPECT_EQ((Lines{"set 0", "set1", "set2"}), names);
}

TEST(NativeTextLink, PatternOutputs) {
  NativeResource r(NativeFixture("resource"));
  // Outputs are keyed by pattern name. A name never seen would read as an empty pair through
  // operator[].
  std::map<std::string, std::pair<Lines, Lines>> outputs;
  std::unique_ptr<PEMB::IDvmResourceTlaSetsIterator> sets(r->createTlaSetsIterator());
  while (sets->hasMore()) {
    std::unique_ptr<PEMB::IDvmResourceTlaPatternsIterator> patterns(
        sets->next()->createTlaPatternsIterator());
    while (patterns->hasMore()) {
      PEMB::IDvmResourceTlaPattern* p = patterns->next();
      // Each pattern has two string lists, its outputs and its output dictionaries.
      outputs[p->getName()] = {Strings(p->createTlaPatternOutputsIterator()),
                               Strings(p->createTlaPatternOutputDicsIterator())};
    }
  }
  // output(1) without output(2): one output; "output" itself hides output(1).
  EXPECT_EQ((std::pair<Lines, Lines>{{"o1"}, {"d1"}}), outputs["p1"]);
  EXPECT_EQ((std::pair<Lines, Lines>{{"only"}, {}}), outputs["p2"]);
  // The pattern that comes before any set keeps its output "$1".
  EXPECT_EQ((std::pair<Lines, Lines>{{"$1"}, {}}), outputs["early"]);
  EXPECT_EQ((std::pair<Lines, Lines>{{}, {}}), outputs["p3"]);
}

// ------------------------------------------------------------ hostile files

// Binary junk, NUL bytes, overlong lines and fields in every file an
// iterator reads: the iterators skip what does not parse and never overrun.
TEST(NativeHostileFiles, IteratorsSurviveJunk) {
  // 131 is odd, so every 256 steps cover each byte value once, and the 4096 bytes hold every
  // value, NUL and newline among them, 16 times.
  pemb_test::TempDir dir;
  std::string junk;
  for (int i = 0; i < 4096; ++i) junk += static_cast<char>((i * 131 + 7) % 256);
  // A line of 100000 characters, far longer than any field the files expect.
  const std::string longLine(100000, 'x');
  dir.writeFile("dvmpref.txt", DefaultPref());
  dir.writeFile("TermTypingConf.txt", junk + "\n" + longLine + "\t\t\t\t\t\n");
  // The entity file holds a long name, an id of 20 nines that overflows 64 bits, a long code, and
  // one valid line, "ok", which must still be read.
  dir.writeFile("NonLingEntitiesConf.txt", junk + "\n" + longLine +
                                               "\t0\tC\tP\nn\t99999999999999999999\tC\tP\nn\t0\t" +
                                               longLine + "\tP\nok\t0\tC\tP\n");
  // The forced-type file gets a lone comma and a long term with code X.
  dir.writeFile("globalcat.txt", junk + "\n,\n" + longLine + ",X\n");
  // The five-byte std::string keeps the NUL inside "a\0b=c". It is followed by an entry with an
  // empty name and an unclosed section header.
  dir.writeFile("RegExp.ini", junk + "\n[macros]\n" + std::string("a\0b=c", 5) + "\n=\n[\n");
  dir.writeFile("nonlingnorm.ini", "[Date]\n" + junk + "\n");
  // The pattern file has a pattern before any set, two sets both named "set", and a variable whose
  // input has type "tag" and no value.
  dir.writeFile(
      "ptnmatcher.ini",
      junk + "\n[pattern]\n[set]\n[set]\n[variable]\nname=v\n[variable/input]\ntype=tag\n");
  NativeResource r(dir.path());

  const auto entities = Entities(*r);
  // Of all the entity lines, only "ok" parses.
  ASSERT_EQ(1u, entities.size());
  EXPECT_EQ("ok", std::get<0>(entities[0]));
  const auto types = Types(*r);
  // At least six rows are expected: the five built-ins plus the entity type from "ok". The list
  // still ends with 10004.
  ASSERT_GE(types.size(), 6u);
  EXPECT_EQ(10004, std::get<0>(types.back()));

  // These results are discarded; the calls must simply finish without overrunning.
  Collect(r->createForcedTypeTermIterator(), [](auto* t) { return t->getTerm(); });
  Collect(r->createRegexpMacroIterator(), [](auto* m) { return m->getName(); });
  Collect(r->createNonLingNormalizationIterator(PEMB::LANG_ALL, "Date"),
          [](auto* n) { return n->getValue(); });
  // The sets are walked down to each pattern's outputs, so every pattern-file iterator meets the
  // junk.
  const Lines sets = Collect(r->createTlaSetsIterator(), [](auto* s) {
    Collect(s->createTlaPatternsIterator(), [](auto* p) {
      Strings(p->createTlaPatternOutputsIterator());
      return p->getName();
    });
    return s->getName();
  });
  // The empty pattern gives "set 0", and the two sets keep their repeated name.
  EXPECT_EQ((Lines{"set 0", "set", "set"}), sets);
  std::unique_ptr<PEMB::IDvmResourceTlaVariablesIterator> vars(r->createTlaVariablesIterator());
  ASSERT_TRUE(vars->hasMore());
  const auto types2 = Collect(vars->next()->createListTypesIterator(), [](int id) { return id; });
  EXPECT_TRUE(types2.empty());  // a tag input without value
}

}  // namespace
