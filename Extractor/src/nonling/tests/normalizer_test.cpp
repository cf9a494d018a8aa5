// The entity normalisers over small sets of resource lines, and the registry
// that makes them.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Extractor/src/nonling/nonlingnorm.h"
#include "Extractor/src/nonling/tests/NonLingTestResources.h"
#include "testsupport/CodePage.h"

namespace {

using PEMB::eLang;
using PEMB::LANG_DUTCH;
using PEMB::LANG_ENGLISH;
using PEMB::LANG_FRENCH;
using PEMB::LANG_GERMAN;
using PEMB::LANG_PORTUGUESE;

// Lines of the form word:action:value. num gives a figure, powprefix multiplies by ten to the
// value (two hundred three = 2 x 10^2 + 3 = 203), and invert makes the number negative, as the
// minus case shows.
const std::vector<std::string> kEnglishDigits = {
    "two:num:2",           "three:num:3",   "five:num:5",          "six:num:6",
    "ten:num:10",          "twenty:num:20", "hundred:powprefix:2", "thousand:powprefix:3",
    "million:powprefix:6", "minus:invert:0"};

// Lines of the form number:name, followed by any abbreviations, so "9:September:Sept:Sep" gives
// September three shorter spellings.
const std::vector<std::string> kEnglishMonths = {
    "1:January:Jan",   "2:February:Feb", "3:March:Mar",  "4:April:Apr",          "5:May",
    "6:June:Jun",      "7:July:Jul",     "8:August:Aug", "9:September:Sept:Sep", "10:October:Oct",
    "11:November:Nov", "12:December:Dec"};

// A registry over a scratch resource holding the given normalisation lines.
class Registry {
 public:
  // The lines are written into the resource before the registry is built from it.
  explicit Registry(
      std::initializer_list<std::pair<const std::string, std::vector<std::string>>> sections)
      : resource_(LANG_ENGLISH) {
    resource_.normalizationLines(sections);
    registry_.reset(new PEMB::NonLingEntityNormalizers(resource_.get()));
  }

  // The normaliser's result and the text it leaves.
  std::pair<int, std::string> run(const std::string& name, eLang lang, const std::string& text) {
    PEMB::NonLingEntityNormalizer* normalizer = registry_->getNormalizer(name);
    EXPECT_NE(nullptr, normalizer) << name;
    std::string out = text;
    // -99 marks a missing normaliser or a failed initialize, a code that no normaliser returns.
    // initialize runs on each call with that case's language.
    if (normalizer == nullptr || normalizer->initialize(lang) < 0) return {-99, out};
    const int result = normalizer->normalize(out);
    return {result, out};
  }
  PEMB::NonLingEntityNormalizers& get() { return *registry_; }
  // The registry's own Digit normaliser, which some tests start and call by hand.
  PEMB::DigitNormalizer& digit() { return registry_->getDigitNormalizer(); }

 private:
  pemb_test::ScratchNativeResource resource_;
  std::unique_ptr<PEMB::NonLingEntityNormalizers> registry_;
};

struct Case {
  const char* name;
  eLang lang;
  std::string input;
  int result;
  std::string expected;
};

// Failures carry the normaliser's name and the case's name, so each failing line names itself.
void RunCases(Registry& registry, const std::string& normalizer, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const auto got = registry.run(normalizer, c.lang, c.input);
    EXPECT_EQ(c.result, got.first) << normalizer << " case " << c.name;
    EXPECT_EQ(c.expected, got.second) << normalizer << " case " << c.name;
  }
}

// ------------------------------------------------------------ registry

TEST(NormalizerRegistry, TwelveNamesComparedExactly) {
  Registry registry({});
  for (const char* name :
       {"url", "PhoneNumber", "SocialSecurityNumber", "Digit", "Currency", "Percent", "Delay",
        "Period", "Weights-Measures", "Date", "Time", "Units"}) {
    EXPECT_NE(nullptr, registry.get().getNormalizer(name)) << name;
  }
  // Names are compared exactly, so "URL" finds nothing.
  EXPECT_EQ(nullptr, registry.get().getNormalizer("URL"));
  // Delay and Period are separate objects.
  EXPECT_NE(registry.get().getNormalizer("Delay"), registry.get().getNormalizer("Period"));
}

