/*
 * Implements the part of the resource that does not depend on where the settings come from: the
 * working language, the longest extracted term, the type table, the one-parse-solution rule and
 * the dictionary paths. Language answers go through the concrete resource's virtual getters, so
 * getLanguage and the methods calling it can report message 1181 and throw. The type maps are
 * filled only by initTypeInfo, which must run before the type lookups can give anything but their
 * unknown answers.
 */
#include "Extractor/src/dvmResource/IDvmResource.h"

#include <memory>

#include "Extractor/src/dvmPrefComponent/MsgListExtractor.h"
#include "common/CException.h"
#include "common/CMessage.h"
#include "common/FileUtil.h"
#include "common/StringUtil.h"
#include "vornml/src/VORNMLDef.h"

namespace PEMB {

namespace {

// Static arrays, so the pointers handed out for unknown ids stay valid for the life of the
// program.
const char kUnknownTypeCode[] = "U";
const char kUnknownTypeName[] = "Unknown";

}  // namespace

// No language is forced at first; LANG_ALL only fills the field until setLanguage sets it.
IDvmResource::IDvmResource() : languageForced_(false), forcedLanguage_(LANG_ALL) {}

IDvmResource::~IDvmResource() {}

eLang IDvmResource::getLanguage() {
  if (languageForced_) return forcedLanguage_;
  eLang main = getMainLanguage();
  if (main != LANG_TRANSLATED) return main;
  const std::string& target = getLWTargetLanguage();
  // Translated input is worked on as English, whatever the target names.
  if (getLanguageFromLWLanguageCode(target) != 13) return LANG_ENGLISH;
  // The same text goes to the callback, when there is one, and into the exception.
  std::string text = messageText(1181) + " (" + target + ")";
  if (ICallback* callback = getProcessCallback()) {
    callback->reportMessage(CMessage(1181, CMessage::MSG_INFORMATION, text, "windows-1252"));
  }
  throw CException(1181, text, __FILE__, __LINE__);
}

int IDvmResource::getExtractMaxWords() {
  // Dynamic patterns give 10 words before the language is read. Otherwise French, Spanish,
  // Portuguese and Italian give 5, and every other language gives 6.
  if (getExtractionPatterns() == DVM_XTPATTERN_DYNAMIC) return 10;
  switch (getLanguage()) {
    case LANG_FRENCH:
    case LANG_SPANISH:
    case LANG_PORTUGUESE:
    case LANG_ITALIAN:
      return 5;
    default:
      return 6;
  }
}

void IDvmResource::setLanguage(eLang language) {
  // The message is reported before the flag is set, and the language is forced even when there is
  // no callback.
  std::string text = messageText(1297) + " (" + LanguageIDToStr(language) + ")";
  if (ICallback* callback = getProcessCallback()) {
    callback->reportMessage(CMessage(1297, CMessage::MSG_INFORMATION, text, "windows-1252"));
  }
  languageForced_ = true;
  forcedLanguage_ = language;
}

void IDvmResource::initTypeInfo() {
  // unique_ptr deletes the iterator on every exit, and a null iterator leaves the tables as they
  // are.
  std::unique_ptr<IDvmResourceTypeIterator> it(createTypeIterator());
  if (!it) return;
  while (it->hasMore()) {
    IDvmResourceType* type = it->next();
    if (!type) continue;
    DvmTypeInfo info{type->getId(), type->getCode(), type->getName()};
    // emplace keeps the entry already there: the first type wins.
    typesById_.emplace(info.id, info);
    // Only one-character codes enter the code map, so getUniqTypeId answers -1 for a longer code
    // even when its type is known.
    if (info.code.size() == 1) typesByCode_.emplace(info.code, info);
    typesByName_.emplace(info.name, info);
  }
}

const char* IDvmResource::getTypeCode(int typeId) const {
  auto found = typesById_.find(typeId);
  return found == typesById_.end() ? kUnknownTypeCode : found->second.code.c_str();
}

const char* IDvmResource::getTypeName(int typeId) const {
  auto found = typesById_.find(typeId);
  return found == typesById_.end() ? kUnknownTypeName : found->second.name.c_str();
}

bool IDvmResource::isValidTypeId(int typeId) const { return typesById_.count(typeId) != 0; }

int IDvmResource::getUniqTypeId(const std::string& code) const {
  auto found = typesByCode_.find(code);
  return found == typesByCode_.end() ? -1 : found->second.id;
}

int IDvmResource::getUniqTypeIdByName(const std::string& name) const {
  auto found = typesByName_.find(name);
  return found == typesByName_.end() ? -1 : found->second.id;
}

bool IDvmResource::isOneParseSolution() {
  // Every check that rules out one pass runs before the minimal-model flag. With text links on and
  // an "auto" solution, the answer is false even for a minimal model.
  if (getLanguage() == LANG_JAPANESE) return false;
  if (getUserLanguage() == LANG_ALL) return false;
  if (getTextLink() && getFuzzyGrouping()) return false;
  if (getDocumentType() == DVM_DOCUMENT_TYPE_STRUCTURED_TEXT) return false;
  // A copy: the getters of the flags below may rewrite the referenced text.
  const std::string parseSolution = getParseSolution();
  if (getTextLink() && parseSolution == VORNMLDef::_PARSE_SOLUTION_AUTO_STR) return false;
  if (getCreateMinimalModel()) return true;
  return parseSolution == VORNMLDef::_PARSE_SOLUTION_1PASS_STR ||
         parseSolution == VORNMLDef::_PARSE_SOLUTION_AUTO_STR;
}

std::string IDvmResource::getCompiledLanguageDictionary(const std::string& directory,
                                                        eLang language) {
  return buildCompletePath(buildCompletePath(directory, "dic"),
                           getLanguageNameForNativeFile(language) + ".ext");
}

std::string IDvmResource::getSourceLanguageDictionary(const std::string& directory,
                                                      eLang language) {
  return buildCompletePath(buildCompletePath(directory, "dic"),
                           getLanguageNameForNativeFile(language) + ".txt");
}

std::string IDvmResource::getCompiledTypeDictionary(const std::string& directory,
                                                    const std::string& typeName) {
  // Type names come from resource documents and files: one that could climb
  // out of "dic" or name another directory is refused.
  if (typeName.find('/') != std::string::npos || typeName.find('\\') != std::string::npos ||
      typeName.find("..") != std::string::npos) {
    throw CException(
        1180,
        messageText(1180) + ": the type name \"" + typeName + "\" cannot name a dictionary file",
        __FILE__, __LINE__);
  }
  // Lower-casing comes after the check, so "Person" becomes "person", then "name", giving
  // <directory>/dic/name.ext.
  std::string word = xt::StringUtil::tolower(typeName);
  if (word == "person") word = "name";
  return buildCompletePath(buildCompletePath(directory, "dic"), word + ".ext");
}

}  // namespace PEMB
