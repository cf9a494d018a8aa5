// Word lists and iterators of the text-model resource, read from the rich
// fixture rich_model.xml.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "Extractor/src/dvmResource/DvmVORNMLResource.h"
#include "Extractor/src/dvmResource/tests/vornml_resource_test_util.h"
#include "testsupport/ErrorCode.h"
#include "testsupport/RecordingCallback.h"
#include "vornml/src/VORNML.h"

namespace {

using pemb_test::DrainInts;
using pemb_test::DrainStrings;
using pemb_test::Own;
using pemb_test::RecordingCallback;
using pemb_test::SettingsDocument;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The rich fixture, optionally with settings of DocumentSettings replaced
// before the set-up.
class VornmlResourceLists : public ::testing::Test {
 protected:
  // Loads the rich model and edits its first text service. It replaces the values of the Language
  // parameter in DocumentSettings and adds a DocumentType parameter there. When setName is
  // non-empty it also adds ApplyTLASetName to IndexationSettings. dropIndexes runs after the edits
  // and before the set-up, as in every test here that changes a loaded model.
  void setUpRich(const std::string& language = "en", const std::string& documentType = "0",
                 const std::string& setName = "") {
    pemb_test::LoadRichModel(model_);
    auto service = model_.textServices.at(0);
    for (auto& container : service->parameterContainers) {
      if (container->name == "DocumentSettings") {
        for (auto& parameter : container->parameters) {
          // Only the values of an existing Language parameter change; a container without one gets
          // no language added.
          if (parameter->name == "Language") parameter->values = {language};
        }
        container->addParameter("DocumentType", documentType);
      }
      // An empty setName adds no ApplyTLASetName parameter at all, unlike
      // TheSetNameFilterIsReadWhenTheIteratorIsMade, which adds it even when empty.
      if (container->name == "IndexationSettings" && !setName.empty()) {
        container->addParameter("ApplyTLASetName", setName);
      }
    }
    model_.dropIndexes();
    pemb_test::SetUpWithoutDefault(resource_, model_);
  }