TEST(NormalizerRegistry, JapaneseAndUnknownNamesLeaveTheTextAlone) {
  Registry registry({{"english/Currency", {"EUR:euros"}}});
  std::string text = "12,50 euros";
  // For Japanese the answer is 0 and the text is unchanged, as it is for the unknown name Money
  // below.
  EXPECT_EQ(0, registry.get().normalize(text, "Currency", PEMB::LANG_JAPANESE));
  EXPECT_EQ("12,50 euros", text);
  EXPECT_EQ(0, registry.get().normalize(text, "Money", LANG_ENGLISH));
  EXPECT_EQ("12,50 euros", text);
  EXPECT_EQ(0, registry.get().normalize(text, "Currency", LANG_ENGLISH));
  EXPECT_EQ("EUR12.5", text);
}

TEST(NormalizerRegistry, LanguageLinesFallBackToLanguageZeroAndAccumulate) {
  // Digit is the common section, and english/ and french/ add lines for their languages.
  Registry registry({{"Digit", {"deux:num:2"}},
                     {"english/Digit", {"two:num:2"}},
                     {"french/Digit", {"trois:num:3"}}});
  PEMB::DigitNormalizer& digit = registry.digit();
  std::string text;
  // German has no lines of its own: the common ones serve.
  digit.initialize(LANG_GERMAN);
  text = "deux";
  digit.normalize(text);
  EXPECT_EQ("2", text);
  // English reads its own lines; the common ones read for German stay.
  digit.initialize(LANG_ENGLISH);
  text = "two";
  digit.normalize(text);
  EXPECT_EQ("2", text);
  text = "deux";
  digit.normalize(text);
  EXPECT_EQ("2", text);
  // A language switch adds lines without clearing.
  digit.initialize(LANG_FRENCH);
  text = "trois";
  digit.normalize(text);
  EXPECT_EQ("3", text);
  text = "two";
  digit.normalize(text);
  EXPECT_EQ("2", text);
}

TEST(NormalizerRegistry, ReplaceSubStringNeverSearchesInsertedText) {
  std::string text = "aaa";
  // Each "a" of the original becomes "aa" once. The search resumes after what was inserted, so
  // three letters become six rather than growing for ever.
  PEMB::stringReplaceSubString(text, "a", "aa");
  EXPECT_EQ("aaaaaa", text);
}

// ------------------------------------------------------------ fixed rules

TEST(FixedRuleNormalizers, UrlPhoneAndSocialSecurity) {
  Registry registry({});
  // The scheme is dropped whatever its case, but only once. All leading slashes go and one
  // trailing slash goes, so "///a//" gives "a/" and "///" gives an empty text.
  RunCases(registry, "url",
           {{"scheme any case", LANG_ENGLISH, "HTTP://a/b/", 0, "a/b"},
            {"https", LANG_ENGLISH, "https://x.org", 0, "x.org"},
            {"ftp", LANG_ENGLISH, "FTP://x", 0, "x"},
            {"one scheme only", LANG_ENGLISH, "http://http://x", 0, "http://x"},
            {"slashes", LANG_ENGLISH, "///a//", 0, "a/"},
            {"empty", LANG_ENGLISH, "", 0, ""},
            {"only slashes", LANG_ENGLISH, "///", 0, ""}});
  // English drops parentheses and joins the groups with hyphens, German and Dutch join them with
  // blanks, and French joins them with dots.
  RunCases(registry, "PhoneNumber",
           {{"english", LANG_ENGLISH, "(01) 23.45", 0, "01-23-45"},
            {"german", LANG_GERMAN, "01.23.45", 0, "01 23 45"},
            {"dutch", LANG_DUTCH, "01.23.45", 0, "01 23 45"},
            {"french", LANG_FRENCH, "01 23 45", 0, "01.23.45"}});
  // English turns only a blank into a hyphen and keeps a dot, while French turns both into
  // hyphens.
  RunCases(registry, "SocialSecurityNumber",
           {{"english blank", LANG_ENGLISH, "12 34", 0, "12-34"},
            {"english dot", LANG_ENGLISH, "12.34", 0, "12.34"},
            {"french blank", LANG_FRENCH, "12 34", 0, "12-34"},
            {"french dot", LANG_FRENCH, "12.34", 0, "12-34"}});
}

