// PEMB::IDvmResource: the linguistic resource of one engine run, and the
// factory that makes one.
//
// Every setting, word list, type, entity rule, normalisation rule and
// text-link pattern the engine uses is read through this interface. Two
// implementations exist: PEMB::DvmNativeResource (native resource files of a
// project and a resource directory) and PEMB::DvmVORNMLResource (a text-model
// document). The base class itself keeps the type table, the working
// language, the longest extracted term, the one-parse-solution rule and the
// dictionary paths.
//
// Ownership: the factory's caller owns the resource and deletes it through
// this interface. The resource keeps a reference to the callback it was made
// with; the caller keeps the callback alive as long as the resource. Every
// create...Iterator result is new and the caller deletes it; items belong to
// their iterator (DvmResourceItems.h). List operations fill a vector the
// caller gives; text getters return references the resource keeps, valid
// while it lives (a later read of the settings may change their content).
//
// Thread-safety: none; a resource is used by one thread at a time (even its
// getters may write to the document it reads).
//
// Errors: PEMB::CException only: 1180 "Invalid VORNML" from a text-model
// set-up, 1181 from getLanguage when the translation target code is unknown,
// 1180 from getCompiledTypeDictionary for a type name that would leave the
// dictionary directory. A native resource also throws 1101 (no preference
// file), 1137 (unreadable) and the preference record's 1136-1178 (bad file)
// from any operation; a text-model resource the document's parse errors 101 to
// 105 from set-up and the writer's 106 from saveContextInRepository.
#ifndef PEMB_EXTRACTOR_IDVMRESOURCE_H_
#define PEMB_EXTRACTOR_IDVMRESOURCE_H_

#include <map>
#include <string>
#include <vector>

#include "Extractor/src/dvmPrefComponent/DvmPref.h"
#include "Extractor/src/dvmResource/DvmResourceItems.h"
#include "common/Export.h"
#include "common/ICallback.h"
#include "common/LanguageEncoding.h"

namespace PEMB {

class VORNML;

// The kind of resource the factory makes.
enum DVM_RESOURCE : int {
  DVM_RESOURCE_NATIVE_FILES = 0,
  DVM_RESOURCE_VORNML = 1,
};

// One row of the type table.
struct DvmTypeInfo {
  int id;
  std::string code;
  std::string name;
};

class PEMB_EXPORT IDvmResource {
 public:
  IDvmResource();
  virtual ~IDvmResource();

  // ------------------------------------------------------------ set-up
  // Text-model file, document object and XML text; the native resource
  // ignores all three.
  virtual void setResourceWithXML(std::string& path, std::string& rootDirectory) = 0;
  virtual void setResourceWithXML(VORNML& document, std::string& rootDirectory) = 0;
  virtual void setResourceWithXMLBuffer(std::string& xmlText, std::string& rootDirectory) = 0;
  // Directories and preference file of a native resource; the text-model
  // resource ignores it.
  virtual void setResourceWithNativeFiles(std::string& resourceDirectory,
                                          std::string& projectDirectory,
                                          std::string& preferenceFile) = 0;
  // Saves the resource's settings into `directory` (a directory, not a file).
  virtual void saveContextInRepository(std::string& directory) = 0;
  virtual ICallback* getProcessCallback() = 0;

  // ------------------------------------------------------------ word lists
  // Each empties `out`, then appends the list's entries in order: the lines of
  // a native list file (none when the file is missing) or the values and terms
  // of the text-model document.
  virtual void getTags(std::vector<std::string>& out) = 0;
  virtual void getKeys(std::vector<std::string>& out) = 0;
  virtual void getExcludedDirectories(std::vector<std::string>& out) = 0;
  virtual void getExtensions(std::vector<std::string>& out) = 0;
  virtual void getDocIds(std::vector<std::string>& out) = 0;
  virtual void getLanguageUserAddedTerms(std::vector<std::string>& out) = 0;
  virtual void getUserAddedTerms(std::vector<std::string>& out) = 0;
  virtual void getLanguageDynamicPatterns(std::vector<std::string>& out) = 0;
  virtual void getUserSynonyms(std::vector<std::string>& out) = 0;
  virtual void getExtractExcludedTerms(std::vector<std::string>& out) = 0;
  virtual void getExtractForcedTerms(std::vector<std::string>& out) = 0;
  virtual void getSubstKeywords(std::vector<std::string>& out) = 0;
  virtual void getFuzzyExcludedTerms(std::vector<std::string>& out) = 0;
  virtual void getAbbreviationTerms(std::vector<std::string>& out) = 0;
  virtual void getNormalizationTerms(std::vector<std::string>& out) = 0;

