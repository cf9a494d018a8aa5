// The scoring setup: a scoring node's settings in, the setup record, its
// output fields and the scoring document out.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "nodes/PEMBModel/ScoringSetup.h"
#include "nodes/PEMBModel/VORNMLHelper.h"
#include "nodes/PEMBModel/tests/builder_test_support.h"

namespace {

using MorvextCppHelper::XMLElementIterator;
using pemb_test::Describe;
using pemb_test::Join;
using pemb_test::kPatterns;
using pemb_test::ListOf;
using pemb_test::Params;
using pemb_test::Show;

// Every field of the record but the lists, by a short name.
std::map<std::string, std::string> DescribeSetup(const PEMB::CScoringSetup& s) {
  // Booleans become "1" or "0", so the whole record can be compared as one map of strings. A case
  // names only the keys it checks, and a key that is not listed here makes record.at throw in
  // SetupAndDocument, so it cannot pass unnoticed.
  const auto b = [](bool value) { return std::string(value ? "1" : "0"); };
  // The keys are the short names that SetupCase::setup uses. Numbers go through std::to_string, so
  // a clamped count reads "2147483647". Because every field appears, a default-constructed record
  // and a new builder's record compare key for key in BuilderFieldsAndIndependentCopies.
  return {{"extension", s.fieldNameExtension},
          {"true", s.trueValue},
          {"false", s.falseValue},
          {"suffix", b(s.suffix)},
          {"flags", b(s.flags)},
          {"fieldsMode", b(s.fieldsMode)},
          {"imported", b(s.importedModel)},
          {"numCategories", std::to_string(s.numCategories)},
          {"contributions", b(s.returnContributions)},
          {"numContributions", std::to_string(s.numContributions)},
          {"calcConfidences", b(s.calcConfidences)},
          {"confidence", std::to_string(s.confidence)},
          {"minSummation", std::to_string(s.minConfSummation)},
          {"minSingle", std::to_string(s.minConfSingle)},
          {"minFrequency", std::to_string(s.minFrequency)},
          {"outputModelType", std::to_string(s.outputModelType)},
          {"reserved", b(s.reserved)},
          {"readPath", b(s.readPath)},
          {"paragraph", b(s.paragraph)},
          {"encoding", s.encoding},
          {"codeMode", std::to_string(s.categoryCodeMode)},
          {"pathMode", std::to_string(s.categoryPathMode)},
          {"excludedMode", std::to_string(s.excludedSubcategoriesMode)}};
}

// "name/type/storage" per output field, ";" between them.
std::string DescribeFields(const PEMB::CScoringSetup& s) {
  // With name "Alpha_a", type "flag" and storage "string", the entry reads "Alpha_a/flag/string".
  // When there are no output fields the result is "", which the output-model-type-2 case and the
  // language cases expect.
  std::string text;
  // The three output lists run in parallel, one entry per output field, and the loop indexes all
  // three by the same i. A size mismatch is reported here, and because these are EXPECT checks the
  // test goes on.
  EXPECT_EQ(s.outputFieldNames.size(), s.outputFieldTypes.size());
  EXPECT_EQ(s.outputFieldNames.size(), s.outputFieldStorages.size());
  for (std::size_t i = 0; i < s.outputFieldNames.size(); ++i) {
    // The separator goes only between entries, so the text has no leading or trailing ";".
    if (i != 0) text += ";";
    text += s.outputFieldNames[i] + "/" + s.outputFieldTypes[i] + "/" + s.outputFieldStorages[i];
  }
  return text;
}

// This root entry is expected by every scoring case except the lw case with debug_on, which
// expects the same text with debug=1.
const char kRoot[] = "PEMB/1.0 by Plix for PEMB lang=2 debug=0 services=EXTRACTOR";
// This DocumentSettings list is expected when neither the ReadPath method nor a language is given.
// Those cases expect longer lists, such as "DocumentType=;TextualUnity=0;..." or
// "Language=jp;TextEncoding=utf-8".
const char kUtf8[] = "TextEncoding=utf-8";

// Describes one scoring call and what it must leave behind: the return code, the output fields,
// the selected categories, chosen record fields and every container of the built document.
struct SetupCase {
  // The name is passed to SCOPED_TRACE, so a failure names the case that produced it.
  const char* name;
  // It must return 0, and what it leaves in the builder shows up in the checked call. For example,
  // after language jp, "all" keeps the encoding "shift_jis".
  Params before;  // an earlier call on the same builder
  Params params;
  // This is what parseScorerXML returns for params. Most cases expect 0; structured documents
  // without a field list expect 7, and XML documents without a tag list expect 8.
  int result;
  // Written in DescribeFields form; "" means no output fields at all.
  const char* fields;
  // Joined with "," and read from the record after the call. A code before "::" is not part of the
  // name, so "a::Alpha" gives "Alpha" and "::Gamma" gives "Gamma".
  const char* selected;
  // Keys come from DescribeSetup, and keys left out are not checked, so an empty map checks no
  // record field.
  std::map<std::string, std::string> setup;     // the record fields to check
  // Compared whole with Describe's output. Each key is a container path such as
  // "EXTRACTOR/DocumentSettings", and each value is that container's parameter list. An extra or
  // missing container therefore fails the case.
  std::map<std::string, std::string> document;  // the whole scoring document
};

// In the cases, "id" and "c::msg" become "_id" and "_msg", while "ids" and "Id" stay unchanged.
// Flags with true "1" and false "0x" expect integer storage, but T/F or an empty false value
// expect string storage. Counts mode gives "auto/integer" fields. In the records case, para_max
// "4294967297" is expected as 2147483647. Unknown mode texts such as "Unused", "bottomlevel" and
// "Rollup" leave the modes set by the earlier call. num_contributions "many" is expected as 0, and
// "12ab" as 12.
const SetupCase kSetupCases[] = {
    {"codes as field name extension, added as suffix",
     {},
     {{"category_codes", "FieldNameExtension"},
      {"add_as", "Suffix"},
      ListOf("selected_categories", {"a::Alpha", "Beta", "b::Alpha"})},
     0,
     "Alpha_a/flag/string;Beta/flag/string;Alpha_a/flag/string",
     "Alpha,Beta,Alpha",
     {{"suffix", "1"}, {"codeMode", "1"}},
     {{"root", kRoot},
      {"EXTRACTOR/DocumentSettings", kUtf8},
      {"EXTRACTOR/ExtractionSettings", kPatterns}}},
    {"codes as field name extension, added as prefix",
     {},
     {{"category_codes", "FieldNameExtension"},
      {"add_as", "Prefix"},
      {"extension_concept", "_x"},
      ListOf("selected_categories", {"a::Alpha", "Beta", "::Gamma"})},
     0,
     "a_Alpha/flag/string;Beta/flag/string;Gamma/flag/string",
     "Alpha,Beta,Gamma",
     {{"suffix", "0"}, {"extension", "_x"}},
     {{"root", kRoot},
      {"EXTRACTOR/DocumentSettings", kUtf8},
      {"EXTRACTOR/ExtractionSettings", kPatterns}}},
    {"extension after or before the name",
     {},
     {{"category_codes", "NotUsed"},
      {"add_as", "Suffix"},
      {"extension_concept", "_cat"},
      {"extension_category", "_unused"},
      ListOf("selected_categories", {"x::Alpha"})},
     0,
     "Alpha_cat/flag/string",
     "Alpha",
     {{"extension", "_cat"}, {"codeMode", "0"}},
     {{"root", kRoot},
      {"EXTRACTOR/DocumentSettings", kUtf8},
      {"EXTRACTOR/ExtractionSettings", kPatterns}}},
    {"extension before the name, category extension for category output",
     {},
     {{"output_model_type", "1"},
      {"extension_concept", "_unused"},
      {"extension_category", "_cat"},
      ListOf("selected_categories", {"Alpha"})},
     0,
     "_catAlpha/flag/string",
     "Alpha",
     {{"extension", "_cat"}, {"outputModelType", "1"}},
     {{"root", kRoot},
      {"EXTRACTOR/DocumentSettings", kUtf8},
      {"EXTRACTOR/ExtractionSettings", kPatterns}}},
    {"names the host keeps for itself: _id, _msg; ids stays",
     {},
     {{"category_codes", "PrefixToCategoryName"},
      ListOf("selected_categories", {"id", "c::msg", "ids", "Id"})},
     0,
     "_id/flag/string;_msg/flag/string;ids/flag/string;Id/flag/string",
     "id,msg,ids,Id",
     {{"codeMode", "2"}},
     {{"root", kRoot},
      {"EXTRACTOR/DocumentSettings", kUtf8},
      {"EXTRACTOR/ExtractionSettings", kPatterns}}},
    {"flags with digit values are integers",
     {},
     {{"true_value", "1"}, {"false_value", "0x"}, ListOf("selected_categories", {"A"})},
     0,
     "A/flag/integer",
     "A",
     {{"true", "1"}, {"false", "0x"}, {"flags", "1"}},
     {{"root", kRoot},
      {"EXTRACTOR/DocumentSettings", kUtf8},
      {"EXTRACTOR/ExtractionSettings", kPatterns}}},
    {"flags with T and F are strings",
     {},
     {{"true_value", "T"}, {"false_value", "F"}, ListOf("selected_categories", {"A"})},
     0,
     "A/flag/string",
     "A",
     {},
     {{"root", kRoot},
      {"EXTRACTOR/DocumentSettings", kUtf8},
      {"EXTRACTOR/ExtractionSettings", kPatterns}}},
    {"flags with an empty false value are strings",
     {},
     {{"true_value", "1"}, {"false_value", ""}, ListOf("selected_categories", {"A"})},
     0,
     "A/flag/string",
     "A",
     {},
     {{"root", kRoot},
      {"EXTRACTOR/DocumentSettings", kUtf8},
      {"EXTRACTOR/ExtractionSettings", kPatterns}}},
    {"counts instead of flags",
     {},
     {{"field_values", "Counts"}, ListOf("selected_categories", {"A", "B"})},
     0,
     "A/auto/integer;B/auto/integer",
     "A,B",
     {{"flags", "0"}},
     {{"root", kRoot},
      {"EXTRACTOR/DocumentSettings", kUtf8},
      {"EXTRACTOR/ExtractionSettings", kPatterns}}},
    {"output model type 2: no output fields at all",
     {},
     {{"output_model_type", "2"},
      {"method", "ReadPath"},
      {"unity", "0"},
      ListOf("selected_categories", {"A"})},
     0,
     "",
     "A",
     {{"outputModelType", "2"}, {"readPath", "1"}, {"paragraph", "1"}},
     {{"root", kRoot},
      {"EXTRACTOR/DocumentSettings",
       "DocumentType=;TextualUnity=0;TextEncoding=;MinCharPerExtract=0;MaxCharPerExtract=0"},
      {"EXTRACTOR/ExtractionSettings", kPatterns}}},
    {"records of concepts, after document and paragraph ids",
     {},
     {{"scoring_mode", "Records"},
      {"method", "ReadPath"},
      {"unity", "0"},
      {"para_min", "5"},
      {"para_max", "4294967297"}},
     0,
     "Doc ID/auto/integer;Paragraph ID/auto/integer;Concept/auto/string;Type/auto/string;"
     "Count/auto/integer",
     "",
     {{"fieldsMode", "0"}, {"paragraph", "1"}},
     {{"root", kRoot},
      {"EXTRACTOR/DocumentSettings",
       "DocumentType=;TextualUnity=0;TextEncoding=;MinCharPerExtract=5;"
       "MaxCharPerExtract=2147483647"},
      {"EXTRACTOR/ExtractionSettings", kPatterns}}},
    {"records of categories",
     {},
     {{"scoring_mode", "fields"}, {"output_model_type", "1"}},
     0,
     "Category/auto/string",
     "",
     {{"fieldsMode", "0"}},
     {{"root", kRoot},
      {"EXTRACTOR/DocumentSettings", kUtf8},
      {"EXTRACTOR/ExtractionSettings", kPatterns}}},
    {"fields mode without selected categories",
     {},
     {{"method", "ReadPath"}},
     0,
     "Doc ID/auto/integer",
     "",
     {{"readPath", "1"}, {"paragraph", "0"}},
     {{"root", kRoot},
      {"EXTRACTOR/DocumentSettings", "DocumentType=;TextualUnity=;TextEncoding="},
      {"EXTRACTOR/ExtractionSettings", kPatterns}}},
    {"language all: no Language parameter",
     {{"language", "jp"}},
     {{"language", "all"}},
     0,
     "",
     "",
     {{"encoding", "shift_jis"}},
     {{"root", kRoot},
      {"EXTRACTOR/DocumentSettings", kUtf8},
      {"EXTRACTOR/ExtractionSettings", kPatterns}}},
    {"language jp: Shift_JIS",
     {},
     {{"language", "jp"}},
     0,
     "",
     "",
     {{"encoding", "shift_jis"}},
     {{"root", kRoot},
      {"EXTRACTOR/DocumentSettings", "Language=jp;TextEncoding=utf-8"},
      {"EXTRACTOR/ExtractionSettings", kPatterns}}},
    {"language fr after jp: the internal encoding again",
     {{"language", "jp"}},
     {{"language", "fr"}},
     0,
     "",
     "",
     {{"encoding", "windows-1252"}},
     {{"root", kRoot},
      {"EXTRACTOR/DocumentSettings", "Language=fr;TextEncoding=utf-8"},
      {"EXTRACTOR/ExtractionSettings", kPatterns}}},
    {"lw: translation settings; punctuation written when met; debug",
     {},
     {{"language", "lw"},
      {"translate_from_language", "de"},
      {"translation_accuracy", "3"},
      {"fix_punctuation", "true"},
      {"fix_punctuation", "yes"},
      {"debug_on", "true"}},
     0,
     "",
     "",
     {{"encoding", "windows-1252"}},
     {{"root", "PEMB/1.0 by Plix for PEMB lang=2 debug=1 services=EXTRACTOR"},
      {"EXTRACTOR/DocumentSettings", "Language=lw;TextEncoding=utf-8"},
      {"EXTRACTOR/ExtractionSettings", "Normalization=1;Normalization=0;ExtractPatterns=1"},
      {"EXTRACTOR/TranslationSettings",
       "TranslatorSourceLanguage=de;TranslatorTargetLanguage=;TranslationAccuracy=3;"
       "TranslatorHostName=;TranslatorPort=0"}}},
    {"structured documents with a field list",
     {},
     {{"method", "ReadPath"}, {"docType", "1"}, {"mclef", "a\tb"}, {"encoding", "utf-16"}},
     0,
     "Doc ID/auto/integer",
     "",
     {},
     {{"root", kRoot},
      {"EXTRACTOR/DocumentSettings", "DocumentType=1;TextualUnity=;TextEncoding=utf-16"},
      {"EXTRACTOR/ExtractionSettings", kPatterns},
      {"EXTRACTOR/documentProcessor", "textFields=a,b"}}},
    {"structured documents without a field list keep the earlier output fields",
     {{"scoring_mode", "Records"}},
     {{"method", "ReadPath"}, {"docType", "1"}},
     7,
     "Concept/auto/string;Type/auto/string;Count/auto/integer",
     "",
     {{"readPath", "1"}},
     {{"root", kRoot},
      {"EXTRACTOR/DocumentSettings", "DocumentType=1;TextualUnity=;TextEncoding="},
      {"EXTRACTOR/ExtractionSettings", kPatterns}}},
    {"XML documents without a tag list",
     {},
     {{"method", "ReadPath"}, {"docType", "2"}, {"mclef", "a"}},
     8,
     "",
     "",
     {},
     {{"root", kRoot},
      {"EXTRACTOR/DocumentSettings", "DocumentType=2;TextualUnity=;TextEncoding="},
      {"EXTRACTOR/ExtractionSettings", kPatterns}}},
    {"a second call without unity keeps the paragraph flag",
     {{"method", "ReadPath"}, {"unity", "0"}, ListOf("selected_categories", {"A"})},
     {{"scoring_mode", "Fields"}},
     0,
     "Doc ID/auto/integer;Paragraph ID/auto/integer;A/flag/string",
     "A",
     {{"paragraph", "1"}, {"readPath", "1"}},
     {{"root", kRoot},
      {"EXTRACTOR/DocumentSettings", "DocumentType=;TextualUnity=;TextEncoding="},
      {"EXTRACTOR/ExtractionSettings", kPatterns}}},
    {"numbers and switches of the record; unknown mode texts leave the modes",
     {{"category_codes", "PrefixToCategoryName"},
      {"category_path", "BottomLevel"},
      {"excluded_subcategories_descriptors", "RollUpToParent"}},
     {{"imported_model", "true"},
      {"num_categories", "4294967297"},
      {"return_contributions", "true"},
      {"num_contributions", "many"},
      {"calc_confidences", "TRUE"},
      {"confidence", "-4294967297"},
      {"min_confidence_summation", "30"},
      {"min_confidence_single", "12ab"},
      {"min_frequency", "3"},
      {"category_codes", "Unused"},
      {"category_path", "bottomlevel"},
      {"excluded_subcategories_descriptors", "Rollup"},
      {"selected_categories", "A"},
      {"allow_unrecognized_characters", "true"}},
     0,
     "",
     "",
     {{"imported", "1"},
      {"numCategories", "2147483647"},
      {"contributions", "1"},
      {"numContributions", "0"},
      {"calcConfidences", "0"},
      {"confidence", "-2147483648"},
      {"minSummation", "30"},
      {"minSingle", "12"},
      {"minFrequency", "3"},
      {"codeMode", "2"},
      {"pathMode", "2"},
      {"excludedMode", "1"}},
     {{"root", kRoot},
      {"EXTRACTOR/DocumentSettings", kUtf8},
      {"EXTRACTOR/ExtractionSettings", kPatterns}}},
    {"the modes by their texts",
     {{"category_codes", "PrefixToCategoryName"},
      {"category_path", "BottomLevel"},
      {"excluded_subcategories_descriptors", "RollUpToParent"}},
     {{"category_codes", "NotUsed"},
      {"category_path", "Abbreviated"},
      {"excluded_subcategories_descriptors", "Ignore"}},
     0,
     "",
     "",
     {{"codeMode", "0"}, {"pathMode", "1"}, {"excludedMode", "0"}},
     {{"root", kRoot},
      {"EXTRACTOR/DocumentSettings", kUtf8},
      {"EXTRACTOR/ExtractionSettings", kPatterns}}},
};

// Drives the builder's scoring parse with a list of parameters.
class ScorerTest : public ::testing::Test {
 protected:
  // Passes params to elements_.Run with a callback that calls parseScorerXML on the iterator it is
  // given, and returns what Run returns. The builder is captured by reference, so the parse
  // changes the caller's builder, and its record is then read through getScoringSetup.
  int Score(PEMB::CVORNMLHelper& builder, const Params& params) {
    return elements_.Run(params, [&](XMLElementIterator& e) { return builder.parseScorerXML(e); });
  }