// ------------------------------------------------------------ Digit

TEST(DigitNormalizer, FiguresAndSeparators) {
  Registry registry({});
  PEMB::DigitNormalizer& digit = registry.digit();
  digit.initialize(LANG_ENGLISH);
  struct DigitCase {
    const char* input;
    bool commaDecimal;
    const char* expected;
  };
  // commaDecimal decides a single comma before three figures: "1,234" stays as it is without it
  // and becomes "1.234" with it. Without it, "1,000" is read as thousands. "1.000" is thousands
  // either way, while "1.500" is kept. Trailing zeros after a point, leading zeros, a final point
  // or hyphen, a plus sign and a blank all go, and a text of only points gives 0.
  const DigitCase cases[] = {
      {"1,234.50", false, "1234.5"},
      {"1.234,50", false, "1234.5"},
      {"1.234.567", false, "1234567"},
      {"1,234,567", false, "1234567"},
      {"1,234", false, "1,234"},
      {"1,234", true, "1.234"},
      {"1,000", false, "1000"},
      {"1,000", true, "1.000"},
      {"1.000", false, "1000"},
      {"1.000", true, "1000"},
      {"1.500", false, "1.500"},
      {"1,50", false, "1.5"},
      {"10.0", false, "10"},
      {"0.50", false, "0.5"},
      {"007", false, "7"},
      {"00.5", false, "0.5"},
      {"000", false, "0"},
      {"12-", false, "12"},
      {"+12 345", false, "12345"},
      {"3.", false, "3"},
      {".5", false, "0.5"},
      {"5", false, "5"},
      {"..", false, "0"},
      {"--", false, "-"},
      {"", false, ""},
  };
  for (const DigitCase& c : cases) {
    std::string text = c.input;
    // Every case returns 0, even where the text is left as it was.
    EXPECT_EQ(0, digit.normalize(text, c.commaDecimal)) << c.input;
    EXPECT_EQ(c.expected, text) << c.input << " commaDecimal " << c.commaDecimal;
  }
}

TEST(DigitNormalizer, NumberWords) {
  Registry registry({{"english/Digit", kEnglishDigits}});
  // Word values add up: "two thousand three hundred" is 2 x 10^3 + 3 x 10^2 = 2300. "and" and
  // hyphens join words, case is ignored, and an ordinal "th" after figures goes. Unknown words, "0
  // thousand" and any value past 64 bits leave the text as it was, still with 0.
  RunCases(registry, "Digit",
           {{"two hundred three", LANG_ENGLISH, "two hundred three", 0, "203"},
            {"joined by and", LANG_ENGLISH, "two hundred and three", 0, "203"},
            {"joined by hyphens", LANG_ENGLISH, "two-hundred-three", 0, "203"},
            {"upper case", LANG_ENGLISH, "Two Hundred Three", 0, "203"},
            {"two thousand three hundred", LANG_ENGLISH, "two thousand three hundred", 0, "2300"},
            {"three hundred thousand", LANG_ENGLISH, "three hundred thousand", 0, "300000"},
            {"five thousand", LANG_ENGLISH, "five thousand", 0, "5000"},
            {"figures then power", LANG_ENGLISH, "2.5 million", 0, "2500000"},
            {"ordinal", LANG_ENGLISH, "5th", 0, "5"},
            {"unknown word", LANG_ENGLISH, "seven", 0, "seven"},
            {"th alone", LANG_ENGLISH, "th", 0, "th"},
            {"only zeros in words", LANG_ENGLISH, "0 thousand", 0, "0 thousand"},
            {"invert", LANG_ENGLISH, "minus two", 0, "-2"},
            {"beyond 64 bits", LANG_ENGLISH, "99999999999999999999th", 0, "99999999999999999999th"},
            {"product beyond 64 bits", LANG_ENGLISH, "9223372036854775807 two hundred", 0,
             "9223372036854775807 two hundred"}});
}

