/*
 * Reads and writes the preference text file, which has a fixed order of 59 lines described by
 * kLayout: titles, and values each followed by a '|' comment. Prefer::load reads the lines
 * strictly in that order through LineReader, applying range checks and setters, and the
 * translation and advanced sections at the end may be absent. save writes current values using the
 * comment text of the file last loaded (prefFileName_) as a template. saveFixedLayout writes all
 * lines in the built-in layout, with or without comments. fileNumber and fileText map a line index
 * to the member stored there, and both writers use them.
 */
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "Extractor/src/dvmPrefComponent/Prefer.h"
#include "Extractor/src/dvmPrefComponent/PreferInternal.h"
#include "common/LanguageEncoding.h"
#include "common/LineArray.h"
#include "common/PathUtil.h"
#include "common/StringUtil.h"

namespace PEMB {

namespace {

// Number of lines in the full layout, and the size of kLayout.
constexpr int kLineCount = 59;
// Lines are read in pieces of at most this many bytes, line feed included.
constexpr int kMaxPieceBytes = 239;
// Blanks before a section title in the commented layout.
constexpr int kTitleIndent = 11;

// Decides how a line is read and written: titles carry no value, kNumber may be written without a
// value, and kText, kWord and kEncoding hold text.
enum LineKind { kTitle, kNumber, kBool, kReserved, kText, kWord, kEncoding };

struct LineLayout {
  LineKind kind;
  const char* text;  // the title, or the comment that follows the value
};

// The index of an entry is its line in the file, and load, fileNumber, fileText and commentOf all
// rely on those indexes, so inserting an entry shifts every later line.
const LineLayout kLayout[kLineCount] =
    {
        {kTitle, "DOCUMENT"},  // 0
        {kNumber,
         " | Language: All=0, French=1, English=2, English-French=3, German=4, Spanish=5, Dutch=6, "
         "Italian=10, Arabic=11, Chinese=12 [2]"},                       // 1
        {kNumber, " | Minimum number of characters per extract [10]"},   // 2
        {kNumber, " | Maximum number of characters per extract [800]"},  // 3
        {kNumber, " | Textual Unity: 0=paragraph, 1=document [0]"},      // 4
        {kNumber,
         " | Document Type: 0=Full Text, 1=Structured Text, 2=XML Text, 3=Grava Database Text, "
         "4=XML Database Text [0]"},                                              // 5
        {kNumber, " | Number of documents used to calculate clusters"},           // 6
        {kTitle, "ENVIRONMENT"},                                                  // 7
        {kText, " | LW 3-letters source language code"},                          // 8
        {kText, " | LW 3-letters target language code"},                          // 9
        {kNumber, " | CPU optimization for the extractor: 0=No, 1=Yes [1]"},      // 10
        {kNumber, " | Memory optimization for the server: 0=No, 1=Yes [1]"},      // 11
        {kNumber, " | Static Clustering algorithm: 0=Discover, 1=Organize [0]"},  // 12
        {kTitle, "CLUSTERS"},                                                     // 13
        {kNumber, " | Maximum number of co-occurrences"},                         // 14
        {kNumber, " | Maximum number of words per cluster"},                      // 15
        {kTitle, "EXTRACTOR"},                                                    // 16
        {kNumber, " | Minimum frequency [1]"},                                    // 17
        {kNumber, " | Upper-case extraction:  0=No, 1=Yes [1]"},                  // 18
        {kNumber, " | Extract digits as adjectives: 0=No, 1=Yes [0]"},            // 19
        {kNumber, " | Extract Emails and URLs: 0=No, 1=Yes [0]"},                 // 20
        {kTitle, "MISCELLANEOUS"},                                                // 21
        {kNumber, " | Non-linguistic entities: 0=No, 1=Yes [0]"},                 // 22
        {kEncoding, " | Text Encoding [auto]"},                                   // 23
        {kWord, " | Japanese Mode [simple]"},                                     // 24
        {kText, " | Japanese Synonym file to process [japsyn.txt]"},              // 25
        {kText, " | Japanese Stop file to process [japstop.txt]"},                // 26
        {kNumber, " | Japanese KeyRank [4] (start with 0)"},                      // 27
        {kNumber, " | Uniterm Extraction: 0=No, 1=Yes [0]"},                      // 28
        {kNumber, " | Extraction patterns: 0=Hard-coded, 1=Dynamic [0]"},         // 29
        {kBool, " | Normalization: 0=No, 1=Yes [1]"},                             // 30
        {kNumber, " | Fuzzy grouping: 0=No, 1=Yes [0]"},                          // 31
        {kNumber, " | Fuzzy grouping: Minimum Characters [5]"},                   // 32
        {kWord, " | output mode [mine|grava2|grava3|<bitset>]"},                  // 33
        {kReserved, " | "},                                                       // 34
        {kReserved, " | "},                                                       // 35
        {kNumber, " | Grouping: number of plain permuted words [2]"},             // 36
        {kNumber, " | Memory (Mb) for Dvorex [150]"},                             // 37
        {
            kNumber,
            " | Check for valid file extensions, convert documents to plain text, sort based on "
            "time"},                                                                    // 38
        {kNumber, " | German filtering: 0=No, 1=Yes [1]"},                              // 39
        {kTitle, "TEXT LINK ANALYSIS"},                                                 // 40
        {kNumber, " | Text Link Analysis: 0=No, 1=Yes [0]"},                            // 41
        {kText, " | Text Link Analysis Ini file [ptnmatcher.ini]"},                     // 42
        {kWord, " | Text Link Analysis Output Mode [text]"},                            // 43
        {kText, " | Text Link Analysis Output File [ptnmatcher.txt]"},                  // 44
        {kTitle, "TRANSLATION"},                                                        // 45
        {kText, " | Translator HostName:  ["},                                          // 46
        {kNumber, " | Translator Port:  [9999]"},                                       // 47
        {kNumber, " | Translation accuracy:  value between 1 and 7 [2]"},               // 48
        {kBool, " | Re-use translation: 0=No, 1=Yes [0]"},                              // 49
        {kBool, " | Suspend invalid characters filter: 0=No, 1=Yes [0]"},               // 50
        {kNumber, " | Link type: 0=file, 1=http [1]"},                                  // 51
        {kTitle, "ADVANCED EXTRACTION/INDEXATION"},                                     // 52
        {kNumber, " | Extraction frequency threshold:  value between 1 and 9999 [1]"},  // 53
        {kNumber, " | Maximum length of word:  value between 1 and 1024 [25]"},         // 54
        {kBool, " | Enable character codes as stop words: 0=No, 1=Yes [0]"},            // 55
        {kText,
         " | Mark as stop words, terms that contain any of this comma-separated list of "
         "hexadecimal characters"},                                          // 56
        {kNumber, " | Loading Policy of the dictionnary for indexing [0]"},  // 57
        {kNumber, " | Database cache size [2000]"},                          // 58
};

bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

std::string commentOf(int k) {
  std::string comment = kLayout[k].text;
  if (k == 46) {
    comment += kDefaultLWHostName;
    comment += "]";
  }
  return comment;
}

// Skips leading whitespace and stops at the next whitespace; a blank or empty text gives "".
std::string firstWord(const std::string& text) {
  std::size_t begin = 0;
  while (begin < text.size() && isSpace(text[begin])) ++begin;
  std::size_t end = begin;
  while (end < text.size() && !isSpace(text[end])) ++end;
  return text.substr(begin, end - begin);
}

// Lets a FileHandle close its file on every return and throw; unique_ptr does not call the closer
// for a null pointer, so a failed fopen needs no check here.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Reads the preference file line by line and turns each line into its value
// by the rules of its kind.
class LineReader {
 public:
  explicit LineReader(std::FILE* file) : file_(file) {}

