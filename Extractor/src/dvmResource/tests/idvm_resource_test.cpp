// What the base of every resource decides: the working language, the
// longest extracted term, the one-pass rule, the dictionary paths; and the
// factory. Exercised through the text-model resource, whose settings are
// easy to set.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Extractor/src/dvmResource/DvmNativeResource.h"
#include "Extractor/src/dvmResource/DvmVORNMLResource.h"
#include "Extractor/src/dvmResource/IDvmResource.h"
#include "Extractor/src/dvmResource/tests/vornml_resource_test_util.h"
#include "common/CException.h"
#include "testsupport/ErrorCode.h"
#include "testsupport/RecordingCallback.h"

namespace {

using pemb_test::RecordingCallback;
using pemb_test::SettingsDocument;
// Each pair is a key written as "Container/Name" and its value; the vector keeps the given order,
// so a repeated key reaches doc.set twice, the later value second.
typedef std::vector<std::pair<std::string, std::string>> Settings;  // "Container/Name" -> value

// Builds a text-model resource from the given settings and sets it up through the test utility.
// The callback is taken by reference, and the factory test shows a resource handing back that same
// address, so the callback must outlive the resource.
std::unique_ptr<PEMB::DvmVORNMLResource> MakeResource(RecordingCallback& callback,
                                                      const Settings& settings) {
  SettingsDocument doc;
  for (const auto& s : settings) {
    // The key is split at its first slash: "DocumentSettings/Language" has the slash at index 16,
    // giving container "DocumentSettings" and name "Language". A key without a slash gives npos,
    // so both parts become the whole key.
    const std::size_t slash = s.first.find('/');
    doc.set(s.first.substr(0, slash), s.first.substr(slash + 1), s.second);
  }
  std::unique_ptr<PEMB::DvmVORNMLResource> resource(new PEMB::DvmVORNMLResource(callback));
  pemb_test::SetUpWithoutDefault(*resource, doc.document());
  return resource;
}

// With language "lw" configured, forcing German sends exactly one information message, 1297, which
// names the new language by its two-letter code. From then on getLanguage reports German.
TEST(ResourceInterfaceLanguage, ForcingALanguageIsAnnouncedAndWinsOverTranslatedInput) {
  RecordingCallback callback;
  auto resource = MakeResource(callback, {{"DocumentSettings/Language", "lw"}});
  resource->setLanguage(PEMB::LANG_GERMAN);
  ASSERT_EQ(callback.messages().size(), 1u);
  EXPECT_EQ(callback.messages()[0].getMessageID(), 1297);
  EXPECT_EQ(callback.messages()[0].getMessageLevel(), PEMB::CMessage::MSG_INFORMATION);
  EXPECT_EQ(callback.messages()[0].getMessage(), "Change working language (de)");
  EXPECT_EQ(resource->getLanguage(), PEMB::LANG_GERMAN);
}

TEST(ResourceInterfaceLanguage, TranslatedInputWorksInEnglishForAnyKnownTarget) {
  // Every listed target, the empty one included, makes the resource work in English, and none of
  // them sends a message.
  for (const std::string target : {"ger", "", "eng", "ita"}) {
    RecordingCallback callback;
    auto resource =
        MakeResource(callback, {{"DocumentSettings/Language", "lw"},
                                {"TranslationSettings/TranslatorTargetLanguage", target}});
    EXPECT_EQ(resource->getLanguage(), PEMB::LANG_ENGLISH) << "target '" << target << "'";
    EXPECT_TRUE(callback.messages().empty());
  }
}

// An unknown target fails on each call and is not turned into a remembered result. Each failure
// both throws and sends message 1181, so two attempts leave two messages.
TEST(ResourceInterfaceLanguage, UnknownTranslationTargetFailsEveryTime) {
  RecordingCallback callback;
  auto resource = MakeResource(callback, {{"DocumentSettings/Language", "lw"},
                                          {"TranslationSettings/TranslatorTargetLanguage", "xyz"}});
  // Two attempts show that the error comes back on the second call rather than only on the first.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const pemb_test::ThrownError thrown = pemb_test::Thrown([&] { resource->getLanguage(); });
    EXPECT_EQ(thrown.code, 1181) << "attempt " << attempt;
    EXPECT_EQ(thrown.message, "Invalid three-letters code for LW target language (xyz)");
  }
  ASSERT_EQ(callback.messages().size(), 2u);
  EXPECT_EQ(callback.messages()[0].getMessageID(), 1181);
  EXPECT_EQ(callback.messages()[0].getMessage(),
            "Invalid three-letters code for LW target language (xyz)");
  // Whatever asks for the language fails the same way.
  EXPECT_THROW(resource->getNbThreads(), PEMB::CException);
  // Forcing a language ends the failure: getLanguage now returns the forced value and no longer
  // looks at the target.
  resource->setLanguage(PEMB::LANG_FRENCH);
  EXPECT_EQ(resource->getLanguage(), PEMB::LANG_FRENCH);
}

