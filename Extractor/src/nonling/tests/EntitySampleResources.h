// A realistic entity set for English and French (Date, Time, Currency,
// Percent, PhoneNumber, url, Weights-Measures, Digit): its macros,
// expressions and normalisation lines, written either as a native resource
// directory ("NonLingEntitiesConf.txt", "RegExp.ini", "nonlingnorm.ini",
// "dvmpref.txt") or as a text-model document. Shared by the end-to-end
// tests, the fuzz target and the benchmark, so all three see one set.
#ifndef PEMB_EXTRACTOR_NONLING_TESTS_ENTITYSAMPLERESOURCES_H_
#define PEMB_EXTRACTOR_NONLING_TESTS_ENTITYSAMPLERESOURCES_H_

#include <string>
#include <utility>
#include <vector>

#include "common/LanguageEncoding.h"
#include "vornml/src/VORNMLUtil.h"

namespace pemb_test {

// Kind name and the two-letter code that both the native entity file and the text-model type
// element use for that kind.
struct SampleKind {
  const char* name;
  const char* code;
};

// In the order in which they are tried: the catch-all numbers last.
inline const std::vector<SampleKind>& SampleKinds() {
  // Built once on the first call. Its order is also the order of the lines in SampleNativeEntities
  // and of the type ids in SampleTextModel, so "url" gets y5001 and "Digit" gets y5008.
  static const std::vector<SampleKind> kinds = {{"url", "UR"},
                                                {"PhoneNumber", "PH"},
                                                {"Date", "DT"},
                                                {"Time", "TM"},
                                                {"Currency", "CU"},
                                                {"Percent", "PC"},
                                                {"Weights-Measures", "WM"},
                                                {"Digit", "DG"}};
  return kinds;
}

using NameValues = std::vector<std::pair<std::string, std::string>>;

// NUMBER accepts figures with dot or comma groups, such as "1.234,50", which leaves the separators
// for Digit's normalisation. Expressions refer to a macro as $(NAME). Each EN_WORD and FR_WORD
// word has a matching Digit line in SampleNormalizationLines.
inline const NameValues& SampleMacros() {
  static const NameValues macros = {
      {"NUMBER", "[0-9]+(?:[.,][0-9]+)*"},
      {"EN_MONTH",
       "(?:January|February|March|April|May|June|July|August|September|October|November|"
       "December|Jan|Feb|Mar|Apr|Jun|Jul|Aug|Sept|Sep|Oct|Nov|Dec)\\.?"},
      {"FR_MONTH",
       "(?:janvier|fevrier|mars|avril|mai|juin|juillet|aout|septembre|octobre|novembre|"
       "decembre)"},
      {"EN_WORD", "(?:twenty|three|two|five|six|ten|hundred|thousand)"},
      {"FR_WORD", "(?:vingt|deux|trois|cinq|six|dix|cent|mille)"},
  };
  return macros;
}

// items are name/value pairs (regexp, regexp2, caseSensitive, accentSensitive) kept in the order
// written. Both output forms emit them in that order.
struct SampleExpressions {
  const char* kind;
  const char* language;  // "english", "french" or "" (every language)
  NameValues items;
};

// url has one set for every language; the other kinds have one set per language. In native form an
// empty language gives the section "[url]", and a language gives "[english/Date]".
inline const std::vector<SampleExpressions>& SampleExpressionSets() {
  static const std::vector<SampleExpressions> sets = {
      {"url",
       "",
       {{"regexp", "(?:https?|ftp)://[^ ]+"},
        {"regexp2", "www\\.[a-z0-9-]+(?:\\.[a-z0-9-]+)+(?:/[^ ]*)?"},
        {"caseSensitive", "0"}}},
      {"PhoneNumber", "english", {{"regexp", "\\([0-9]{3}\\) [0-9]{3}[-. ][0-9]{4}"}}},
      {"PhoneNumber", "french", {{"regexp", "0[1-9](?:[ .][0-9]{2}){4}"}}},
      {"Date",
       "english",
       {{"regexp", "$(EN_MONTH) [0-9]{1,2}(?:st|nd|rd|th)?,? [0-9]{4}"},
        {"regexp2", "[0-9]{1,2}/[0-9]{1,2}/[0-9]{2,4}"},
        {"caseSensitive", "0"}}},
      {"Date",
       "french",
       {{"accentSensitive", "0"},
        {"regexp", "[0-9]{1,2}(?:er)? $(FR_MONTH) [0-9]{4}"},
        {"regexp2", "[0-9]{1,2}/[0-9]{1,2}/[0-9]{2,4}"},
        {"caseSensitive", "0"}}},
      {"Time",
       "english",
       {{"regexp", "[0-9]{1,2}:[0-9]{2}(?: ?[ap]\\.?m\\.?)?"},
        {"regexp2", "(?:quarter|half|ten|twenty) (?:to|past) $(EN_WORD)"},
        {"caseSensitive", "0"}}},
      {"Time",
       "french",
       {{"regexp", "[0-9]{1,2} ?h ?[0-9]{2}"}, {"regexp2", "[0-9]{1,2} heures(?: [0-9]{1,2})?"}}},
      {"Currency",
       "english",
       {{"regexp", "(?:\\$|EUR|USD) ?$(NUMBER)"},
        {"regexp2", "$(NUMBER) ?(?:euros?|dollars?|EUR|USD)"}}},
      {"Currency", "french", {{"regexp", "$(NUMBER) ?(?:euros?|dollars?|EUR|USD)"}}},
      {"Percent", "english", {{"regexp", "$(NUMBER) ?(?:%|percent|per cent)"}}},
      {"Percent", "french", {{"regexp", "$(NUMBER) ?(?:%|pour cent)"}}},
      {"Weights-Measures",
       "english",
       {{"regexp", "$(NUMBER) ?(?:kilograms?|kilometres?|grams?|kg|km|g)"}}},
      {"Weights-Measures",
       "french",
       {{"regexp", "$(NUMBER) ?(?:kilogrammes?|kilometres?|grammes?|kg|km|g)"},
        {"accentSensitive", "0"}}},
      {"Digit",
       "english",
       {{"regexp", "$(NUMBER)"},
        {"regexp2", "$(EN_WORD)(?:[ -](?:and|$(EN_WORD)))*"},
        {"caseSensitive", "0"}}},
      {"Digit", "french", {{"regexp", "$(NUMBER)"}, {"regexp2", "$(FR_WORD)(?:[ -]$(FR_WORD))*"}}},
  };
  return sets;
}

// The lines are handed as written to the named normaliser. Their shapes follow that normaliser:
// word:action:value for Digit, canonical:variant... for Currency, Percent and Weights-Measures,
// and n:Name:Variant... for Date.
struct SampleLines {
  const char* normalizer;
  const char* language;  // as above
  std::vector<std::string> lines;
};

// Currency, Percent and Weights-Measures carry an empty language, so both languages get them. The
// powprefix values of hundred/cent (2) and thousand/mille (3) are the powers of ten that "two
// thousand three hundred" needs to become 2300.
inline const std::vector<SampleLines>& SampleNormalizationLines() {
  static const std::vector<SampleLines> lines = {
      {"Digit",
       "english",
       {"two:num:2", "three:num:3", "five:num:5", "six:num:6", "ten:num:10", "twenty:num:20",
        "hundred:powprefix:2", "thousand:powprefix:3"}},
      {"Digit",
       "french",
       {"deux:num:2", "trois:num:3", "cinq:num:5", "six:num:6", "dix:num:10", "vingt:num:20",
        "cent:powprefix:2", "mille:powprefix:3"}},
      {"Currency", "", {"EUR:euros:euro", "USD:dollars:dollar:$"}},
      {"Percent", "", {"%:percent:per cent:pour cent"}},
      {"Weights-Measures",
       "",
       {"kg:kilograms:kilogram:kilogrammes:kilogramme", "g:grams:gram:grammes:gramme",
        "km:kilometres:kilometre"}},
      {"Date",
       "english",
       {"1:January:Jan", "2:February:Feb", "3:March:Mar", "4:April:Apr", "5:May", "6:June:Jun",
        "7:July:Jul", "8:August:Aug", "9:September:Sept:Sep", "10:October:Oct", "11:November:Nov",
        "12:December:Dec"}},
      {"Date",
       "french",
       {"1:janvier", "2:fevrier", "3:mars", "4:avril", "5:mai", "6:juin", "7:juillet", "8:aout",
        "9:septembre", "10:octobre", "11:novembre", "12:decembre"}},
  };
  return lines;
}

// ------------------------------------------------------------ native files

inline std::string SampleSectionName(const char* language, const char* name) {
  // ("french", "Date") gives "french/Date"; ("", "url") gives "url".
  return std::string(language).empty() ? name : std::string(language) + "/" + name;
}

// One tab-separated line per kind (name, 0, code, Noun), for example "url\t0\tUR\tNoun".
inline std::string SampleNativeEntities() {
  std::string text;
  for (const SampleKind& kind : SampleKinds()) {
    text += std::string(kind.name) + "\t0\t" + kind.code + "\tNoun\n";
  }
  return text;
}

// A "[macros]" section first, then one section per expression set. Each item is written as "name =
// value".
inline std::string SampleNativeRegExp() {
  std::string text = "[macros]\n";
  for (const auto& macro : SampleMacros()) text += macro.first + " = " + macro.second + "\n";
  for (const SampleExpressions& set : SampleExpressionSets()) {
    text += "[" + SampleSectionName(set.language, set.kind) + "]\n";
    for (const auto& item : set.items) text += item.first + " = " + item.second + "\n";
  }
  return text;
}

// One section per line set, with each line written unchanged.
inline std::string SampleNativeNormalizations() {
  std::string text;
  for (const SampleLines& set : SampleNormalizationLines()) {
    text += "[" + SampleSectionName(set.language, set.normalizer) + "]\n";
    for (const std::string& line : set.lines) text += line + "\n";
  }
  return text;
}

// ------------------------------------------------------------ text model

// A text-model document whose working language is `language` ("en" or
// "fr"); it holds the expressions of both languages and the normalisation
// lines of the working language.
inline std::string SampleTextModel(const std::string& language) {
  // Maps "english" to "en" and "french" to "fr"; anything else, including the empty language, maps
  // to "all".
  auto code = [](const char* word) {
    return std::string(word) == "english"  ? std::string("en")
           : std::string(word) == "french" ? "fr"
                                           : "all";
  };
  // A def element holding one val per value. The name and every value pass through encodeForXml;
  // the language and the kind codes elsewhere are inserted without escaping.
  auto def = [](const std::string& name, const std::vector<std::string>& values) {
    std::string text = "<def name=\"" + PEMB::VORNMLUtil::encodeForXml(name) + "\">\n";
    for (const std::string& v : values)
      text += "<val v=\"" + PEMB::VORNMLUtil::encodeForXml(v) + "\"/>\n";
    return text + "</def>\n";
  };
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<vornml lang=\"" + language +
                    "\">\n<types role=\"NONLING\" lang=\"" + language + "\">\n";
  // Ids count up from 5001 in SampleKinds order, giving y5001 to y5008 for the eight kinds.
  int id = 5001;
  for (const SampleKind& kind : SampleKinds()) {
    xml += "<type id=\"y" + std::to_string(id++) + "\" code=\"" + kind.code + "\" name=\"" +
           kind.name + "\" poses=\"Noun\"/>\n";
  }
  xml +=
      "</types>\n<textService name=\"EXTRACTOR\">\n<parameters name=\"DocumentSettings\">\n"
      "<param name=\"Language\">\n<val v=\"" +
      language + "\"/>\n</param>\n</parameters>\n";
  // The NONLINGUISTIC_ENTITIES group holds the MACRO group followed by one REGEX group per
  // expression set. It is closed before the NONLING_NORM group opens.
  xml += "<defGroup role=\"NONLINGUISTIC_ENTITIES\" lang=\"" + language +
         "\">\n<defGroup role=\"MACRO\">\n";
  for (const auto& macro : SampleMacros()) xml += def(macro.first, {macro.second});
  xml += "</defGroup>\n";
  // Every expression set is written whatever the working language, each tagged "en", "fr" or
  // "all". The document therefore carries the expressions of both languages.
  for (const SampleExpressions& set : SampleExpressionSets()) {
    xml += "<defGroup role=\"REGEX\" name=\"" + PEMB::VORNMLUtil::encodeForXml(set.kind) +
           "\" lang=\"" + code(set.language) + "\">\n";
    for (const auto& item : set.items) xml += def(item.first, {item.second});
    xml += "</defGroup>\n";
  }
  xml += "</defGroup>\n<defGroup role=\"NONLING_NORM\" lang=\"" + language + "\">\n";
  // Only lines tagged "all" or the working language are kept. For "fr" that is French Digit and
  // Date plus Currency, Percent and Weights-Measures, while the English Digit and Date lines are
  // dropped. Any other language string keeps only the "all" sets.
  for (const SampleLines& set : SampleNormalizationLines()) {
    const std::string l = code(set.language);
    if (l == "all" || l == language) xml += def(set.normalizer, set.lines);
  }
  return xml + "</defGroup>\n</textService>\n</vornml>\n";
}

}  // namespace pemb_test

#endif  // PEMB_EXTRACTOR_NONLING_TESTS_ENTITYSAMPLERESOURCES_H_
