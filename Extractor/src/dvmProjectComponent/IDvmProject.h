// PEMB::IDvmProject: the project hub of one engine run, through which every
// engine component reaches the run's shared pieces: the linguistic resource,
// the caller's callback, the working directories, the input and output
// result repositories, the term typer, the special-character managers, the
// non-linguistic entities, the token delimiter, the document processor, the
// word normaliser and the fuzzy-key maker.
//
// Ownership: the caller of the factory owns the project. The project owns
// every member it hands out (the resource, the repositories, the cached term
// typer, the managers, the document processor); createTermTyper's result is
// the caller's. The callback is the caller's and outlives the project.
// Apart from the resource and the repositories, which the caller installs,
// members are made on their first request.
//
// Calling order: directories and resource first; the document processor
// reads the root directory once, when it is made.
//
// Thread-safety: none; lazy creation is not guarded.
//
// Errors: getResource() without a resource, and every operation that needs
// it, throws PEMB::CException 1211 "Problem initializing extractor";
// setTranslationDir throws 1105 when the directory cannot be made. Other
// exceptions of the members pass unchanged.
#ifndef PEMB_EXTRACTOR_IDVMPROJECT_H_
#define PEMB_EXTRACTOR_IDVMPROJECT_H_

#include <string>

#include "common/Export.h"
#include "common/ICallback.h"

namespace xt {
class CAbbreviationManager;
class CNormalizationManager;
}  // namespace xt

namespace PEMB {

class VORNML;
class IDvmResource;
class IDvmRepository;
class IDocumentProcessor;
class CTermTyper;
class CNonLingEntities;
class TokenDelimiter;
class WordNormalizer;
class WordFuzzier;
// Load policy of a term typer: which lists it loads and how it types.
enum TYPE_LOAD_POLICY : int {
  TYPE_LOAD_USER_TERMS = 0,         // user terms and keywords
  TYPE_LOAD_COMPILED = 1,           // compiled type-term files
  TYPE_LOAD_COMPILED_AND_USER = 2,  // both
};

class PEMB_EXPORT IDvmProject {
 public:
  virtual ~IDvmProject() {}

  virtual void setRootDir(std::string& dir) = 0;
  virtual std::string& getRootDir() = 0;
  virtual void setLogDir(std::string& dir) = 0;
  virtual std::string& getLogDir() = 0;
  virtual void setTranslationDir(std::string& dir) = 0;
  virtual std::string& getTranslationDir() = 0;

  // Each replaces the resource.
  virtual void setResourceWithXML(std::string& path) = 0;
  virtual void setResourceWithXML(VORNML& document) = 0;
  virtual void setResourceWithXMLBuffer(std::string& xmlText) = 0;
  virtual void setResourceWithNativeFiles(std::string& first, std::string& second,
                                          std::string& third) = 0;

  // Each replaces the input repository with a text-model repository over the
  // file (read at the first terms request) or the document (which stays the
  // caller's and must outlive the repository's use of it).
  virtual void setInputRepositoryWithXML(std::string& path) = 0;
  virtual void setInputRepositoryWithXML(VORNML& document) = 0;
  // No repository of these kinds exists. The first changes nothing, the
  // second drops the input repository, the third makes and stores the
  // directory (as setOutputRepositoryDir) and drops the output repository;
  // then each throws PEMB::CException 1003 naming the missing repository.
  virtual void setInputRepositoryWithXMLBuffer(std::wstring text) = 0;
  virtual void setInputRepository(std::string& path) = 0;
  virtual IDvmRepository* setOutputRepository(std::string& path) = 0;
  virtual void setOutputRepositoryDir(std::string& dir) = 0;
  virtual void createIndexesOutputRepository() = 0;
  virtual void closeOutputRepository() = 0;

  virtual void initialize() = 0;
  // Releases the lazily made members; they are made again on request.
  virtual void uninitialize() = 0;

  virtual CTermTyper* getTermTyper(TYPE_LOAD_POLICY policy) = 0;
  virtual CTermTyper* createTermTyper(TYPE_LOAD_POLICY policy) = 0;
  virtual xt::CAbbreviationManager* getAbbvManager() = 0;
  virtual xt::CNormalizationManager* getNormalManager() = 0;
  virtual CNonLingEntities* getNonLingEntities() = 0;
  virtual bool isNonLingEntity(int typeId) = 0;
  virtual std::string getNonLingNormalizedForm(const std::string& form, int typeId,
                                               std::string& out) = 0;
  virtual TokenDelimiter* getTokenDelimiter() = 0;
  // Made on first request with the project's callback and root directory.
  virtual IDocumentProcessor* getDocumentProcessor() = 0;
  virtual ICallback& getProcessCallback() = 0;
  virtual bool isHyphenSensitive() = 0;
  virtual WordNormalizer* getWordNormalizer() = 0;
  virtual WordFuzzier* getWordFuzzier() = 0;
  virtual IDvmResource* getResource() = 0;
  virtual IDvmRepository* getInputRepository() = 0;
  virtual IDvmRepository* getOutputRepository() = 0;
  virtual std::string getOutputRepositoryDir() = 0;
};

class PEMB_EXPORT DvmProjectFactory {
 public:
  // A new PEMB::DvmProjectImp0 keeping `callback`; the int is not used. The
  // caller deletes the project.
  static IDvmProject* createDvmProject(ICallback& callback, int);
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_IDVMPROJECT_H_
