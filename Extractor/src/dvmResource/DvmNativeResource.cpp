/*
 * Answers a resource's questions from native files on disk: word lists, INI settings and the
 * scalar settings of the preference file. Every list getter first reads the preference file
 * through initialize, then calls readList, which asks selectResourceFile for a path and reads its
 * lines. selectResourceFile tries the project directory first and the resource directory second,
 * and sendMsgLoadedFile announces each existing file once per resource. The INI files are loaded
 * on first use and then kept behind a loaded flag; the language-identifier getters fall back to
 * defaults when a key is absent. Scalar settings go through prefs(), so any of them can throw the
 * preference errors.
 */
#include "Extractor/src/dvmResource/DvmNativeResource.h"

#include <iostream>

#include "Extractor/src/dvmPrefComponent/MsgListExtractor.h"
#include "common/CException.h"
#include "common/CMessage.h"
#include "common/FileUtil.h"
#include "common/PathUtil.h"

namespace PEMB {

namespace {

// Looked up in the project directory, then in the resource directory, but only when no explicit
// preference file exists.
const char kPreferenceFileName[] = "dvmpref.txt";

// One row of the built-in type table. The constructor passes these fields to DvmNativeResourceType
// with userDefined false, nonLingEntity false and generateFlexion 0.
struct BuiltInType {
  int id;
  const char* name;
  const char* code;
  const char* fileBase;
  bool positive;
  TypeAnchor kwMatchPosition;
};

// "Unknown" has an empty file base, so that type has no keywords or user terms; the others read
// <fileBase>.kw and <fileBase>.add, for example organization.kw.
const BuiltInType kBuiltInTypes[] = {
    {1, "Unknown", "U", "", false, ANCHOR_A},
    {10001, "Organization", "O", "organization", true, ANCHOR_S},
    {10002, "Product", "D", "product", true, ANCHOR_A},
    {10003, "Person", "P", "name", false, ANCHOR_A},
    {10004, "Location", "L", "location", true, ANCHOR_A},
};

}  // namespace

DvmNativeResource::DvmNativeResource(ICallback& callback)
    : callback_(callback),
      textLinkLoaded_(false),
      regExpLoaded_(false),
      normalizationLoaded_(false),
      langIdLoaded_(false),
      fallbackLanguage_("ignore"),
      langIdLogFile_("LangIdentifier.log"),
      initialized_(false) {
  // Each resource builds its own copies of the table's types, so two resources never share type
  // objects.
  for (const BuiltInType& type : kBuiltInTypes) {
    predefinedTypes_.push_back(
        std::make_unique<DvmNativeResourceType>(type.id, type.name, type.fileBase, type.code, false,
                                                type.positive, false, 0, type.kwMatchPosition));
    // The back pointer lets a type find its .kw and .add files through this resource's
    // selectResourceFile. The types live in predefinedTypes_ and are freed with the resource.
    predefinedTypes_.back()->setResource(this);
  }
}

DvmNativeResource::~DvmNativeResource() = default;

// ------------------------------------------------------------ set-up

void DvmNativeResource::setResourceWithXML(std::string&, std::string&) {}
void DvmNativeResource::setResourceWithXML(VORNML&, std::string&) {}
void DvmNativeResource::setResourceWithXMLBuffer(std::string&, std::string&) {}

// Only stores the paths. Nothing is checked for existence here; a missing directory just yields
// missing files later.
void DvmNativeResource::setResourceWithNativeFiles(std::string& resourceDirectory,
                                                   std::string& projectDirectory,
                                                   std::string& preferenceFile) {
  resourceDirectory_ = resourceDirectory;
  projectDirectory_ = projectDirectory;
  preferenceFile_ = preferenceFile;
}

void DvmNativeResource::saveContextInRepository(std::string&) {}

// The address of the caller's callback, so it is valid only while that callback lives.
ICallback* DvmNativeResource::getProcessCallback() { return &callback_; }

// A second call is a no-op until uninitialize clears the flag.
void DvmNativeResource::initialize() {
  if (initialized_) return;
  // After this step an empty project directory equals the resource directory, so the loop below
  // may check the same file twice. That is harmless.
  if (projectDirectory_.empty()) projectDirectory_ = resourceDirectory_;

  std::string path;
  // An explicit preference file wins only if it exists (UIsExiste returns 0). Otherwise, with
  // project "/p" and resource "/r", the loop tries "/p/dvmpref.txt" and then "/r/dvmpref.txt".
  if (!preferenceFile_.empty() && UIsExiste(preferenceFile_) == 0) {
    path = preferenceFile_;
  } else {
    for (const std::string* directory : {&projectDirectory_, &resourceDirectory_}) {
      const std::string candidate = buildCompletePath(*directory, kPreferenceFileName);
      if (UIsExiste(candidate) == 0) {
        path = candidate;
        break;
      }
    }
  }
  // The message goes to the callback before the throw. initialized_ stays false, so the next
  // operation searches again.
  if (path.empty()) {
    const std::string text = messageText(1101);
    callback_.reportMessage(CMessage(1101, CMessage::MSG_INFORMATION, text, kMessageEncoding));
    throw CException(1101, text, __FILE__, __LINE__);
  }

  // Loaded into a copy, so a refused line leaves the record as it was.
  Prefer loaded(prefs_);
  int result;
  try {
    // Only a CException is caught. Its code, its line and the file name go to standard output, and
    // then it is rethrown unchanged.
    result = loaded.load(path.c_str());
  } catch (const CException& e) {
    std::cout << " Error " << e.getErrorCode() << " : at line number " << e.getLineNumber()
              << " in " << loaded.getPrefFileName() << std::endl;
    throw;
  }
  // A negative result with no exception becomes 1137, and the path is appended to its text.
  if (result < 0) {
    throw CException(1137, messageText(1137) + path, __FILE__, __LINE__);
  }
  // prefs_ changes only here, after a successful load. initialized_ is set last, so every throw
  // above leaves the resource uninitialised.
  prefs_ = loaded;
  sendMsgLoadedFile(path);
  initialized_ = true;
}

// Only the flag is cleared. prefs_, the cached INI files and the set of reported files stay, so an
// INI file is not reread and a reported file is not announced again.
void DvmNativeResource::uninitialize() { initialized_ = false; }

// An absolute name is used as given. A relative name takes the project-directory file if it
// exists; otherwise it takes the resource-directory path even when that file is missing, so
// readList then gets no lines. For example, "mtag.txt" missing under "/p" gives "/r/mtag.txt". The
// result is always 0.
int DvmNativeResource::selectResourceFile(std::string& path, const std::string& fileName,
                                          const std::string&, bool) {
  if (isAbsolutePath(fileName.c_str())) {
    path = fileName;
  } else {
    path.clear();
    // An empty project directory is no directory (not the root).
    if (!projectDirectory_.empty()) {
      const std::string candidate = buildCompletePath(projectDirectory_, fileName);
      if (UIsExiste(candidate) == 0) path = candidate;
    }
    if (path.empty()) path = buildCompletePath(resourceDirectory_, fileName);
  }
  // Announcing is safe for a missing path, because sendMsgLoadedFile ignores it.
  sendMsgLoadedFile(path);
  return 0;
}

// The path is inserted into filesReported_ before sendDetails is checked. A file met while details
// are off therefore counts as reported and is never announced later, even if details are turned
// on.
void DvmNativeResource::sendMsgLoadedFile(const std::string& path) {
  if (UIsExiste(path) != 0 || !filesReported_.insert(path).second) return;
  if (callback_.sendDetails) {
    callback_.reportMessage(
        CMessage(1179, CMessage::MSG_DETAIL, messageText(1179) + ": " + path, kMessageEncoding));
  }
}

// ------------------------------------------------------------ word lists

void DvmNativeResource::readList(const std::string& fileName, bool skipComments,
                                 std::vector<std::string>& out) {
  // skipComments is handed to readLineFile. readList appends to out, which lets the abbreviation
  // and normalisation getters chain two files into one list.
  std::string path;
  selectResourceFile(path, fileName);
  readLineFile(path, out, skipComments);
}

// Goes through getLanguage, so it can throw 1181. Callers compute it before clearing out, which
// leaves out untouched on that error.
std::string DvmNativeResource::languageWord() {
  return getLanguageNameForNativeFile(getLanguage());
}

void DvmNativeResource::getTags(std::vector<std::string>& out) {
  // initialize runs before out.clear(), so a preference error leaves the caller's vector as it
  // was. The getters below follow the same order.
  initialize();
  out.clear();
  readList("mtag.txt", false, out);
}

void DvmNativeResource::getKeys(std::vector<std::string>& out) {
  initialize();
  out.clear();
  readList("mclef.txt", false, out);
}

void DvmNativeResource::getExcludedDirectories(std::vector<std::string>& out) {
  initialize();
  out.clear();
  readList("exclurep.lst", false, out);
}

void DvmNativeResource::getExtensions(std::vector<std::string>& out) {
  initialize();
  out.clear();
  readList("extensio.lst", false, out);
}

void DvmNativeResource::getDocIds(std::vector<std::string>& out) {
  initialize();
  out.clear();
  readList("docId.txt", false, out);
}

void DvmNativeResource::getLanguageUserAddedTerms(std::vector<std::string>& out) {
  initialize();
  const std::string fileName = languageWord() + ".add";
  out.clear();
  readList(fileName, false, out);
}

void DvmNativeResource::getUserAddedTerms(std::vector<std::string>& out) {
  initialize();
  out.clear();
  readList("dico.add", false, out);
}

void DvmNativeResource::getLanguageDynamicPatterns(std::vector<std::string>& out) {
  initialize();
  const std::string fileName = languageWord() + ".ptr";
  out.clear();
  readList(fileName, false, out);
}

// synonymConf.txt is read with comments skipped. A line counts as a rule file only when the text
// after its last '.' is exactly "add": "syn/fr.add" is read, while "syn.add.bak" and "noext" are
// skipped. Each rule file is resolved like any other list.
void DvmNativeResource::getUserSynonyms(std::vector<std::string>& out) {
  initialize();
  std::vector<std::string> ruleFiles;
  readList("synonymConf.txt", true, ruleFiles);
  // Cleared only after the configuration list is read, so the getter's own preference or language
  // errors leave out unchanged.
  out.clear();
  for (const std::string& line : ruleFiles) {
    const std::size_t dot = line.rfind('.');
    if (dot == std::string::npos || line.compare(dot + 1, std::string::npos, "add") != 0) continue;
    readList(line, true, out);
  }
}

void DvmNativeResource::getExtractExcludedTerms(std::vector<std::string>& out) {
  initialize();
  out.clear();
  readList("dico.sup", false, out);
}

void DvmNativeResource::getExtractForcedTerms(std::vector<std::string>& out) {
  initialize();
  out.clear();
  readList("dico.pos", false, out);
}

void DvmNativeResource::getSubstKeywords(std::vector<std::string>& out) {
  initialize();
  out.clear();
  readList("subs.kw", false, out);
}

void DvmNativeResource::getFuzzyExcludedTerms(std::vector<std::string>& out) {
  initialize();
  out.clear();
  readList("fuzzyexclude.add", false, out);
}

// The language list comes first and the user list is appended after it. Both are resolved
// separately, so either may come from a different directory.
void DvmNativeResource::getAbbreviationTerms(std::vector<std::string>& out) {
  initialize();
  const std::string fileName = languageWord() + "_abbv.txt";
  out.clear();
  readList(fileName, false, out);
  readList("abbv_usr.txt", false, out);
}

void DvmNativeResource::getNormalizationTerms(std::vector<std::string>& out) {
  initialize();
  const std::string fileName = languageWord() + "_normal.txt";
  out.clear();
  readList(fileName, false, out);
  readList("normal_usr.txt", false, out);
}

// Always null, whatever the group.
IDvmResourceJmaIterator* DvmNativeResource::createJmaIterator(const std::string&) {
  return nullptr;
}

// ------------------------------------------------------------ INI files

Inifile& DvmNativeResource::getRegExpFile() {
  // The flag is set even when the file is missing, so a missing RegExp.ini is not looked for
  // again. This getter does not read the preference file.
  if (!regExpLoaded_) {
    std::string path;
    selectResourceFile(path, "RegExp.ini");
    regExpFile_.loadFile(path.c_str(), false);
    regExpLoaded_ = true;
  }
  return regExpFile_;
}

Inifile& DvmNativeResource::getNormalizationFile() {
  if (!normalizationLoaded_) {
    std::string path;
    selectResourceFile(path, "nonlingnorm.ini");
    // Unlike the other INI files, nonlingnorm.ini is loaded with true as the second argument.
    normalizationFile_.loadFile(path.c_str(), true);
    normalizationLoaded_ = true;
  }
  return normalizationFile_;
}

Inifile& DvmNativeResource::getTextLinkFile() {
  // initialize comes first because the pattern file's name comes from the preference record. This
  // makes the text-link file the one INI getter that can throw the preference errors.
  initialize();
  if (!textLinkLoaded_) {
    const std::string& fileName = prefs_.getTextLinkIniFile();
    // No pattern file named: no patterns.
    if (!fileName.empty()) {
      std::string path;
      selectResourceFile(path, fileName);
      textLinkFile_.loadFile(path.c_str(), false);
    }
    textLinkLoaded_ = true;
  }
  return textLinkFile_;
}

Inifile& DvmNativeResource::getLangIdFile() {
  // Loaded once like the others; a missing file leaves all keys absent, so every
  // language-identifier getter returns its default.
  if (!langIdLoaded_) {
    std::string path;
    selectResourceFile(path, "LangIdentifier.ini");
    langIdFile_.loadFile(path.c_str(), false);
    langIdLoaded_ = true;
  }
  return langIdFile_;
}

// ------------------------------------------------------------ language identifier

bool DvmNativeResource::getLangIdUseFirstSupportedLanguage() {
  // Non-zero means true.
  return getLangIdFile().getValueInt("ALGORITHM", "USE_FIRST_SUPPORTED_LANGUAGE") != 0;
}

const std::string& DvmNativeResource::getLangIdFallbackLanguage() {
  // The member is overwritten only when the key exists. The returned reference stays valid and
  // shows the last value read, or "ignore".
  const char* value = getLangIdFile().getValueString("ALGORITHM", "FALLBACK_LANGUAGE");
  if (value != nullptr) fallbackLanguage_ = value;
  return fallbackLanguage_;
}

int DvmNativeResource::getLangIdNumCharsToTest() {
  const Inifile& file = getLangIdFile();
  // A missing key is detected through getValueString, so only an absent key gives 2048; a present
  // value always goes through getValueInt.
  if (file.getValueString("IDENTIFIER", "NUM_CHARS") == nullptr) return 2048;
  return file.getValueInt("IDENTIFIER", "NUM_CHARS");
}

bool DvmNativeResource::getLangIdVerbose() {
  const Inifile& file = getLangIdFile();
  // Same pattern: false when the key is absent, otherwise non-zero means true.
  if (file.getValueString("MISC", "VERBOSE") == nullptr) return false;
  return file.getValueInt("MISC", "VERBOSE") != 0;
}

const std::string& DvmNativeResource::getLogFile() {
  // Like the fallback language: the member keeps "LangIdentifier.log" until the key is found.
  const char* value = getLangIdFile().getValueString("MISC", "LOGFILE");
  if (value != nullptr) langIdLogFile_ = value;
  return langIdLogFile_;
}

void DvmNativeResource::getLangIdConfFiles(std::vector<std::string>& out) {
  const char* value = getLangIdFile().getValueString("IDENTIFIER", "CONFIGURATION_FILE");
  // The configuration list's name comes from the INI file; it is resolved through the usual
  // directory order and read with comments skipped.
  const std::string fileName = value != nullptr ? value : "LangIdentifierConf.txt";
  out.clear();
  readList(fileName, true, out);
}

// ------------------------------------------------------------ scalar settings

eLang DvmNativeResource::getUserLanguage() { return prefs().getUserLanguage(); }

// Reads the same preference field as getUserLanguage.
eLang DvmNativeResource::getMainLanguage() { return prefs().getUserLanguage(); }

// prefs() initialises first, so this and the other preference-backed getters can throw the
// preference-file errors. The unsigned or wider values are narrowed to int.
int DvmNativeResource::getNumberOfCharPerExtractMin() {
  return static_cast<int>(prefs().getNumberOfCharPerExtractMin());
}

int DvmNativeResource::getNumberOfCharPerExtractMax() {
  return static_cast<int>(prefs().getNumberOfCharPerExtractMax());
}

DVM_TEXTUAL_UNITY DvmNativeResource::getTextualUnity() { return prefs().getTextualUnity(); }

DVM_DOCUMENT_TYPE DvmNativeResource::getDocumentType() { return prefs().getDocumentType(); }

int DvmNativeResource::getMaxWordLength() { return static_cast<int>(prefs().getMaxWordLength()); }

// The engine sizes per-thread structures with it; one slot at least.
int DvmNativeResource::getNbThreads() {
  // Reads the preference file if it has not been read yet, although the answer is always 1.
  initialize();
  return 1;
}

const std::string& DvmNativeResource::getParseSolution() {
  // Returns the shared empty member, a reference valid as long as the resource.
  initialize();
  return emptyText_;
}

int DvmNativeResource::getExtractFrequency() {
  return static_cast<int>(prefs().getExtractFrequency());
}

bool DvmNativeResource::getUpperCaseAlgorithm() { return prefs().getUpperCaseAlgorithm(); }

bool DvmNativeResource::getExtractDigitAsAdjectives() {
  return prefs().getExtractDigitAsAdjectives();
}

bool DvmNativeResource::getExtractEmailsAndUrls() { return prefs().getExtractEmailsAndUrls(); }

bool DvmNativeResource::getExtractNonLingEntities() { return prefs().getExtractNonLingEntities(); }

int DvmNativeResource::getTextEncoding() { return prefs().getTextEncoding(); }

bool DvmNativeResource::getUnitermExtraction() { return prefs().getUnitermExtraction(); }

DVM_XTPATTERN_TYPE DvmNativeResource::getExtractionPatterns() {
  return prefs().getExtractionPatterns();
}

bool DvmNativeResource::getNormalization() { return prefs().getNormalization(); }

bool DvmNativeResource::getFuzzyGrouping() { return prefs().getFuzzyGrouping(); }

bool DvmNativeResource::getPersonGrouping() { return prefs().getPersonGrouping(); }

int DvmNativeResource::getFuzzyGroupingMinChar() {
  return static_cast<int>(prefs().getFuzzyGroupingMinChar());
}

int DvmNativeResource::getNumberOfPlainPermutedWords() {
  return static_cast<int>(prefs().getNumberOfPlainPermutedWords());
}

int DvmNativeResource::getMemorySize() { return static_cast<int>(prefs().getMemorySize()); }

bool DvmNativeResource::getCheckValidFileExtension() {
  return prefs().getCheckValidFileExtension();
}

// Constant answers such as this one skip initialize, so they never throw.
const std::string& DvmNativeResource::getFilteringDirectory() { return emptyText_; }

const std::string& DvmNativeResource::getSortDate() { return emptyText_; }

bool DvmNativeResource::getGermanFiltering() { return prefs().getGermanFiltering(); }

bool DvmNativeResource::getTextLink() { return prefs().getTextLink(); }

const std::string& DvmNativeResource::getTextLinkOutputMode() {
  return prefs().getTextLinkOutputMode();
}

const std::string& DvmNativeResource::getTextLinkOutputFile() {
  return prefs().getTextLinkOutputFile();
}

bool DvmNativeResource::getTextLinkHitOnly() { return prefs().getTextLinkHitOnly(); }

// A constant, not read from the preference record.
bool DvmNativeResource::getTextLinkManageDBL() { return false; }

bool DvmNativeResource::getSaveResultInRepository() { return prefs().getSaveResultInRepository(); }

bool DvmNativeResource::getSaveMatchInRepository() { return prefs().getSaveMatchInRepository(); }

int DvmNativeResource::getTermContainerDepth() { return prefs().getTermContainerDepth(); }

const std::string& DvmNativeResource::getLWHostName() { return prefs().getLWHostName(); }

int DvmNativeResource::getLWPortNumber() { return static_cast<int>(prefs().getLWPortNumber()); }

const std::string& DvmNativeResource::getLWSourceLanguage() {
  return prefs().getLWSourceLanguage();
}

const std::string& DvmNativeResource::getLWTargetLanguage() {
  return prefs().getLWTargetLanguage();
}

int DvmNativeResource::getLWTransAccuracy() {
  return static_cast<int>(prefs().getLWTransAccuracy());
}

const std::string& DvmNativeResource::getLWTranslationDirectory() { return emptyText_; }

bool DvmNativeResource::getLWReuseTrans() { return prefs().getLWReuseTrans(); }

bool DvmNativeResource::getLWSuspendInvalidChar() { return prefs().getLWSuspendInvalidChar(); }

int DvmNativeResource::getLWLinkType() { return static_cast<int>(prefs().getLWLinkType()); }

bool DvmNativeResource::getUseInvalidChars() { return prefs().getUseInvalidChars(); }

const std::string& DvmNativeResource::getInvalidChars() { return prefs().getInvalidChars(); }

// Constant; no file is read.
bool DvmNativeResource::getCreateMinimalModel() { return true; }

bool DvmNativeResource::getOptimiseSpeed() { return true; }

bool DvmNativeResource::getShowJapaneseNativeResult() { return false; }

const std::string& DvmNativeResource::getShowJapaneseNativeResultOutputFile() { return emptyText_; }

void DvmNativeResource::getTextLinkJapaneseAlgorithms(std::vector<std::string>&) {}

void DvmNativeResource::getGroupJapaneseAlgorithms(std::vector<std::string>&) {}

const std::string& DvmNativeResource::getTLAJapaneseSenseMode() { return emptyText_; }

}  // namespace PEMB
