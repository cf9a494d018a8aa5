// The scalar settings of the text-model resource.
#include "Extractor/src/dvmResource/DvmVORNMLResource.h"
#include "common/StringUtil.h"
#include "vornml/src/VORNMLDef.h"

namespace PEMB {

namespace {

typedef VORNMLDef D;

// Each helper returns a reference to the named section constant, so the getters below name their
// section briefly without building a string.
const std::string& documentSettings() { return D::_PARAMETERS_NAME_DOCUMENT_SETTINGS_STR; }
const std::string& extractSettings() { return D::_PARAMETERS_NAME_EXTRACT_SETTINGS_STR; }
const std::string& groupSettings() { return D::_PARAMETERS_NAME_GROUP_SETTINGS_STR; }
const std::string& indexSettings() { return D::_PARAMETERS_NAME_INDEX_SETTINGS_STR; }
const std::string& translationSettings() { return D::_PARAMETERS_NAME_TRANSLATION_SETTINGS_STR; }
const std::string& langIdIni() { return D::_PARAMETERS_NAME_LANGIDENTIFIERINI_STR; }

}  // namespace

// ------------------------------------------------------------ language identifier

bool DvmVORNMLResource::getLangIdUseFirstSupportedLanguage() {
  // The language-identifier settings all come from one section. Each getter passes the section,
  // the parameter name and a default given as text, even for bool and int settings, to
  // getParamBool, getParamInt or getParamStr.
  return getParamBool(langIdIni(), D::_PARAM_NAME_USE_FIRST_SUPPORTED_LANGUAGE_STR,
                      D::_DEFAULT_PARAM_VAL_USE_FIRST_SUPPORTED_LANGUAGE_STR);
}

const std::string& DvmVORNMLResource::getLangIdFallbackLanguage() {
  return getParamStr(langIdIni(), D::_PARAM_NAME_FALLBACK_LANGUAGE_STR,
                     D::_DEFAULT_PARAM_VAL_FALLBACK_LANGUAGE_STR);
}

int DvmVORNMLResource::getLangIdNumCharsToTest() {
  return getParamInt(langIdIni(), D::_PARAM_NAME_NUM_CHARS_STR,
                     D::_DEFAULT_PARAM_VAL_NUM_CHARS_STR);
}

bool DvmVORNMLResource::getLangIdVerbose() {
  return getParamBool(langIdIni(), D::_PARAM_NAME_VERBOSE_STR, D::_DEFAULT_PARAM_VAL_VERBOSE_STR);
}

const std::string& DvmVORNMLResource::getLogFile() {
  return getParamStr(langIdIni(), D::_PARAM_NAME_LOGFILE_STR, D::_DEFAULT_PARAM_VAL_LOGFILE_STR);
}

// ------------------------------------------------------------ document settings

eLang DvmVORNMLResource::getUserLanguage() { return userLanguage_; }

// A language forced through setLanguage replaces the configured main language. getLanguage checks
// the same flag first, so a forced language also bypasses its translation handling.
eLang DvmVORNMLResource::getMainLanguage() {
  return isLanguageForced() ? getForcedLanguage() : mainLanguage_;
}

int DvmVORNMLResource::getNumberOfCharPerExtractMin() {
  // Read from the document settings on every call; this value is not cached.
  return getParamInt(documentSettings(), D::_PARAM_NAME_MIN_CHAR_PER_EXTRACT_STR,
                     D::_DEFAULT_PARAM_VAL_MIN_CHAR_PER_EXTRACT_STR);
}

int DvmVORNMLResource::getNumberOfCharPerExtractMax() {
  // The configured maximum is kept only when it is at least 1 and above the minimum. With a
  // minimum of 20, 80 is kept, while 0, -5 or 15 fall back to the default. The minimum is read
  // only when the first test passes.
  int configured = getParamInt(documentSettings(), D::_PARAM_NAME_MAX_CHAR_PER_EXTRACT_STR,
                               D::_DEFAULT_PARAM_VAL_MAX_CHAR_PER_EXTRACT_STR);
  // Compared as signed numbers: a negative value must not pass as a huge
  // unsigned one.
  if (configured >= 1 && configured > getNumberOfCharPerExtractMin()) return configured;
  // The default is parsed from its text constant on each fallback and is not compared with the
  // minimum.
  return xt::StringUtil::toInt(D::_DEFAULT_PARAM_VAL_MAX_CHAR_PER_EXTRACT_STR);
}

DVM_TEXTUAL_UNITY DvmVORNMLResource::getTextualUnity() {
  // The stored integer becomes the enum value directly, the same way as in getDocumentType and
  // getExtractionPatterns.
  return static_cast<DVM_TEXTUAL_UNITY>(getParamInt(documentSettings(),
                                                    D::_PARAM_NAME_TEXTUAL_UNITY_STR,
                                                    D::_DEFAULT_PARAM_VAL_TEXTUAL_UNITY_STR));
}

DVM_DOCUMENT_TYPE DvmVORNMLResource::getDocumentType() {
  return static_cast<DVM_DOCUMENT_TYPE>(getParamInt(documentSettings(),
                                                    D::_PARAM_NAME_DOCUMENT_TYPE_STR,
                                                    D::_DEFAULT_PARAM_VAL_DOCUMENT_TYPE_STR));
}

// ------------------------------------------------------------ extraction settings

int DvmVORNMLResource::getMaxWordLength() {
  return getParamInt(extractSettings(), D::_PARAM_NAME_MAX_WORD_LENGTH_STR,
                     D::_DEFAULT_PARAM_VAL_MAX_WORD_LENGTH_STR);
}

int DvmVORNMLResource::getNbThreads() {
  // A value of 0 in nbThreadsCache_ means the count has not been worked out yet; after the first
  // full pass it holds 1 and later calls return at once. If getLanguage throws, the cache stays 0
  // and the next call repeats the check.
  if (nbThreadsCache_ == 0) {
    // The configured count is read but the engine runs on one thread; the
    // language check still has to pass.
    getParamInt(extractSettings(), D::_PARAM_NAME_NB_THREADS_STR,
                D::_DEFAULT_PARAM_VAL_NB_THREADS_STR);
    getLanguage();
    nbThreadsCache_ = 1;
  }
  return nbThreadsCache_;
}

const std::string& DvmVORNMLResource::getParseSolution() {
  // The default is the automatic solution, which isOneParseSolution compares against both when
  // text links are on and at the end.
  return getParamStr(extractSettings(), D::_PARAM_NAME_PARSE_SOLUTION_STR,
                     D::_PARSE_SOLUTION_AUTO_STR);
}

int DvmVORNMLResource::getExtractFrequency() {
  return getParamInt(extractSettings(), D::_PARAM_NAME_XTR_FREQ_THRESHOLD_STR,
                     D::_DEFAULT_PARAM_VAL_XTR_FREQ_THRESHOLD_STR);
}

bool DvmVORNMLResource::getUpperCaseAlgorithm() {
  return getParamBool(extractSettings(), D::_PARAM_NAME_UPPER_CASE_STR,
                      D::_DEFAULT_PARAM_VAL_UPPER_CASE_STR);
}

bool DvmVORNMLResource::getExtractDigitAsAdjectives() {
  return getParamBool(extractSettings(), D::_PARAM_NAME_EXTRACT_DIGIT_STR,
                      D::_DEFAULT_PARAM_VAL_EXTRACT_DIGIT_STR);
}

bool DvmVORNMLResource::getExtractEmailsAndUrls() {
  return getParamBool(extractSettings(), D::_PARAM_NAME_EXTRACT_MAIL_URL_STR,
                      D::_DEFAULT_PARAM_VAL_EXTRACT_MAIL_URL_STR);
}

// Returns a stored field rather than reading the settings.
bool DvmVORNMLResource::getExtractNonLingEntities() { return extractNonLingEntities_; }

int DvmVORNMLResource::getTextEncoding() {
  // The name reference is used at once, before any other read can change it, and
  // getEncodingIdFromName maps it to an id.
  const std::string& name = getParamStr(documentSettings(), D::_PARAM_NAME_TEXT_ENCODING_STR,
                                        D::_DEFAULT_PARAM_VAL_TEXT_ENCODING_STR);
  return getEncodingIdFromName(name);
}

bool DvmVORNMLResource::getUnitermExtraction() {
  return getParamBool(extractSettings(), D::_PARAM_NAME_EXTRACT_UNITERMS_STR,
                      D::_DEFAULT_PARAM_VAL_EXTRACT_UNITERMS_STR);
}

DVM_XTPATTERN_TYPE DvmVORNMLResource::getExtractionPatterns() {
  return static_cast<DVM_XTPATTERN_TYPE>(
      getParamInt(extractSettings(), D::_PARAM_NAME_EXTRACTION_PATTERNS_STR,
                  D::_DEFAULT_PARAM_VAL_EXTRACTION_PATTERNS_STR));
}

bool DvmVORNMLResource::getNormalization() {
  return getParamBool(extractSettings(), D::_PARAM_NAME_NORMALIZATION_STR,
                      D::_DEFAULT_PARAM_VAL_NORMALIZATION_STR);
}

// ------------------------------------------------------------ grouping settings

bool DvmVORNMLResource::getFuzzyGrouping() {
  // The grouping settings share one section. Fuzzy grouping combined with text links is one of the
  // cases that rule out one pass in isOneParseSolution.
  return getParamBool(groupSettings(), D::_PARAM_NAME_FUZZY_GROUPING_STR,
                      D::_DEFAULT_PARAM_VAL_FUZZY_GROUPING_STR);
}

bool DvmVORNMLResource::getPersonGrouping() {
  return getParamBool(groupSettings(), D::_PARAM_NAME_PERSON_GROUPING_STR,
                      D::_DEFAULT_PARAM_VAL_PERSON_GROUPING_STR);
}

int DvmVORNMLResource::getFuzzyGroupingMinChar() {
  return getParamInt(groupSettings(), D::_PARAM_NAME_FUZZY_GROUPING_MIN_CHAR_STR,
                     D::_DEFAULT_PARAM_VAL_FUZZY_GROUPING_MIN_CHAR_STR);
}

// Like getUserLanguage, this returns a stored field rather than reading the settings.
int DvmVORNMLResource::getNumberOfPlainPermutedWords() { return nbPlainPermutedWords_; }

// A constant 0, whatever the document holds.
int DvmVORNMLResource::getMemorySize() { return 0; }

bool DvmVORNMLResource::getCheckValidFileExtension() {
  // This and the three getters after it read the document settings section, not the grouping one.
  return getParamBool(documentSettings(), D::_PARAM_NAME_CHECK_VALID_EXTENSION_STR,
                      D::_DEFAULT_PARAM_VAL_CHECK_VALID_EXTENSION_STR);
}

const std::string& DvmVORNMLResource::getFilteringDirectory() {
  return getParamStr(documentSettings(), D::_PARAM_NAME_FILTERING_DIR_STR,
                     D::_DEFAULT_PARAM_VAL_FILTERING_DIR_STR);
}

const std::string& DvmVORNMLResource::getSortDate() {
  return getParamStr(documentSettings(), D::_PARAM_NAME_SORT_DATE_STR,
                     D::_DEFAULT_PARAM_VAL_SORT_DATE_STR);
}

bool DvmVORNMLResource::getGermanFiltering() {
  return getParamBool(documentSettings(), D::_PARAM_NAME_GERMAN_FILTERING_STR,
                      D::_DEFAULT_PARAM_VAL_GERMAN_FILTERING_STR);
}

// ------------------------------------------------------------ text links

bool DvmVORNMLResource::getTextLink() {
  // The text-link settings sit in the index settings section. isOneParseSolution reads this flag
  // twice, with fuzzy grouping and with the parse solution.
  return getParamBool(indexSettings(), D::_PARAM_NAME_APPLY_TLA, D::_DEFAULT_PARAM_VAL_APPLY_TLA);
}

const std::string& DvmVORNMLResource::getTextLinkOutputMode() {
  return getParamStr(indexSettings(), D::_PARAM_NAME_TLA_OUTPUT_MODE,
                     D::_DEFAULT_PARAM_VAL_TLA_OUTPUT_MODE);
}

const std::string& DvmVORNMLResource::getTextLinkOutputFile() {
  return getParamStr(indexSettings(), D::_PARAM_NAME_TLA_OUTPUT_FILE,
                     D::_DEFAULT_PARAM_VAL_TLA_OUTPUT_FILE);
}

bool DvmVORNMLResource::getTextLinkHitOnly() {
  return getParamBool(indexSettings(), D::_PARAM_NAME_TLA_HIT_ONLY,
                      D::_DEFAULT_PARAM_VAL_TLA_HIT_ONLY);
}

bool DvmVORNMLResource::getTextLinkManageDBL() {
  return getParamBool(indexSettings(), D::_PARAM_NAME_TLA_MANAGE_DBL,
                      D::_DEFAULT_PARAM_VAL_TLA_MANAGE_DBL);
}

bool DvmVORNMLResource::getSaveResultInRepository() {
  // Result saving is read from the extraction settings, although it is listed among the text-link
  // getters.
  return getParamBool(extractSettings(), D::_PARAM_NAME_SAVE_RESULT_IN_REPOSITORY,
                      D::_DEFAULT_PARAM_VAL_SAVE_RESULT_IN_REPOSITORY_STR);
}

bool DvmVORNMLResource::getSaveMatchInRepository() {
  // Any text-link output mode turns match saving off, whatever the setting says. An empty mode
  // reads the flag, while any non-empty mode gives false without reading it.
  if (!getTextLinkOutputMode().empty()) return false;
  return getParamBool(extractSettings(), D::_PARAM_NAME_SAVE_MATCH_IN_REPOSITORY,
                      D::_DEFAULT_PARAM_VAL_SAVE_MATCH_IN_REPOSITORY_STR);
}

int DvmVORNMLResource::getTermContainerDepth() {
  // Read from the extraction settings with its text default, like the other integer settings.
  return getParamInt(extractSettings(), D::_PARAM_NAME_TERM_CONTAINER_DEPTH,
                     D::_DEFAULT_PARAM_VAL_TERM_CONTAINER_DEPTH_STR);
}

// ------------------------------------------------------------ translation service

const std::string& DvmVORNMLResource::getLWHostName() {
  // The translation-service settings share one section. getLanguage reads the target code from
  // here when the main language is the translated one.
  return getParamStr(translationSettings(), D::_PARAM_NAME_TRANSLATOR_HOSTNAME_STR,
                     D::_DEFAULT_PARAM_VAL_TRANSLATOR_HOSTNAME_STR);
}

int DvmVORNMLResource::getLWPortNumber() {
  return getParamInt(translationSettings(), D::_PARAM_NAME_TRANSLATOR_PORT_STR,
                     D::_DEFAULT_PARAM_VAL_TRANSLATOR_PORT_STR);
}

const std::string& DvmVORNMLResource::getLWSourceLanguage() {
  return getParamStr(translationSettings(), D::_PARAM_NAME_TRANSLATOR_SOURCE_LANGUAGE_STR,
                     D::_DEFAULT_PARAM_VAL_TRANSLATOR_SOURCE_LANGUAGE_STR);
}

const std::string& DvmVORNMLResource::getLWTargetLanguage() {
  return getParamStr(translationSettings(), D::_PARAM_NAME_TRANSLATOR_TARGET_LANGUAGE_STR,
                     D::_DEFAULT_PARAM_VAL_TRANSLATOR_TARGET_LANGUAGE_STR);
}

int DvmVORNMLResource::getLWTransAccuracy() {
  return getParamInt(translationSettings(), D::_PARAM_NAME_TRANSLATION_ACCURACY_STR,
                     D::_DEFAULT_PARAM_VAL_TRANSLATION_ACCURACY_STR);
}

const std::string& DvmVORNMLResource::getLWTranslationDirectory() {
  return getParamStr(translationSettings(), D::_PARAM_NAME_TRANSLATION_DIRECTORY_STR,
                     D::_DEFAULT_PARAM_VAL_FILTERING_DIR_STR);
}

bool DvmVORNMLResource::getLWReuseTrans() {
  return getParamBool(translationSettings(), D::_PARAM_NAME_RE_USE_TRANSLATION_STR,
                      D::_DEFAULT_PARAM_VAL_RE_USE_TRANSLATION_STR);
}

bool DvmVORNMLResource::getLWSuspendInvalidChar() {
  return getParamBool(translationSettings(), D::_PARAM_NAME_SUSPEND_INVALID_CHAR_STR,
                      D::_DEFAULT_PARAM_VAL_SUSPEND_INVALID_CHAR_STR);
}

int DvmVORNMLResource::getLWLinkType() {
  return getParamInt(translationSettings(), D::_PARAM_NAME_LINK_TYPE_STR,
                     D::_DEFAULT_PARAM_VAL_LINK_TYPE_STR);
}

// ------------------------------------------------------------ the rest

bool DvmVORNMLResource::getUseInvalidChars() {
  // getUseInvalidChars switches the stop-character check on or off, and getInvalidChars gives its
  // list as a single string. Both come from the extraction settings.
  return getParamBool(extractSettings(), D::_PARAM_NAME_CHAR_CODES_STOP_STR,
                      D::_DEFAULT_PARAM_VAL_CHAR_CODES_STOP_STR);
}

const std::string& DvmVORNMLResource::getInvalidChars() {
  return getParamStr(extractSettings(), D::_PARAM_NAME_LIST_CHAR_CODES_STOP_STR,
                     D::_DEFAULT_PARAM_VAL_LIST_CHAR_CODES_STOP_STR);
}

bool DvmVORNMLResource::getCreateMinimalModel() {
  // Once the earlier checks in isOneParseSolution have passed, this flag alone makes it answer
  // true.
  return getParamBool(extractSettings(), D::_PARAM_NAME_CREATE_MINIMAL_MODEL_STR,
                      D::_DEFAULT_PARAM_VAL_CREATE_MINIMAL_MODEL_STR);
}

bool DvmVORNMLResource::getOptimiseSpeed() {
  // The speed flag is read from the index settings, not the extraction ones.
  return getParamBool(indexSettings(), D::_PARAM_NAME_OPTIMISE_SPEED_STR,
                      D::_DEFAULT_PARAM_VAL_OPTIMISE_SPEED_STR);
}

bool DvmVORNMLResource::getShowJapaneseNativeResult() {
  // The flag and its output file both come from the extraction settings.
  return getParamBool(extractSettings(), D::_PARAM_NAME_SHOW_JAPANESE_NATIVE_RESULT_STR,
                      D::_DEFAULT_PARAM_VAL_SHOW_JAPANESE_NATIVE_RESULT_STR);
}

const std::string& DvmVORNMLResource::getShowJapaneseNativeResultOutputFile() {
  return getParamStr(extractSettings(), D::_PARAM_NAME_SHOW_JAPANESE_NATIVE_RESULT_OUTPUT_FILE_STR,
                     D::_DEFAULT_PARAM_VAL_SHOW_JAPANESE_NATIVE_RESULT_OUTPUT_FILE_STR);
}

void DvmVORNMLResource::getTextLinkJapaneseAlgorithms(std::vector<std::string>& out) {
  // Both Japanese algorithm lists go through loadParamsList, from the index and grouping sections
  // respectively.
  loadParamsList(indexSettings(), D::_PARAM_NAME_TLA_JAPANESE_ALGORITHMS_STR, out);
}

void DvmVORNMLResource::getGroupJapaneseAlgorithms(std::vector<std::string>& out) {
  loadParamsList(groupSettings(), D::_PARAM_NAME_GROUP_JAPANESE_ALGORITHMS_STR, out);
}

const std::string& DvmVORNMLResource::getTLAJapaneseSenseMode() {
  // The sense mode is read from the index settings as text.
  return getParamStr(indexSettings(), D::_PARAM_NAME_TLA_JAPANESE_SENSE_MODE_STR,
                     D::_DEFAULT_PARAM_VAL_TLA_JAPANESE_SENSE_MODE_STR);
}

}  // namespace PEMB
