/*
 * Turns command-line arguments into Prefer settings and collects the arguments it does not take so
 * they can be passed on. Prefer::init walks argv from index 1. It first tries the two option
 * tables through findOption, then a fixed chain of exact, prefix and case-insensitive tests, and
 * the order of that chain decides which branch claims an argument. Options with a value consume
 * it, while flags and some switches consume the next word only when isBoolParam accepts it.
 * Unclaimed arguments are marked and copied in order into passThrough_, and the last -a is settled
 * after the loop.
 */
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "Extractor/src/dvmPrefComponent/Prefer.h"
#include "Extractor/src/dvmPrefComponent/PreferInternal.h"
#include "common/StringUtil.h"

namespace PEMB {

namespace {

// Usage text printed line by line by getUsage; it does not list every option that init accepts,
// such as -transacc or the -jap options.
const char* const kUsage[] = {
    "DvmPref command lines",
    "Syntax :",
    "\t[-lang <ilang>] \\",
    "\t[-minext <val>] [-maxext <val>] \\",
    "\t[-document|-paragraph] \\",
    "\t[-struc <istruc>] \\",
    "\t[-freq <val>] \\",
    "\t[-xtrfreq <val>] \\",
    "\t[-maxwordlength <val>] \\",
    "\t[[-nouppercase|-uppercase] [<bool>]] \\",
    "\t[-num <inum>] \\",
    "\t[-nonling [<bool>]] \\",
    "\t[-enc <encoding>] \\",
    "\t[-uniterm [<bool>]] \\",
    "\t[-dyna [<bool>]] \\",
    "\t[-normalize [<bool>]] \\",
    "\t[-fuzzy [<bool>]] \\",
    "\t[-fuzzywlen <val>] \\",
    "\t[-output <soutput>] \\",
    "\t[-permutlvl <val>] \\",
    "\t[-m <val>] \\",
    "\t[-t [<bool>]] \\",
    "\t[-a [<bool>]] \\",
    "\t[-ptnmatcher [[<bool>]|[path]] ] \\",
    "\t[-ptnoutput [[<bool>]|[path]] ] \\",
    "\t[-ptnoutputmode <sptnoutputmode> ] \\",
    "With:",
    "\t<bool>      -> text representing a boolean value (0, 1, no, yes, false, true, <false>, "
    "<true> ]",
    "\t[<val>      -> positive numeric value]",
    "\t[<ilang>    ->  positive numeric value to specify the language.]",
    "\t[<istruc>   -> value between 0 and 4 to specify the document type]",
    "\t[<encoding> -> text representing the an encoding ('auto' 'us-ascii' 'cp850' 'iso-8859-1' "
    "'windows-1252'",
    "\t               'utf-8' 'utf-16' 'utf-16be' 'utf-16le' 'utf-32' 'iso-10646-ucs-4', ...)",
    "Details:",
    "\t[use -struc to set the Document Type]",
    "\t[use -document|-paragraph to set the Textual Unity]",
    "\t[use -nouppercase|-uppercase to enable/disable Uppercase algorithm ",
    "\t[use -nonling to enable/disable non linguistic entities extraction",
    "\t[use -normalize to enable/disable accomodation of ponctuation errors",
    "\t[use -fuzzy to enable/disable accomodation of spelling errors",
    "\t[use -fuzzywlen to specify word minimum on which to apply accomodation of spelling errors",
    "\t[use -permutlvl to set the minimum non-function word permutation",
    "\t[use -uniterm to enable/disable uniterm extraction",
};

using xt::StringUtil;

// Options whose value is skipped together with them.
const char* const kSkippedOptions[] = {"-outputdir", "-resourcedir", "-dicodir",       "-rootdir",
                                       "-logdir",    "-dvmpref",     "-translationdir"};

// Compares case-sensitively; init consumes a matching option together with the word after it and
// sets nothing.
bool isSkippedOption(const char* text) {
  for (const char* option : kSkippedOptions) {
    if (std::strcmp(text, option) == 0) return true;
  }
  return false;
}

// An option that sets one preference. The tables are tried before the "-m"
// prefix, which would otherwise take some of their names.
template <typename Value>
struct Option {
  const char* name;
  // When true the name matches regardless of letter case, so -XTRFREQ also sets the extract
  // frequency.
  bool anyCase;
  // Setter called on the Prefer being initialised, through a pointer to member, with the parsed
  // value.
  void (Prefer::*set)(Value);
};

// Options followed by a number.
const Option<unsigned> kNumberOptions[] = {
    {"-minext", false, &Prefer::setNumberOfCharPerExtractMin},
    {"-maxext", false, &Prefer::setNumberOfCharPerExtractMax},
    {"-maxwordlength", true, &Prefer::setMaxWordLength},
    {"-freq", false, &Prefer::setFrequency},
    {"-xtrfreq", true, &Prefer::setExtractFrequency},
    {"-fuzzywlen", false, &Prefer::setFuzzyGroupingMinChar},
    {"-permutlvl", false, &Prefer::setNumberOfPlainPermutedWords},
    {"-m", false, &Prefer::setMemorySize},
    {"-loadpolicy", false, &Prefer::setLoadPolicy},
    {"-dbcache", false, &Prefer::setDbCache},
};

// Switches on, or as an optional boolean word after them says.
const Option<bool> kFlagOptions[] = {
    {"-nonling", false, &Prefer::setExtractNonLingEntities},
    {"-uniterm", false, &Prefer::setUnitermExtraction},
    {"-normalize", false, &Prefer::setNormalization},
    {"-fuzzy", false, &Prefer::setFuzzyGrouping},
    {"-useInvalidChars", true, &Prefer::setUseInvalidChars},
    {"-loadtrace", true, &Prefer::setLoadTrace},
    {"-reusetrans", false, &Prefer::setLWReuseTrans},
    {"-nofilter", false, &Prefer::setLWSuspendInvalidChar},
};

// Returns the first entry whose name equals the text, or null; N is deduced from the table, so
// adding a row needs no other change.
template <typename Value, std::size_t N>
const Option<Value>* findOption(const Option<Value> (&options)[N], const char* text) {
  for (const Option<Value>& option : options) {
    const bool same = option.anyCase ? StringUtil::equalsIgnoringCase(text, option.name)
                                     : std::strcmp(text, option.name) == 0;
    if (same) return &option;
  }
  return nullptr;
}

}  // namespace

// Matches case-sensitively, so "Yes" or "TRUE" is not a boolean word; value is written only on a
// match and left untouched otherwise.
bool isBoolParam(const char* text, int& value) {
  if (text == nullptr) return false;
  static const char* const kFalse[] = {"<false>", "false", "no", "n", "0"};
  static const char* const kTrue[] = {"<true>", "true", "yes", "1", "y"};
  for (const char* word : kFalse) {
    if (std::strcmp(text, word) == 0) {
      value = 0;
      return true;
    }
  }
  for (const char* word : kTrue) {
    if (std::strcmp(text, word) == 0) {
      value = 1;
      return true;
    }
  }
  return false;
}

void Prefer::getUsage(std::ostream& out) {
  for (const char* line : kUsage) out << line << std::endl;
}

// Does nothing when argc is not positive or argv is null; argv[0] is read only as the program name
// in the -a decision.
void Prefer::init(int argc, char** argv) {
  if (argc <= 0 || argv == nullptr) return;
  // One mark per argv slot; marked arguments survive into passThrough_, while index 0 is never
  // marked.
  std::vector<bool> kept(static_cast<std::size_t>(argc), false);
  // Index of the most recent -a, kept until the loop ends because its meaning depends on a -p that
  // may come later.
  int lastA = -1;
  bool sawP = false;

  int i = 1;
  while (i < argc) {
    // A null argument is treated as empty text, so it matches no option and is passed through as
    // "".
    const char* a = argv[i] != nullptr ? argv[i] : "";
    const bool hasNext = i + 1 < argc && argv[i + 1] != nullptr;
    const char* next = hasNext ? argv[i + 1] : nullptr;
    // An optional boolean word after the option: consumed when present.
    int b = 0;
    // Computed for every argument, but only the flag-like branches below use hasBool and boolStep.
    const bool hasBool = hasNext && isBoolParam(next, b);
    const int boolStep = hasBool ? 2 : 1;

    // Number options need a following word; without one, an argument such as -minext falls through
    // to the later tests.
    const Option<unsigned>* number = hasNext ? findOption(kNumberOptions, a) : nullptr;
    const Option<bool>* flag = findOption(kFlagOptions, a);

    if (number != nullptr) {
      (this->*number->set)(static_cast<unsigned>(StringUtil::toInt(next)));
      i += 2;
    } else if (flag != nullptr) {
      (this->*flag->set)(hasBool ? b == 1 : true);
      // A boolean word after the flag sets its value and is consumed too, so "-fuzzy no" turns
      // fuzzy grouping off in one step; a flag with no word after it turns on and nothing extra is
      // consumed.
      i += boolStep;
    } else if (std::strcmp(a, "-lang") == 0 && hasNext) {
      setUserLanguage(static_cast<eLang>(StringUtil::toInt(next)));
      i += 2;
    } else if (StringUtil::startsWith(a, "-lang=")) {
      setUserLanguage(static_cast<eLang>(StringUtil::toInt(a + 6)));
      i += 1;
    } else if (std::strcmp(a, "-document") == 0) {
      setTextualUnity(DVM_TEXTUAL_UNITY_DOCUMENT);
      i += 1;
    } else if (std::strcmp(a, "-paragraph") == 0) {
      setTextualUnity(DVM_TEXTUAL_UNITY_PARAGRAPH);
      i += 1;
    } else if (std::strcmp(a, "-struc") == 0 && hasNext) {
      setDocumentType(static_cast<DVM_DOCUMENT_TYPE>(StringUtil::toInt(next)));
      i += 2;
    } else if (StringUtil::startsWith(a, "-struc=")) {
      setDocumentType(static_cast<DVM_DOCUMENT_TYPE>(StringUtil::toInt(a + 7)));
      i += 1;
    } else if (StringUtil::startsWith(a, "-freq=")) {
      setFrequency(static_cast<unsigned>(StringUtil::toInt(a + 6)));
      i += 1;
    } else if (std::strcmp(a, "-nouppercase") == 0) {
      // The boolean word is inverted, so "-nouppercase no" gives b = 0 and turns the algorithm on,
      // and "-nouppercase yes" turns it off.
      setUpperCaseAlgorithm(hasBool ? b == 0 : false);
      i += boolStep;
    } else if (std::strcmp(a, "-uppercase") == 0) {
      setUpperCaseAlgorithm(hasBool ? b == 1 : true);
      i += boolStep;
    } else if (std::strcmp(a, "-num") == 0) {
      setExtractDigitAsAdjectives(true);
      i += 1;
    } else if (StringUtil::startsWith(a, "-enc") && hasNext) {
      setTextEncoding(StringUtil::startsWithIgnoringCase(next, "auto") ? std::string("auto")
                                                                       : std::string(next));
      i += 2;
    } else if (std::strcmp(a, "-japoutput") == 0 && hasNext) {
      textJapMode_ = next;
      i += 2;
    } else if (std::strcmp(a, "-japsyno") == 0 && hasNext) {
      textJapSyno_ = next;
      i += 2;
    } else if (std::strcmp(a, "-japstopfile") == 0 && hasNext) {
      textJapStop_ = next;
      i += 2;
    } else if (std::strcmp(a, "-japkeyrank") == 0 && hasNext) {
      japKeyRank_ = StringUtil::toInt(next);
      i += 2;
    } else if (std::strcmp(a, "-Dyna") == 0 || std::strcmp(a, "-dyna") == 0) {
      // A boolean word is cast directly to the pattern type, 0 or 1; without one the dynamic
      // patterns are chosen.
      setExtractionPatterns(hasBool ? static_cast<DVM_XTPATTERN_TYPE>(b) : DVM_XTPATTERN_DYNAMIC);
      i += boolStep;
    } else if (std::strcmp(a, "-output") == 0 && hasNext) {
      setOutputMode(next);
      i += 2;
    } else if (StringUtil::startsWith(a, "-m")) {
      // "-m" alone, without a value, is dropped.
      if (a[2] != '\0') setMemorySize(static_cast<unsigned>(StringUtil::toInt(a + 2)));
      // Reached only by arguments beginning with -m that no earlier test took, such as "-m200",
      // which sets a memory size of 200.
      i += 1;
    } else if (std::strcmp(a, "-t") == 0) {
      setCheckValidFileExtension(true);
      i += 1;
    } else if (std::strcmp(a, "-a") == 0) {
      // The argument is neither set nor marked here; only the index of the last -a is remembered.
      lastA = i;
      i += 1;
    } else if (std::strcmp(a, "-ptnmatcher") == 0 && hasNext) {
      // The next word is consumed in both cases: a boolean word switches the text link, and any
      // other word becomes its ini file and turns the link on.
      if (hasBool) {
        setTextLink(b == 1);
      } else {
        setTextLink(true);
        setTextLinkIniFile(next);
      }
      i += 2;
    } else if (std::strcmp(a, "-ptnoutput") == 0 && hasNext) {
      setTextLinkOutputFile(next);
      i += 2;
    } else if (std::strcmp(a, "-ptnoutputmode") == 0 && hasNext) {
      setTextLinkOutputMode(next);
      i += 2;
    } else if (StringUtil::equalsIgnoringCase(a, "-invalidChars") && hasNext) {
      setUseInvalidChars(true);
      setInvalidChars(next);
      i += 2;
    } else if (isSkippedOption(a) && hasNext) {
      // Listed options and their values are consumed without being passed on.
      i += 2;
    } else if (std::strcmp(a, "-transacc") == 0 && hasNext) {
      const int accuracy = StringUtil::toInt(next);
      // Accuracy must lie in 1..7, matching the check on the same value in the preference file; 8
      // throws 1172.
      if (accuracy < 1 || accuracy > 7) PEMB_PREF_THROW(1172);
      setLWTransAccuracy(static_cast<unsigned>(accuracy));
      i += 2;
    } else {
      // A -p is remembered for the -a decision and is still passed on like any other unclaimed
      // argument.
      if (std::strcmp(a, "-p") == 0) sawP = true;
      kept[static_cast<std::size_t>(i)] = true;
      i += 1;
    }
  }

  const bool germanProgram = argv[0] != nullptr && std::strstr(argv[0], "dvmmorv") != nullptr;
  // With -p anywhere, or a program name containing "dvmmorv", -a means German filtering and is
  // consumed; otherwise only the last -a is passed on, so "-a x -a" keeps x and the second -a.
  if (sawP || germanProgram) {
    if (lastA != -1) setGermanFiltering(true);
  } else if (lastA != -1) {
    kept[static_cast<std::size_t>(lastA)] = true;
  }

  std::vector<const char*> keep;
  for (int j = 1; j < argc; ++j) {
    if (kept[static_cast<std::size_t>(j)]) keep.push_back(argv[j] != nullptr ? argv[j] : "");
  }
  // passThrough_ receives the marked arguments in their original order, argv[0] excluded.
  passThrough_.assign(keep.data(), static_cast<int>(keep.size()));
}

}  // namespace PEMB