// A prefix word multiplies by ten to its value, read from the right: the
// powprefix word after it only adds zeros, so "two thousand million" is
// 2 x 3 followed by six zeros, not two thousand millions.
TEST(DigitNormalizer, PrefixAndPowprefix) {
  // Here thousand is a prefix word, not a powprefix.
  Registry registry({{"english/Digit", {"two:num:2", "thousand:prefix:3", "million:powprefix:6"}}});
  RunCases(registry, "Digit",
           {{"prefix", LANG_ENGLISH, "two thousand", 0, "2000"},
            {"powprefix", LANG_ENGLISH, "two million", 0, "2000000"},
            {"prefix before powprefix", LANG_ENGLISH, "two thousand million", 0, "6000000"}});
}

TEST(DigitNormalizer, UnusableLinesAreSkipped) {
  const std::string longWord(32, 'w');
  // Each line is spoiled in a different way: a word of only blanks and a dot, a blank inside the
  // word, a 32-character word, an unknown or 32-character action, an empty, non-numeric or
  // over-64-bit value, and no separators at all. Only the blank inside the word is repaired, and
  // the last line must still load.
  Registry registry({{"english/Digit",
                      {" . :num:7", "a b:num:1", longWord + ":num:4", "ten:unknown:10",
                       "ten:" + std::string(32, 'n') + ":10", "eleven:num:", "twelve:num:x",
                       "dozen:num:99999999999999999999", "nothing", "six:num:6"}}});
  // Were " . " kept as an empty word, every conversion would loop for ever.
  RunCases(registry, "Digit",
           {{"blanks removed from the word", LANG_ENGLISH, "ab", 0, "1"},
            {"long word", LANG_ENGLISH, longWord, 0, longWord},
            {"unknown action", LANG_ENGLISH, "ten", 0, "ten"},
            {"value missing", LANG_ENGLISH, "eleven", 0, "eleven"},
            {"value beyond 64 bits", LANG_ENGLISH, "dozen", 0, "dozen"},
            {"good line", LANG_ENGLISH, "six", 0, "6"}});
}

// ------------------------------------------------------------ amounts and units

TEST(AmountNormalizers, Currency) {
  // Each line is a code followed by its spoken variants, for example EUR for "euros" and "euro".
  Registry registry({{"Currency", {"EUR:euros:euro", "GBP:pound", "CENT:cent:cents"}},
                     {"english/Digit", kEnglishDigits}});
  // English puts the code before the amount, and French puts it after. A variant counts only as a
  // whole word, except that one letter glued to it at the text's end moves before the code, so "3
  // eurox" gives "3 xEUR". French leaves the cent forms alone, an unknown final word stays, and a
  // glued unknown code is split off. A text lacking an amount or a currency answers -1.
  RunCases(registry, "Currency",
           {{"french variant", LANG_FRENCH, "12,50 euros", 0, "12.5EUR"},
            {"english variant first", LANG_ENGLISH, "12,50 euros", 0, "EUR12.5"},
            {"longer variant wins", LANG_FRENCH, "3 euros", 0, "3EUR"},
            {"letter before variant", LANG_FRENCH, "3 xeuro", 0, "3 xeuro"},
            {"letter after, not last", LANG_FRENCH, "3 euroxy", 0, "3 euroxy"},
            {"letter after, last", LANG_FRENCH, "3 eurox", 0, "3 xEUR"},
            {"french cent at the end", LANG_FRENCH, "5 cent", 0, "5 cent"},
            {"french centime anywhere", LANG_FRENCH, "5 cents centime", 0, "5 cents centime"},
            {"english cent", LANG_ENGLISH, "5 cent", 0, "CENT5"},
            {"canonical pass", LANG_FRENCH, "100 EUR", 0, "100EUR"},
            {"canonical pass english", LANG_ENGLISH, "100 EUR", 0, "EUR100"},
            {"canonical followed by a letter", LANG_FRENCH, "100 EURx", 0, "100 EURx"},
            {"last word kept", LANG_ENGLISH, "100 dollars", 0, "100 dollars"},
            {"glued unknown", LANG_ENGLISH, "100CHF", 0, "100 CHF"},
            {"currency alone", LANG_ENGLISH, "CHF", -1, "CHF"},
            {"amount alone", LANG_ENGLISH, "100", -1, "100"},
            {"empty", LANG_ENGLISH, "", -1, ""}});
}

