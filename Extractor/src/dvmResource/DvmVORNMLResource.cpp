// Set-up, saving and document lookups of the text-model resource.
#include "Extractor/src/dvmResource/DvmVORNMLResource.h"

#include <boost/pointer_cast.hpp>
#include <cstdint>
#include <cstring>
#include <new>

#include "Extractor/src/dvmPrefComponent/MsgListExtractor.h"
#include "common/CException.h"
#include "common/CMessage.h"
#include "common/FileUtil.h"
#include "common/PathUtil.h"
#include "common/StringUtil.h"
#include "vornml/src/VORNMLDef.h"

namespace PEMB {

namespace {

// The name under which set-up looks for the default document in the given directory, and under
// which saveContextInRepository writes one.
const char kDefaultDocumentName[] = "default_vornml.xml";
// Code shared by the message reported through the callback and the exception thrown when a set-up
// from a document fails.
const int kInvalidVornmlCode = 1180;
// Callers have always been given this line for the set-up failure.
const int kInvalidVornmlLine = 98;

// Copies the bytes with memcpy, so the load works at any alignment and breaks no aliasing rule.
// Byte order does not matter, because both sides are loaded the same way and compared only for
// equality.
std::uint64_t LoadWord(const char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// Exact equality of two names, inline: every setting read passes over a few
// names of the same length ("DocumentSettings", "GroupingSettings"), and a
// library call per name showed in profiles. Words of 8 bytes, the last one
// overlapping its neighbour.
bool SameName(const std::string& a, const std::string& b) {
  // Names of different lengths differ at once, so the word loads below never read past the end of
  // either string.
  const std::size_t size = a.size();
  if (size != b.size()) return false;
  const char* x = a.data();
  const char* y = b.data();
  // Names shorter than one word are compared byte by byte, because an 8-byte load would run past
  // their end.
  if (size < sizeof(std::uint64_t)) {
    for (std::size_t i = 0; i < size; ++i) {
      if (x[i] != y[i]) return false;
    }
    return true;
  }
  // Example: size 12 gives last 4, so the loop compares bytes 0 to 7 and the final load compares
  // bytes 4 to 11. Size 8 gives last 0, so the loop is skipped and one load covers the whole name.
  const std::size_t last = size - sizeof(std::uint64_t);
  for (std::size_t i = 0; i < last; i += sizeof(std::uint64_t)) {
    if (LoadWord(x + i) != LoadWord(y + i)) return false;
  }
  return LoadWord(x + last) == LoadWord(y + last);
}

}  // namespace

// An empty service pointer is a no-op. Objects of that name that do not cast to a parameter
// container are skipped.
void addParamsInTextService(VORNML& document, const std::string& containerName,
                            boost::shared_ptr<TextService_> service) {
  if (!service) return;
  std::vector<boost::shared_ptr<Object_>> found;
  document.findObjectsByName(containerName, OBJECT_PARAMETER_CONTAINER, found);
  for (auto& object : found) {
    auto container = boost::dynamic_pointer_cast<ParameterContainer_>(object);
    if (container) service->parameterContainers.push_back(container);
  }
}

// document_ points at the resource's own documentStore_, and every lookup and set-up goes through
// it.
DvmVORNMLResource::DvmVORNMLResource(ICallback& callback)
    : callback_(callback),
      nbThreadsCache_(0),
      // What an empty document would give, until a set-up reads the real ones.
      userLanguage_(LANG_ENGLISH),
      mainLanguage_(LANG_ENGLISH),
      nbPlainPermutedWords_(3),
      extractNonLingEntities_(true),
      document_(&documentStore_) {}

DvmVORNMLResource::~DvmVORNMLResource() {}

// ------------------------------------------------------------ set-up

void DvmVORNMLResource::setResourceWithXML(std::string& path, std::string& directory) {
  // A separate document: the set-up below may merge it into a default
  // document read into the resource's own, which must never be itself.
  VORNML model;
  // Parse failures are thrown here, outside the try block of the document overload, so they reach
  // the caller as they are and not as code 1180.
  model.parseFromFile(path, ENCODING_WINDOWS_1252);
  setResourceWithXML(model, directory);
}

void DvmVORNMLResource::setResourceWithXMLBuffer(std::string& text, std::string& directory) {
  VORNML model;
  model.parseFromString(text, ENCODING_WINDOWS_1252);
  setResourceWithXML(model, directory);
}

void DvmVORNMLResource::setResourceWithXML(VORNML& model, std::string& directory) {
  try {
    std::string path = buildCompletePath(directory, kDefaultDocumentName);
    // A non-zero answer from UIsExiste is taken as no default document, and the given model is
    // then copied in unchanged.
    if (UIsExiste(path) != 0) {
      *document_ = model;
    } else {
      // The default document is parsed first and the caller's model is merged over it. Both the
      // resource and the caller's model then hold the merged result.
      VORNML merged;
      merged.parseFromFile(path, ENCODING_WINDOWS_1252);
      merged.merge(model, true);
      *document_ = merged;
      model = merged;
    }
    // This call must follow the assignment, because it reads its settings from *document_. A
    // failure here or in initTypeInfo also ends up as code 1180.
    initMembers();
    initTypeInfo();
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    // Any other failure is first reported through the callback as an information message, then
    // thrown with the same code and text.
    std::string text;
    getFilteredErrorCodeToString(kInvalidVornmlCode, text);
    callback_.reportMessage(
        CMessage(kInvalidVornmlCode, CMessage::MSG_INFORMATION, text, "windows-1252"));
    throw CException(kInvalidVornmlCode, text, __FILE__, kInvalidVornmlLine);
  }
}

// The native-file set-up does not apply to this resource and does nothing.
void DvmVORNMLResource::setResourceWithNativeFiles(std::string&, std::string&, std::string&) {}

// Builds a new document holding one extractor service. It gathers shared pointers to the settings
// containers, the language-identifier containers and the abbreviation lexGroups of the resource's
// own document, so the elements are shared, not copied.
void DvmVORNMLResource::saveContextInRepository(std::string& directory) {
  std::string path = buildCompletePath(directory, kDefaultDocumentName);
  VORNML saved;
  boost::shared_ptr<TextService_> service(
      new TextService_(VORNMLDef::_TEXTSERVICE_NAME_EXTRACTOR_STR));

  // Containers are appended in the order of the name list, and for each name in the order the
  // document finds them.
  for (const std::string* name : VORNMLDef::_SETTINGS_CONTAINER_NAMES) {
    addParamsInTextService(*document_, *name, service);
  }
  addParamsInTextService(*document_, VORNMLDef::_PARAMETERS_NAME_LANGIDENTIFIERINI_STR, service);
  addParamsInTextService(*document_, VORNMLDef::_PARAMETERS_NAME_LANGIDENTIFIERCONF_STR, service);

  std::vector<boost::shared_ptr<Object_>> abbreviations;
  document_->findObjectsByRole(VORNMLDef::_PARAM_LEXGROUP_ROLE_ABBREVIATION, OBJECT_LEXGROUP,
                               abbreviations);
  for (auto& object : abbreviations) {
    auto group = boost::dynamic_pointer_cast<lexGroup_>(object);
    if (group) service->lexGroups.push_back(group);
  }

  const std::string& settings = VORNMLDef::_PARAMETERS_NAME_DOCUMENT_SETTINGS_STR;
  // Overwrites only the first value, or appends one when there is none. Any further values stay as
  // they are.
  auto setFirstValue = [](boost::shared_ptr<Parameter_>& parameter, const std::string& value) {
    if (parameter->values.empty()) {
      parameter->values.push_back(value);
    } else {
      parameter->values[0] = value;
    }
  };
  // Language is updated only when it already exists. MainLanguage is added when missing, but
  // addParam changes nothing if DocumentSettings itself is absent.
  boost::shared_ptr<Parameter_> language = getParam(settings, VORNMLDef::_PARAM_NAME_LANGUAGE_STR);
  if (language) setFirstValue(language, LanguageIDToStr(getUserLanguage()));
  // These edits change the resource's own document, because getParam returns the parameter it
  // holds and not a copy.
  std::string mainText = LanguageIDToStr(getLanguage());
  boost::shared_ptr<Parameter_> main = getParam(settings, VORNMLDef::_PARAM_NAME_MAIN_LANGUAGE_STR);
  if (main) {
    setFirstValue(main, mainText);
  } else {
    addParam(settings, VORNMLDef::_PARAM_NAME_MAIN_LANGUAGE_STR, mainText);
  }
  // The parameter index holds values too; it must not answer from before.
  document_->dropIndexes();

  // The written file contains only this service. The resource's document is left in place, apart
  // from the language edits above.
  saved.textServices.push_back(service);
  saved.dropIndexes();
  saved.writeToFile(path);
}

ICallback* DvmVORNMLResource::getProcessCallback() { return &callback_; }

// ------------------------------------------------------------ document access

// The lookups below run many times per record: they walk by reference and
// copy no shared pointer. Nothing is cached, because the caller of a set-up
// shares the document's elements and may change them at any time. The walks
// are file-local so that each getter is one walk, inlined: the exported
// members would be called through the symbol table, one call per level.

namespace {

// Returns the address of the shared pointer stored in the document, so no reference count moves.
// Only the first service with the extractor name is ever used.
const boost::shared_ptr<TextService_>* ExtractorServiceIn(const VORNML& document) {
  const std::string& extractor = VORNMLDef::_TEXTSERVICE_NAME_EXTRACTOR_STR;
  for (const auto& service : document.textServices) {
    if (service && SameName(service->name, extractor)) return &service;
  }
  return nullptr;
}

// Only the first extractor service is searched, and the first container of that name wins. Empty
// entries are skipped.
const boost::shared_ptr<ParameterContainer_>* ContainerIn(const VORNML& document,
                                                          const std::string& name) {
  const boost::shared_ptr<TextService_>* service = ExtractorServiceIn(document);
  if (service) {
    for (const auto& container : (*service)->parameterContainers) {
      if (container && SameName(container->name, name)) return &container;
    }
  }
  return nullptr;
}

// Searches only the first container of that name. A parameter of the same name in a later
// container is never seen.
const boost::shared_ptr<Parameter_>* ParamIn(const VORNML& document, const std::string& container,
                                             const std::string& name) {
  const boost::shared_ptr<ParameterContainer_>* found = ContainerIn(document, container);
  if (found) {
    for (const auto& parameter : (*found)->parameters) {
      if (parameter && SameName(parameter->name, name)) return &parameter;
    }
  }
  return nullptr;
}

// The document keeps the parameter alive, so the reference stays valid.
const std::string& FirstValueIn(const VORNML& document, const std::string& container,
                                const std::string& name, const std::string& defaultValue) {
  // Falls back on defaultValue both when the parameter is missing and when it has no values. The
  // returned reference may then point at the caller's argument, which must outlive its use.
  const boost::shared_ptr<Parameter_>* parameter = ParamIn(document, container, name);
  if (parameter && !(*parameter)->values.empty()) return (*parameter)->values.front();
  return defaultValue;
}

}  // namespace

// Copies the found pointer out, so the caller shares the service with the document.
boost::shared_ptr<TextService_> DvmVORNMLResource::getExtractorService() {
  const boost::shared_ptr<TextService_>* found = ExtractorServiceIn(*document_);
  return found ? *found : boost::shared_ptr<TextService_>();
}

boost::shared_ptr<ParameterContainer_> DvmVORNMLResource::getParamContainer(
    const std::string& name) {
  const boost::shared_ptr<ParameterContainer_>* found = ContainerIn(*document_, name);
  return found ? *found : boost::shared_ptr<ParameterContainer_>();
}

boost::shared_ptr<Parameter_> DvmVORNMLResource::getParam(const std::string& container,
                                                          const std::string& name) {
  const boost::shared_ptr<Parameter_>* found = ParamIn(*document_, container, name);
  return found ? *found : boost::shared_ptr<Parameter_>();
}

bool DvmVORNMLResource::addParam(const std::string& container, const std::string& name,
                                 const std::string& value) {
  const boost::shared_ptr<ParameterContainer_>* found = ContainerIn(*document_, container);
  // When the container is missing, the document is left unchanged.
  if (!found) return false;
  (*found)->addParameter(name, value);
  return true;
}

const std::string& DvmVORNMLResource::getParamStr(const std::string& container,
                                                  const std::string& name,
                                                  const std::string& defaultValue) {
  return FirstValueIn(*document_, container, name, defaultValue);
}

// The default is text and goes through the same conversion as a stored value.
int DvmVORNMLResource::getParamInt(const std::string& container, const std::string& name,
                                   const std::string& defaultValue) {
  return xt::StringUtil::toInt(FirstValueIn(*document_, container, name, defaultValue));
}

bool DvmVORNMLResource::getParamBool(const std::string& container, const std::string& name,
                                     const std::string& defaultValue) {
  // Example: the values "1" and "2" both give true, while "0" gives false.
  return xt::StringUtil::toInt(FirstValueIn(*document_, container, name, defaultValue)) != 0;
}

// out is emptied even when the parameter is missing, so a missing parameter yields an empty list.
void DvmVORNMLResource::loadParamsList(const std::string& container, const std::string& name,
                                       std::vector<std::string>& out) {
  out.clear();
  const boost::shared_ptr<Parameter_>* parameter = ParamIn(*document_, container, name);
  if (parameter) out.assign((*parameter)->values.begin(), (*parameter)->values.end());
}

void DvmVORNMLResource::getLexgroup(std::vector<boost::shared_ptr<lexGroup_>>& out,
                                    const std::string& role, int typeId) {
  // Matching groups are appended without clearing out, so results add up across calls.
  const boost::shared_ptr<TextService_>* service = ExtractorServiceIn(*document_);
  if (!service) return;
  // With user language LANG_ALL, abbreviation groups of every language qualify. Every other role
  // keeps the language filter.
  const bool anyLanguage =
      getUserLanguage() == LANG_ALL && role == VORNMLDef::_PARAM_LEXGROUP_ROLE_ABBREVIATION;
  // Asked only once a group qualifies: without one, a working language that
  // cannot be told must not fail the lookup.
  bool languageKnown = false;
  eLang language = LANG_ALL;
  for (auto& group : (*service)->lexGroups) {
    if (!group || group->role != role) continue;
    // A typeId of -1 accepts groups of any type id.
    if (typeId != -1 && group->typeId != typeId) continue;
    if (!anyLanguage && !languageKnown) {
      language = getLanguage();
      languageKnown = true;
    }
    // Groups whose language differs are skipped, and their order in the document is kept.
    if (anyLanguage || group->lang == language) out.push_back(group);
  }
}

// Unlike getLexgroup, getLanguage is asked again for each group of the right role until one
// matches. The first match wins.
boost::shared_ptr<defGroup_> DvmVORNMLResource::getDefgroup(const std::string& role) {
  const boost::shared_ptr<TextService_>* service = ExtractorServiceIn(*document_);
  if (!service) return boost::shared_ptr<defGroup_>();
  // Non-linguistic entity groups are taken in any language. TLA groups are taken in any language
  // only when the user language is LANG_ALL.
  const bool anyLanguage =
      role == VORNMLDef::_PARAM_DEFGROUP_ROLE_NONLINGUISTIC_ENTITIES_STR ||
      (getUserLanguage() == LANG_ALL && role == VORNMLDef::_PARAM_DEFGROUP_ROLE_TLA_STR);
  for (auto& group : (*service)->defGroups) {
    if (!group || group->role != role) continue;
    if (anyLanguage || group->lang == getLanguage()) return group;
  }
  return boost::shared_ptr<defGroup_>();
}

// Must run after *document_ holds the final document. It overwrites the placeholder values set in
// the constructor.
void DvmVORNMLResource::initMembers() {
  const std::string& settings = VORNMLDef::_PARAMETERS_NAME_DOCUMENT_SETTINGS_STR;
  userLanguage_ = LanguageIDFromStr(getParamStr(settings, VORNMLDef::_PARAM_NAME_LANGUAGE_STR,
                                                VORNMLDef::_DEFAULT_PARAM_VAL_LANGUAGE_STR));
  // MainLanguage is read through ParamIn so that a missing or empty parameter falls back on the
  // user language just read, not on a fixed default.
  const boost::shared_ptr<Parameter_>* main =
      ParamIn(*document_, settings, VORNMLDef::_PARAM_NAME_MAIN_LANGUAGE_STR);
  mainLanguage_ = (main && !(*main)->values.empty()) ? LanguageIDFromStr((*main)->values.front())
                                                     : userLanguage_;
  // A non-numeric value converts to 0, per getParamInt.
  nbPlainPermutedWords_ = getParamInt(VORNMLDef::_PARAMETERS_NAME_GROUP_SETTINGS_STR,
                                      VORNMLDef::_PARAM_NAME_NB_PLAIN_PERMUTED_WORDS_STR,
                                      VORNMLDef::_DEFAULT_PARAM_VAL_NB_PLAIN_PERMUTED_WORDS_STR);
  extractNonLingEntities_ = getParamBool(VORNMLDef::_PARAMETERS_NAME_EXTRACT_SETTINGS_STR,
                                         VORNMLDef::_PARAM_NAME_EXTRACT_NON_LING_STR,
                                         VORNMLDef::_DEFAULT_PARAM_VAL_EXTRACT_NON_LING_STR);
}

}  // namespace PEMB