// Each row pairs an eLang value with the longest term in words for the built-in patterns, either 5
// or 6. With ExtractPatterns set to "1", every language gives 10 instead.
TEST(ResourceInterfaceExtractMaxWords, ByLanguageAndTenWithDynamicPatterns) {
  const std::vector<std::pair<int, int>> table = {{1, 5},  {2, 6},  {3, 6}, {4, 6}, {5, 5},
                                                  {6, 6},  {7, 6},  {8, 5}, {9, 6}, {10, 5},
                                                  {11, 6}, {12, 6}, {0, 6}};
  // Both resources in a row share one callback; only the returned numbers are checked, not the
  // messages.
  for (const auto& [language, words] : table) {
    RecordingCallback callback;
    auto hardCoded = MakeResource(callback, {});
    // The int is cast straight to eLang, so the table depends on these integers being valid
    // enumerators.
    hardCoded->setLanguage(static_cast<PEMB::eLang>(language));
    EXPECT_EQ(hardCoded->getExtractMaxWords(), words) << "language " << language;
    auto dynamic = MakeResource(callback, {{"ExtractionSettings/ExtractPatterns", "1"}});
    dynamic->setLanguage(static_cast<PEMB::eLang>(language));
    EXPECT_EQ(dynamic->getExtractMaxWords(), 10) << "language " << language;
  }
}

// The cases follow the order in which the rules decide, and each case states the result it
// expects.
TEST(ResourceInterfaceOneParseSolution, RulesInTheirOrder) {
  struct Case {
    const char* what;
    Settings settings;
    bool expected;
  };
  // "1pass" cannot override all languages, Japanese, or text links with fuzzy grouping. Structured
  // text and text links under the default choice both give false. "2pass" follows
  // CreateMinimalModel. "1PASS" gives false with a full model, while the default choice gives true
  // with a full model, so the match is case-sensitive and an unknown value is not treated like the
  // default.
  const std::vector<Case> cases = {
      {"defaults", {}, true},
      {"all languages",
       {{"DocumentSettings/Language", "all"}, {"ExtractionSettings/ParseSolution", "1pass"}},
       false},
      {"Japanese",
       {{"DocumentSettings/Language", "jp"}, {"ExtractionSettings/ParseSolution", "1pass"}},
       false},
      {"text links and fuzzy grouping",
       {{"IndexationSettings/ApplyTLA", "1"},
        {"GroupingSettings/FuzzyGrouping", "1"},
        {"ExtractionSettings/ParseSolution", "1pass"}},
       false},
      {"structured text", {{"DocumentSettings/DocumentType", "1"}}, false},
      {"text links with auto, even for a minimal model",
       {{"IndexationSettings/ApplyTLA", "1"}},
       false},
      {"text links with 1pass",
       {{"IndexationSettings/ApplyTLA", "1"}, {"ExtractionSettings/ParseSolution", "1pass"}},
       true},
      {"2pass, minimal model", {{"ExtractionSettings/ParseSolution", "2pass"}}, true},
      {"2pass, full model",
       {{"ExtractionSettings/ParseSolution", "2pass"},
        {"ExtractionSettings/CreateMinimalModel", "0"}},
       false},
      {"1PASS is not 1pass",
       {{"ExtractionSettings/ParseSolution", "1PASS"},
        {"ExtractionSettings/CreateMinimalModel", "0"}},
       false},
      {"auto, full model", {{"ExtractionSettings/CreateMinimalModel", "0"}}, true},
  };
  // A fresh callback is made for each case. The resource is a temporary, destroyed at the end of
  // the statement while the callback is still alive.
  for (const auto& c : cases) {
    RecordingCallback callback;
    EXPECT_EQ(MakeResource(callback, c.settings)->isOneParseSolution(), c.expected) << c.what;
  }
}