TEST(AmountNormalizers, LineWithoutPiecesIsSkipped) {
  // ":::" has no pieces and is skipped, and EUR:euros after it still loads.
  Registry registry({{"Currency", {":::", "EUR:euros"}}});
  RunCases(registry, "Currency", {{"still works", LANG_FRENCH, "2 euros", 0, "2EUR"}});
}

TEST(AmountNormalizers, PercentDelayUnits) {
  Registry registry({{"Percent", {"%:percent:pct"}}, {"english/Digit", kEnglishDigits}});
  // A comma before three figures is read as a decimal here. "50-" loses its hyphen even though the
  // lack of any percent word makes the answer -1.
  RunCases(registry, "Percent",
           {{"variant", LANG_ENGLISH, "12,5 percent", 0, "12.5%"},
            {"comma before three figures", LANG_ENGLISH, "1,234 %", 0, "1.234%"},
            {"nothing known", LANG_ENGLISH, "50-", -1, "50"},
            {"words", LANG_ENGLISH, "twenty pct", 0, "20%"}});
  // Delay keeps the unit word and normalises only the figure. Without a blank between the two it
  // answers -1.
  RunCases(registry, "Delay",
           {{"decimal comma", LANG_ENGLISH, "2,5 hours", 0, "2.5 hours"},
            {"single figure", LANG_ENGLISH, "3 days", 0, "3 days"},
            {"no blank", LANG_ENGLISH, "10days", -1, "10days"}});
  RunCases(registry, "Period", {{"words", LANG_ENGLISH, "six months", 0, "6 months"}});
  // The singular "unit" becomes "units". "Units 4" and "12 u" stay as they were, each still with
  // 0.
  RunCases(registry, "Units",
           {{"unit", LANG_ENGLISH, "12 unit", 0, "12 units"},
            {"units", LANG_ENGLISH, "12 units", 0, "12 units"},
            {"decimal", LANG_ENGLISH, "3,5 units", 0, "3.5 units"},
            {"case sensitive", LANG_ENGLISH, "Units 4", 0, "Units 4"},
            {"no unit", LANG_ENGLISH, "12 u", 0, "12 u"}});
}

// A "Digit" normaliser that starts for no language.
class RefusingDigit : public PEMB::DigitNormalizer {
 public:
  using DigitNormalizer::DigitNormalizer;
  // Always refuses to start, whatever the language.
  int initialize(eLang) override { return -1; }
};

TEST(AmountNormalizers, DelayAndPeriodFailWithoutDigit) {
  pemb_test::ScratchNativeResource resource(LANG_ENGLISH);
  PEMB::NonLingEntityNormalizers registry(resource.get());
  // The registry takes this replacement as its Digit normaliser, which Delay and Period depend on.
  registry.setDigitNormalizer(new RefusingDigit("Digit", registry, resource.get()));
  for (const char* name : {"Delay", "Period"}) {
    PEMB::NonLingEntityNormalizer* normalizer = registry.getNormalizer(name);
    // Their own initialize succeeds, and the failure shows only in normalize.
    ASSERT_EQ(0, normalizer->initialize(LANG_ENGLISH)) << name;
    std::string text = "12 hours";
    EXPECT_EQ(-1, normalizer->normalize(text)) << name;
    EXPECT_EQ("12 hours", text) << name << ": no number without its unit";
  }
}