  // Reads the next piece; false at end of file, the last piece kept.
  bool next() {
    std::string piece;
    int c = 0;
    // A line longer than 238 bytes comes back in several pieces, and each later piece is taken by
    // the next read as if it were the next line.
    while (static_cast<int>(piece.size()) < kMaxPieceBytes && (c = std::getc(file_)) != EOF) {
      piece += static_cast<char>(c);
      if (c == '\n') break;
    }
    // On end of file line_ keeps the previous piece, which number() below depends on.
    if (piece.empty()) return false;
    // The text ends at a NUL byte, as a C string would.
    const std::size_t nul = piece.find('\0');
    if (nul != std::string::npos) piece.erase(nul);
    line_ = piece;
    return true;
  }

  const std::string& line() const { return line_; }

  void title() { next(); }

  // A number line; nothing at end of file, unless the line before holds no
  // number either.
  std::optional<int> number() {
    // -1 counts as no number, so a line that parses to -1 throws just like an unparsable one.
    int value = -1;
    const bool read = next();
    if (!xt::StringUtil::parseInt(line_.c_str(), value) || value == -1) PEMB_PREF_THROW(1139);
    // At end of file the previous line is parsed again: after "10 | ..." it succeeds and nothing
    // is returned, but after a title or a text line it throws 1139.
    if (!read) return std::nullopt;
    return value;
  }

