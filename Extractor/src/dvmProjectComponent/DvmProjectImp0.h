// PEMB::DvmProjectImp0: the project hub of one run (see IDvmProject.h for
// the contract of each operation).
//
// Members are made on their first request from the resource current then
// (term typer, special-character managers, non-linguistic entities, token
// delimiter) and released together by uninitialize(); the resource may be
// replaced only while none of them exists. The document processor, the
// repositories and the resource stay until the project is destroyed.
//
// Repositories: an input repository given as a text-model file or document
// is a text-model repository (DvmRepositoryFactory kind 1), owned by the
// project and deleted when replaced or with the project. No other kind of
// repository exists: setInputRepositoryWithXMLBuffer changes nothing,
// setInputRepository drops the input repository and setOutputRepository
// makes and stores the directory and drops the output repository; each then
// throws CException 1003 saying that no such repository exists, so a caller
// never goes on believing one was set.
//
// Directories: setOutputRepositoryDir stores the path even when the
// directory cannot be made and then warns (level 4, code 1202) through the
// callback; setTranslationDir throws 1105 in that case.
//
// Thread-safety: none; lazy creation is not guarded.
#ifndef PEMB_EXTRACTOR_DVMPROJECTIMP0_H_
#define PEMB_EXTRACTOR_DVMPROJECTIMP0_H_

#include <string>

#include "Extractor/src/dvmExtractComponent/TermTyper.h"
#include "Extractor/src/dvmExtractComponent/WordFuzzier.h"
#include "Extractor/src/dvmProjectComponent/IDvmProject.h"
#include "Extractor/src/normalisation/WordNormalizer.h"

namespace xt {
class CSpecialCharManagerProps;
}  // namespace xt

namespace PEMB {

class DvmProjectImp0 : public IDvmProject {
 public:
  explicit DvmProjectImp0(ICallback& callback);
  ~DvmProjectImp0() override;
  DvmProjectImp0(const DvmProjectImp0&) = delete;
  DvmProjectImp0& operator=(const DvmProjectImp0&) = delete;

  void setRootDir(std::string& dir) override { rootDir_ = dir; }
  std::string& getRootDir() override { return rootDir_; }
  void setLogDir(std::string& dir) override { logDir_ = dir; }
  // Derived from the output repository directory while empty: its "/../../log"
  // when that exists, else its "/../.." when that exists, else empty.
  std::string& getLogDir() override;
  void setTranslationDir(std::string& dir) override;
  std::string& getTranslationDir() override { return translationDir_; }

  void setResourceWithXML(std::string& path) override;
  void setResourceWithXML(VORNML& document) override;
  void setResourceWithXMLBuffer(std::string& xmlText) override;
  void setResourceWithNativeFiles(std::string& first, std::string& second,
                                  std::string& third) override;

  void setInputRepositoryWithXML(std::string& path) override;
  void setInputRepositoryWithXML(VORNML& document) override;
  void setInputRepositoryWithXMLBuffer(std::wstring text) override;
  void setInputRepository(std::string& path) override;
  IDvmRepository* setOutputRepository(std::string& path) override;
  void setOutputRepositoryDir(std::string& dir) override;
  void createIndexesOutputRepository() override;
  void closeOutputRepository() override;

  void initialize() override {}
  void uninitialize() override;

  CTermTyper* getTermTyper(TYPE_LOAD_POLICY policy) override;
  CTermTyper* createTermTyper(TYPE_LOAD_POLICY policy) override;
  xt::CAbbreviationManager* getAbbvManager() override;
  xt::CNormalizationManager* getNormalManager() override;
  CNonLingEntities* getNonLingEntities() override;
  bool isNonLingEntity(int typeId) override;
  std::string getNonLingNormalizedForm(const std::string& form, int typeId,
                                       std::string& out) override;
  TokenDelimiter* getTokenDelimiter() override;
  IDocumentProcessor* getDocumentProcessor() override;
  ICallback& getProcessCallback() override { return callback_; }
  bool isHyphenSensitive() override { return true; }
  WordNormalizer* getWordNormalizer() override { return &wordNormalizer_; }
  WordFuzzier* getWordFuzzier() override { return &wordFuzzier_; }
  IDvmResource* getResource() override;
  IDvmRepository* getInputRepository() override { return inputRepository_; }
  IDvmRepository* getOutputRepository() override { return outputRepository_; }
  std::string getOutputRepositoryDir() override { return outputRepositoryDir_; }

 private:
  // Deletes the resource and installs a new one of `kind` (null when the
  // factory gives none).
  IDvmResource* replaceResource(int kind);
  // Deletes the input repository and installs a new one of `kind` (null
  // when the factory gives none).
  IDvmRepository* replaceInputRepository(int kind);
  // Makes the resource's type information, then a loaded typer.
  CTermTyper* makeTermTyper(TYPE_LOAD_POLICY policy);

  CTermTyper* termTyper_ = nullptr;
  xt::CSpecialCharManagerProps* abbreviationProps_ = nullptr;
  xt::CAbbreviationManager* abbreviationManager_ = nullptr;
  xt::CSpecialCharManagerProps* normalisationProps_ = nullptr;
  xt::CNormalizationManager* normalisationManager_ = nullptr;
  CNonLingEntities* nonLingEntities_ = nullptr;
  TokenDelimiter* tokenDelimiter_ = nullptr;
  IDocumentProcessor* documentProcessor_ = nullptr;
  WordNormalizer wordNormalizer_;
  WordFuzzier wordFuzzier_;
  std::string rootDir_;
  std::string outputRepositoryDir_;
  std::string logDir_;
  ICallback& callback_;
  IDvmRepository* inputRepository_ = nullptr;   // owned
  IDvmRepository* outputRepository_ = nullptr;  // owned; no kind makes one yet
  IDvmResource* resource_ = nullptr;
  std::string translationDir_;
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_DVMPROJECTIMP0_H_
