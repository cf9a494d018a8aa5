// Set-up, saving and settings of the text-model resource.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "Extractor/src/dvmResource/DvmVORNMLResource.h"
#include "Extractor/src/dvmResource/tests/vornml_resource_test_util.h"
#include "testsupport/ErrorCode.h"
#include "testsupport/RecordingCallback.h"
#include "testsupport/TempDir.h"
#include "vornml/src/VORNML.h"

namespace {

using pemb_test::RecordingCallback;
using pemb_test::SettingsDocument;
using pemb_test::TempDir;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A default document with settings of its own, an abbreviation group and a
// root type container that a merge must drop.
const char kDefaultDocument[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n"
    "<vornml lang=\"en\">\n"
    "<types role=\"DEFAULT_TYPES\">\n"
    "<type id=\"y77\" code=\"Z\" name=\"FromDefault\"/>\n"
    "</types>\n"
    "<textService name=\"EXTRACTOR\">\n"
    "<parameters name=\"DocumentSettings\">\n"
    "<param name=\"SortDate\"><val v=\"1:2:2020\"/></param>\n"
    "<param name=\"MinCharPerExtract\"><val v=\"7\"/></param>\n"
    "</parameters>\n"
    "</textService>\n"
    "</vornml>\n";

std::vector<std::string> TypeContainerRoles(PEMB::VORNML& document) {
  std::vector<std::string> roles;
  for (auto& container : document.typeContainers) roles.push_back(container->role);
  return roles;
}

std::string ReadRichModelText() { return pemb_test::ReadWholeFile(pemb_test::RichModelPath()); }

// ------------------------------------------------------------ set-up

TEST(VornmlResourceSetUp, WithoutDefaultDocumentTheModelIsTakenAsItIs) {
  // The callback keeps every message the resource reports, so each test can check that there were
  // none, or exactly one with a given id.
  RecordingCallback callback;
  PEMB::DvmVORNMLResource resource(callback);
  PEMB::VORNML model;
  pemb_test::LoadRichModel(model);
  // With no default document, the model is used as loaded. All three root type containers stay in
  // their order. Settings the model lacks read as their defaults: an empty sort date and a minimum
  // of 1. No message is reported.
  pemb_test::SetUpWithoutDefault(resource, model);

  EXPECT_THAT(TypeContainerRoles(model), ElementsAre("TYPES", "NONLING", "MORE"));
  EXPECT_EQ(resource.getUserLanguage(), PEMB::LANG_ENGLISH);
  EXPECT_EQ(resource.getSortDate(), "");
  EXPECT_EQ(resource.getNumberOfCharPerExtractMin(), 1);
  // The type lookup reads from the model's own root type containers, which stay in place in this
  // set-up.
  EXPECT_STREQ(resource.getTypeName(10001), "Organization");
  EXPECT_TRUE(callback.messages().empty());
}

TEST(VornmlResourceSetUp, DefaultDocumentReceivesTheModelAndTheCallerSeesTheResult) {
  // The set-up runs twice, once with the bare directory and once with a trailing slash, so both
  // forms of the directory must lead to the same default file.
  for (const std::string suffix : {"", "/"}) {
    SCOPED_TRACE("directory suffix '" + suffix + "'");
    TempDir dir;
    // The default document goes under the file name that saving also writes, so the set-up finds
    // it in the directory it is given.
    dir.writeFile("default_vornml.xml", kDefaultDocument);
    RecordingCallback callback;
    PEMB::DvmVORNMLResource resource(callback);
    PEMB::VORNML model;
    pemb_test::LoadRichModel(model);
    std::string directory = dir.path() + suffix;
    resource.setResourceWithXML(model, directory);

    // The default's settings stay beside the model's; its types are gone.
    EXPECT_EQ(resource.getSortDate(), "1:2:2020");
    EXPECT_EQ(resource.getNumberOfCharPerExtractMin(), 7);
    // The default document has neither MaxCharPerExtract nor TextEncoding. So 500 and UTF-8 come
    // from the model, not from the empty-document defaults of 800 and -2.
    EXPECT_EQ(resource.getNumberOfCharPerExtractMax(), 500);
    EXPECT_EQ(resource.getTextEncoding(), PEMB::ENCODING_UTF_8);
    EXPECT_THAT(TypeContainerRoles(model), ElementsAre("TYPES", "NONLING", "MORE"));
    // -1 is the answer for a type name that no container holds, which shows the default's
    // "DEFAULT_TYPES" container left no trace.
    EXPECT_EQ(resource.getUniqTypeIdByName("FromDefault"), -1);
    // The caller's document holds the merged settings too.
    std::vector<std::string> sortDates;
    // Exactly one SortDate value comes back. The merge therefore replaced the setting rather than
    // keeping one copy from each source.
    model.getParamValues("SortDate", sortDates);
    EXPECT_THAT(sortDates, ElementsAre("1:2:2020"));
  }
}

// What a resource reads: lists of every kind and a few settings.
std::vector<std::string> Summary(PEMB::DvmVORNMLResource& resource) {
  // Builds one flat list of everything a set-up exposes: the five list getters, the type names and
  // three settings. Two resources set up from the same model must produce equal summaries.
  std::vector<std::string> summary;
  using R = PEMB::DvmVORNMLResource;
  // The five list getters are walked through pointers to member functions. Each fills a fresh
  // vector, so no output carries over into the next.
  for (auto list : {&R::getTags, &R::getUserSynonyms, &R::getFuzzyExcludedTerms,
                    &R::getAbbreviationTerms, &R::getLangIdConfFiles}) {
    std::vector<std::string> out;
    (resource.*list)(out);
    summary.insert(summary.end(), out.begin(), out.end());
    // A "|" closes each getter's output, so an entry that moved from one list to another still
    // changes the summary.
    summary.push_back("|");
  }
  // Type names are appended in iterator order. hasMore is checked before each next, so an empty
  // type set adds nothing.
  auto types = pemb_test::Own(resource.createTypeIterator());
  while (types->hasMore()) summary.push_back(types->next()->getName());
  // The language goes in as its enumeration number, and the character minimum as decimal text.
  summary.push_back(std::to_string(resource.getUserLanguage()));
  summary.push_back(resource.getSortDate());
  summary.push_back(std::to_string(resource.getNumberOfCharPerExtractMin()));
  return summary;
}

// A file or buffer set-up with a default document present must merge a
// separately parsed model, never the resource's document with itself: it
// reads exactly what a set-up from a parsed document reads.
TEST(VornmlResourceSetUp, FileAndBufferWithDefaultDocumentMergeLikeADocument) {
  // One directory with the default document serves all three set-ups, so they differ only in how
  // the model reaches the resource.
  TempDir dir;
  dir.writeFile("default_vornml.xml", kDefaultDocument);
  std::string directory = dir.path();
  RecordingCallback callback;

  PEMB::DvmVORNMLResource fromDocument(callback);
  PEMB::VORNML model;
  pemb_test::LoadRichModel(model);
  // The set-up from a parsed document is the reference that the buffer and file set-ups must match
  // entry for entry.
  fromDocument.setResourceWithXML(model, directory);
  const std::vector<std::string> expected = Summary(fromDocument);
  // The default's settings are there, and every list just once.
  EXPECT_THAT(expected, ::testing::Contains("1:2:2020"));
  // "TITLE" and "english\ten.lm" are each expected once. Merging the resource's document with
  // itself would list them twice.
  EXPECT_EQ(std::count(expected.begin(), expected.end(), "TITLE"), 1);
  EXPECT_EQ(std::count(expected.begin(), expected.end(), "english\ten.lm"), 1);
  // The default's types give way to the model's.
  EXPECT_EQ(std::count(expected.begin(), expected.end(), "FromDefault"), 0);

  PEMB::DvmVORNMLResource fromBuffer(callback);
  std::string text = ReadRichModelText();
  // The buffer is the rich model's file text, so this parses the same content that LoadRichModel
  // loaded.
  fromBuffer.setResourceWithXMLBuffer(text, directory);
  EXPECT_EQ(Summary(fromBuffer), expected);

  PEMB::DvmVORNMLResource fromFile(callback);
  std::string path = pemb_test::RichModelPath();
  // The file set-up gets the same model through its path.
  fromFile.setResourceWithXML(path, directory);
  EXPECT_EQ(Summary(fromFile), expected);
  // All three resources share one callback, so an empty log means none of the three set-ups
  // reported anything.
  EXPECT_TRUE(callback.messages().empty());
}

TEST(VornmlResourceSetUp, UnreadableDefaultDocumentGivesInvalidVornmlOnce) {
  // Three kinds of unreadable default are tried: truncated XML, an empty file and text that is not
  // XML. Each must fail the same way.
  for (const std::string content : {"<vornml><textService", "", "not xml at all"}) {
    SCOPED_TRACE(content);
    TempDir dir;
    dir.writeFile("default_vornml.xml", content);
    RecordingCallback callback;
    PEMB::DvmVORNMLResource resource(callback);
    PEMB::VORNML model;
    pemb_test::LoadRichModel(model);
    std::string directory = dir.path();
    // Thrown runs the set-up and keeps the code, message and line of the error it throws, for the
    // checks below.
    const pemb_test::ThrownError thrown =
        pemb_test::Thrown([&] { resource.setResourceWithXML(model, directory); });
    EXPECT_EQ(thrown.code, 1180);
    EXPECT_EQ(thrown.message, "Invalid VORNML");
    EXPECT_EQ(thrown.line, 98);
    // The ASSERT ends this iteration before messages()[0] is read if nothing, or more than one
    // message, was recorded. The failure is reported once, not once per layer.
    ASSERT_EQ(callback.messages().size(), 1u);
    // The report carries the same id and text as the thrown error, at information level.
    EXPECT_EQ(callback.messages()[0].getMessageID(), 1180);
    EXPECT_EQ(callback.messages()[0].getMessageLevel(), PEMB::CMessage::MSG_INFORMATION);
    EXPECT_EQ(callback.messages()[0].getMessage(), "Invalid VORNML");
  }
}

// A model that cannot be parsed, from a buffer or from a file, fails with the parser's own code
// rather than the set-up's 1180.
TEST(VornmlResourceSetUp, ParseFailuresOfFileAndBufferPassUnchanged) {
  RecordingCallback callback;
  TempDir dir;
  std::string directory = dir.path();
  {
    PEMB::DvmVORNMLResource resource(callback);
    // The buffer opens tags it never closes. The test accepts any code from 101 to 104 for it.
    std::string broken = "<vornml><textService name=\"EXTRACTOR\">";
    const int code =
        pemb_test::ErrorCode([&] { resource.setResourceWithXMLBuffer(broken, directory); });
    EXPECT_GE(code, 101);
    EXPECT_LE(code, 104);
  }
  {
    PEMB::DvmVORNMLResource resource(callback);
    // The path names a file that was never written to the temporary directory, and the expected
    // code is 105.
    std::string missing = dir.file("absent.xml");
    EXPECT_EQ(pemb_test::ErrorCode([&] { resource.setResourceWithXML(missing, directory); }), 105);
  }
  // Neither failure reaches the document set-up, which would report 1180.
  EXPECT_TRUE(callback.messages().empty());
}

// Resources whose type iterator fails, to reach the failure handling of the
// set-up's last step.
template <typename Failure>
class FailingTypesResource : public PEMB::DvmVORNMLResource {
 public:
  using PEMB::DvmVORNMLResource::DvmVORNMLResource;
  // Every call throws a default-constructed Failure, so each exception type used here must be
  // constructible without arguments.
  PEMB::IDvmResourceTypeIterator* createTypeIterator() override { throw Failure(); }
};

// A std::logic_error with fixed text, so FailingTypesResource can create it with no arguments.
struct LogicFailure : std::logic_error {
  LogicFailure() : std::logic_error("broken") {}
};

// The set-up treats two failures differently. Allocation failure leaves it unchanged and
// unreported. Any other exception from its last step becomes error 1180 and is reported through
// the callback.
TEST(VornmlResourceSetUp, AllocationFailureIsRethrownAndOtherFailuresBecomeInvalidVornml) {
  RecordingCallback callback;
  PEMB::VORNML model;
  pemb_test::LoadRichModel(model);

  // std::bad_alloc must pass through as itself, and the callback must stay empty.
  FailingTypesResource<std::bad_alloc> outOfMemory(callback);
  EXPECT_THROW(pemb_test::SetUpWithoutDefault(outOfMemory, model), std::bad_alloc);
  EXPECT_TRUE(callback.messages().empty());

  // The std::logic_error does not escape as itself. It is turned into code 1180, and a message
  // with that id is recorded.
  FailingTypesResource<LogicFailure> broken(callback);
  EXPECT_EQ(pemb_test::ErrorCode([&] { pemb_test::SetUpWithoutDefault(broken, model); }), 1180);
  EXPECT_TRUE(callback.hasMessageId(1180));
}

// ------------------------------------------------------------ saving

TEST(VornmlResourceSave, WritesSettingsContainersAndAbbreviationsOnly) {
  RecordingCallback callback;
  PEMB::DvmVORNMLResource resource(callback);
  PEMB::VORNML model;
  pemb_test::LoadRichModel(model);
  // The resource is set up from the rich model with no default document. Its context is then
  // saved.
  pemb_test::SetUpWithoutDefault(resource, model);

  TempDir out;
  std::string directory = out.path();
  // Saving writes default_vornml.xml into the directory, the same name a later set-up looks for.
  resource.saveContextInRepository(directory);

  PEMB::VORNML saved;
  // The saved file is parsed back, so the test checks what was really written rather than the
  // resource's state in memory.
  saved.parseFromFile(out.file("default_vornml.xml"), 238);
  ASSERT_EQ(saved.textServices.size(), 1u);
  // The model holds two EXTRACTOR services, yet the saved file has one. Everything kept goes under
  // a single service.
  auto service = saved.textServices[0];
  EXPECT_EQ(service->name, "EXTRACTOR");
  std::vector<std::string> names;
  for (auto& container : service->parameterContainers) names.push_back(container->name);
  // Every "DocumentSettings" is taken, the second service's too; there is no
  // "TranslationSettings" to take.
  EXPECT_THAT(names, ElementsAre("DocumentSettings", "DocumentSettings", "ExtractionSettings",
                                 "GroupingSettings", "IndexationSettings", "documentProcessor",
                                 "languageIdentifierIni", "languageIdentifierConf"));
  // Only abbreviation groups survive, two of them. Definition groups and type containers are left
  // out, both inside the service and at the root.
  ASSERT_EQ(service->lexGroups.size(), 2u);
  EXPECT_EQ(service->lexGroups[0]->role, "ABBREVIATION");
  EXPECT_EQ(service->lexGroups[1]->role, "ABBREVIATION");
  EXPECT_TRUE(service->defGroups.empty());
  EXPECT_TRUE(service->typeContainers.empty());
  EXPECT_TRUE(saved.typeContainers.empty());

  // The languages went into the first DocumentSettings, shared with the
  // resource's document.
  auto settings = service->parameterContainers[0];
  // Only Language and MainLanguage are collected, with their first values. at(0) throws if a saved
  // parameter has no value, so a valueless one fails the test instead of being skipped.
  std::vector<std::string> languageParams;
  for (auto& parameter : settings->parameters) {
    if (parameter->name == "Language" || parameter->name == "MainLanguage") {
      languageParams.push_back(parameter->name + "=" + parameter->values.at(0));
    }
  }
  EXPECT_THAT(languageParams, ElementsAre("Language=en", "MainLanguage=en"));
  // With "none" as the fallback, this lookup only reads "en" if the saved MainLanguage also landed
  // in the resource's own document.
  EXPECT_EQ(resource.getParamStr("DocumentSettings", "MainLanguage", "none"), "en");
}

TEST(VornmlResourceSave, ForcedLanguageIsSavedAsMainLanguage) {
  RecordingCallback callback;
  PEMB::DvmVORNMLResource resource(callback);
  SettingsDocument doc;
  // The document names French as the main language. The forced German must win when saving.
  doc.set("DocumentSettings", "Language", "en").set("DocumentSettings", "MainLanguage", "fr");
  pemb_test::SetUpWithoutDefault(resource, doc.document());
  // setLanguage after set-up forces the language. The save at 272 must record that forced
  // language, not the document's.
  resource.setLanguage(PEMB::LANG_GERMAN);

  TempDir out;
  std::string directory = out.path();
  resource.saveContextInRepository(directory);
  PEMB::VORNML saved;
  saved.parseFromFile(out.file("default_vornml.xml"), 238);
  std::vector<std::string> values;
  saved.getParamValues("MainLanguage", values);
  // A single "de" shows that the forced language replaced the document's "fr" rather than being
  // added beside it.
  EXPECT_THAT(values, ElementsAre("de"));
}

TEST(VornmlResourceSave, WithoutDocumentSettingsNoLanguageIsWritten) {
  RecordingCallback callback;
  PEMB::DvmVORNMLResource resource(callback);
  SettingsDocument doc;
  // The only setting is in ExtractionSettings, so the document has no DocumentSettings for
  // languages to go into.
  doc.set("ExtractionSettings", "UpperCase", "0");
  pemb_test::SetUpWithoutDefault(resource, doc.document());

  TempDir out;
  // A trailing slash on the save directory must still lead to the same file name.
  std::string directory = out.path() + "/";
  resource.saveContextInRepository(directory);
  PEMB::VORNML saved;
  saved.parseFromFile(out.file("default_vornml.xml"), 238);
  std::vector<std::string> values;
  // Both lookups fill one vector, so a value from either parameter would make it non-empty.
  saved.getParamValues("MainLanguage", values);
  saved.getParamValues("Language", values);
  EXPECT_THAT(values, IsEmpty());
  // The other setting is still saved, which shows the save took place and only the languages were
  // left out.
  saved.getParamValues("UpperCase", values);
  EXPECT_THAT(values, ElementsAre("0"));
}

// ------------------------------------------------------------ settings

struct SettingCase {
  // Label printed when the row fails.
  const char* name;
  // Turns the getter's result into text, so rows of every type can share one comparison.
  std::function<std::string(PEMB::DvmVORNMLResource&)> read;
  // The getter's answer as text.
  std::string expected;
};

// Overloads chosen by the getter's result type. Integers print in decimal and bools print as
// "true" or "false". Enumeration getters are cast to int first, so they print as numbers.
std::string Str(int value) { return std::to_string(value); }
std::string Str(bool value) { return value ? "true" : "false"; }

// Every setting read from an empty document, i.e. its default.
TEST(VornmlResourceSettings, EmptyDocumentGivesEveryDefault) {
  using R = PEMB::DvmVORNMLResource;
  // Each row pairs a getter with the value it must give when no document sets it, for example 800
  // for the character maximum and -2 for the text encoding.
  const std::vector<SettingCase> cases = {
      {"LangIdUseFirstSupportedLanguage",
       [](R& r) { return Str(r.getLangIdUseFirstSupportedLanguage()); }, "true"},
      {"LangIdFallbackLanguage", [](R& r) { return r.getLangIdFallbackLanguage(); }, "ignore"},
      {"LangIdNumCharsToTest", [](R& r) { return Str(r.getLangIdNumCharsToTest()); }, "10000"},
      {"LangIdVerbose", [](R& r) { return Str(r.getLangIdVerbose()); }, "false"},
      {"LogFile", [](R& r) { return r.getLogFile(); }, "LangIdentifier.log"},
      {"UserLanguage", [](R& r) { return Str(static_cast<int>(r.getUserLanguage())); }, "2"},
      {"MainLanguage", [](R& r) { return Str(static_cast<int>(r.getMainLanguage())); }, "2"},
      {"NumberOfCharPerExtractMin", [](R& r) { return Str(r.getNumberOfCharPerExtractMin()); },
       "1"},
      {"NumberOfCharPerExtractMax", [](R& r) { return Str(r.getNumberOfCharPerExtractMax()); },
       "800"},
      {"TextualUnity", [](R& r) { return Str(static_cast<int>(r.getTextualUnity())); }, "1"},
      {"DocumentType", [](R& r) { return Str(static_cast<int>(r.getDocumentType())); }, "0"},
      {"MaxWordLength", [](R& r) { return Str(r.getMaxWordLength()); }, "25"},
      {"NbThreads", [](R& r) { return Str(r.getNbThreads()); }, "1"},
      {"ParseSolution", [](R& r) { return r.getParseSolution(); }, "auto"},
      {"ExtractFrequency", [](R& r) { return Str(r.getExtractFrequency()); }, "1"},
      {"UpperCaseAlgorithm", [](R& r) { return Str(r.getUpperCaseAlgorithm()); }, "true"},
      {"ExtractDigitAsAdjectives", [](R& r) { return Str(r.getExtractDigitAsAdjectives()); },
       "false"},
      {"ExtractEmailsAndUrls", [](R& r) { return Str(r.getExtractEmailsAndUrls()); }, "false"},
      {"ExtractNonLingEntities", [](R& r) { return Str(r.getExtractNonLingEntities()); }, "true"},
      {"TextEncoding", [](R& r) { return Str(r.getTextEncoding()); }, "-2"},
      {"UnitermExtraction", [](R& r) { return Str(r.getUnitermExtraction()); }, "true"},
      {"ExtractionPatterns", [](R& r) { return Str(static_cast<int>(r.getExtractionPatterns())); },
       "0"},
      {"Normalization", [](R& r) { return Str(r.getNormalization()); }, "true"},
      {"FuzzyGrouping", [](R& r) { return Str(r.getFuzzyGrouping()); }, "false"},
      {"PersonGrouping", [](R& r) { return Str(r.getPersonGrouping()); }, "true"},
      {"FuzzyGroupingMinChar", [](R& r) { return Str(r.getFuzzyGroupingMinChar()); }, "5"},
      {"NumberOfPlainPermutedWords", [](R& r) { return Str(r.getNumberOfPlainPermutedWords()); },
       "3"},
      {"MemorySize", [](R& r) { return Str(r.getMemorySize()); }, "0"},
      {"CheckValidFileExtension", [](R& r) { return Str(r.getCheckValidFileExtension()); }, "true"},
      {"FilteringDirectory", [](R& r) { return r.getFilteringDirectory(); }, ""},
      {"SortDate", [](R& r) { return r.getSortDate(); }, ""},
      {"GermanFiltering", [](R& r) { return Str(r.getGermanFiltering()); }, "false"},
      {"TextLink", [](R& r) { return Str(r.getTextLink()); }, "false"},
      {"TextLinkOutputMode", [](R& r) { return r.getTextLinkOutputMode(); }, ""},
      {"TextLinkOutputFile", [](R& r) { return r.getTextLinkOutputFile(); }, "ptnmatcher.txt"},
      {"TextLinkHitOnly", [](R& r) { return Str(r.getTextLinkHitOnly()); }, "true"},
      {"TextLinkManageDBL", [](R& r) { return Str(r.getTextLinkManageDBL()); }, "false"},
      {"SaveResultInRepository", [](R& r) { return Str(r.getSaveResultInRepository()); }, "true"},
      {"SaveMatchInRepository", [](R& r) { return Str(r.getSaveMatchInRepository()); }, "true"},
      {"TermContainerDepth", [](R& r) { return Str(r.getTermContainerDepth()); }, "5"},
      {"LWHostName", [](R& r) { return r.getLWHostName(); }, "localhost"},
      {"LWPortNumber", [](R& r) { return Str(r.getLWPortNumber()); }, "9999"},
      {"LWSourceLanguage", [](R& r) { return r.getLWSourceLanguage(); }, "ara"},
      {"LWTargetLanguage", [](R& r) { return r.getLWTargetLanguage(); }, "eng"},
      {"LWTransAccuracy", [](R& r) { return Str(r.getLWTransAccuracy()); }, "2"},
      {"LWTranslationDirectory", [](R& r) { return r.getLWTranslationDirectory(); }, ""},
      {"LWReuseTrans", [](R& r) { return Str(r.getLWReuseTrans()); }, "false"},
      {"LWSuspendInvalidChar", [](R& r) { return Str(r.getLWSuspendInvalidChar()); }, "false"},
      {"LWLinkType", [](R& r) { return Str(r.getLWLinkType()); }, "1"},
      {"UseInvalidChars", [](R& r) { return Str(r.getUseInvalidChars()); }, "false"},
      {"InvalidChars", [](R& r) { return r.getInvalidChars(); }, ""},
      {"CreateMinimalModel", [](R& r) { return Str(r.getCreateMinimalModel()); }, "true"},
      {"OptimiseSpeed", [](R& r) { return Str(r.getOptimiseSpeed()); }, "true"},
      {"ShowJapaneseNativeResult", [](R& r) { return Str(r.getShowJapaneseNativeResult()); },
       "false"},
      {"ShowJapaneseNativeResultOutputFile",
       [](R& r) { return r.getShowJapaneseNativeResultOutputFile(); }, "JapaneseNativeResult.txt"},
      {"TLAJapaneseSenseMode", [](R& r) { return r.getTLAJapaneseSenseMode(); }, "SENSE_MODE_ALL"},
  };
  RecordingCallback callback;
  PEMB::DvmVORNMLResource resource(callback);
  PEMB::VORNML empty;
  // An empty VORNML has no text service, so every getter must fall back to its default.
  pemb_test::SetUpWithoutDefault(resource, empty);
  for (const auto& c : cases) {
    EXPECT_EQ(c.read(resource), c.expected) << c.name;
  }
  // The lists are filled with "stale" first. The getters must clear their output when there is
  // nothing to read, not just leave it as it was.
  std::vector<std::string> list = {"stale"};
  resource.getTextLinkJapaneseAlgorithms(list);
  EXPECT_THAT(list, IsEmpty());
  list = {"stale"};
  resource.getGroupJapaneseAlgorithms(list);
  EXPECT_THAT(list, IsEmpty());
}

// Each setting read from its own container and parameter word: a wrong
// container or a misspelt word falls back to the default and fails here.
TEST(VornmlResourceSettings, EachSettingReadsItsContainerAndParameter) {
  using R = PEMB::DvmVORNMLResource;
  // Each row places one value under one container and parameter word, then reads it back through
  // the getter.
  struct Case {
    const char* container;
    const char* parameter;
    const char* value;
    std::function<std::string(R&)> read;
    const char* expected;
  };
  // Almost every value differs from the empty-document default, for example a minimum of 12
  // against 1, so a read that falls back cannot pass by chance. The TranslationSettings rows show
  // that these settings are read even though saving skips that container.
  const std::vector<Case> cases = {
      {"languageIdentifierIni", "USE_FIRST_SUPPORTED_LANGUAGE", "0",
       [](R& r) { return Str(r.getLangIdUseFirstSupportedLanguage()); }, "false"},
      {"languageIdentifierIni", "FALLBACK_LANGUAGE", "english",
       [](R& r) { return r.getLangIdFallbackLanguage(); }, "english"},
      {"languageIdentifierIni", "NUM_CHARS", "42",
       [](R& r) { return Str(r.getLangIdNumCharsToTest()); }, "42"},
      {"languageIdentifierIni", "VERBOSE", "1", [](R& r) { return Str(r.getLangIdVerbose()); },
       "true"},
      {"languageIdentifierIni", "LOGFILE", "id.log", [](R& r) { return r.getLogFile(); }, "id.log"},
      {"DocumentSettings", "MinCharPerExtract", "12",
       [](R& r) { return Str(r.getNumberOfCharPerExtractMin()); }, "12"},
      {"DocumentSettings", "MaxCharPerExtract", "1200",
       [](R& r) { return Str(r.getNumberOfCharPerExtractMax()); }, "1200"},
      {"DocumentSettings", "TextualUnity", "0",
       [](R& r) { return Str(static_cast<int>(r.getTextualUnity())); }, "0"},
      {"DocumentSettings", "DocumentType", "3",
       [](R& r) { return Str(static_cast<int>(r.getDocumentType())); }, "3"},
      {"ExtractionSettings", "MaxWordLength", "30", [](R& r) { return Str(r.getMaxWordLength()); },
       "30"},
      {"ExtractionSettings", "ParseSolution", "1pass", [](R& r) { return r.getParseSolution(); },
       "1pass"},
      {"ExtractionSettings", "FrequencyThresHold", "3",
       [](R& r) { return Str(r.getExtractFrequency()); }, "3"},
      {"ExtractionSettings", "UpperCase", "0", [](R& r) { return Str(r.getUpperCaseAlgorithm()); },
       "false"},
      {"ExtractionSettings", "ExtractDigitAsAdjectives", "1",
       [](R& r) { return Str(r.getExtractDigitAsAdjectives()); }, "true"},
      {"ExtractionSettings", "ExtractEmailURLs", "1",
       [](R& r) { return Str(r.getExtractEmailsAndUrls()); }, "true"},
      {"ExtractionSettings", "ExtractNonLingEntities", "0",
       [](R& r) { return Str(r.getExtractNonLingEntities()); }, "false"},
      {"DocumentSettings", "TextEncoding", "shift_jis",
       [](R& r) { return Str(r.getTextEncoding()); }, "213"},
      {"ExtractionSettings", "ExtractUniterms", "0",
       [](R& r) { return Str(r.getUnitermExtraction()); }, "false"},
      {"ExtractionSettings", "ExtractPatterns", "1",
       [](R& r) { return Str(static_cast<int>(r.getExtractionPatterns())); }, "1"},
      {"ExtractionSettings", "Normalization", "0", [](R& r) { return Str(r.getNormalization()); },
       "false"},
      {"GroupingSettings", "FuzzyGrouping", "1", [](R& r) { return Str(r.getFuzzyGrouping()); },
       "true"},
      {"GroupingSettings", "PersonGrouping", "0", [](R& r) { return Str(r.getPersonGrouping()); },
       "false"},
      {"GroupingSettings", "FuzzyGroupingMinChar", "7",
       [](R& r) { return Str(r.getFuzzyGroupingMinChar()); }, "7"},
      {"GroupingSettings", "NumberOfPlainPermutedWords", "6",
       [](R& r) { return Str(r.getNumberOfPlainPermutedWords()); }, "6"},
      {"DocumentSettings", "CheckForValidFileExtensions", "0",
       [](R& r) { return Str(r.getCheckValidFileExtension()); }, "false"},
      {"DocumentSettings", "FilteringDirectory", "/f",
       [](R& r) { return r.getFilteringDirectory(); }, "/f"},
      {"DocumentSettings", "SortDate", "1:1:2000", [](R& r) { return r.getSortDate(); },
       "1:1:2000"},
      {"DocumentSettings", "GermanFiltering", "1", [](R& r) { return Str(r.getGermanFiltering()); },
       "true"},
      {"IndexationSettings", "ApplyTLA", "1", [](R& r) { return Str(r.getTextLink()); }, "true"},
      {"IndexationSettings", "TLAOutputMode", "x", [](R& r) { return r.getTextLinkOutputMode(); },
       "x"},
      {"IndexationSettings", "TLAOutputFile", "m.txt",
       [](R& r) { return r.getTextLinkOutputFile(); }, "m.txt"},
      {"IndexationSettings", "TLAHitOnly", "0", [](R& r) { return Str(r.getTextLinkHitOnly()); },
       "false"},
      {"IndexationSettings", "TLAManageDBL", "1",
       [](R& r) { return Str(r.getTextLinkManageDBL()); }, "true"},
      {"ExtractionSettings", "SaveResultInRepository", "0",
       [](R& r) { return Str(r.getSaveResultInRepository()); }, "false"},
      {"ExtractionSettings", "SaveMatchInRepository", "0",
       [](R& r) { return Str(r.getSaveMatchInRepository()); }, "false"},
      {"ExtractionSettings", "TermContainerDepth", "2",
       [](R& r) { return Str(r.getTermContainerDepth()); }, "2"},
      {"TranslationSettings", "TranslatorHostName", "lw.example",
       [](R& r) { return r.getLWHostName(); }, "lw.example"},
      {"TranslationSettings", "TranslatorPort", "81", [](R& r) { return Str(r.getLWPortNumber()); },
       "81"},
      {"TranslationSettings", "TranslatorSourceLanguage", "spa",
       [](R& r) { return r.getLWSourceLanguage(); }, "spa"},
      {"TranslationSettings", "TranslatorTargetLanguage", "fra",
       [](R& r) { return r.getLWTargetLanguage(); }, "fra"},
      {"TranslationSettings", "TranslationAccuracy", "3",
       [](R& r) { return Str(r.getLWTransAccuracy()); }, "3"},
      {"TranslationSettings", "TranslationDirectory", "/t",
       [](R& r) { return r.getLWTranslationDirectory(); }, "/t"},
      {"TranslationSettings", "ReUseTranslation", "1",
       [](R& r) { return Str(r.getLWReuseTrans()); }, "true"},
      {"TranslationSettings", "SuspendInvalidCharactersFilter", "1",
       [](R& r) { return Str(r.getLWSuspendInvalidChar()); }, "true"},
      {"TranslationSettings", "LinkType", "0", [](R& r) { return Str(r.getLWLinkType()); }, "0"},
      {"ExtractionSettings", "EnableCharacterCodesAsStopWords", "1",
       [](R& r) { return Str(r.getUseInvalidChars()); }, "true"},
      {"ExtractionSettings", "ListOfCharacterCodesAsStopWords", "0x41",
       [](R& r) { return r.getInvalidChars(); }, "0x41"},
      {"ExtractionSettings", "CreateMinimalModel", "0",
       [](R& r) { return Str(r.getCreateMinimalModel()); }, "false"},
      {"IndexationSettings", "OptimiseSpeed", "0", [](R& r) { return Str(r.getOptimiseSpeed()); },
       "false"},
      {"ExtractionSettings", "ShowJapaneseNativeResult", "1",
       [](R& r) { return Str(r.getShowJapaneseNativeResult()); }, "true"},
      {"ExtractionSettings", "ShowJapaneseNativeResultOuputFile", "jp.txt",
       [](R& r) { return r.getShowJapaneseNativeResultOutputFile(); }, "jp.txt"},
      {"IndexationSettings", "TLAJapaneseSenseMode", "SENSE_MODE_TANBUN",
       [](R& r) { return r.getTLAJapaneseSenseMode(); }, "SENSE_MODE_TANBUN"},
  };
  // Each row gets its own document, callback and resource, so no row sees a value set by another.
  for (const auto& c : cases) {
    SettingsDocument doc;
    doc.set(c.container, c.parameter, c.value);
    RecordingCallback callback;
    PEMB::DvmVORNMLResource resource(callback);
    pemb_test::SetUpWithoutDefault(resource, doc.document());
    // The container and parameter names are printed on failure, which identifies the faulty row.
    EXPECT_EQ(c.read(resource), c.expected) << c.container << " / " << c.parameter;
  }
}

TEST(VornmlResourceSettings, ValueRuleEdgeCases) {
  struct Case {
    const char* what;
    // The value list may be empty, which gives a parameter with no value at all.
    std::vector<std::pair<std::string, std::vector<std::string>>> params;  // "Container/Name"
    std::function<std::string(PEMB::DvmVORNMLResource&)> read;
    std::string expected;
  };
  using R = PEMB::DvmVORNMLResource;
  // One reader is shared by the rows that test the character maximum.
  auto maxChars = [](R& r) { return Str(r.getNumberOfCharPerExtractMax()); };
  // The maximum is kept only as a number above the minimum. "0", "abc", "-1", "1" (equal to the
  // default minimum 1) and 500 against 600 all give 800, and of "900","5" only 900 counts. A flag
  // of "2" reads as on and "yes" as off. An unknown encoding gives 0, unlike the -2 for none. A
  // missing or valueless MainLanguage falls back to Language.
  const std::vector<Case> cases = {
      {"max 0 with min 1", {{"DocumentSettings/MaxCharPerExtract", {"0"}}}, maxChars, "800"},
      {"max not a number", {{"DocumentSettings/MaxCharPerExtract", {"abc"}}}, maxChars, "800"},
      // Below 1: the default, never a negative limit passed as a huge one.
      {"max -1", {{"DocumentSettings/MaxCharPerExtract", {"-1"}}}, maxChars, "800"},
      {"max equal to min", {{"DocumentSettings/MaxCharPerExtract", {"1"}}}, maxChars, "800"},
      {"max below min",
       {{"DocumentSettings/MinCharPerExtract", {"600"}},
        {"DocumentSettings/MaxCharPerExtract", {"500"}}},
       maxChars,
       "800"},
      {"parameter without value", {{"DocumentSettings/MaxCharPerExtract", {}}}, maxChars, "800"},
      {"only the first value counts",
       {{"DocumentSettings/MaxCharPerExtract", {"900", "5"}}},
       maxChars,
       "900"},
      {"flag 2",
       {{"GroupingSettings/FuzzyGrouping", {"2"}}},
       [](R& r) { return Str(r.getFuzzyGrouping()); },
       "true"},
      {"flag yes",
       {{"ExtractionSettings/UpperCase", {"yes"}}},
       [](R& r) { return Str(r.getUpperCaseAlgorithm()); },
       "false"},
      {"threads 8",
       {{"ExtractionSettings/NbThreads", {"8"}}},
       [](R& r) { return Str(r.getNbThreads()); },
       "1"},
      {"output mode hides save-match",
       {{"IndexationSettings/TLAOutputMode", {"T"}},
        {"ExtractionSettings/SaveMatchInRepository", {"1"}}},
       [](R& r) { return Str(r.getSaveMatchInRepository()); },
       "false"},
      {"names are case-sensitive",
       {{"documentsettings/SortDate", {"1:1:1"}}},
       [](R& r) { return r.getSortDate(); },
       ""},
      {"unknown encoding",
       {{"DocumentSettings/TextEncoding", {"klingon"}}},
       [](R& r) { return Str(r.getTextEncoding()); },
       "0"},
      {"main language absent",
       {{"DocumentSettings/Language", {"fr"}}},
       [](R& r) { return Str(static_cast<int>(r.getMainLanguage())); },
       "1"},
      {"main language given",
       {{"DocumentSettings/Language", {"fr"}}, {"DocumentSettings/MainLanguage", {"de"}}},
       [](R& r) { return Str(static_cast<int>(r.getMainLanguage())); },
       "4"},
      {"main language without value",
       {{"DocumentSettings/Language", {"nl"}}, {"DocumentSettings/MainLanguage", {}}},
       [](R& r) { return Str(static_cast<int>(r.getMainLanguage())); },
       "6"},
      {"unknown language word",
       {{"DocumentSettings/Language", {"xx"}}},
       [](R& r) { return Str(static_cast<int>(r.getUserLanguage())); },
       "2"},
  };
  // Rows are built fresh each time. A row may set several parameters, and they are added in the
  // order listed.
  for (const auto& c : cases) {
    SettingsDocument doc;
    for (const auto& p : c.params) {
      // The key splits at its first slash: the container comes before it and the parameter name
      // after it.
      const std::size_t slash = p.first.find('/');
      doc.set(p.first.substr(0, slash), p.first.substr(slash + 1), p.second);
    }
    RecordingCallback callback;
    PEMB::DvmVORNMLResource resource(callback);
    pemb_test::SetUpWithoutDefault(resource, doc.document());
    EXPECT_EQ(c.read(resource), c.expected) << c.what;
  }
}

// The rich model has two EXTRACTOR services, and only the first one's settings are read.
TEST(VornmlResourceSettings, OnlyTheFirstExtractorServiceIsRead) {
  RecordingCallback callback;
  PEMB::DvmVORNMLResource resource(callback);
  PEMB::VORNML model;
  pemb_test::LoadRichModel(model);
  pemb_test::SetUpWithoutDefault(resource, model);
  // The second service says "de".
  EXPECT_EQ(resource.getUserLanguage(), PEMB::LANG_ENGLISH);
  // Both 4s come from the first service's settings.
  EXPECT_EQ(resource.getExtractFrequency(), 4);
  EXPECT_EQ(resource.getNumberOfPlainPermutedWords(), 4);
  EXPECT_EQ(resource.getFilteringDirectory(), "");
  std::vector<std::string> list;
  resource.getTextLinkJapaneseAlgorithms(list);
  EXPECT_THAT(list, ElementsAre("SENSE", "DEPEND"));
  // The same vector is reused. Only A1 and A2 are expected, so this getter replaces the earlier
  // contents rather than appending to them.
  resource.getGroupJapaneseAlgorithms(list);
  EXPECT_THAT(list, ElementsAre("A1", "A2"));
}

// The document gives French as the Language and has no MainLanguage, so the main language follows
// Language until a language is forced.
TEST(VornmlResourceSettings, ForcedLanguageIsTheMainLanguage) {
  RecordingCallback callback;
  PEMB::DvmVORNMLResource resource(callback);
  SettingsDocument doc;
  doc.set("DocumentSettings", "Language", "fr");
  pemb_test::SetUpWithoutDefault(resource, doc.document());
  EXPECT_EQ(resource.getMainLanguage(), PEMB::LANG_FRENCH);
  // The forced language changes only the main language. The user language still comes from the
  // document's Language parameter.
  resource.setLanguage(PEMB::LANG_ITALIAN);
  EXPECT_EQ(resource.getMainLanguage(), PEMB::LANG_ITALIAN);
  EXPECT_EQ(resource.getUserLanguage(), PEMB::LANG_FRENCH);
}

TEST(VornmlResourceDocumentAccess, AddParamNeedsAnExistingContainer) {
  RecordingCallback callback;
  PEMB::DvmVORNMLResource resource(callback);
  SettingsDocument doc;
  doc.set("DocumentSettings", "SortDate", "1:1:1");
  // The set-up gives DocumentSettings one SortDate, so adding to that container and to an absent
  // one can be compared.
  pemb_test::SetUpWithoutDefault(resource, doc.document());

  // addParam creates no container. It returns false when the container is missing.
  EXPECT_FALSE(resource.addParam("NoSuchContainer", "x", "1"));
  EXPECT_TRUE(resource.addParam("DocumentSettings", "SortDate", "2:2:2"));
  // Appended, so the first parameter of the name still answers.
  EXPECT_EQ(resource.getSortDate(), "1:1:1");
  // A parameter under a new name is read at once by its getter.
  EXPECT_TRUE(resource.addParam("DocumentSettings", "GermanFiltering", "1"));
  EXPECT_TRUE(resource.getGermanFiltering());
  // The default is given as text, and getParamInt parses "17" when the parameter is absent.
  EXPECT_EQ(resource.getParamInt("DocumentSettings", "Absent", "17"), 17);
  // The default "0" reads as false when the parameter is absent.
  EXPECT_FALSE(resource.getParamBool("DocumentSettings", "Absent", "0"));
}

// Names are compared in words of 8 bytes: names of one length that differ in
// a single byte, before, at and after each word edge, must each find their
// own container and parameter, and a near miss must find none.
TEST(VornmlResourceDocumentAccess, NamesOfOneLengthDifferingInOneByteAreToldApart) {
  // The lengths sit on either side of each multiple of 8, plus some short and long ones. This
  // covers names that end inside, at and past a word edge.
  for (std::size_t length : {1, 2, 7, 8, 9, 15, 16, 17, 23, 24, 25, 40}) {
    const std::string plain(length, 'a');
    std::vector<std::string> names = {plain};
    // One byte changes at the start, the middle and the end. For length 1 all three positions are
    // 0, so find keeps only {"a","b"}; length 2 gives {"aa","ba","ab"}.
    for (std::size_t at : {std::size_t{0}, length / 2, length - 1}) {
      std::string name = plain;
      name[at] = 'b';
      if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    SettingsDocument doc;
    for (const std::string& container : names) {
      // Every container gets every name, and each value names its own pair. A lookup that matches
      // the wrong container or the wrong name therefore returns a value that differs.
      for (const std::string& name : names) doc.set(container, name, container + "/" + name);
    }
    RecordingCallback callback;
    PEMB::DvmVORNMLResource resource(callback);
    pemb_test::SetUpWithoutDefault(resource, doc.document());
    for (const std::string& container : names) {
      for (const std::string& name : names) {
        EXPECT_EQ(resource.getParamStr(container, name, "none"), container + "/" + name)
            << "length " << length;
      }
    }
    // 'c' occurs in no stored name, so changing the last byte makes a name that is not in the
    // document.
    std::string miss = plain;
    miss[length - 1] = 'c';
    EXPECT_EQ(resource.getParamStr(plain, miss, "none"), "none") << "length " << length;
    EXPECT_EQ(resource.getParamStr(miss, plain, "none"), "none") << "length " << length;
    // The stored name is a proper prefix of the requested one. A match on the shorter length must
    // not count.
    EXPECT_EQ(resource.getParamStr(plain, plain + "a", "none"), "none") << "length " << length;
  }
}

// A service whose name differs from "EXTRACTOR" in its last byte only is
// passed over; the settings come from the real one behind it.
TEST(VornmlResourceDocumentAccess, ServiceNameMustMatchInEveryByte) {
  SettingsDocument doc;
  doc.set("DocumentSettings", "SortDate", "1:1:1");
  PEMB::VORNML& document = doc.document();
  // The near-miss service carries its own SortDate, so reading from it by mistake would give
  // "9:9:9".
  boost::shared_ptr<PEMB::TextService_> nearMiss(new PEMB::TextService_("EXTRACTOr"));
  pemb_test::AddSetting(*nearMiss, "DocumentSettings", "SortDate", {"9:9:9"});
  // The near miss goes in front, so a lookup that scans the services in order meets it first.
  document.textServices.insert(document.textServices.begin(), nearMiss);
  // dropIndexes follows the direct edit of textServices, before the set-up reads the document.
  document.dropIndexes();
  RecordingCallback callback;
  PEMB::DvmVORNMLResource resource(callback);
  pemb_test::SetUpWithoutDefault(resource, document);
  EXPECT_EQ(resource.getSortDate(), "1:1:1");
}

// The getters read the document as it is at the call: every change made
// through the shared elements, and a new set-up, shows at once.
TEST(VornmlResourceDocumentAccess, LookupsFollowEveryChangeOfTheDocument) {
  typedef PEMB::DvmVORNMLResource Resource;
  auto sortDate = [](Resource& r) { return r.getSortDate(); };
  // Reports the value together with whether the container was found. "none" alone means neither
  // the parameter nor the container was there.
  auto newSetting = [](Resource& r) {
    return r.getParamStr("NewContainer", "x", "none") +
           (r.getParamContainer("NewContainer") ? "+container" : "");
  };
  // Joins the algorithm list with ";" after each item, so both the count and the order of items
  // show in one string.
  auto algorithms = [](Resource& r) {
    std::vector<std::string> list;
    r.getTextLinkJapaneseAlgorithms(list);
    std::string joined;
    for (const std::string& item : list) joined += item + ";";
    return joined;
  };
  struct Case {
    const char* name;
    std::function<void(Resource&)> change;
    std::function<std::string(Resource&)> read;
    std::string before;
    std::string after;
  };
  auto encoding = [](Resource& r) { return std::to_string(r.getTextEncoding()); };
  // Each call gives a change that overwrites the first TextEncoding value. The name is kept as a
  // pointer to a string literal, which lives as long as the program.
  auto setEncoding = [](const char* name) {
    return
        [name](Resource& r) { r.getParam("DocumentSettings", "TextEncoding")->values[0] = name; };
  };
  // Encodings are compared as numbers in text form, the same way the encoding reader prints them.
  const std::string utf8 = std::to_string(PEMB::ENCODING_UTF_8);
  const std::string shiftJis = std::to_string(PEMB::ENCODING_SHIFT_JIS);
  // The encoding rows show that names are matched without regard to case: "SHIFT_JIS" reads like
  // "shift_jis". An unknown name reads as ENCODING_UNKNOWN.
  const Case cases[] = {
      {"value changed",
       [](Resource& r) { r.getParam("DocumentSettings", "SortDate")->values[0] = "2:2:2"; },
       sortDate, "1:1:1", "2:2:2"},
      {"encoding renamed", setEncoding("shift_jis"), encoding, utf8, shiftJis},
      {"encoding renamed in upper case", setEncoding("SHIFT_JIS"), encoding, utf8, shiftJis},
      {"encoding renamed to an unknown name", setEncoding("klingon"), encoding, utf8,
       std::to_string(PEMB::ENCODING_UNKNOWN)},
      {"value list grown",
       [](Resource& r) {
         // A value added to the live parameter shows up in the next read, turning "A;" into
         // "A;B;".
         r.getParam("IndexationSettings", "TLAJapaneseAlgorithms")->values.push_back("B");
       },
       algorithms, "A;", "A;B;"},
      {"values emptied",
       [](Resource& r) { r.getParam("DocumentSettings", "SortDate")->values.clear(); }, sortDate,
       "1:1:1", ""},
      {"parameter renamed",
       [](Resource& r) { r.getParam("DocumentSettings", "SortDate")->name = "Other"; }, sortDate,
       "1:1:1", ""},
      {"parameter added",
       [](Resource& r) { r.addParam("DocumentSettings", "GermanFiltering", "1"); },
       [](Resource& r) { return std::string(r.getGermanFiltering() ? "on" : "off"); }, "off", "on"},
      {"container added",
       [](Resource& r) {
         // The container is added straight into the service that the resource returns, with no new
         // set-up, and both lookups find it.
         pemb_test::AddSetting(*r.getExtractorService(), "NewContainer", "x", {"1"});
       },
       newSetting, "none", "1+container"},
      {"container of the same name put first",
       [](Resource& r) {
         // A second container named DocumentSettings is created at the end, then rotated to the
         // front. The first container of a name answers, so 3:3:3 hides 1:1:1.
         auto& containers = r.getExtractorService()->parameterContainers;
         pemb_test::AddSetting(*r.getExtractorService(), "Spare", "SortDate", {"3:3:3"});
         containers.back()->name = "DocumentSettings";
         std::rotate(containers.begin(), containers.end() - 1, containers.end());
       },
       sortDate, "1:1:1", "3:3:3"},
      {"service renamed", [](Resource& r) { r.getExtractorService()->name = "OTHER"; },
       [](Resource& r) {
         // Once the service is renamed, getExtractorService finds no service. The result is then
         // "none" alone, with no "+service".
         return r.getParamStr("DocumentSettings", "SortDate", "none") +
                (r.getExtractorService() ? "+service" : "");
       },
       "1:1:1+service", "none"},
      {"set up again",
       [](Resource& r) {
         // A second set-up on the same resource replaces its document, and the next read gives the
         // new value.
         pemb_test::SetUpFromBufferWithoutDefault(
             r,
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<vornml lang=\"en\">\n"
             "<textService name=\"EXTRACTOR\">\n<parameters name=\"DocumentSettings\">\n"
             "<param name=\"SortDate\"><val v=\"4:4:4\"/></param>\n</parameters>\n"
             "</textService>\n</vornml>\n");
       },
       sortDate, "1:1:1", "4:4:4"},
  };
  // Every case starts from a fresh resource with the same three settings. The "before" read checks
  // that starting point, then the change runs and the "after" read checks its effect.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingCallback callback;
    Resource resource(callback);
    SettingsDocument doc;
    doc.set("DocumentSettings", "SortDate", "1:1:1")
        .set("DocumentSettings", "TextEncoding", "utf-8")
        .set("IndexationSettings", "TLAJapaneseAlgorithms", "A");
    pemb_test::SetUpWithoutDefault(resource, doc.document());
    EXPECT_EQ(c.read(resource), c.before);
    c.change(resource);
    EXPECT_EQ(c.read(resource), c.after);
  }
}

}  // namespace