  // A number line whose value must lie within [low, high], else `code`.
  std::optional<int> number(int low, int high, int code) {
    const std::optional<int> value = number();
    // Range is checked only when a value was read, so a missing line is never out of range.
    if (value && (*value < low || *value > high)) PEMB_PREF_THROW(code);
    return value;
  }

  // A number line whose missing number (or -1, which stands for none) leaves
  // the preference unchanged.
  std::optional<int> optionalNumber() {
    int value = -1;
    // Unlike number(), neither end of file nor a bad or -1 value throws.
    if (!next() || !xt::StringUtil::parseInt(line_.c_str(), value) || value == -1)
      return std::nullopt;
    return value;
  }

  // A text line: the value before the last '|', trimmed.
  std::optional<std::string> text(bool emptyAllowed) {
    if (!next()) return std::nullopt;
    std::string value = line_;
    const std::size_t bar = value.rfind('|');
    // A '|' at index 0 or 1 is kept in the value, so the caller sees text starting with '|'.
    if (bar != std::string::npos && bar >= 2) value.erase(bar);
    // Without a comment the line end stands last, so blanks before it stay.
    const std::size_t last = value.find_last_not_of(" \t");
    // Trailing blanks are cut only when the last non-blank character is at index 2 or later.
    if (last != std::string::npos && last >= 2) value.erase(last + 1);
    value.erase(0, value.find_first_not_of(" \t"));
    // For "  japsyn.txt   | Japanese..." the cut at the bar and the trims give "japsyn.txt"; a
    // line holding only a line end is not empty here, so it does not throw.
    if (value.empty() && !emptyAllowed) PEMB_PREF_THROW(1140);
    // The line end is never part of a value; it still counted as content above.
    while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
    return value;
  }

  // A word line: the first word, a '|' glued to it split off first.
  std::optional<std::string> word() {
    if (!next()) return std::nullopt;
    std::string value = line_;
    const std::size_t bar = value.find('|');
    // A bar glued to the value is split off, overwriting the character after it: "utf-8|Text"
    // becomes "utf-8 |ext", whose first word is "utf-8".
    if (bar != std::string::npos && bar >= 2 && bar <= 199 && value[bar - 1] != ' ') {
      value[bar] = ' ';
      if (bar + 1 < value.size()) {
        value[bar + 1] = '|';
      } else {
        value += '|';
      }
    }
    const std::string result = firstWord(value);
    // A line with no word, or with only the comment, such as "   | output mode", throws 1140.
    if (result.empty() || result[0] == '|') PEMB_PREF_THROW(1140);
    return result;
  }