// The root and "dic/" are joined with one slash whether or not the root ends in one. An empty root
// gives the relative path "dic/french.ext". Compiled dictionaries end in .ext and source
// dictionaries in .txt.
TEST(ResourceInterfacePaths, DictionaryPaths) {
  using R = PEMB::IDvmResource;
  EXPECT_EQ(R::getCompiledLanguageDictionary("/r", PEMB::LANG_ENGLISH), "/r/dic/english.ext");
  EXPECT_EQ(R::getSourceLanguageDictionary("/r/", PEMB::LANG_ENGLISH), "/r/dic/english.txt");
  EXPECT_EQ(R::getCompiledLanguageDictionary("", PEMB::LANG_FRENCH), "dic/french.ext");

  // "PERSON" and "Person" both map to name.ext, so the type match ignores case. Other names are
  // lowercased as file names, and "Persons" does not count as Person.
  const std::vector<std::pair<std::pair<std::string, std::string>, std::string>> types = {
      {{"/r", "PERSON"}, "/r/dic/name.ext"},       {{"/r", "Person"}, "/r/dic/name.ext"},
      {{"/r", "Location"}, "/r/dic/location.ext"}, {{"/r/", "Org"}, "/r/dic/org.ext"},
      {{"/r", "Persons"}, "/r/dic/persons.ext"},
  };
  for (const auto& [input, expected] : types) {
    EXPECT_EQ(R::getCompiledTypeDictionary(input.first, input.second), expected) << input.second;
  }
}

// A type name comes from a resource document; it must not lead the path out
// of the dictionary directory.
TEST(ResourceInterfacePaths, TypeNamesThatNameAPathAreRefused) {
  // Each name is refused if it contains "..", a slash or a backslash, including "x..y" where the
  // dots are inside the name. Each refusal throws 1180 with the offending name in its message.
  for (const std::string name : {"../secret", "..", "a/b", "/etc/passwd", "a\\b", "x..y"}) {
    const pemb_test::ThrownError thrown =
        pemb_test::Thrown([&] { PEMB::IDvmResource::getCompiledTypeDictionary("/r", name); });
    EXPECT_EQ(thrown.code, 1180) << "'" << name << "'";
    EXPECT_NE(thrown.message.find(name), std::string::npos) << thrown.message;
  }
}

// The factory returns a new object owned by the caller, held here in unique_ptr. Native kind gives
// DvmNativeResource, VORNML gives DvmVORNMLResource, and the values 2, -1 and 100 give nullptr.
TEST(ResourceInterfaceFactory, MakesTheResourceOfEachKind) {
  RecordingCallback callback;
  std::unique_ptr<PEMB::IDvmResource> native(
      PEMB::DvmResourceFactory::createDvmResource(callback, PEMB::DVM_RESOURCE_NATIVE_FILES));
  EXPECT_NE(dynamic_cast<PEMB::DvmNativeResource*>(native.get()), nullptr);
  std::unique_ptr<PEMB::IDvmResource> model(
      PEMB::DvmResourceFactory::createDvmResource(callback, PEMB::DVM_RESOURCE_VORNML));
  ASSERT_NE(dynamic_cast<PEMB::DvmVORNMLResource*>(model.get()), nullptr);
  // The model resource reports the very callback object it was created with.
  EXPECT_EQ(model->getProcessCallback(), &callback);
  for (int kind : {2, -1, 100}) {
    EXPECT_EQ(PEMB::DvmResourceFactory::createDvmResource(callback,
                                                          static_cast<PEMB::DVM_RESOURCE>(kind)),
              nullptr)
        << kind;
  }
}

}  // namespace
