/*
 * Implements the in-memory side of the preference record: the output-set decoder, the owned
 * pass-through argument list, the built-in defaults and the checked setters, plus a factory and a
 * helper that throws errors carrying the message-table text. A setter with a check runs it first
 * and throws before anything is stored. Most setters then go through storeIfChanged, which raises
 * the changed mark only when the new value differs from the stored one. Of the setters here, only
 * setOutputMode also updates the OutputSet. The pass-through list is built in a separate array and
 * swapped in only after every copy has succeeded.
 */
#include "Extractor/src/dvmPrefComponent/Prefer.h"

#include <cstring>

#include "Extractor/src/dvmPrefComponent/MsgListExtractor.h"
#include "Extractor/src/dvmPrefComponent/PreferInternal.h"
#include "common/CException.h"
#include "common/LanguageEncoding.h"
#include "common/LineArray.h"

namespace PEMB {

// The host name that loadDefaultsFromNothing stores for the translation link.
const char* const kDefaultLWHostName = "localhost";

// The exception carries both the code and the text that messageText finds for it, so callers get
// the same wording as the engine's message table.
void throwPrefError(int code, const char* file, int line) {
  throw CException(code, messageText(code), file, line);
}

// Each call allocates a fresh record on the heap with constructor values only; the integer
// argument is not read.
DvmPref* DvmPrefFactory::createDvmPref(int /*unused*/) { return new Prefer(); }

// For example ("data", "x") and ("data/", "x") both give "data/x", and (nullptr, "x") gives "/x".
// A null name leaves the path ending in '/'.
std::string getFilePath(const char* directory, const char* name) {
  std::string path = directory != nullptr ? directory : "";
  if (path.empty() || path.back() != '/') path += '/';
  if (name != nullptr) path += name;
  return path;
}

// ---------------------------------------------------------------------------
// OutputSet

OutputSet::OutputSet(const std::string& mode) : flags_(0), grava3_(false) { init(mode); }

// Each named mode calls init again with its fixed bit string. None of those strings matches a
// name, so the second call always reaches the bit-string branch.
void OutputSet::init(const std::string& mode) {
  if (mode == "xml") {
    init("0000000001111");
  } else if (mode == "grava3") {
    // Flags 0, 1, 4, 9 and 10 are set. The grava3 mark is set after the recursive call, and no
    // branch ever clears it.
    init("110010000110");
    grava3_ = true;
  } else if (mode == "mine") {
    init("111111");
  } else if (mode == "grava2") {
    // Flags 0, 1, 4, 6, 7 and 8 are set, so isMorvExports is true and isXtOutput is false.
    init("110010111");
  } else {
    // All flags are cleared before the bits are read, so a new mode replaces the old set instead
    // of adding to it. Characters past the 13th are ignored, and any character other than '1'
    // leaves its flag clear.
    flags_ = 0;
    for (std::size_t i = 0; i < 13 && i < mode.size(); ++i) {
      if (mode[i] == '1') flags_ |= std::uint64_t{1} << i;
    }
  }
}

// ---------------------------------------------------------------------------
// Pass-through list

Prefer::PassThroughArgs::PassThroughArgs(const PassThroughArgs& other) : argv_(nullptr), argc_(0) {
  // A copy of an empty list stays empty, with a null array, instead of getting an array that holds
  // zero entries.
  if (other.argv_ != nullptr) assign(other.argv_, other.argc_);
}

Prefer::PassThroughArgs& Prefer::PassThroughArgs::operator=(const PassThroughArgs& other) {
  // On self-assignment the method returns at once, so the list is not copied into itself.
  if (this == &other) return *this;
  if (other.argv_ == nullptr) {
    release();
  } else {
    assign(other.argv_, other.argc_);
  }
  return *this;
}

Prefer::PassThroughArgs::~PassThroughArgs() { release(); }

void Prefer::PassThroughArgs::assign(const char* const* texts, int count) {
  // A negative count is treated as zero, which still allocates an array with two entries.
  if (count < 0) count = 0;
  // Built aside first, so a failed allocation leaves the old list in place.
  char** fresh = static_cast<char**>(UMAlloc((count + 2) * sizeof(char*), " argv "));
  // Counts the strings copied so far, so the cleanup below frees exactly those and not the
  // uninitialised slots after them.
  int made = 0;
  try {
    for (; made < count; ++made) {
      const std::size_t length = std::strlen(texts[made]);
      fresh[made] = static_cast<char*>(UMAlloc(length + 1, " argv[j] "));
      std::memcpy(fresh[made], texts[made], length);
    }
  } catch (...) {
    // If an allocation fails, the partial array is freed and the error is rethrown; argv_ and
    // argc_ still hold the previous list.
    for (int j = 0; j < made; ++j) UFree(fresh[j], " argv[j] ");
    UFree(fresh, " argv ");
    throw;
  }
  // The old list is freed only after the new one is complete. For count 3 the new array has room
  // for 5 pointers.
  release();
  argv_ = fresh;
  argc_ = count;
}

void Prefer::PassThroughArgs::release() {
  if (argv_ != nullptr) {
    for (int j = 0; j < argc_; ++j) UFree(argv_[j], " argv[j] ");
    UFree(argv_, " argv ");
  }
  // Resetting to null and zero makes a second release, for example from the destructor after an
  // assignment from an empty list, do nothing.
  argv_ = nullptr;
  argc_ = 0;
}

// ---------------------------------------------------------------------------
// Record

Prefer::Prefer()
    : changed_(false),
      userLanguage_(LANG_ALL),
      charPerExtractMin_(0),
      charPerExtractMax_(0),
      textualUnity_(DVM_TEXTUAL_UNITY_PARAGRAPH),
      documentType_(DVM_DOCUMENT_TYPE_FULL_TEXT),
      nbDocUsedToCalculateClusters_(0),
      cpuOptForExtractor_(0),
      memOptForServer_(0),
      clusterAlgo_(0),
      nbOfCoOccurMin_(0),
      nbOfWordsPerClusterMax_(0),
      frequency_(0),
      upperCaseAlgorithm_(0),
      extractDigitAsAdjectives_(0),
      extractEmailsAndUrls_(0),
      extractNonLingEntities_(0),
      textEncoding_(0),
      japKeyRank_(0),
      unitermExtraction_(0),
      extractionPatterns_(DVM_XTPATTERN_HARD_CODED),
      normalization_(false),
      fuzzyGrouping_(0),
      fuzzyGroupingMinChar_(0),
      reserved_(0),
      plainPermutedWords_(0),
      memorySize_(0),
      checkValidFileExtension_(0),
      germanFiltering_(0),
      textLink_(0),
      lwPortNumber_(0),
      lwTransAccuracy_(0),
      lwReuseTrans_(false),
      lwSuspendInvalidChar_(false),
      lwLinkType_(0),
      extractFrequency_(1),
      maxWordLength_(25),
      useInvalidChars_(false),
      loadPolicy_(0),
      dbCache_(50000),
      loadTrace_(false) {}

Prefer::~Prefer() = default;

// Overwrites every preference with its built-in default and always returns 0. Defaults can differ
// from the constructor values: dbCache_ becomes 2000 instead of 50000, and useInvalidChars_
// becomes true.
int Prefer::loadDefaultsFromNothing() {
  userLanguage_ = LANG_ENGLISH;
  charPerExtractMin_ = 1;
  charPerExtractMax_ = 300;
  textualUnity_ = DVM_TEXTUAL_UNITY_DOCUMENT;
  documentType_ = DVM_DOCUMENT_TYPE_FULL_TEXT;
  nbDocUsedToCalculateClusters_ = 3000;
  // This appends to the current text rather than replacing it, so the result depends on what the
  // temp path held before the call.
  tempDirPath_ += "/Temp/";
  cpuOptForExtractor_ = 1;
  memOptForServer_ = 0;
  clusterAlgo_ = 0;
  nbOfCoOccurMin_ = 1;
  nbOfWordsPerClusterMax_ = 10;
  frequency_ = 1;
  upperCaseAlgorithm_ = 1;
  extractDigitAsAdjectives_ = 0;
  extractEmailsAndUrls_ = 0;
  extractNonLingEntities_ = 1;
  textEncoding_ = ENCODING_AUTO;
  textJapMode_ = "simple";
  textJapSyno_ = "japsyn.txt";
  textJapStop_ = "japstop.txt";
  japKeyRank_ = 4;
  unitermExtraction_ = 1;
  extractionPatterns_ = DVM_XTPATTERN_HARD_CODED;
  normalization_ = true;
  fuzzyGrouping_ = 0;
  fuzzyGroupingMinChar_ = 5;
  outputMode_ = "grava3";
  reserved_ = 0;
  plainPermutedWords_ = 2;
  memorySize_ = 150;
  checkValidFileExtension_ = 1;
  germanFiltering_ = 1;
  textLink_ = 0;
  textLinkIniFile_ = "ptnmatcher.ini";
  textLinkOutputMode_ = "text";
  textLinkOutputFile_ = "ptnmatcher.txt";
  lwHostName_ = kDefaultLWHostName;
  lwPortNumber_ = 9999;
  lwSourceLanguage_ = "ara";
  lwTargetLanguage_ = "eng";
  lwTransAccuracy_ = 2;
  lwReuseTrans_ = false;
  lwSuspendInvalidChar_ = false;
  lwLinkType_ = 1;
  extractFrequency_ = 1;
  maxWordLength_ = 25;
  useInvalidChars_ = true;
  invalidChars_.clear();
  loadPolicy_ = 0;
  dbCache_ = 2000;
  return 0;
}

void Prefer::initParams(int argc, char** argv) { init(argc, argv); }

void Prefer::initParams(std::string& /*parameters*/) {}

// Values are compared with ==. Setting the value already stored returns false and leaves changed_
// as it was, so a record that is loaded and then set to the same values still reports no change.
template <typename T>
bool Prefer::storeIfChanged(T& stored, const T& value) {
  if (stored == value) return false;
  stored = value;
  changed_ = true;
  return true;
}

bool Prefer::changeValueIfNeeded(int& stored, int value) { return storeIfChanged(stored, value); }

bool Prefer::changeValueIfNeeded(std::string& stored, const std::string& value) {
  return storeIfChanged(stored, value);
}

bool Prefer::changeValueIfNeeded(bool& stored, bool value) { return storeIfChanged(stored, value); }

void Prefer::setUserLanguage(eLang language) {
  // The first test rejects values above LANG_JAPANESE. The name lookup rejects codes below that
  // bound that have no language name, which leaves gaps in the accepted range.
  if (static_cast<int>(language) > LANG_JAPANESE || LanguageIDToStr(language) == "unknown") {
    PEMB_PREF_THROW(1141);
  }
  storeIfChanged(userLanguage_, language);
}

void Prefer::setNumberOfCharPerExtractMin(unsigned value) {
  storeIfChanged(charPerExtractMin_, value);
}

void Prefer::setNumberOfCharPerExtractMax(unsigned value) {
  storeIfChanged(charPerExtractMax_, value);
}

void Prefer::setTextualUnity(DVM_TEXTUAL_UNITY unity) {
  if (unity != DVM_TEXTUAL_UNITY_PARAGRAPH && unity != DVM_TEXTUAL_UNITY_DOCUMENT)
    PEMB_PREF_THROW(1144);
  storeIfChanged(textualUnity_, unity);
}

void Prefer::setDocumentType(DVM_DOCUMENT_TYPE type) {
  if (type < DVM_DOCUMENT_TYPE_FULL_TEXT || type > DVM_DOCUMENT_TYPE_XML_DATABASE_TEXT) {
    PEMB_PREF_THROW(1145);
  }
  storeIfChanged(documentType_, type);
}

void Prefer::setNbDocUsedToCalculateClusters(int count) {
  // Zero and negative counts are refused before the store, so the stored value and the changed
  // mark stay as they were.
  if (count <= 0) PEMB_PREF_THROW(1146);
  changeValueIfNeeded(nbDocUsedToCalculateClusters_, count);
}

void Prefer::setDataDirPath(const std::string& path) { changeValueIfNeeded(dataDirPath_, path); }

void Prefer::setTempDirPath(const std::string& path) { changeValueIfNeeded(tempDirPath_, path); }

void Prefer::setCpuOptForExtractor(int option) {
  if (option != 0 && option != 1) PEMB_PREF_THROW(1149);
  changeValueIfNeeded(cpuOptForExtractor_, option);
}

void Prefer::setMemOptForServer(int option) {
  if (option != 0 && option != 1) PEMB_PREF_THROW(1150);
  changeValueIfNeeded(memOptForServer_, option);
}

void Prefer::setClusterAlgo(int algorithm) {
  if (algorithm != 0 && algorithm != 1) PEMB_PREF_THROW(1151);
  changeValueIfNeeded(clusterAlgo_, algorithm);
}

void Prefer::setNbOfCoOccurMin(int count) {
  if (count <= 0) PEMB_PREF_THROW(1152);
  changeValueIfNeeded(nbOfCoOccurMin_, count);
}

void Prefer::setNbOfWordsPerClusterMax(int count) {
  if (count <= 0) PEMB_PREF_THROW(1153);
  changeValueIfNeeded(nbOfWordsPerClusterMax_, count);
}

void Prefer::setFrequency(unsigned value) { storeIfChanged(frequency_, value); }

void Prefer::setMaxWordLength(unsigned value) { storeIfChanged(maxWordLength_, value); }

void Prefer::setExtractFrequency(unsigned value) { storeIfChanged(extractFrequency_, value); }

void Prefer::setUpperCaseAlgorithm(bool on) {
  // The flag is kept as an int 0 or 1, and its getter tests for > 0. A true argument on a stored 1
  // therefore counts as no change.
  changeValueIfNeeded(upperCaseAlgorithm_, on ? 1 : 0);
}

void Prefer::setExtractDigitAsAdjectives(bool on) {
  changeValueIfNeeded(extractDigitAsAdjectives_, on ? 1 : 0);
}

void Prefer::setExtractEmailsAndUrls(bool on) {
  changeValueIfNeeded(extractEmailsAndUrls_, on ? 1 : 0);
}

void Prefer::setExtractNonLingEntities(bool on) {
  changeValueIfNeeded(extractNonLingEntities_, on ? 1 : 0);
}

void Prefer::setTextEncoding(const std::string& encodingName) {
  // Unlike the other setters, the encoding id is stored without comparing it to the old one. Any
  // non-empty name marks the record changed, even when the id it maps to is unchanged.
  textEncoding_ = getEncodingIdFromName(encodingName);
  if (!encodingName.empty()) changed_ = true;
}

void Prefer::setTextJapMode(const std::string& mode) { changeValueIfNeeded(textJapMode_, mode); }

void Prefer::setTextJapSyno(const std::string& fileName) {
  changeValueIfNeeded(textJapSyno_, fileName);
}

void Prefer::setTextJapStop(const std::string& fileName) {
  changeValueIfNeeded(textJapStop_, fileName);
}

void Prefer::setJapKeyRank(int rank) {
  // Accepts ranks 0 to 4 inclusive; a rank of 5 or a negative rank throws 1159 before anything is
  // stored.
  if (rank < 0 || rank > 4) PEMB_PREF_THROW(1159);
  changeValueIfNeeded(japKeyRank_, rank);
}

void Prefer::setUnitermExtraction(bool on) { changeValueIfNeeded(unitermExtraction_, on ? 1 : 0); }

void Prefer::setExtractionPatterns(DVM_XTPATTERN_TYPE type) {
  if (type != DVM_XTPATTERN_HARD_CODED && type != DVM_XTPATTERN_DYNAMIC) PEMB_PREF_THROW(1161);
  storeIfChanged(extractionPatterns_, type);
}

void Prefer::setNormalization(bool on) { changeValueIfNeeded(normalization_, on); }

void Prefer::setFuzzyGrouping(bool on) { changeValueIfNeeded(fuzzyGrouping_, on ? 1 : 0); }

void Prefer::setFuzzyGroupingMinChar(unsigned value) {
  storeIfChanged(fuzzyGroupingMinChar_, value);
}

void Prefer::setOutputMode(const std::string& mode) {
  // The output set is re-read only when the text actually changes. Setting the current mode again
  // keeps the present flags, including a grava3 mark left from an earlier mode.
  if (changeValueIfNeeded(outputMode_, mode)) outputSet_.init(mode);
}

void Prefer::setNumberOfPlainPermutedWords(unsigned value) {
  storeIfChanged(plainPermutedWords_, value);
}

void Prefer::setMemorySize(unsigned megabytes) { storeIfChanged(memorySize_, megabytes); }

void Prefer::setCheckValidFileExtension(bool on) {
  changeValueIfNeeded(checkValidFileExtension_, on ? 1 : 0);
}

void Prefer::setGermanFiltering(bool on) { changeValueIfNeeded(germanFiltering_, on ? 1 : 0); }

void Prefer::setTextLink(bool on) { changeValueIfNeeded(textLink_, on ? 1 : 0); }

void Prefer::setTextLinkIniFile(const std::string& fileName) {
  changeValueIfNeeded(textLinkIniFile_, fileName);
}

void Prefer::setTextLinkOutputMode(const std::string& mode) {
  changeValueIfNeeded(textLinkOutputMode_, mode);
}

void Prefer::setTextLinkOutputFile(const std::string& fileName) {
  changeValueIfNeeded(textLinkOutputFile_, fileName);
}

void Prefer::setLWHostName(const std::string& hostName) {
  changeValueIfNeeded(lwHostName_, hostName);
}

void Prefer::setLWPortNumber(unsigned port) { storeIfChanged(lwPortNumber_, port); }

void Prefer::setLWSourceLanguage(const std::string& code) {
  changeValueIfNeeded(lwSourceLanguage_, code);
}

void Prefer::setLWTargetLanguage(const std::string& code) {
  changeValueIfNeeded(lwTargetLanguage_, code);
}

void Prefer::setLWTransAccuracy(unsigned accuracy) { storeIfChanged(lwTransAccuracy_, accuracy); }

void Prefer::setLWReuseTrans(bool on) { changeValueIfNeeded(lwReuseTrans_, on); }

void Prefer::setLWSuspendInvalidChar(bool on) { changeValueIfNeeded(lwSuspendInvalidChar_, on); }

void Prefer::setLWLinkType(unsigned type) { storeIfChanged(lwLinkType_, type); }

// These three setters assign directly, bypassing storeIfChanged.
void Prefer::setUseInvalidChars(bool on) { useInvalidChars_ = on; }

void Prefer::setInvalidChars(const std::string& hexCodes) { invalidChars_ = hexCodes; }

void Prefer::setDbCache(unsigned size) { storeIfChanged(dbCache_, size); }

void Prefer::setLoadTrace(bool on) { loadTrace_ = on; }

void Prefer::setLoadPolicy(unsigned policy) { storeIfChanged(loadPolicy_, policy); }

}  // namespace PEMB