TEST(AmountNormalizers, WeightsAndMeasures) {
  // "g" alone is a code with no variants, and "square metre" matches with a blank or a hyphen
  // between its words.
  Registry registry({{"Weights-Measures", {"kg:kilograms:kilogram", "m2:square metre", "g"}},
                     {"english/Digit", kEnglishDigits}});
  // An unknown unit keeps its word after the normalised figure, a code followed by a letter is no
  // code, and with no blank to split the figure from the word the answer is -1.
  RunCases(registry, "Weights-Measures",
           {{"longer variant", LANG_ENGLISH, "2,5 kilograms", 0, "2.5kg"},
            {"hyphenated variant", LANG_ENGLISH, "3 square-metre", 0, "3m2"},
            {"blank variant", LANG_ENGLISH, "3 square metre", 0, "3m2"},
            {"canonical", LANG_ENGLISH, "500 g", 0, "500g"},
            {"unknown unit keeps the last word", LANG_ENGLISH, "12,50 stones", 0, "12.5 stones"},
            {"canonical followed by a letter", LANG_ENGLISH, "5 gx", 0, "5 gx"},
            {"nothing to separate", LANG_ENGLISH, "12stones", -1, "12stones"}});
}

// ------------------------------------------------------------ dates

TEST(DateNormalizer, EnglishAndOtherLanguages) {
  // The German lines name only May and June, yet the German "Dec. 5th" case still reads Dec as
  // December.
  std::vector<std::string> germanMonths = {"5:Mai", "6:Juni"};
  Registry registry({{"english/Date", kEnglishMonths},
                     {"german/Date", germanMonths},
                     {"french/Date", {"2:fevrier", "5:mai"}},
                     {"english/Digit", kEnglishDigits}});
  // English writes year/month/day and reads the day first when both fields could be a month, so
  // "05/12/2004" gives 2004/12/05. German and French write day/month/year. A partial date spells
  // out the month's full name, and a second month or a word that no line names gives -1. "of" is
  // dropped, and the dot in "1.000" is a thousands separator.
  RunCases(registry, "Date",
           {{"month day, year", LANG_ENGLISH, "May 5, 2004", 0, "2004/05/05"},
            {"month first", LANG_ENGLISH, "12/25/2004", 0, "2004/12/25"},
            {"day first", LANG_ENGLISH, "25/12/2004", 0, "2004/12/25"},
            {"ambiguous", LANG_ENGLISH, "05/12/2004", 0, "2004/12/05"},
            {"iso", LANG_ENGLISH, "2004-12-25", 0, "2004/12/25"},
            {"no field recognised", LANG_ENGLISH, "12.05.04", 0, "12/05/04"},
            {"abbreviation and ordinal", LANG_ENGLISH, "Dec. 5th", 0, "December 05"},
            {"month and year", LANG_ENGLISH, "December 2004", 0, "December 2004"},
            {"month alone", LANG_ENGLISH, "Sept", 0, "September"},
            {"year alone", LANG_ENGLISH, "2004", 0, "2004"},
            {"second month", LANG_ENGLISH, "May June", -1, "May June"},
            {"not a number word", LANG_ENGLISH, "Monday May 5", -1, "Monday May 5"},
            {"thousands dot", LANG_ENGLISH, "1.000 May", 0, "May 1000"},
            {"of removed", LANG_ENGLISH, "5th of May 04", 0, "04/05/05"},
            {"two plain fields", LANG_ENGLISH, "25 12", 0, "25 12"},
            {"number word day", LANG_ENGLISH, "May twenty", 0, "May 20"},
            {"empty", LANG_ENGLISH, "", 0, ""},
            {"separators only", LANG_ENGLISH, " ,-", 0, " ,-"},
            // Four figures first: year, month, day in every language.
            {"german iso", LANG_GERMAN, "2004-12-25", 0, "25/12/2004"},
            {"german iso small day", LANG_GERMAN, "2004-05-06", 0, "06/05/2004"},
            {"french iso", LANG_FRENCH, "2023-02-05", 0, "05/02/2023"},
            {"french iso day above twelve", LANG_FRENCH, "2023-02-15", 0, "15/02/2023"},
            {"iso refuses month 13", LANG_FRENCH, "2023-13-05", 0, "2023-13-05"},
            {"iso refuses day 32", LANG_FRENCH, "2023-02-32", 0, "2023-02-32"},
            {"year last stays day first", LANG_FRENCH, "05/02/2023", 0, "05/02/2023"},
            // A weekday before the date is no number word: no date.
            {"english weekday", LANG_ENGLISH, "Fri, 20 Apr 2001", -1, "Fri, 20 Apr 2001"},
            {"french weekday", LANG_FRENCH, "mer. 19 mai 2021", -1, "mer. 19 mai 2021"},
            {"german dot after day", LANG_GERMAN, "5. Mai 2004", 0, "05/05/2004"},
            {"german day month", LANG_GERMAN, "Dec. 5th", 0, "5 December"},
            {"german short year", LANG_GERMAN, "12.05.04", 0, "12/05/04"}});
}