  // callback_ is declared before resource_, so it is built first and destroyed last; the resource
  // takes it in its constructor.
  RecordingCallback callback_;
  PEMB::VORNML model_;
  PEMB::DvmVORNMLResource resource_{callback_};
};

// Row fields in order: id, name, code, colour, PoS, non-linguistic entity, user defined, positive,
// getGenerateFlexion and getKWMatchPosition as int.
typedef std::tuple<int, std::string, std::string, std::string, std::string, bool, bool, bool, int,
                   int>
    TypeRow;

// The raw iterator goes through Own; each type from next is read into a row at once and the
// pointer is not kept.
std::vector<TypeRow> DrainTypes(PEMB::IDvmResourceTypeIterator* raw) {
  auto it = Own(raw);
  std::vector<TypeRow> rows;
  while (it->hasMore()) {
    PEMB::IDvmResourceType* t = it->next();
    rows.emplace_back(t->getId(), t->getName(), t->getCode(), t->getColor(), t->getPoS(),
                      t->isNonLingEntity(), t->isUserDefined(), t->isPositive(),
                      t->getGenerateFlexion(), static_cast<int>(t->getKWMatchPosition()));
  }
  return rows;
}

// Formats a term as text/generateFlexion/anchor as int, for example "corp/2/5".
std::vector<std::string> TermRows(const std::vector<PEMB::DvmResourceTypeTerm>& terms) {
  std::vector<std::string> rows;
  for (const auto& t : terms) {
    rows.push_back(t.text + "/" + std::to_string(t.generateFlexion) + "/" +
                   std::to_string(static_cast<int>(t.anchor)));
  }
  return rows;
}

// ------------------------------------------------------------ word lists

TEST_F(VornmlResourceLists, ListsOfTheResourceLanguage) {
  setUpRich();
  // Each case pairs a name for failure messages with a member pointer to a list getter and the
  // lines expected for the English resource.
  struct Case {
    const char* name;
    void (PEMB::DvmVORNMLResource::*list)(std::vector<std::string>&);
    std::vector<std::string> expected;
  };
  using R = PEMB::DvmVORNMLResource;
  const std::vector<Case> cases = {
      {"tags", &R::getTags, {"TITLE", "BODY"}},
      {"keys", &R::getKeys, {"A:.Person", "B:.Org1", "C:.X", "D:.Location", "E:.L"}},
      {"excluded directories", &R::getExcludedDirectories, {"tmp"}},
      {"extensions", &R::getExtensions, {".txt", ".doc"}},
      {"doc ids", &R::getDocIds, {"ID"}},
      // A group whose first child is a concept gives nothing.
      {"language user-added terms",
       &R::getLanguageUserAddedTerms,
       {"data mining\tN N\t1", "mine\tV\t0"}},
      {"user-added terms", &R::getUserAddedTerms, {"text mining", "big data"}},
      {"dynamic patterns", &R::getLanguageDynamicPatterns, {"N N", "A N", "N P N"}},
      // Synonyms and fuzzy exclusions come from every language.
      {"synonyms", &R::getUserSynonyms, {"auto\tcar", "automobile\tcar", "bagnole\tvoiture"}},
      {"fuzzy exclusions", &R::getFuzzyExcludedTerms, {"colour\tcolor"}},
      {"excluded terms", &R::getExtractExcludedTerms, {"the thing"}},
      {"forced terms", &R::getExtractForcedTerms, {"ibm"}},
      {"substitution keywords", &R::getSubstKeywords, {"inc"}},
      {"abbreviations", &R::getAbbreviationTerms, {"etc."}},
      {"normalisation terms", &R::getNormalizationTerms, {"colour"}},
      {"language identifier files", &R::getLangIdConfFiles, {"english\ten.lm", "french\t"}},
  };
  for (const auto& c : cases) {
    // Starts non-empty and is asked twice: the getter must replace the contents, since "left over"
    // is in no expected list and a second call must not append.
    std::vector<std::string> out = {"left over"};
    (resource_.*c.list)(out);
    EXPECT_EQ(out, c.expected) << c.name;
    // Asking again into the same list gives the same lines, not twice as many.
    (resource_.*c.list)(out);
    EXPECT_EQ(out, c.expected) << c.name << ", second call";
  }
}

// With language "all", abbreviations come from both groups and synonyms stay the same three.
// User-added terms, which come from one language only, come out empty here.
TEST_F(VornmlResourceLists, AllLanguagesTakeEveryAbbreviationButOnlyLanguageZeroOfTheRest) {
  setUpRich("all");
  std::vector<std::string> out;
  resource_.getAbbreviationTerms(out);
  EXPECT_THAT(out, ElementsAre("etc.", "cf."));
  resource_.getUserAddedTerms(out);
  EXPECT_THAT(out, IsEmpty());
  resource_.getUserSynonyms(out);
  EXPECT_EQ(out.size(), 3u);
}

// The language-bound lists switch to the French groups: one user-added term, one pattern, and only
// "cf." as abbreviation.
TEST_F(VornmlResourceLists, FrenchResourceReadsFrenchGroups) {
  setUpRich("fr");
  std::vector<std::string> out;
  resource_.getLanguageUserAddedTerms(out);
  EXPECT_THAT(out, ElementsAre("exploration\tN\t1"));
  resource_.getLanguageDynamicPatterns(out);
  EXPECT_THAT(out, ElementsAre("N A"));
  resource_.getAbbreviationTerms(out);
  EXPECT_THAT(out, ElementsAre("cf."));
}

// ------------------------------------------------------------ types

TEST_F(VornmlResourceLists, TypesOfEveryRootContainerInOrder) {
  // Types come from every root container in document order. The last row reuses id 10001 of
  // Organization. Only Organization sets the flexion and match position, 2 and 5; most others give
  // -1.
  setUpRich();
  EXPECT_THAT(
      DrainTypes(resource_.createTypeIterator()),
      ElementsAre(TypeRow{10001, "Organization", "O", "#ff0000", "N", false, true, true, 2, 5},
                  TypeRow{10004, "Location", "L", "", "", false, true, true, -1, -1},
                  TypeRow{10002, "Product", "PR", "", "", false, true, true, -1, -1},
                  TypeRow{5001, "Email", "@", "", "N", true, false, true, -1, -1},
                  TypeRow{5002, "Percent", "%", "", "Num", true, false, true, -1, -1},
                  TypeRow{10001, "Company", "C", "", "", false, true, true, -1, -1}));
}

// DocumentType 1 adds types from the keys after the six of the document, numbered up from the
// largest id 10004: Person 10005, Org 10006, then the X entry as 10007. These types are user
// defined but not positive, with 0 for flexion and match position.
TEST_F(VornmlResourceLists, StructuredTextAddsTheTypesOfTheKeysAfterTheLargestId) {
  setUpRich("en", "1");
  auto rows = DrainTypes(resource_.createTypeIterator());
  // Five keys, two already known (Location and the code L): 6 + 3 = 9 rows.
  ASSERT_EQ(rows.size(), 9u);
  // Location and the code L are already known; Org1 loses its digit.
  EXPECT_EQ(rows[6], (TypeRow{10005, "Person", "", "", "", false, true, false, 0, 0}));
  EXPECT_EQ(rows[7], (TypeRow{10006, "Org", "", "", "", false, true, false, 0, 0}));
  EXPECT_EQ(rows[8], (TypeRow{10007, "X_10007", "X", "", "", false, true, false, 0, 0}));
  // The added type is entered in the lookup tables too, found by id and by its code X.
  EXPECT_STREQ(resource_.getTypeName(10007), "X_10007");
  EXPECT_EQ(resource_.getUniqTypeId("X"), 10007);
}

// With no type container, DocumentType 1 and a textFields key still add no type.
TEST(VornmlResourceTypes, NoTypeContainerMeansNoTypeEvenForStructuredText) {
  RecordingCallback callback;
  PEMB::DvmVORNMLResource resource(callback);
  SettingsDocument doc;
  doc.set("DocumentSettings", "DocumentType", "1")
      .set("documentProcessor", "textFields", "A:.Person");
  pemb_test::SetUpWithoutDefault(resource, doc.document());
  EXPECT_THAT(DrainTypes(resource.createTypeIterator()), IsEmpty());
}

// Id 10001 appears twice: lookup by id returns the first, Organization with code O, while code C
// and name Company still map to 10001.
TEST_F(VornmlResourceLists, TypeTableKeepsTheFirstTypePerKey) {
  setUpRich();
  EXPECT_STREQ(resource_.getTypeName(10001), "Organization");
  EXPECT_STREQ(resource_.getTypeCode(10001), "O");
  EXPECT_EQ(resource_.getUniqTypeId("C"), 10001);
  EXPECT_EQ(resource_.getUniqTypeIdByName("Company"), 10001);
  // A two-character code is found by id and name only.
  EXPECT_EQ(resource_.getUniqTypeId("PR"), -1);
  EXPECT_EQ(resource_.getUniqTypeIdByName("Product"), 10002);
  EXPECT_STREQ(resource_.getTypeCode(10002), "PR");
  // An unknown id gives the name Unknown and code U instead of a null pointer.
  EXPECT_STREQ(resource_.getTypeName(999), "Unknown");
  EXPECT_STREQ(resource_.getTypeCode(999), "U");
  EXPECT_FALSE(resource_.isValidTypeId(999));
  EXPECT_TRUE(resource_.isValidTypeId(5002));
}

TEST_F(VornmlResourceLists, KeywordsAndTermsFollowTheAnchors) {
  setUpRich();
  std::map<std::string, std::pair<std::vector<std::string>, std::vector<std::string>>> lists;
  auto it = Own(resource_.createTypeIterator());
  while (it->hasMore()) {
    PEMB::IDvmResourceType* type = it->next();
    // Both lists start with a stale entry that the getters must replace; none of the expected
    // lists keeps it.
    std::vector<PEMB::DvmResourceTypeTerm> keywords = {{"stale", 9, PEMB::ANCHOR_A}};
    std::vector<PEMB::DvmResourceTypeTerm> terms = keywords;
    type->getKeyWords(keywords);
    type->getTerms(terms);
    lists[type->getName()] = {TermRows(keywords), TermRows(terms)};
  }
  // Organization (anchor ENT_S, inflections 2): an anchor-less term is both,
  // "ENT" only a term, "S" only a keyword; the French group is not read.
  EXPECT_THAT(lists["Organization"].first, ElementsAre("corp/2/5", "holding/2/1", "group/1/8"));
  EXPECT_THAT(lists["Organization"].second, ElementsAre("corp/2/5", "inc/2/4", "group/1/8"));
  // Location has no anchor and no inflections: an anchor-less term is a term.
  EXPECT_THAT(lists["Location"].first, IsEmpty());
  EXPECT_THAT(lists["Location"].second, ElementsAre("street/0/4"));
  // Email, a non-linguistic entity type, has no keywords.
  EXPECT_THAT(lists["Email"].first, IsEmpty());
}

// ------------------------------------------------------------ forced types and entities

TEST_F(VornmlResourceLists, ForcedTypeTermsOfTheResourceLanguage) {
  // Only forced type terms of the resource language are listed, each with the id of its type.
  setUpRich();
  std::vector<std::string> rows;
  auto it = Own(resource_.createForcedTypeTermIterator());
  while (it->hasMore()) {
    PEMB::IDvmResourceForcedTypeTerm* t = it->next();
    rows.push_back(t->getTerm() + "/" + std::to_string(t->getTypeId()));
  }
  EXPECT_THAT(rows, ElementsAre("acme/10001", "globex/10001", "london/10004"));
}

// Entities keep document order, each with type id, code and PoS from its type row.
TEST_F(VornmlResourceLists, EntityKindsMacrosExpressionsAndNormalisations) {
  setUpRich();
  std::vector<std::string> rows;
  auto entities = Own(resource_.createNonLingEntityIterator());
  while (entities->hasMore()) {
    PEMB::IDvmResourceNonLingEntity* e = entities->next();
    rows.push_back(e->getName() + "/" + std::to_string(e->getTypeId()) + "/" + e->getCode() + "/" +
                   e->getPoS());
  }
  EXPECT_THAT(rows, ElementsAre("Email/5001/@/N", "Percent/5002/%/Num"));

  // The first "MACRO" group only; a def without values gives the empty text.
  rows.clear();
  auto macros = Own(resource_.createRegexpMacroIterator());
  while (macros->hasMore()) {
    PEMB::IDvmResourceRegexpMacro* m = macros->next();
    rows.push_back(m->getName() + "=" + m->getValue());
  }
  EXPECT_THAT(rows, ElementsAre("$digit=[0-9]", "$month=(jan|feb)", "$empty="));

  // Drains the regexp settings of one entity in one language; entity names match with case, so
  // "email" finds nothing.
  auto regexps = [this](PEMB::eLang language, const std::string& entity) {
    std::vector<std::string> out;
    auto it = Own(resource_.createNonLingRegexpIterator(language, entity));
    while (it->hasMore()) {
      PEMB::IDvmResourceNonLingRegexp* r = it->next();
      out.push_back(r->getName() + "=" + r->getValue());
    }
    return out;
  };
  // English, French and all languages each give their own settings; German has none and gets
  // nothing, not the all-languages entry.
  EXPECT_THAT(regexps(PEMB::LANG_ENGLISH, "Email"),
              ElementsAre("regexp=[a-z]+@[a-z]+", "caseSensitive=0"));
  EXPECT_THAT(regexps(PEMB::LANG_FRENCH, "Email"), ElementsAre("regexp=fr-version"));
  EXPECT_THAT(regexps(PEMB::LANG_ALL, "Email"), ElementsAre("regexp=common"));
  EXPECT_THAT(regexps(PEMB::LANG_GERMAN, "Email"), IsEmpty());
  EXPECT_THAT(regexps(PEMB::LANG_ENGLISH, "email"), IsEmpty());

  // The resource language decides, not the language asked for.
  rows.clear();
  auto norms = Own(resource_.createNonLingNormalizationIterator(PEMB::LANG_FRENCH, "Percent"));
  while (norms->hasMore()) rows.push_back(norms->next()->getValue());
  EXPECT_THAT(rows, ElementsAre("pct", "percent"));
  // No entity named Date: an iterator is still returned, just empty.
  auto none = Own(resource_.createNonLingNormalizationIterator(PEMB::LANG_ENGLISH, "Date"));
  EXPECT_FALSE(none->hasMore());
}

// ------------------------------------------------------------ text links

TEST_F(VornmlResourceLists, VariablesAndMacrosOfTheTextLinkGroup) {
  // Variables, their words and their type ids are read in step, one entry per variable.
  setUpRich();
  std::vector<std::string> names;
  std::vector<std::vector<std::string>> words;
  std::vector<std::vector<int>> types;
  auto variables = Own(resource_.createTlaVariablesIterator());
  while (variables->hasMore()) {
    PEMB::IDvmResourceTlaVariable* v = variables->next();
    names.push_back(v->getName());
    words.push_back(DrainStrings(v->createListWordsIterator()));
    types.push_back(DrainInts(v->createListTypesIterator()));
  }
  // The second variable has an empty name and neither words nor types; "acme|globex" stays one
  // word as written.
  EXPECT_THAT(names, ElementsAre("$Org", ""));
  EXPECT_THAT(words, ElementsAre(ElementsAre("acme|globex", "initech"), IsEmpty()));
  EXPECT_THAT(types, ElementsAre(ElementsAre(10001, 10004), IsEmpty()));

  std::vector<std::string> macros;
  auto it = Own(resource_.createTlaMacrosIterator());
  while (it->hasMore()) {
    PEMB::IDvmResourceTlaMacro* m = it->next();
    macros.push_back(m->getName() + "=" + m->getValue() + "/" + std::to_string(m->getTypeId()));
  }
  // One type id gives it; two, or none, give -1.
  EXPECT_THAT(macros,
              ElementsAre("mTopic=topic value/3", "mOther=v2/3", "mMulti=mv/-1", "mNone=nv/-1"));
}

// With language "all" only the first text link group is read, and its single variable is $Fr.
TEST_F(VornmlResourceLists, WithAllLanguagesTheFirstTextLinkGroupCounts) {
  setUpRich("all");
  auto variables = Own(resource_.createTlaVariablesIterator());
  ASSERT_TRUE(variables->hasMore());
  EXPECT_EQ(variables->next()->getName(), "$Fr");
  EXPECT_FALSE(variables->hasMore());
}

// One pattern together with the name of its set; operator== lets gmock compare rows, and PrintTo
// shows set, name, value and order but not the outputs.
struct PatternRow {
  std::string set;
  std::string name;
  std::string value;
  std::string order;
  std::vector<std::string> outputs;
  std::vector<std::string> outputDics;
  bool operator==(const PatternRow& o) const {
    return std::tie(set, name, value, order, outputs, outputDics) ==
           std::tie(o.set, o.name, o.value, o.order, o.outputs, o.outputDics);
  }
};

void PrintTo(const PatternRow& r, std::ostream* os) {
  *os << r.set << "/" << r.name << " value=" << r.value << " order=" << r.order;
}

// Flattens the sets into one row per pattern, set by set in iterator order; each raw iterator goes
// through Own.
std::vector<PatternRow> DrainSets(PEMB::IDvmResourceTlaSetsIterator* raw) {
  std::vector<PatternRow> rows;
  auto sets = Own(raw);
  while (sets->hasMore()) {
    PEMB::IDvmResourceTlaSet* set = sets->next();
    auto patterns = Own(set->createTlaPatternsIterator());
    while (patterns->hasMore()) {
      PEMB::IDvmResourceTlaPattern* p = patterns->next();
      rows.push_back({set->getName(), p->getName(), p->getValue(), p->getOrderName(),
                      DrainStrings(p->createTlaPatternOutputsIterator()),
                      DrainStrings(p->createTlaPatternOutputDicsIterator())});
    }
  }
  return rows;
}

TEST_F(VornmlResourceLists, PatternSetsAndTheirPatterns) {
  setUpRich();
  // The later of two defs of one name counts; outputs are trimmed before
  // their escapes turn into characters; p2 has no order of its own.
  EXPECT_THAT(DrainSets(resource_.createTlaSetsIterator()),
              ElementsAre(PatternRow{"first", "p1", "v1", "o1", {"\tword", "#1 #2"}, {"d1"}},
                          PatternRow{"first", "p2", "v2", "", {}, {}},
                          PatternRow{"second", "p3", "v3", "", {}, {}}));
}

// Each pass builds its own model and resource, differing only in ApplyTLASetName: "second" keeps
// p3, an unknown name keeps nothing and an empty value keeps every set.
TEST(VornmlResourcePatternSets, TheSetNameFilterIsReadWhenTheIteratorIsMade) {
  for (const auto& [filter, expected] :
       std::vector<std::pair<std::string, std::vector<std::string>>>{
           {"second", {"p3"}}, {"nope", {}}, {"", {"p1", "p2", "p3"}}}) {
    RecordingCallback callback;
    PEMB::DvmVORNMLResource resource(callback);
    PEMB::VORNML model;
    pemb_test::LoadRichModel(model);
    for (auto& container : model.textServices.at(0)->parameterContainers) {
      if (container->name == "IndexationSettings")
        container->addParameter("ApplyTLASetName", filter);
    }
    model.dropIndexes();
    pemb_test::SetUpWithoutDefault(resource, model);
    std::vector<std::string> names;
    for (const auto& row : DrainSets(resource.createTlaSetsIterator())) names.push_back(row.name);
    EXPECT_EQ(names, expected) << "filter '" << filter << "'";
  }
}

// createJmaIterator returns an iterator even for a group name that is not in the document; that
// iterator is empty.
TEST_F(VornmlResourceLists, JmaSettingsOfOneGroup) {
  setUpRich();
  std::vector<std::string> values;
  auto it = Own(resource_.createJmaIterator("dic"));
  ASSERT_NE(it, nullptr);
  while (it->hasMore()) values.push_back(it->next()->getValue());
  EXPECT_THAT(values, ElementsAre("a.dic", "b.dic"));
  auto none = Own(resource_.createJmaIterator("absent"));
  ASSERT_NE(none, nullptr);
  EXPECT_FALSE(none->hasMore());
}

// ------------------------------------------------------------ nothing to walk

TEST(VornmlResourceEmptyDocument, EveryListAndIteratorIsEmpty) {
  RecordingCallback callback;
  PEMB::DvmVORNMLResource resource(callback);
  PEMB::VORNML empty;
  pemb_test::SetUpWithoutDefault(resource, empty);

  using R = PEMB::DvmVORNMLResource;
  // Every list getter must clear "stale" and give nothing; every iterator factory returns an
  // iterator that is empty at once.
  for (auto list :
       {&R::getTags, &R::getKeys, &R::getExcludedDirectories, &R::getExtensions, &R::getDocIds,
        &R::getLanguageUserAddedTerms, &R::getUserAddedTerms, &R::getLanguageDynamicPatterns,
        &R::getUserSynonyms, &R::getExtractExcludedTerms, &R::getExtractForcedTerms,
        &R::getSubstKeywords, &R::getFuzzyExcludedTerms, &R::getAbbreviationTerms,
        &R::getNormalizationTerms, &R::getLangIdConfFiles}) {
    std::vector<std::string> out = {"stale"};
    (resource.*list)(out);
    EXPECT_THAT(out, IsEmpty());
  }
  EXPECT_FALSE(Own(resource.createTypeIterator())->hasMore());
  EXPECT_FALSE(Own(resource.createForcedTypeTermIterator())->hasMore());
  EXPECT_FALSE(Own(resource.createNonLingEntityIterator())->hasMore());
  EXPECT_FALSE(Own(resource.createRegexpMacroIterator())->hasMore());
  EXPECT_FALSE(Own(resource.createNonLingRegexpIterator(PEMB::LANG_ENGLISH, "Email"))->hasMore());
  EXPECT_FALSE(
      Own(resource.createNonLingNormalizationIterator(PEMB::LANG_ENGLISH, "Percent"))->hasMore());
  EXPECT_FALSE(Own(resource.createTlaVariablesIterator())->hasMore());
  EXPECT_FALSE(Own(resource.createTlaMacrosIterator())->hasMore());
  EXPECT_FALSE(Own(resource.createTlaSetsIterator())->hasMore());
  EXPECT_FALSE(Own(resource.createJmaIterator("dic"))->hasMore());
}

// Children that are not terms are never read as terms, even in a group
// whose declared element kind says terms.
TEST(VornmlResourceHostileDocument, MixedChildrenAndOddValuesDoNotBreakTheLists) {
  // In the synonym group the first child is a concept; in the fuzzy group the second is; the
  // forced type group declares elem ct. All three lists come out empty.
  const std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n"
      "<vornml>\n"
      "<textService name=\"EXTRACTOR\">\n"
      "<lexGroup role=\"SYNONYM_TERMS\" lang=\"en\" elem=\"tm\">\n"
      "<ct id=\"c1\" name=\"not a term\"/>\n"
      "<tm f=\"orphan\"/>\n"
      "</lexGroup>\n"
      "<lexGroup role=\"FUZZY_EXCLUDE_TERMS\" lang=\"en\" elem=\"tm\">\n"
      "<tm f=\"alone\"/>\n"
      "<ct id=\"c2\" name=\"second is a concept\"/>\n"
      "</lexGroup>\n"
      "<lexGroup role=\"FORCED_TYPE_TERM\" lang=\"en\" elem=\"ct\">\n"
      "<ct id=\"c3\" name=\"x\"/>\n"
      "</lexGroup>\n"
      "</textService>\n"
      "</vornml>\n";
  RecordingCallback callback;
  PEMB::DvmVORNMLResource resource(callback);
  pemb_test::SetUpFromBufferWithoutDefault(resource, text);
  std::vector<std::string> out;
  resource.getUserSynonyms(out);
  EXPECT_THAT(out, IsEmpty());
  resource.getFuzzyExcludedTerms(out);
  EXPECT_THAT(out, IsEmpty());
  EXPECT_FALSE(Own(resource.createForcedTypeTermIterator())->hasMore());
}

// Translated input whose target code is unknown: the working language
// cannot be told, yet a lookup that finds no group of its role does not ask.
TEST(VornmlResourceHostileDocument, UnknownTargetCodeFailsOnlyWhereAGroupIsFound) {
  // Main language "lw" with an unknown target code leaves the working language undecided. The
  // abbreviation, text link and JMA lookups find no group of their role and return empty; only the
  // user-added terms lookup finds the POSITIVE_TERMS group and fails.
  SettingsDocument settings;
  settings.set("DocumentSettings", "MainLanguage", "lw")
      .set("TranslationSettings", "TranslatorTargetLanguage", "xyz");
  // A bare group holding only a role, pushed straight into the service so the lookup for that role
  // finds it.
  boost::shared_ptr<PEMB::lexGroup_> group(new PEMB::lexGroup_());
  group->role = "POSITIVE_TERMS";
  settings.service()->lexGroups.push_back(group);
  settings.document().dropIndexes();
  RecordingCallback callback;
  PEMB::DvmVORNMLResource resource(callback);
  pemb_test::SetUpWithoutDefault(resource, settings.document());

  std::vector<std::string> out = {"stale"};
  resource.getAbbreviationTerms(out);
  EXPECT_THAT(out, IsEmpty());
  EXPECT_FALSE(Own(resource.createTlaVariablesIterator())->hasMore());
  EXPECT_FALSE(Own(resource.createJmaIterator("dic"))->hasMore());
  // Error code 1181 comes only from the one lookup that found a group of its role.
  EXPECT_EQ(1181, pemb_test::ErrorCode([&] { resource.getUserAddedTerms(out); }));
}

// A type that already holds the largest id leaves no id for structured
// types: they are left out rather than numbered by an overflow.
TEST(VornmlResourceHostileDocument, LargestTypeIdLeavesNoRoomForStructuredTypes) {
  // The only type holds id 2147483647, the largest int, so no next id exists for the Person key;
  // only the document's type Big is listed.
  const std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n"
      "<vornml>\n"
      "<types role=\"TYPES\">\n"
      "<type id=\"y2147483647\" code=\"B\" name=\"Big\"/>\n"
      "</types>\n"
      "<textService name=\"EXTRACTOR\">\n"
      "<parameters name=\"DocumentSettings\">\n"
      "<param name=\"DocumentType\"><val v=\"1\"/></param>\n"
      "</parameters>\n"
      "<parameters name=\"documentProcessor\">\n"
      "<param name=\"textFields\"><val v=\"A:.Person\"/></param>\n"
      "</parameters>\n"
      "</textService>\n"
      "</vornml>\n";
  RecordingCallback callback;
  PEMB::DvmVORNMLResource resource(callback);
  pemb_test::SetUpFromBufferWithoutDefault(resource, text);
  auto rows = DrainTypes(resource.createTypeIterator());
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(std::get<1>(rows[0]), "Big");
}

}  // namespace