  // ------------------------------------------------------------ iterators
  virtual IDvmResourceTypeIterator* createTypeIterator() = 0;
  virtual IDvmResourceForcedTypeTermIterator* createForcedTypeTermIterator() = 0;
  virtual IDvmResourceNonLingEntityIterator* createNonLingEntityIterator() = 0;
  virtual IDvmResourceRegexpMacroIterator* createRegexpMacroIterator() = 0;
  virtual IDvmResourceNonLingRegexpIterator* createNonLingRegexpIterator(
      eLang language, const std::string& entityName) = 0;
  virtual IDvmResourceNonLingNormalizationIterator* createNonLingNormalizationIterator(
      eLang language, const std::string& entityName) = 0;
  virtual IDvmResourceTlaVariablesIterator* createTlaVariablesIterator() = 0;
  virtual IDvmResourceTlaMacrosIterator* createTlaMacrosIterator() = 0;
  virtual IDvmResourceTlaSetsIterator* createTlaSetsIterator() = 0;
  // Null from a resource without JMA settings.
  virtual IDvmResourceJmaIterator* createJmaIterator(const std::string& group) = 0;

  // ------------------------------------------------------------ language identifier
  virtual bool getLangIdUseFirstSupportedLanguage() = 0;
  virtual const std::string& getLangIdFallbackLanguage() = 0;
  virtual int getLangIdNumCharsToTest() = 0;
  virtual bool getLangIdVerbose() = 0;
  virtual const std::string& getLogFile() = 0;
  virtual void getLangIdConfFiles(std::vector<std::string>& out) = 0;

  // ------------------------------------------------------------ scalar settings
  virtual eLang getUserLanguage() = 0;
  virtual eLang getMainLanguage() = 0;
  virtual int getNumberOfCharPerExtractMin() = 0;
  virtual int getNumberOfCharPerExtractMax() = 0;
  virtual DVM_TEXTUAL_UNITY getTextualUnity() = 0;
  virtual DVM_DOCUMENT_TYPE getDocumentType() = 0;
  virtual int getMaxWordLength() = 0;
  virtual int getNbThreads() = 0;
  virtual const std::string& getParseSolution() = 0;
  virtual int getExtractFrequency() = 0;

  virtual bool getUpperCaseAlgorithm() = 0;
  virtual bool getExtractDigitAsAdjectives() = 0;
  virtual bool getExtractEmailsAndUrls() = 0;
  virtual bool getExtractNonLingEntities() = 0;
  // An encoding id; -2 asks for detection.
  virtual int getTextEncoding() = 0;
  virtual bool getUnitermExtraction() = 0;
  virtual DVM_XTPATTERN_TYPE getExtractionPatterns() = 0;
  virtual bool getNormalization() = 0;

  virtual bool getFuzzyGrouping() = 0;
  virtual bool getPersonGrouping() = 0;
  virtual int getFuzzyGroupingMinChar() = 0;
  virtual int getNumberOfPlainPermutedWords() = 0;
  virtual int getMemorySize() = 0;
  virtual bool getCheckValidFileExtension() = 0;
  virtual const std::string& getFilteringDirectory() = 0;
  // "%d:%d:%d" (day, month, year), empty for none.
  virtual const std::string& getSortDate() = 0;
  virtual bool getGermanFiltering() = 0;