TEST(DateNormalizer, UsFormatAndUnusableLines) {
  std::vector<std::string> lines = kEnglishMonths;
  // "format:US" switches English output to month/day/year. "format" with no value, a bare "7", an
  // empty line and the months 13 and 0 are skipped.
  lines.insert(lines.end(), {"format:US", "format", "7", "", "13:Thirteenth", "0:Zero"});
  Registry registry({{"english/Date", lines}});
  // July is already the full name from its own line, so it stays. "Thirteenth" names no month and
  // gives -1.
  RunCases(registry, "Date",
           {{"month day, year", LANG_ENGLISH, "May 5, 2004", 0, "05/05/2004"},
            {"month first", LANG_ENGLISH, "12/25/2004", 0, "12/25/2004"},
            {"day first", LANG_ENGLISH, "25/12/2004", 0, "12/25/2004"},
            {"ambiguous", LANG_ENGLISH, "05/12/2004", 0, "05/12/2004"},
            {"thirteenth is no month", LANG_ENGLISH, "Thirteenth", -1, "Thirteenth"},
            {"month number alone names nothing", LANG_ENGLISH, "July", 0, "July"}});
}

TEST(DateNormalizer, LongMonthNamesNeedNoFixedBuffer) {
  const std::string longName(300, 'M');
  // The 300-character name is written out whole in the result.
  Registry registry({{"english/Date", {"5:" + longName}}});
  RunCases(registry, "Date", {{"long name", LANG_ENGLISH, "M 2004", 0, longName + " 2004"}});
}

// ------------------------------------------------------------ times

