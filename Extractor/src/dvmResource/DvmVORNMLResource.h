// PEMB::DvmVORNMLResource: the linguistic resource read from a text-model
// document (resource kind 1).
//
// Every setting comes from the first text service named "EXTRACTOR": the
// first parameter container of the asked name, its first parameter of the
// asked name, that parameter's first value, else the parameter's default of
// PEMB::VORNMLDef. Names compare exactly. Word lists, types, entity rules,
// normalisations and text-link patterns come from the document's lexGroups,
// defGroups and type containers by role (DvmVORNMLResourceIterators.h).
//
// Set-up: from a file, a buffer or a document. When the given directory holds
// "default_vornml.xml", that default document is read and the given document
// merged into it; the resource keeps the result and a document given by the
// caller comes back holding it too (sharing its element objects).
// saveContextInRepository writes the settings containers and abbreviation
// lexGroups as a new "default_vornml.xml" into a directory.
//
// Ownership: the resource owns its document; it keeps a reference to the
// callback, which the caller keeps alive. Text getters return references into
// the document or to PEMB::VORNMLDef defaults, valid while the resource lives
// and the document is unchanged.
//
// Thread-safety: none; one thread at a time (lookups build indexes in the
// document).
//
// Errors (PEMB::CException):
// - set-up from a file or buffer: the parse errors 101 to 105 of the
//   document, unchanged;
// - set-up from a document: any failure (bad default document, merge,
//   settings, type table) is reported as message 1180 (level information)
//   and thrown as CException 1180 "Invalid VORNML"; std::bad_alloc passes
//   through unchanged;
// - saveContextInRepository: the writer's 106;
// - getLanguage and what depends on it: 1181 (IDvmResource.h).
#ifndef PEMB_EXTRACTOR_DVMVORNMLRESOURCE_H_
#define PEMB_EXTRACTOR_DVMVORNMLRESOURCE_H_

#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include "Extractor/src/dvmResource/IDvmResource.h"
#include "common/Export.h"
#include "vornml/src/VORNML.h"
#include "vornml/src/VORNMLElements.h"

namespace PEMB {

// Appends to `service` every parameter container of `document` named
// `containerName`, wherever it lies, in lookup order; the containers are
// shared with the document, not copied.
PEMB_EXPORT void addParamsInTextService(VORNML& document, const std::string& containerName,
                                        boost::shared_ptr<TextService_> service);

class PEMB_EXPORT DvmVORNMLResource : public IDvmResource {
 public:
  explicit DvmVORNMLResource(ICallback& callback);
  ~DvmVORNMLResource() override;

  // ------------------------------------------------------------ set-up
  void setResourceWithXML(std::string& path, std::string& directory) override;
  void setResourceWithXML(VORNML& model, std::string& directory) override;
  void setResourceWithXMLBuffer(std::string& text, std::string& directory) override;
  // Does nothing.
  void setResourceWithNativeFiles(std::string& resourceDirectory, std::string& projectDirectory,
                                  std::string& preferenceFile) override;
  // Writes "default_vornml.xml" into `directory`; also sets "Language" and
  // "MainLanguage" of the resource's own "DocumentSettings".
  void saveContextInRepository(std::string& directory) override;
  ICallback* getProcessCallback() override;

  // ------------------------------------------------------------ word lists
  void getTags(std::vector<std::string>& out) override;
  void getKeys(std::vector<std::string>& out) override;
  void getExcludedDirectories(std::vector<std::string>& out) override;
  void getExtensions(std::vector<std::string>& out) override;
  void getDocIds(std::vector<std::string>& out) override;
  // Lines "form<TAB>poses<TAB>1|0".
  void getLanguageUserAddedTerms(std::vector<std::string>& out) override;
  void getUserAddedTerms(std::vector<std::string>& out) override;
  void getLanguageDynamicPatterns(std::vector<std::string>& out) override;
  // Lines "synonym<TAB>target", from the groups of every language.
  void getUserSynonyms(std::vector<std::string>& out) override;
  void getExtractExcludedTerms(std::vector<std::string>& out) override;
  void getExtractForcedTerms(std::vector<std::string>& out) override;
  void getSubstKeywords(std::vector<std::string>& out) override;
  // Lines "first<TAB>second", from the groups of every language.
  void getFuzzyExcludedTerms(std::vector<std::string>& out) override;
  void getAbbreviationTerms(std::vector<std::string>& out) override;
  void getNormalizationTerms(std::vector<std::string>& out) override;

  // ------------------------------------------------------------ iterators
  // None fails for missing content: the iterator is then empty.
  IDvmResourceTypeIterator* createTypeIterator() override;
  IDvmResourceForcedTypeTermIterator* createForcedTypeTermIterator() override;
  IDvmResourceNonLingEntityIterator* createNonLingEntityIterator() override;
  IDvmResourceRegexpMacroIterator* createRegexpMacroIterator() override;
  IDvmResourceNonLingRegexpIterator* createNonLingRegexpIterator(
      eLang language, const std::string& entityName) override;
  // Reads the normalisations of the resource language; `language` is not
  // consulted.
  IDvmResourceNonLingNormalizationIterator* createNonLingNormalizationIterator(
      eLang language, const std::string& entityName) override;
  IDvmResourceTlaVariablesIterator* createTlaVariablesIterator() override;
  IDvmResourceTlaMacrosIterator* createTlaMacrosIterator() override;
  IDvmResourceTlaSetsIterator* createTlaSetsIterator() override;
  IDvmResourceJmaIterator* createJmaIterator(const std::string& group) override;