  virtual bool getTextLink() = 0;
  virtual const std::string& getTextLinkOutputMode() = 0;
  virtual const std::string& getTextLinkOutputFile() = 0;
  virtual bool getTextLinkHitOnly() = 0;
  virtual bool getTextLinkManageDBL() = 0;
  virtual bool getSaveResultInRepository() = 0;
  virtual bool getSaveMatchInRepository() = 0;
  virtual int getTermContainerDepth() = 0;

  // Translation service.
  virtual const std::string& getLWHostName() = 0;
  virtual int getLWPortNumber() = 0;
  virtual const std::string& getLWSourceLanguage() = 0;
  // A three-letter language code.
  virtual const std::string& getLWTargetLanguage() = 0;
  virtual int getLWTransAccuracy() = 0;
  virtual const std::string& getLWTranslationDirectory() = 0;
  virtual bool getLWReuseTrans() = 0;
  virtual bool getLWSuspendInvalidChar() = 0;
  virtual int getLWLinkType() = 0;

  virtual bool getUseInvalidChars() = 0;
  virtual const std::string& getInvalidChars() = 0;
  virtual bool getCreateMinimalModel() = 0;
  virtual bool getOptimiseSpeed() = 0;
  virtual bool getShowJapaneseNativeResult() = 0;
  virtual const std::string& getShowJapaneseNativeResultOutputFile() = 0;
  virtual void getTextLinkJapaneseAlgorithms(std::vector<std::string>& out) = 0;
  virtual void getGroupJapaneseAlgorithms(std::vector<std::string>& out) = 0;
  virtual const std::string& getTLAJapaneseSenseMode() = 0;

  // ------------------------------------------------------------ kept by the base
  // The forced language, else the main language; for main language 11 the
  // translation target must be a known code and the answer is 2 (English),
  // otherwise message and CException 1181.
  virtual eLang getLanguage();
  // The longest term, in words, that extraction keeps.
  virtual int getExtractMaxWords();
  // Forces the working language for the life of the resource (message 1297).
  virtual void setLanguage(eLang language);

  // ------------------------------------------------------------ type table
  // Adds the types of createTypeIterator() that are new; the first type
  // under an id, one-character code or name wins.
  void initTypeInfo();
  // "U", respectively "Unknown", for an id not in the table; the pointer
  // stays valid while the resource lives.
  const char* getTypeCode(int typeId) const;
  const char* getTypeName(int typeId) const;
  bool isValidTypeId(int typeId) const;
  // -1 when unknown.
  int getUniqTypeId(const std::string& code) const;
  int getUniqTypeIdByName(const std::string& name) const;

  bool isOneParseSolution();

  // ------------------------------------------------------------ dictionary paths
  // <directory>/dic/<language file name>.ext, respectively .txt.
  static std::string getCompiledLanguageDictionary(const std::string& directory, eLang language);
  static std::string getSourceLanguageDictionary(const std::string& directory, eLang language);
  // <directory>/dic/<lower-cased type name>.ext, "person" giving "name".
  // A type name holding '/', '\' or ".." is refused with CException 1180,
  // so the path never leaves the dictionary directory.
  static std::string getCompiledTypeDictionary(const std::string& directory,
                                               const std::string& typeName);

 protected:
  // Whether setLanguage has forced a language, and which.
  bool isLanguageForced() const { return languageForced_; }
  eLang getForcedLanguage() const { return forcedLanguage_; }

 private:
  IDvmResource(const IDvmResource&) = delete;
  IDvmResource& operator=(const IDvmResource&) = delete;

  bool languageForced_;
  eLang forcedLanguage_;
  std::map<int, DvmTypeInfo> typesById_;
  std::map<std::string, DvmTypeInfo> typesByCode_;
  std::map<std::string, DvmTypeInfo> typesByName_;
};

class PEMB_EXPORT DvmResourceFactory {
 public:
  // Kind 0 a PEMB::DvmNativeResource, kind 1 a PEMB::DvmVORNMLResource, any
  // other kind null. The caller owns the result. Exceptions of a constructor
  // pass through unchanged.
  static IDvmResource* createDvmResource(ICallback& callback, DVM_RESOURCE kind);
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_IDVMRESOURCE_H_
