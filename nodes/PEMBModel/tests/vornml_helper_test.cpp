// The model-building document: node settings in, parameter lists per
// container of the built document out, through real host XML iterators of
// the stand-in host and real libVORNML parsing, merging and writing.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "nodes/PEMBModel/VORNMLHelper.h"
#include "nodes/PEMBModel/tests/builder_test_support.h"
#include "nodes/helper/MorvextCppHelper.h"
#include "testsupport/TempDir.h"
#include "vornml/src/VORNML.h"

namespace {

using MorvextCppHelper::XMLElementIterator;
using pemb_test::Describe;
using pemb_test::kPatterns;
using pemb_test::NoValue;
using pemb_test::Params;
using pemb_test::Show;

// A template without text services or view.
const char kBareTemplate[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<vornml applicationName=\"Studio\" applicationVersion=\"4.2\" createdBy=\"someone\" "
    "projectName=\"survey\" lang=\"fr\"><textModel/></vornml>";

// A project template with extraction settings, a type table and text-link
// patterns (a "TLA" defGroup).
const char kTextLinkTemplate[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<vornml applicationName=\"Studio\" lang=\"en\">"
    "<types role=\"TYPES\"><type id=\"y1\" name=\"Unknown\"/></types>"
    "<textService name=\"EXTRACTOR\">"
    "<parameters name=\"ExtractionSettings\">"
    "<param name=\"UpperCase\"><val v=\"1\"/></param>"
    "<param name=\"MaxWordLength\"><val v=\"40\"/></param>"
    "</parameters>"
    "<defGroup name=\"patterns\" role=\"TLA\"/>"
    "</textService>"
    "<textModel/></vornml>";

// The textModel element is never closed. The case using this template expects result 5 and a
// document whose only container is the kNewDocument root.
const char kMalformedTemplate[] = "<vornml><textModel></vornml>";

// Drives the builder's model-building parse with a list of parameters.
class BuilderTest : public ::testing::Test {
 protected:
  // Passes params to elements_.Run with a callback that calls parseBuilderXML on the builder,
  // captured by reference, and returns Run's result. The builder then holds the document that the
  // checks read.
  int Build(PEMB::CVORNMLHelper& builder, const Params& params) {
    return elements_.Run(params, [&](XMLElementIterator& e) { return builder.parseBuilderXML(e); });
  }

  // Holds the parameter elements; every Build call in a test goes through this one object.
  pemb_test::ParameterElements elements_;
};

// Entries every built document has, with pemb_test::kPatterns.
const char kView[] = "bAscending=0;bTotalCount=1";
// This root entry is expected after a template is read and merged without an error. With
// kTextLinkTemplate the cases expect "services=EXTRACTOR,CLASSIFIER" instead, and language and
// debug change the lang and debug entries.
const char kMergedRoot[] = "PEMB/18.0 by  for  lang=2 debug=0 services=CLASSIFIER,EXTRACTOR";
// When a call fails after the template was read (results 6, 7 and 8), the cases expect only this
// root entry. No EXTRACTOR or view container is present.
const char kStampedTemplate[] = "PEMB/1.0 by Plix for PEMB lang=1 debug=0 services=";
// The root expected when no template could be used: an empty or missing template (4) or a
// malformed one (5).
const char kNewDocument[] = "PEMB/18.0 by  for  lang=2 debug=0 services=";

// Puts template_data ahead of the case's own parameters. params is taken by value, so the inserted
// entry changes only the returned list.
Params With(const char* templateText, Params params) {
  params.insert(params.begin(), {"template_data", templateText});
  return params;
}

// Describes one model-building call and the document it must leave behind.
struct Case {
  const char* name;
  // It must return 0. Its flags and settings carry into the checked call; for example, the
  // second-call case keeps debug=1 and the source language "de".
  Params before;  // an earlier call on the same builder
  Params params;
  // The return code of parseBuilderXML for params. 0 means success, and 4 to 8 are the failures
  // listed in the cases.
  int result;
  // Compared whole with Describe's output, keyed by container path. "CLASSIFIER/" and "view"
  // appear only in the cases that expect them.
  std::map<std::string, std::string> containers;
  const char* golden;  // fixture holding the whole written document, or null
};

// Repeated parameters are written once each, in order: fix_punctuation true then false gives
// "Normalization=1;...;Normalization=0". debug_on "TRUE" does not count as true. An mclef of
// "title\n\nbody\tauthor\r\n" splits to title,body,author with the empty pieces dropped, and
// "\n\t" gives "textFields" with no value. Numbers beyond the int range clamp: para_min
// "-4294967297" becomes -2147483648 and extract_top "4294967295" becomes 2147483647. Method
// "readpath" in lower case is not the read-path method.
const Case kCases[] = {
    {"template only",
     {},
     With(kBareTemplate, {{"text", "body"}}),
     0,
     {{"root", kMergedRoot}, {"EXTRACTOR/ExtractionSettings", kPatterns}, {"view", kView}},
     "nodes/PEMBModel/tests/fixtures/template_only.xml"},
    {"debug_on TRUE is not true",
     {},
     With(kBareTemplate, {{"debug_on", "TRUE"}}),
     0,
     {{"root", kMergedRoot}, {"EXTRACTOR/ExtractionSettings", kPatterns}, {"view", kView}},
     nullptr},
    {"debug_on true",
     {},
     With(kBareTemplate, {{"debug_on", "true"}}),
     0,
     {{"root", "PEMB/18.0 by  for  lang=2 debug=1 services=CLASSIFIER,EXTRACTOR"},
      {"EXTRACTOR/ExtractionSettings", kPatterns},
      {"view", kView}},
     nullptr},
    {"jp_algorithm 1, 7, not a number; sense modes",
     {},
     With(kBareTemplate, {{"jp_algorithm", "1"},
                          {"jp_algorithm", "7"},
                          {"jp_algorithm", "many"},
                          {"jp_algorithm_sense_mode", "0"},
                          {"jp_algorithm_sense_mode", "1"},
                          {"jp_algorithm_sense_mode", "-3"}}),
     0,
     {{"root", kMergedRoot},
      {"EXTRACTOR/ExtractionSettings", kPatterns},
      {"EXTRACTOR/IndexationSettings",
       "TLAJapaneseAlgorithms=Depend;TLAJapaneseAlgorithms=None;TLAJapaneseAlgorithms=Sense;"
       "TLAJapaneseSenseMode=SENSE_MODE_HATSUGEN;TLAJapaneseSenseMode=SENSE_MODE_TANBUN;"
       "TLAJapaneseSenseMode=SENSE_MODE_ALL"},
      {"view", kView}},
     nullptr},
    {"settings written when met, a repeated one twice, ahead of the later steps",
     {},
     With(kBareTemplate, {{"fix_punctuation", "true"},
                          {"use_minimal_model", "True"},
                          {"fix_punctuation", "false"},
                          {"concept_count_limit", "12"},
                          {"permutation", "x"},
                          {"fix_spelling", "true"},
                          {"spelling_limit", "5"},
                          {"extract_uniterm", "true"},
                          {"extract_nonlinguistic", "false"},
                          {"upper_case", "true"},
                          {"group_names", "true"},
                          {"docType", "2"},
                          {"docType", "0"},
                          {"method", "ReadPath"}}),
     0,
     {{"root", kMergedRoot},
      {"EXTRACTOR/DocumentSettings", "DocumentType=0;TextualUnity=;TextEncoding="},
      {"EXTRACTOR/ExtractionSettings",
       "Normalization=1;CreateMinimalModel=0;Normalization=0;FrequencyThresHold=12;"
       "ExtractUniterms=1;ExtractNonLingEntities=0;UpperCase=1;PersonGrouping=1;"
       "ExtractPatterns=1"},
      {"EXTRACTOR/GroupingSettings",
       "NumberOfPlainPermutedWords=0;FuzzyGrouping=1;FuzzyGroupingMinChar=5"},
      {"view", kView}},
     nullptr},
    {"lw: language and translation settings",
     {},
     With(kBareTemplate, {{"language", "lw"}, {"lw_port", "8080"}}),
     0,
     {{"root", "PEMB/18.0 by  for  lang=11 debug=0 services=CLASSIFIER,EXTRACTOR"},
      {"EXTRACTOR/DocumentSettings", "Language=lw"},
      {"EXTRACTOR/ExtractionSettings", kPatterns},
      {"EXTRACTOR/TranslationSettings",
       "TranslatorSourceLanguage=;TranslatorTargetLanguage=;TranslationAccuracy=0;"
       "TranslatorHostName=;TranslatorPort=8080"},
      {"view", kView}},
     nullptr},
    {"LW: the language id of lw, no translation settings",
     {},
     With(kBareTemplate, {{"language", "LW"}, {"translate_to_language", "en"}}),
     0,
     {{"root", "PEMB/18.0 by  for  lang=11 debug=0 services=CLASSIFIER,EXTRACTOR"},
      {"EXTRACTOR/DocumentSettings", "Language=LW"},
      {"EXTRACTOR/ExtractionSettings", kPatterns},
      {"view", kView}},
     nullptr},
    {"structured documents: field list split at line feeds and tabs",
     {},
     With(kBareTemplate, {{"method", "ReadPath"},
                          {"docType", "1"},
                          {"encoding", "utf-8"},
                          {"mclef", "title\n\nbody\tauthor\r\n"}}),
     0,
     {{"root", kMergedRoot},
      {"EXTRACTOR/DocumentSettings", "DocumentType=1;TextualUnity=;TextEncoding=utf-8"},
      {"EXTRACTOR/ExtractionSettings", kPatterns},
      {"EXTRACTOR/documentProcessor", "textFields=title,body,author"},
      {"view", kView}},
     nullptr},
    {"structured documents: a field list of delimiters only",
     {},
     With(kBareTemplate, {{"method", "ReadPath"}, {"docType", "1"}, {"mclef", "\n\t"}}),
     0,
     {{"root", kMergedRoot},
      {"EXTRACTOR/DocumentSettings", "DocumentType=1;TextualUnity=;TextEncoding="},
      {"EXTRACTOR/ExtractionSettings", kPatterns},
      {"EXTRACTOR/documentProcessor", "textFields"},
      {"view", kView}},
     nullptr},
    {"structured documents: empty field list",
     {},
     With(kBareTemplate, {{"method", "ReadPath"}, {"docType", "1"}, {"mclef", ""}}),
     7,
     {{"root", kStampedTemplate}},
     nullptr},
    {"structured documents: missing field list",
     {},
     With(kBareTemplate, {{"method", "ReadPath"}, {"docType", "1"}, NoValue("mclef")}),
     7,
     {{"root", kStampedTemplate}},
     nullptr},
    {"XML documents: tag list",
     {},
     With(kBareTemplate, {{"method", "ReadPath"}, {"docType", "2"}, {"mtag", "head\rp"}}),
     0,
     {{"root", kMergedRoot},
      {"EXTRACTOR/DocumentSettings", "DocumentType=2;TextualUnity=;TextEncoding="},
      {"EXTRACTOR/ExtractionSettings", kPatterns},
      {"EXTRACTOR/documentProcessor", "tags=head,p"},
      {"view", kView}},
     nullptr},
    {"XML documents: missing tag list",
     {},
     With(kBareTemplate, {{"method", "ReadPath"}, {"docType", "2"}, {"mclef", "a"}}),
     8,
     {{"root", kStampedTemplate}},
     nullptr},
    {"structured documents without the read-path method",
     {},
     With(kBareTemplate, {{"method", "readpath"}, {"docType", "1"}}),
     0,
     {{"root", kMergedRoot}, {"EXTRACTOR/ExtractionSettings", kPatterns}, {"view", kView}},
     nullptr},
    {"paragraphs, and numbers beyond the int range clamped",
     {},
     With(kBareTemplate, {{"method", "ReadPath"},
                          {"unity", "0"},
                          {"para_min", "-4294967297"},
                          {"para_max", "4294967297"}}),
     0,
     {{"root", kMergedRoot},
      {"EXTRACTOR/DocumentSettings",
       "DocumentType=;TextualUnity=0;TextEncoding=;MinCharPerExtract=-2147483648;"
       "MaxCharPerExtract=2147483647"},
      {"EXTRACTOR/ExtractionSettings", kPatterns},
      {"view", kView}},
     nullptr},
    {"concept model; a huge limit stays huge, not -1",
     {},
     With(kBareTemplate, {{"model_type", "Concept"}, {"extract_top", "4294967295"}}),
     0,
     {{"root", kMergedRoot},
      {"CLASSIFIER/",
       "bWantTaxonomyInOutput=1;eKindOfDescriptor=term;iMaxTopLevelCats=2147483647;"
       "iMaxCatChildren=2147483647;eCreateCategoriesBy=occFrequency"},
      {"EXTRACTOR/ExtractionSettings", kPatterns},
      {"view", "bAscending=0;bTotalCount=1;eSortOn=occ;iMaxTerms=2147483647"}},
     nullptr},
    {"categories by concept grouping with co-occurrence only",
     {},
     With(kTextLinkTemplate, {{"model_type", "Categories"},
                              {"create_categories_technique_type", "ConceptGrouping"},
                              {"cooccurrence_rules", "true"},
                              {"cooccurrence_doc_limit_n", "50"},
                              {"maximum_category_n", "30"},
                              {"apply_techniques", "All"},
                              {"maximum_categories_per_concept", "2"},
                              {"minimum_concepts_per_category", "3"},
                              {"maximum_concepts_per_category", "40"},
                              {"maximum_number_concept_per_cooccurrence", "5"},
                              {"minimum_link_value_percent", "4294967295"}}),
     0,
     {{"root", "PEMB/18.0 by  for  lang=2 debug=0 services=EXTRACTOR,CLASSIFIER"},
      {"CLASSIFIER/",
       "bWantTaxonomyInOutput=1;iCorpusLevel=2;eCreateCategoriesBy=links;eKindOfDescriptor=term;"
       "eCreateLinksBy=Equivalence,Cooccurrence;iMaxTopLevelCats=30;iMaxCatForAConcept=2;"
       "iMinDescriptorsPerFlatCat=3;iMaxDescriptorsPerFlatCat=40;iMaxDescriptorsPerCoocRule=5;"
       "iMinLinkValue=2147483647"},
      {"EXTRACTOR/ExtractionSettings", "UpperCase=1;MaxWordLength=40;ExtractPatterns=1"},
      {"view",
       "bAscending=0;bTotalCount=1;eSortOn=nbdocs;bShowIndex=1;iMaxDocuments=-1;iMaxTerms=-1"}},
     "nodes/PEMBModel/tests/fixtures/concept_grouping.xml"},
    {"categories by concept grouping: every link, narrow network, document limit, paragraphs",
     {},
     With(kBareTemplate, {{"model_type", "Categories"},
                          {"unity", "0"},
                          {"create_categories_technique_type", "ConceptGrouping"},
                          {"concept_derivation", "true"},
                          {"concept_inclusion", "true"},
                          {"semantic_network", "true"},
                          {"semantic_network_profile", "Narrow"},
                          {"cooccurrence_rules", "true"},
                          {"cooccurrence_doc_limit", "true"},
                          {"cooccurrence_doc_limit_n", "50"},
                          {"apply_techniques", "Percentage"},
                          {"top_percentage_n", "15"}}),
     0,
     {{"root", kMergedRoot},
      {"CLASSIFIER/",
       "bWantTaxonomyInOutput=1;iCorpusLevel=3;eCreateCategoriesBy=links;eKindOfDescriptor=term;"
       "eCreateLinksBy=Equivalence,Derivation,Inclusion,Semantics,Cooccurrence;"
       "iMinLinkValueSemantics=30;iMaxStepsSemantics=2;iMaxTopLevelCats=0;"
       "iMaxCatForAConcept=0;iMinDescriptorsPerFlatCat=0;iMaxDescriptorsPerFlatCat=0;"
       "iMaxDescriptorsPerCoocRule=0;iMinLinkValue=0"},
      {"EXTRACTOR/ExtractionSettings", kPatterns},
      {"view",
       "bAscending=0;bTotalCount=1;eSortOn=nbdocs;bShowIndex=1;iMaxDocuments=50;"
       "iMaxTerms=15;eMaxTermsMode=percent"}},
     nullptr},
    {"categories by concept grouping: no link flags, wider network profile unused",
     {},
     With(kBareTemplate, {{"model_type", "Categories"},
                          {"create_categories_technique_type", "ConceptGrouping"},
                          {"semantic_network_profile", "Wider"},
                          {"apply_techniques", "Concept"},
                          {"top_concept_n", "7"}}),
     0,
     {{"root", kMergedRoot},
      {"CLASSIFIER/",
       "bWantTaxonomyInOutput=1;iCorpusLevel=2;eCreateCategoriesBy=links;eKindOfDescriptor=term;"
       "iMaxTopLevelCats=0;iMaxCatForAConcept=0;iMinDescriptorsPerFlatCat=0;"
       "iMaxDescriptorsPerFlatCat=0;iMaxDescriptorsPerCoocRule=0;iMinLinkValue=0"},
      {"EXTRACTOR/ExtractionSettings", kPatterns},
      {"view", "bAscending=0;bTotalCount=1;eSortOn=nbdocs;iMaxTerms=7"}},
     nullptr},
    {"categories by frequency",
     {},
     With(kBareTemplate, {{"model_type", "Categories"},
                          {"create_categories_technique_type", "Frequency"},
                          {"type_frequency_n", "9"}}),
     0,
     {{"root", kMergedRoot},
      {"CLASSIFIER/",
       "bWantTaxonomyInOutput=1;iCorpusLevel=2;eCreateCategoriesBy=docFrequency;"
       "eKindOfDescriptor=term;iMaxTopLevelCats=9;iMinNbD=1;iMinDescriptorsPerFlatCat=1"},
      {"EXTRACTOR/ExtractionSettings", kPatterns},
      {"view", "bAscending=0;bTotalCount=1;eSortOn=nbdocs"}},
     nullptr},
    {"an interactive model gets no model settings",
     {},
     With(kBareTemplate, {{"model_output_type", "Interactive"},
                          {"model_type", "Categories"},
                          {"create_categories_technique_type", "Frequency"}}),
     0,
     {{"root", kMergedRoot}, {"EXTRACTOR/ExtractionSettings", kPatterns}, {"view", kView}},
     nullptr},
    {"interactive text-link view, template without patterns",
     {},
     With(kBareTemplate, {{"model_output_type", "Interactive"}, {"interactive_view", "TLA"}}),
     6,
     {{"root", kStampedTemplate}},
     nullptr},
    {"interactive text-link view with use_interactive_info",
     {},
     With(kBareTemplate, {{"model_output_type", "Interactive"},
                          {"interactive_view", "TLA"},
                          {"use_interactive_info", "true"}}),
     0,
     {{"root", kMergedRoot}, {"EXTRACTOR/ExtractionSettings", kPatterns}, {"view", kView}},
     nullptr},
    {"text-link view of a non-interactive model is not checked",
     {},
     With(kBareTemplate, {{"interactive_view", "TLA"}}),
     0,
     {{"root", kMergedRoot}, {"EXTRACTOR/ExtractionSettings", kPatterns}, {"view", kView}},
     nullptr},
    {"interactive text-link view, template with patterns; its settings merged",
     {},
     With(kTextLinkTemplate, {{"model_output_type", "Interactive"},
                              {"interactive_view", "TLA"},
                              {"upper_case", "false"},
                              {"language", "fr"}}),
     0,
     {{"root", "PEMB/18.0 by  for  lang=1 debug=0 services=EXTRACTOR,CLASSIFIER"},
      {"EXTRACTOR/DocumentSettings", "Language=fr"},
      {"EXTRACTOR/ExtractionSettings", "UpperCase=0;MaxWordLength=40;ExtractPatterns=1"},
      {"view", kView}},
     nullptr},
    {"no template",
     {},
     {{"text", "body"}, {"template_data", ""}},
     4,
     {{"root", kNewDocument}},
     nullptr},
    {"template missing, checked before the field list",
     {},
     {{"method", "ReadPath"}, {"docType", "1"}, NoValue("template_data")},
     4,
     {{"root", kNewDocument}},
     nullptr},
    {"template not well-formed, checked before the text-link view",
     {},
     With(kMalformedTemplate, {{"model_output_type", "Interactive"}, {"interactive_view", "TLA"}}),
     5,
     {{"root", kNewDocument}},
     nullptr},
    {"a second call with fewer parameters keeps the builder's fields",
     With(kBareTemplate, {{"debug_on", "true"},
                          {"method", "ReadPath"},
                          {"language", "lw"},
                          {"translate_from_language", "de"},
                          {"unity", "0"},
                          {"fix_spelling", "true"}}),
     With(kBareTemplate, {{"lw_hostname", "mt.local"}}),
     0,
     {{"root", "PEMB/18.0 by  for  lang=2 debug=1 services=CLASSIFIER,EXTRACTOR"},
      {"EXTRACTOR/DocumentSettings", "DocumentType=;TextualUnity=;TextEncoding="},
      {"EXTRACTOR/ExtractionSettings", kPatterns},
      {"EXTRACTOR/TranslationSettings",
       "TranslatorSourceLanguage=de;TranslatorTargetLanguage=;TranslationAccuracy=0;"
       "TranslatorHostName=mt.local;TranslatorPort=0"},
      {"view", kView}},
     nullptr},
    {"parameters without a value, and unknown names, change nothing",
     {},
     With(kBareTemplate, {NoValue("debug_on"),
                          NoValue("fix_punctuation"),
                          {"Fix_Punctuation", "true"},
                          {"check_top", "3"},
                          {"template_name", "t"},
                          {"colour", "red"}}),
     0,
     {{"root", kMergedRoot}, {"EXTRACTOR/ExtractionSettings", kPatterns}, {"view", kView}},
     nullptr},
};

// Runs every case of kCases, each on a new builder, so state carries over only through c.before.
TEST_F(BuilderTest, ParameterListsPerContainer) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    PEMB::CVORNMLHelper builder;
    if (!c.before.empty()) {
      // This is an ASSERT inside the loop, so a failing earlier call ends the whole test,
      // including the cases after it.
      ASSERT_EQ(0, Build(builder, c.before));
    }
    // This is an EXPECT, so the containers are still compared when the return code differs. The
    // failing cases check the document they leave as well.
    EXPECT_EQ(c.result, Build(builder, c.params));
    // The document is dereferenced next. Every case, the failing ones included, must leave one.
    ASSERT_NE(nullptr, builder.getDocument());
    const auto built = Describe(*builder.getDocument());
    EXPECT_EQ(c.containers, built) << "built:\n" << Show(built);
    // Only cases that name a fixture compare the full written text. The others check just the
    // container lists.
    if (c.golden != nullptr) {
      std::string text;
      builder.getVORNMLString(text);
      // The fixture path is relative and resolved by SourcePath. The comparison is of the whole
      // file, so any change in attribute order or whitespace fails it.
      EXPECT_EQ(pemb_test::ReadWholeFile(pemb_test::SourcePath(c.golden)), text);
    }
  }
}

// What the peer reads back: the flags and the text field name of the calls
// so far, each kept until a later call gives it again.
TEST_F(BuilderTest, KeptFieldsFollowOnlyTheParametersGiven) {
  // Each flag and the text field name keep their last given value until a later call gives that
  // parameter again, even when that call fails.
  PEMB::CVORNMLHelper builder;
  // No document exists before the first call.
  EXPECT_EQ(nullptr, builder.getDocument());
  ASSERT_EQ(0, Build(builder, With(kBareTemplate, {{"text", "body"},
                                                   {"model_output_type", "Interactive"},
                                                   {"debug_on", "true"},
                                                   {"reuse_extraction_results", "true"},
                                                   {"reuse_extraction_results_sessionid", "s1"},
                                                   {"method", "ReadPath"}})));
  EXPECT_EQ("body", builder.getTextFieldName());
  EXPECT_TRUE(builder.isInteractive());
  EXPECT_TRUE(builder.isDebugOn());
  EXPECT_TRUE(builder.isReuseExtraction());
  EXPECT_EQ("s1", builder.getReuseSessionId());
  EXPECT_TRUE(builder.isReadPath());

  // A failing call still reads every parameter.
  ASSERT_EQ(4, Build(builder, {{"text", "title"}, {"model_output_type", "Batch"}}));
  EXPECT_EQ("title", builder.getTextFieldName());
  EXPECT_FALSE(builder.isInteractive());
  // Debug and read path stay on because this call does not give them.
  EXPECT_TRUE(builder.isDebugOn());
  EXPECT_TRUE(builder.isReadPath());
}

// Covers the document-level calls with and without a document, the TLA pattern check, and a round
// trip of the written text.
TEST_F(BuilderTest, DocumentOperations) {
  PEMB::CVORNMLHelper builder;
  // Without a document nothing is written and nothing fails.
  std::string text = "untouched";
  // With no document, the string is left unchanged rather than emptied.
  builder.getVORNMLString(text);
  EXPECT_EQ("untouched", text);
  // The header, SSL and session calls do nothing without a document. checkForTLAPatterns then
  // reports false.
  builder.populateVORNMLHeader();
  builder.setSSLEnabled(true);
  builder.setSessionId("s");
  EXPECT_FALSE(builder.checkForTLAPatterns());

  ASSERT_EQ(0, Build(builder, With(kBareTemplate, {})));
  // kBareTemplate has no defGroup with role "TLA", so no patterns are found.
  EXPECT_FALSE(builder.checkForTLAPatterns());
  // Set after the build; the written text must then carry them as attributes of the document.
  builder.setSSLEnabled(true);
  builder.setSessionId("session-7");
  builder.getVORNMLString(text);
  EXPECT_NE(std::string::npos, text.find("sslEnabled=\"1\"")) << text;
  EXPECT_NE(std::string::npos, text.find("sessionId=\"session-7\"")) << text;

  // A new build replaces the document. kTextLinkTemplate has a defGroup with role "TLA", so the
  // check now reports true.
  ASSERT_EQ(0, Build(builder, With(kTextLinkTemplate, {})));
  EXPECT_TRUE(builder.checkForTLAPatterns());
  // The built document reads back as the same document.
  builder.getVORNMLString(text);
  PEMB::VORNML reread;
  // Parses the written text back. The Describe output of both must match, so writing loses nothing
  // that Describe reads.
  reread.parseFromString(text, 229);
  EXPECT_EQ(Describe(*builder.getDocument()), Describe(reread));
}

}  // namespace
