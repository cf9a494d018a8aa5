/*
 * Implements the project hub that owns one run's resource, repositories, document processor and
 * the helper objects derived from the resource. Directory setters store paths and create missing
 * directories. Resource and input-repository setters delete the current object and install a new
 * one from a factory. The term typer, special-character managers, non-linguistic entities and
 * token delimiter are built lazily from the current resource through getResource, which throws
 * 1211 when none is set. uninitialize deletes those helpers. The destructor calls it before
 * deleting the resource.
 */
#include "Extractor/src/dvmProjectComponent/DvmProjectImp0.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "Extractor/src/dvmDocumentProcessor/documentProcessor.h"
#include "Extractor/src/dvmExtractComponent/IDvmRepository.h"
#include "Extractor/src/dvmExtractComponent/ResourceTermManagers.h"
#include "Extractor/src/dvmExtractComponent/TokenDelimiter.h"
#include "Extractor/src/dvmPrefComponent/MsgListExtractor.h"
#include "Extractor/src/dvmResource/IDvmResource.h"
#include "Extractor/src/nonling/NonLingEntity.h"
#include "common/CException.h"
#include "common/CMessage.h"

namespace PEMB {

namespace {

// Checks existence only, with no permission test. It is true for a plain file as well as a
// directory.
bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// Creates the directory with every missing parent ('/' or '\' separate the
// parts); true when it exists afterwards.
bool makeDirectories(const std::string& dir) {
  if (dir.empty()) return false;
  std::string path = dir;
  // Backslashes become slashes, so "a\\b" is created as "a/b".
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  // The error_code overloads report failure without throwing. The result comes only from whether a
  // directory is there afterwards.
  std::error_code error;
  std::filesystem::create_directories(path, error);
  return std::filesystem::is_directory(path, error);
}

// Always throws code 1003 with the given wording appended to the stored text, tagged with the
// caller's line.
[[noreturn]] void noSuchRepository(const char* what, int line) {
  throw CException(1003, messageText(1003) + ": no " + what + " repository exists", __FILE__, line);
}

}  // namespace

IDvmProject* DvmProjectFactory::createDvmProject(ICallback& callback, int) {
  return new DvmProjectImp0(callback);
}

DvmProjectImp0::DvmProjectImp0(ICallback& callback) : callback_(callback) {}

DvmProjectImp0::~DvmProjectImp0() {
  // Runs first so that everything built from the resource is gone before the resource itself is
  // deleted below.
  uninitialize();
  delete documentProcessor_;
  delete inputRepository_;
  delete outputRepository_;
  delete resource_;
}

// ------------------------------------------------------------ directories

std::string& DvmProjectImp0::getLogDir() {
  // A non-empty value is cached, whether set by setLogDir or derived. If neither candidate exists,
  // it stays empty and is computed again on the next call. With "/p/run/out", the candidates are
  // "/p/run/out/../../log" and then "/p/run/out/../..".
  if (!logDir_.empty()) return logDir_;
  const std::string log = outputRepositoryDir_ + "/../../log";
  const std::string up = outputRepositoryDir_ + "/../..";
  if (exists(log)) {
    logDir_ = log;
  } else if (exists(up)) {
    logDir_ = up;
  }
  return logDir_;
}

void DvmProjectImp0::setTranslationDir(std::string& dir) {
  // Stored before the checks, so the path stays set even when creation fails and 1105 is thrown.
  translationDir_ = dir;
  if (exists(dir)) return;
  if (!makeDirectories(dir)) {
    std::printf("Fail creating translation directory: %s\n", dir.c_str());
    throw CException(1105, messageText(1105), __FILE__, __LINE__);
  }
}

void DvmProjectImp0::setOutputRepositoryDir(std::string& dir) {
  // The path is kept either way; the warning tells the caller that the
  // results below it will not be written.
  if (!exists(dir) && !makeDirectories(dir)) {
    callback_.reportMessage(
        CMessage(1202, CMessage::MSG_WARNING, messageText(1202) + ": " + dir, kMessageEncoding));
  }
  outputRepositoryDir_ = dir;
}

// ------------------------------------------------------------ resource

IDvmResource* DvmProjectImp0::replaceResource(int kind) {
  delete resource_;
  // Cleared before the factory call so that a throw from the factory cannot leave a pointer to the
  // deleted resource.
  resource_ = nullptr;
  resource_ = DvmResourceFactory::createDvmResource(callback_, static_cast<DVM_RESOURCE>(kind));
  return resource_;
}

void DvmProjectImp0::setResourceWithXML(std::string& path) {
  // When the factory gives no resource, the project is left with none and getResource will throw
  // 1211.
  if (IDvmResource* resource = replaceResource(DVM_RESOURCE_VORNML)) {
    resource->setResourceWithXML(path, rootDir_);
  }
}

void DvmProjectImp0::setResourceWithXML(VORNML& document) {
  if (IDvmResource* resource = replaceResource(DVM_RESOURCE_VORNML)) {
    resource->setResourceWithXML(document, rootDir_);
  }
}

void DvmProjectImp0::setResourceWithXMLBuffer(std::string& xmlText) {
  if (IDvmResource* resource = replaceResource(DVM_RESOURCE_VORNML)) {
    resource->setResourceWithXMLBuffer(xmlText, rootDir_);
  }
}

void DvmProjectImp0::setResourceWithNativeFiles(std::string& first, std::string& second,
                                                std::string& third) {
  if (IDvmResource* resource = replaceResource(DVM_RESOURCE_NATIVE_FILES)) {
    resource->setResourceWithNativeFiles(first, second, third);
  }
}

IDvmResource* DvmProjectImp0::getResource() {
  if (resource_ == nullptr) {
    throw CException(1211, messageText(1211), __FILE__, __LINE__);
  }
  return resource_;
}

// ------------------------------------------------------------ repositories

IDvmRepository* DvmProjectImp0::replaceInputRepository(int kind) {
  delete inputRepository_;
  // Cleared before the factory call for the same reason as in replaceResource.
  inputRepository_ = nullptr;
  inputRepository_ = DvmRepositoryFactory::createRepository(callback_, kind);
  return inputRepository_;
}

void DvmProjectImp0::setInputRepositoryWithXML(std::string& path) {
  if (IDvmRepository* repository = replaceInputRepository(1)) repository->setRepository(path);
}

void DvmProjectImp0::setInputRepositoryWithXML(VORNML& document) {
  if (IDvmRepository* repository = replaceInputRepository(1)) repository->setRepository(document);
}

// Throws without touching the current input repository.
void DvmProjectImp0::setInputRepositoryWithXMLBuffer(std::wstring) {
  noSuchRepository("XML-text input", __LINE__);
}

void DvmProjectImp0::setInputRepository(std::string&) {
  // Kind 0 gives none: the project is left without an input repository.
  replaceInputRepository(0);
  noSuchRepository("stored input", __LINE__);
}

IDvmRepository* DvmProjectImp0::setOutputRepository(std::string& path) {
  // The directory is stored, and created if possible, before the repository is replaced, so it
  // stays set even when the throw below follows.
  setOutputRepositoryDir(path);
  delete outputRepository_;
  outputRepository_ = DvmRepositoryFactory::createRepository(callback_, 0);
  // The previous repository is already deleted, and the member now holds the factory's null
  // result.
  if (outputRepository_ == nullptr) noSuchRepository("output", __LINE__);
  return outputRepository_;
}

void DvmProjectImp0::createIndexesOutputRepository() {
  // Does nothing when no output repository is set.
  if (outputRepository_ != nullptr) outputRepository_->createIndexes();
}

void DvmProjectImp0::closeOutputRepository() {
  // The resource saves its context under the output directory before the repository is closed.
  // Either step is skipped when its object is missing.
  if (resource_ != nullptr) resource_->saveContextInRepository(outputRepositoryDir_);
  if (outputRepository_ != nullptr) outputRepository_->closeRepository();
}

// ------------------------------------------------------------ members

void DvmProjectImp0::uninitialize() {
  // Each pointer is cleared after deletion, so a second call, such as from the destructor, deletes
  // nothing twice.
  delete termTyper_;
  termTyper_ = nullptr;
  delete abbreviationManager_;
  abbreviationManager_ = nullptr;
  delete abbreviationProps_;
  abbreviationProps_ = nullptr;
  delete normalisationManager_;
  normalisationManager_ = nullptr;
  delete normalisationProps_;
  normalisationProps_ = nullptr;
  delete nonLingEntities_;
  nonLingEntities_ = nullptr;
  delete tokenDelimiter_;
  tokenDelimiter_ = nullptr;
}

CTermTyper* DvmProjectImp0::makeTermTyper(TYPE_LOAD_POLICY policy) {
  IDvmResource& resource = *getResource();
  resource.initTypeInfo();
  CTermTyper* typer = new CTermTyper(resource, policy);
  // If loading throws, the typer is deleted and the exception passed on, so nothing is leaked and
  // no half-loaded typer is returned.
  try {
    typer->load(rootDir_);
  } catch (...) {
    delete typer;
    throw;
  }
  return typer;
}

CTermTyper* DvmProjectImp0::getTermTyper(TYPE_LOAD_POLICY policy) {
  // The cached typer is reused only for the same load policy. Any other policy deletes it and
  // builds a new one.
  if (termTyper_ != nullptr && termTyper_->getLoadPolicy() == policy) return termTyper_;
  delete termTyper_;
  // Cleared first so that a failure in makeTermTyper leaves no pointer to the deleted typer.
  termTyper_ = nullptr;
  termTyper_ = makeTermTyper(policy);
  return termTyper_;
}

CTermTyper* DvmProjectImp0::createTermTyper(TYPE_LOAD_POLICY policy) {
  // The project keeps no pointer to this typer, unlike the one from getTermTyper.
  return makeTermTyper(policy);
}

namespace {

// Makes the properties for the language, then the manager over them, stored
// before its initialize.
template <class Manager>
Manager* makeManager(int language, xt::CSpecialCharManagerProps*& props, Manager*& manager) {
  // Both objects are written into the caller's members before initialize runs. If initialize
  // throws, they are still reachable and deleted by uninitialize.
  props = new xt::CSpecialCharManagerProps(language);
  manager = new Manager(props);
  manager->initialize();
  return manager;
}

}  // namespace

xt::CAbbreviationManager* DvmProjectImp0::getAbbvManager() {
  if (abbreviationManager_ != nullptr) return abbreviationManager_;
  return makeManager(getResource()->getLanguage(), abbreviationProps_, abbreviationManager_);
}

xt::CNormalizationManager* DvmProjectImp0::getNormalManager() {
  if (normalisationManager_ != nullptr) return normalisationManager_;
  return makeManager(getResource()->getLanguage(), normalisationProps_, normalisationManager_);
}

CNonLingEntities* DvmProjectImp0::getNonLingEntities() {
  if (nonLingEntities_ == nullptr) {
    IDvmResource& resource = *getResource();
    nonLingEntities_ = new CNonLingEntities(resource);
    nonLingEntities_->initialize();
  }
  return nonLingEntities_;
}

bool DvmProjectImp0::isNonLingEntity(int typeId) {
  // Short-circuit: the entities are built only when the resource enables non-linguistic
  // extraction.
  return getResource()->getExtractNonLingEntities() &&
         getNonLingEntities()->isNonLingEntity(typeId);
}

std::string DvmProjectImp0::getNonLingNormalizedForm(const std::string& form, int typeId,
                                                     std::string& out) {
  // A negative result from normalize, or extraction being off, clears out. The returned copy is
  // then empty.
  if (getResource()->getExtractNonLingEntities() &&
      getNonLingEntities()->normalize(typeId, form, out) >= 0) {
    return out;
  }
  out.clear();
  return out;
}

TokenDelimiter* DvmProjectImp0::getTokenDelimiter() {
  if (tokenDelimiter_ == nullptr) {
    IDvmResource& resource = *getResource();
    // The abbreviation manager is always built. The normalization manager is built only when the
    // resource enables normalization.
    xt::CAbbreviationManager* abbreviations = getAbbvManager();
    xt::CNormalizationManager* normalisation =
        resource.getNormalization() ? getNormalManager() : nullptr;
    tokenDelimiter_ =
        new TokenDelimiter(resource.getMainLanguage(), "", abbreviations, normalisation);
    tokenDelimiter_->init();
  }
  return tokenDelimiter_;
}

IDocumentProcessor* DvmProjectImp0::getDocumentProcessor() {
  if (documentProcessor_ == nullptr) {
    documentProcessor_ = DocumentProcessorFactory::createDocumentProcessor();
    // The callback and root directory are passed only when the processor is first made. A later
    // setRootDir does not reach an existing processor.
    documentProcessor_->init(&callback_, true);
    documentProcessor_->setRootDir(rootDir_.c_str());
  }
  return documentProcessor_;
}

}  // namespace PEMB