TEST(TimeNormalizer, WordsAndFigures) {
  // Digit lines in the common section serve every language and give the number words used here.
  Registry registry({{"Digit", kEnglishDigits}});
  // In English, afternoon hours and a pm word give a twelve-hour time with p.m., and "9 am" gains
  // a.m., while "12 am", noon and midnight get no suffix. Other languages use a 24-hour clock.
  // Hour 24 wraps to 00 but 30 stays. "to" and "moins" count minutes back from the hour, and four
  // figures read as an hour and a minute.
  RunCases(registry, "Time",
           {{"figures", LANG_ENGLISH, "6:45", 0, "06:45:00"},
            {"french h", LANG_FRENCH, "10h30", 0, "10:30:00"},
            {"dutch uur", LANG_DUTCH, "18 uur 5", 0, "18:05:00"},
            {"english afternoon", LANG_ENGLISH, "15:30", 0, "03:30:00 p.m."},
            {"french afternoon", LANG_FRENCH, "15:30", 0, "15:30:00"},
            {"english pm", LANG_ENGLISH, "3 pm", 0, "03:00:00 p.m."},
            {"french pm", LANG_FRENCH, "3 pm", 0, "15:00:00"},
            {"french p.m.", LANG_FRENCH, "7 p.m.", 0, "19:00:00"},
            {"english am", LANG_ENGLISH, "9 am", 0, "09:00:00 a.m."},
            {"noon", LANG_ENGLISH, "noon", 0, "12:00:00"},
            {"midnight", LANG_ENGLISH, "midnight", 0, "00:00:00"},
            {"twelve am", LANG_ENGLISH, "12 am", 0, "00:00:00"},
            {"twelve thirty pm", LANG_ENGLISH, "12:30 pm", 0, "12:30:00 p.m."},
            {"quarter to", LANG_ENGLISH, "quarter to six", 0, "05:45:00"},
            {"ten to", LANG_ENGLISH, "ten to six", 0, "05:50:00"},
            {"half past", LANG_ENGLISH, "half past six", 0, "06:30:00"},
            {"twenty past", LANG_ENGLISH, "twenty past six", 0, "06:20:00"},
            {"moins le quart", LANG_FRENCH, "six heures moins le quart", 0, "05:45:00"},
            {"twenty-four", LANG_ENGLISH, "24:15", 0, "00:15:00"},
            {"beyond a day", LANG_ENGLISH, "30:10", 0, "30:10:00"},
            {"seconds", LANG_FRENCH, "10:20:30", 0, "10:20:30"},
            {"portuguese noon", LANG_PORTUGUESE, "meio dia", 0, "12:00:00"},
            {"case ignored", LANG_ENGLISH, "NOON", 0, "12:00:00"},
            // A word of no time line ends the time; it never takes a part.
            {"zone after seconds", LANG_FRENCH, "15:19:02 UTC", 0, "15:19:02"},
            {"zone after seconds english", LANG_ENGLISH, "15:19:02 UTC", 0, "03:19:02 p.m."},
            {"zone after minutes", LANG_FRENCH, "10h30 CET", 0, "10:30:00"},
            {"word before the time", LANG_ENGLISH, "at 6:45", 0, "06:45:00"},
            {"four figures", LANG_FRENCH, "1630 EST", 0, "16:30:00"},
            {"four figures english", LANG_ENGLISH, "1630 EST", 0, "04:30:00 p.m."},
            {"four figures with leading zero", LANG_FRENCH, "0930", 0, "09:30:00"}});
}

TEST(TimeNormalizer, TextsThatMakeNoTime) {
  Registry registry({{"Digit", kEnglishDigits}});
  // Each case gives -1 and leaves the text alone: nothing that makes an hour, a three-figure
  // minute or second, or an hour of zero before moins.
  RunCases(registry, "Time",
           {{"empty", LANG_ENGLISH, "", -1, ""},
            {"ignored words only", LANG_FRENCH, "heures", -1, "heures"},
            {"to without hour or minute", LANG_ENGLISH, "to six", -1, "to six"},
            {"moins without hour", LANG_FRENCH, "moins", -1, "moins"},
            {"minute printing negative", LANG_FRENCH, "10:200", -1, "10:200"},
            {"second printing negative", LANG_FRENCH, "10:20:130", -1, "10:20:130"},
            {"hour zero before moins", LANG_FRENCH, "0 moins 5", -1, "0 moins 5"}});
}

TEST(TimeNormalizer, AccentedWordsInTheInternalCodePage) {
  Registry registry({});
  // The inputs are turned into windows-1252 bytes, the code page in which these built-in words are
  // compared.
  auto bytes = [](const char* utf8) { return pemb_test::ToCodePage(utf8, "windows-1252"); };
  // No resource lines are given, so these words are recognised without any.
  RunCases(registry, "Time",
           {{"apres-midi", LANG_FRENCH, bytes(u8"3 l'apr\u00e8s-midi"), 0, "15:00:00"},
            {"mediodia", PEMB::LANG_SPANISH, bytes(u8"mediod\u00eda"), 0, "12:00:00"},
            {"manana", PEMB::LANG_SPANISH, bytes(u8"12 ma\u00f1ana"), 0, "00:00:00"}});
}

}  // namespace