  // ------------------------------------------------------------ language identifier
  bool getLangIdUseFirstSupportedLanguage() override;
  const std::string& getLangIdFallbackLanguage() override;
  int getLangIdNumCharsToTest() override;
  bool getLangIdVerbose() override;
  const std::string& getLogFile() override;
  // Empties `out`, then one line "name<TAB>first value" per parameter of
  // "languageIdentifierConf".
  void getLangIdConfFiles(std::vector<std::string>& out) override;

  // ------------------------------------------------------------ scalar settings
  eLang getUserLanguage() override;
  eLang getMainLanguage() override;
  int getNumberOfCharPerExtractMin() override;
  // 800 unless the configured value is at least 1 and above the minimum.
  int getNumberOfCharPerExtractMax() override;
  DVM_TEXTUAL_UNITY getTextualUnity() override;
  DVM_DOCUMENT_TYPE getDocumentType() override;
  int getMaxWordLength() override;
  // Always 1.
  int getNbThreads() override;
  const std::string& getParseSolution() override;
  int getExtractFrequency() override;
  bool getUpperCaseAlgorithm() override;
  bool getExtractDigitAsAdjectives() override;
  bool getExtractEmailsAndUrls() override;
  bool getExtractNonLingEntities() override;
  int getTextEncoding() override;
  bool getUnitermExtraction() override;
  DVM_XTPATTERN_TYPE getExtractionPatterns() override;
  bool getNormalization() override;
  bool getFuzzyGrouping() override;
  bool getPersonGrouping() override;
  int getFuzzyGroupingMinChar() override;
  int getNumberOfPlainPermutedWords() override;
  // Always 0.
  int getMemorySize() override;
  bool getCheckValidFileExtension() override;
  const std::string& getFilteringDirectory() override;
  const std::string& getSortDate() override;
  bool getGermanFiltering() override;
  bool getTextLink() override;
  const std::string& getTextLinkOutputMode() override;
  const std::string& getTextLinkOutputFile() override;
  bool getTextLinkHitOnly() override;
  bool getTextLinkManageDBL() override;
  bool getSaveResultInRepository() override;
  // False whenever a text-link output mode is set.
  bool getSaveMatchInRepository() override;
  int getTermContainerDepth() override;
  const std::string& getLWHostName() override;
  int getLWPortNumber() override;
  const std::string& getLWSourceLanguage() override;
  const std::string& getLWTargetLanguage() override;
  int getLWTransAccuracy() override;
  const std::string& getLWTranslationDirectory() override;
  bool getLWReuseTrans() override;
  bool getLWSuspendInvalidChar() override;
  int getLWLinkType() override;
  bool getUseInvalidChars() override;
  const std::string& getInvalidChars() override;
  bool getCreateMinimalModel() override;
  bool getOptimiseSpeed() override;
  bool getShowJapaneseNativeResult() override;
  const std::string& getShowJapaneseNativeResultOutputFile() override;
  void getTextLinkJapaneseAlgorithms(std::vector<std::string>& out) override;
  void getGroupJapaneseAlgorithms(std::vector<std::string>& out) override;
  const std::string& getTLAJapaneseSenseMode() override;

  // ------------------------------------------------------------ document access
  // Empty pointers when absent.
  boost::shared_ptr<TextService_> getExtractorService();
  boost::shared_ptr<ParameterContainer_> getParamContainer(const std::string& name);
  boost::shared_ptr<Parameter_> getParam(const std::string& container, const std::string& name);
  // Appends a parameter to an existing container (no search for one of the
  // same name); false and no change when the container is missing.
  bool addParam(const std::string& container, const std::string& name, const std::string& value);
  // The first value of the parameter, else `defaultValue`, read as text,
  // number (0 for a non-number) or flag (number not 0).
  const std::string& getParamStr(const std::string& container, const std::string& name,
                                 const std::string& defaultValue);
  int getParamInt(const std::string& container, const std::string& name,
                  const std::string& defaultValue);
  bool getParamBool(const std::string& container, const std::string& name,
                    const std::string& defaultValue);
  // Empties `out`, then appends every value of the parameter.
  void loadParamsList(const std::string& container, const std::string& name,
                      std::vector<std::string>& out);
  // Appends the extractor service's lexGroups of that role (and type id,
  // unless -1) in the resource language; with the user language 0,
  // "ABBREVIATION" groups of every language.
  void getLexgroup(std::vector<boost::shared_ptr<lexGroup_>>& out, const std::string& role,
                   int typeId);
  // The first defGroup of the extractor service of that role: any language
  // for "NONLINGUISTIC_ENTITIES", and for "TLA" when the user language is 0;
  // otherwise in the resource language.
  boost::shared_ptr<defGroup_> getDefgroup(const std::string& role);
  // Reads the user and main languages, the number of plainly permuted words
  // and the non-linguistic-entity switch.
  void initMembers();

 private:
  // Walks the document's own type containers.
  friend class DvmVORNMLResourceTypeIterator;

  DvmVORNMLResource(const DvmVORNMLResource&) = delete;
  DvmVORNMLResource& operator=(const DvmVORNMLResource&) = delete;

  ICallback& callback_;
  VORNML documentStore_;
  int nbThreadsCache_;
  eLang userLanguage_;
  eLang mainLanguage_;
  int nbPlainPermutedWords_;
  bool extractNonLingEntities_;
  VORNML* document_;
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_DVMVORNMLRESOURCE_H_