  // Holds the parameter elements; every Score call in a test goes through this one object.
  pemb_test::ParameterElements elements_;
};

// Runs every case of kSetupCases in one test, each on a new builder. State carries from one call
// to the next only through c.before.
TEST_F(ScorerTest, SetupAndDocument) {
  for (const SetupCase& c : kSetupCases) {
    SCOPED_TRACE(c.name);
    PEMB::CVORNMLHelper builder;
    // This is an ASSERT inside the loop, so a failing earlier call returns from the test and skips
    // all the cases after it.
    if (!c.before.empty()) {
      ASSERT_EQ(0, Score(builder, c.before));
    }
    // This is an EXPECT, so the fields, categories, record and document are still checked when the
    // code differs. The cases that expect 7 and 8 also check what a failing call leaves behind.
    EXPECT_EQ(c.result, Score(builder, c.params));
    // This is a reference into the builder, taken after the call, so it shows the record as the
    // call left it.
    const PEMB::CScoringSetup& setup = builder.getScoringSetup();
    EXPECT_EQ(c.fields, DescribeFields(setup));
    EXPECT_EQ(c.selected, Join(setup.selectedCategories, ","));
    // Only the keys in c.setup are looked up. A key missing from DescribeSetup throws, and a
    // mismatch names its key through the streamed field.first.
    const auto record = DescribeSetup(setup);
    for (const auto& field : c.setup)
      EXPECT_EQ(field.second, record.at(field.first)) << field.first;
    // This is an ASSERT because the next line dereferences the document. Even the cases that
    // return 7 or 8 must leave one.
    ASSERT_NE(nullptr, builder.getDocument());
    const auto document = Describe(*builder.getDocument());
    // On a mismatch, Show prints the whole built map, not just the differing keys.
    EXPECT_EQ(c.document, document) << "built:\n" << Show(document);
  }
}

// Checks three things: a new builder's record equals a default-constructed one, the builder
// getters reflect the parameters, and a copied record does not follow later calls.
TEST_F(ScorerTest, BuilderFieldsAndIndependentCopies) {
  const PEMB::CScoringSetup fresh;
  PEMB::CVORNMLHelper builder;
  // Before any call, the builder's record matches the default in every DescribeSetup key.
  EXPECT_EQ(DescribeSetup(fresh), DescribeSetup(builder.getScoringSetup()));

  // Gives the text field, debug, the read-path method, language, source language and template in
  // one call, so each getter below has a value to show.
  ASSERT_EQ(0, Score(builder, {{"text", "body"},
                               {"debug_on", "true"},
                               {"method", "ReadPath"},
                               {"language", "fr"},
                               {"translate_from_language", "de"},
                               {"template_data", "<vornml/>"},
                               ListOf("selected_categories", {"A"})}));
  EXPECT_EQ("body", builder.getTextFieldName());
  EXPECT_TRUE(builder.isDebugOn());
  EXPECT_TRUE(builder.isReadPath());
  EXPECT_EQ("fr", builder.getLanguage());
  EXPECT_EQ("de", builder.getSourceLanguage());
  EXPECT_EQ("<vornml/>", builder.getScoringTemplate());

  // Declared by value, so this is a copy of the record at this moment.
  PEMB::CScoringSetup copy = builder.getScoringSetup();
  // A second call on the same builder, with another method and new categories.
  ASSERT_EQ(0, Score(builder, {{"method", "x"}, ListOf("selected_categories", {"B", "C"})}));
  // The copy still holds the first call's categories and its "Doc ID,A" output fields, while the
  // builder now selects "B,C".
  EXPECT_EQ("A", Join(copy.selectedCategories, ","));
  EXPECT_EQ("Doc ID,A", Join(copy.outputFieldNames, ","));
  EXPECT_EQ("B,C", Join(builder.getScoringSetup().selectedCategories, ","));
  // The second call gives no "text", so the first call's text field name stays.
  EXPECT_EQ("body", builder.getTextFieldName());

  // Copy assignment from the default record resets every field, the output field list included.
  copy = fresh;
  EXPECT_EQ(DescribeSetup(fresh), DescribeSetup(copy));
  EXPECT_TRUE(copy.outputFieldNames.empty());
}

}  // namespace