 private:
  std::FILE* file_;
  std::string line_;
};

// Backslashes in the text link paths become forward slashes when they are loaded.
std::string slashes(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// "%-15s" of a value, as the commented layout pads it.
std::string padded(const std::string& value) {
  // Left-justifies to 15 characters; a longer value is kept whole.
  return value.size() >= 15 ? value : value + std::string(15 - value.size(), ' ');
}

}  // namespace

// Gives each numeric line's value as written to the file; titles, text lines and unknown indexes
// give 0.
int Prefer::fileNumber(int k) const {
  switch (k) {
    case 1:
      return userLanguage_;
    case 2:
      return static_cast<int>(charPerExtractMin_);
    case 3:
      return static_cast<int>(charPerExtractMax_);
    case 4:
      return textualUnity_;
    case 5:
      return documentType_;
    case 6:
      return nbDocUsedToCalculateClusters_;
    case 10:
      return cpuOptForExtractor_;
    case 11:
      return memOptForServer_;
    case 12:
      return clusterAlgo_;
    case 14:
      return nbOfCoOccurMin_;
    case 15:
      return nbOfWordsPerClusterMax_;
    case 17:
      return static_cast<int>(frequency_);
    case 18:
      return upperCaseAlgorithm_;
    case 19:
      return extractDigitAsAdjectives_;
    case 20:
      return extractEmailsAndUrls_;
    case 22:
      return extractNonLingEntities_;
    case 27:
      return japKeyRank_;
    case 28:
      return unitermExtraction_;
    case 29:
      return extractionPatterns_;
    case 30:
      return normalization_ ? 1 : 0;
    case 31:
      return fuzzyGrouping_;
    case 32:
      return static_cast<int>(fuzzyGroupingMinChar_);
    case 34:
    case 35:
      // Both reserved lines write the same member.
      return reserved_;
    case 36:
      return static_cast<int>(plainPermutedWords_);
    case 37:
      return static_cast<int>(memorySize_);
    case 38:
      return checkValidFileExtension_;
    case 39:
      return germanFiltering_;
    case 41:
      return textLink_;
    case 47:
      return static_cast<int>(lwPortNumber_);
    case 48:
      return static_cast<int>(lwTransAccuracy_);
    case 49:
      return lwReuseTrans_ ? 1 : 0;
    case 50:
      return lwSuspendInvalidChar_ ? 1 : 0;
    case 51:
      return static_cast<int>(lwLinkType_);
    case 53:
      return static_cast<int>(extractFrequency_);
    case 54:
      return static_cast<int>(maxWordLength_);
    case 55:
      return useInvalidChars_ ? 1 : 0;
    case 57:
      return static_cast<int>(loadPolicy_);
    case 58:
      return static_cast<int>(dbCache_);
    default:
      return 0;
  }
}

// Gives each text line's value; every other index gives an empty string.
std::string Prefer::fileText(int k) const {
  switch (k) {
    case 8:
      return lwSourceLanguage_;
    case 9:
      return lwTargetLanguage_;
    case 23:
      // The encoding is stored as an id and written as its name.
      return getEncodingNameFromId(textEncoding_);
    case 24:
      return textJapMode_;
    case 25:
      return textJapSyno_;
    case 26:
      return textJapStop_;
    case 33:
      return outputMode_;
    case 42:
      return textLinkIniFile_;
    case 43:
      return textLinkOutputMode_;
    case 44:
      return textLinkOutputFile_;
    case 46:
      return lwHostName_;
    case 56:
      return invalidChars_;
    default:
      return std::string();
  }
}

// Returns -1 when the path cannot be opened or names a directory, and 0 otherwise, even when the
// file ends early; range and format errors throw with the code given at each line.
int Prefer::load(const char* path) {
  // Recorded before opening, so a later save uses this path as its template even if the load
  // failed.
  prefFileName_ = path != nullptr ? path : "";
  FileHandle file(std::fopen(prefFileName_.c_str(), "r"));
  if (!file) return -1;
  struct stat info;
  if (::fstat(::fileno(file.get()), &info) == 0 && S_ISDIR(info.st_mode)) return -1;

  LineReader in(file.get());
  // Titles are read and discarded, so each line is found only by its position; a missing or extra
  // line shifts every later value.
  in.title();  // 0
  if (auto v = in.number()) setUserLanguage(static_cast<eLang>(*v));
  // Unchecked casts follow for language, unity, document type and patterns; only lines given
  // bounds here are range-checked.
  if (auto v = in.number(1, INT_MAX, 1142)) setNumberOfCharPerExtractMin(static_cast<unsigned>(*v));
  if (auto v = in.number(1, INT_MAX, 1143)) setNumberOfCharPerExtractMax(static_cast<unsigned>(*v));
  if (auto v = in.number()) setTextualUnity(static_cast<DVM_TEXTUAL_UNITY>(*v));
  if (auto v = in.number()) setDocumentType(static_cast<DVM_DOCUMENT_TYPE>(*v));
  if (auto v = in.number()) setNbDocUsedToCalculateClusters(*v);
  in.title();  // 7
  if (auto t = in.text(false)) setLWSourceLanguage(*t);
  if (auto t = in.text(false)) setLWTargetLanguage(*t);
  if (auto v = in.number()) setCpuOptForExtractor(*v);
  if (auto v = in.number()) setMemOptForServer(*v);
  if (auto v = in.number()) setClusterAlgo(*v);
  in.title();  // 13
  if (auto v = in.number()) setNbOfCoOccurMin(*v);
  if (auto v = in.number()) setNbOfWordsPerClusterMax(*v);
  in.title();  // 16
  if (auto v = in.number(1, INT_MAX, 1154)) setFrequency(static_cast<unsigned>(*v));
  if (auto v = in.number(0, 1, 1155)) setUpperCaseAlgorithm(*v == 1);
  if (auto v = in.number(0, 1, 1156)) setExtractDigitAsAdjectives(*v == 1);
  if (auto v = in.number(0, 1, 1157)) setExtractEmailsAndUrls(*v == 1);
  in.title();  // 21
  if (auto v = in.number()) setExtractNonLingEntities(*v > 0);
  if (auto w = in.word()) setTextEncoding(*w);
  if (auto w = in.word()) setTextJapMode(*w);
  if (auto t = in.text(false)) setTextJapSyno(*t);
  if (auto t = in.text(false)) setTextJapStop(*t);
  if (auto v = in.number()) setJapKeyRank(*v);
  if (auto v = in.number(0, 1, 1160)) setUnitermExtraction(*v == 1);
  if (auto v = in.number()) setExtractionPatterns(static_cast<DVM_XTPATTERN_TYPE>(*v));
  if (auto v = in.number(0, 1, 1162)) setNormalization(*v == 1);
  if (auto v = in.number(0, 1, 1163)) setFuzzyGrouping(*v == 1);
  if (auto v = in.number(1, INT_MAX, 1164)) setFuzzyGroupingMinChar(static_cast<unsigned>(*v));
  if (auto w = in.word()) setOutputMode(*w);
  // Missing, unparsable or -1 reserved lines leave reserved_ unchanged instead of throwing.
  if (auto v = in.optionalNumber()) reserved_ = *v;  // 34
  if (auto v = in.optionalNumber()) reserved_ = *v;  // 35
  if (auto v = in.number(0, INT_MAX, 1165))
    setNumberOfPlainPermutedWords(static_cast<unsigned>(*v));
  if (auto v = in.number(0, INT_MAX, 1166)) setMemorySize(static_cast<unsigned>(*v));
  if (auto v = in.number(0, 1, 1167)) setCheckValidFileExtension(*v == 1);
  if (auto v = in.number(0, 1, 1168)) setGermanFiltering(*v == 1);
  in.title();  // 40
  if (auto v = in.number(0, 1, 1169)) setTextLink(*v == 1);
  if (auto t = in.text(false)) setTextLinkIniFile(slashes(*t));
  if (auto w = in.word()) setTextLinkOutputMode(*w);
  if (auto t = in.text(false)) setTextLinkOutputFile(slashes(*t));

  if (!in.next()) {  // 45: a file without the translation section
    setLWHostName(kDefaultLWHostName);
    setLWPortNumber(9999);
    setLWTransAccuracy(2);
    setLWReuseTrans(false);
    setLWSuspendInvalidChar(false);
    setLWLinkType(0);
    return 0;
  }
  if (auto t = in.text(false)) {
    // A host line such as " | ..." keeps its bar because the bar sits at index 1, so its first
    // word starts with '|' and the code throws 1170.
    if (firstWord(*t).compare(0, 1, "|") == 0) PEMB_PREF_THROW(1170);
    setLWHostName(*t);
  }
  if (auto v = in.number(1, INT_MAX, 1171)) setLWPortNumber(static_cast<unsigned>(*v));
  if (auto v = in.number(1, 7, 1172)) setLWTransAccuracy(static_cast<unsigned>(*v));
  if (auto v = in.number(0, 1, 1173)) setLWReuseTrans(*v == 1);
  if (auto v = in.number(0, 1, 1174)) setLWSuspendInvalidChar(*v == 1);
  if (auto v = in.number(0, 1, 1175)) setLWLinkType(static_cast<unsigned>(*v));

  // 52: a file without the advanced section, or with an empty line there.
  if (!in.next() || (!in.line().empty() && (in.line()[0] == '\n' || in.line()[0] == '\r'))) {
    return 0;
  }
  if (auto v = in.number(1, 9999, 1176)) setExtractFrequency(static_cast<unsigned>(*v));
  if (auto v = in.number(1, 1024, 1177)) setMaxWordLength(static_cast<unsigned>(*v));
  if (auto v = in.number(0, 1, 1178)) setUseInvalidChars(*v == 1);
  // Empty is allowed here, and the codes are stored only when a first word exists that is not the
  // comment.
  if (auto t = in.text(true)) {
    const std::string codes = firstWord(*t);
    if (!codes.empty() && codes[0] != '|') setInvalidChars(codes);
  }
  if (auto v = in.number()) setLoadPolicy(static_cast<unsigned>(*v));
  if (auto v = in.number()) setDbCache(static_cast<unsigned>(*v));
  return 0;
}

int Prefer::loadPrefFile(std::string& path) {
  // Throws 1136 when UIsExiste reports nonzero for the path, and 1137 when load cannot open it.
  if (UIsExiste(path) != 0) PEMB_PREF_THROW(1136);
  const int result = load(path.c_str());
  if (result == -1) PEMB_PREF_THROW(1137);
  return result;
}

int Prefer::loadDefault(const char* directory) {
  const std::string path = getFilePath(directory, "dvmpref.txt");
  // Returns -1 only when UIsExiste reports nonzero; load's result is ignored, though its format
  // errors still throw.
  if (UIsExiste(path) != 0) return -1;
  load(path.c_str());
  return 0;
}

int Prefer::loadDefaultsFromTemplateFile(std::string& directory) {
  return loadDefault(directory.c_str());
}

void Prefer::savePrefFile(std::string& path) { save(path.c_str()); }

void Prefer::save(const char* path) {
  // Reserved lines are always written as 0, and the member stays 0 afterwards.
  reserved_ = 0;
  int count = 0;
  // The previously loaded file, split into lines, serves as the template; UFreePt2 releases it
  // when save returns, and no template leaves count at 0.
  char** lines = prefFileName_.empty() ? nullptr : UDosCharPt2(prefFileName_, &count, true);
  std::unique_ptr<char*, void (*)(char**)> freeLines(lines, UFreePt2);
  // Without a readable template, the record's own comments stand in for the
  // whole file, so that nothing is left out.
  const bool ownLayout = count == 0;
  if (ownLayout) count = kLineCount;

  // The text that follows the value of line k: the template line from its
  // first '|' on (the whole line when it has none); lines beyond the template
  // take what a commented file would hold there.
  auto templateText = [&](int k) -> std::string {
    // A template line is used only when it exists; for lines past the template's end the built-in
    // comment is used.
    if (!ownLayout && k < count) {
      const std::string line = lines[k];
      const std::size_t bar = line.find('|');
      return bar == std::string::npos ? line : line.substr(bar);
    }
    if (kLayout[k].kind == kTitle) return std::string(kTitleIndent, ' ') + kLayout[k].text;
    // The built-in comment loses its leading blank and any trailing bytes up to 0x20, so a
    // reserved line's " | " becomes "|".
    std::string comment = commentOf(k).substr(1);
    while (!comment.empty() && static_cast<unsigned char>(comment.back()) <= 0x20)
      comment.pop_back();
    return comment;
  };

  // Nothing is written if the output cannot be opened.
  FileHandle file(std::fopen(path != nullptr ? path : "", "w"));
  if (!file) return;
  std::FILE* out = file.get();
  int last = 44;
  if (count > 48) last = 51;
  if (count > 53) last = 58;
  for (int k = 0; k <= last; ++k) {
    const std::string tail = templateText(k);
    switch (kLayout[k].kind) {
      case kTitle:
        std::fprintf(out, "%s\n", tail.c_str());
        break;
      case kNumber: {
        const int value = fileNumber(k);
        // A -1 value is written as the comment alone, with no number.
        if (value == -1) {
          std::fprintf(out, "%s\n", tail.c_str());
        } else {
          std::fprintf(out, "%6d        %s\n", value, tail.c_str());
        }
        break;
      }
      case kBool:
      case kReserved:
        // These kinds always write their number, including 0.
        std::fprintf(out, "%6d        %s\n", fileNumber(k), tail.c_str());
        break;
      case kText:
      case kWord:
      case kEncoding: {
        std::string value = fileText(k);
        // A value longer than one character that ends in '|' loses that bar, so "mine|" is written
        // as "mine".
        if (value.size() > 1 && value.back() == '|') value.pop_back();
        // Text values are right-aligned to 17 columns and followed by two blanks and the comment.
        std::fprintf(out, "%17s  %s\n", value.c_str(), tail.c_str());
        break;
      }
    }
  }
}

void Prefer::saveWithCommentPrefFile(std::string& path) { saveFixedLayout(path, true); }

void Prefer::saveNoCommentPrefFile(std::string& path) { saveFixedLayout(path, false); }

// Writes every one of the 59 lines whatever was loaded, building the whole content in memory and
// writing it with a single fwrite; an unopenable path writes nothing.
void Prefer::saveFixedLayout(const std::string& path, bool commented) const {
  FileHandle file(std::fopen(path.c_str(), "w"));
  if (!file) return;
  std::string content;
  for (int k = 0; k < kLineCount; ++k) {
    const LineKind kind = kLayout[k].kind;
    if (kind == kTitle) {
      // Titles are indented 11 blanks with comments and 9 without.
      content += std::string(commented ? kTitleIndent : 9, ' ') + kLayout[k].text;
    } else {
      const bool isNumber = kind == kNumber || kind == kBool || kind == kReserved;
      const std::string value = isNumber ? std::to_string(fileNumber(k)) : fileText(k);
      // With comments, value 10 becomes " 10 " padded to 15 characters, then " | Minimum...";
      // without comments the line holds the bare value.
      content += commented ? padded(" " + value + (isNumber ? " " : "")) + commentOf(k) : value;
    }
    content += '\n';
  }
  std::fwrite(content.data(), 1, content.size(), file.get());
}

}  // namespace PEMB
