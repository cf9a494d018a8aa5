/*
 * Implements the engine factory the scorer calls and the engine it returns. Every operation of
 * that engine does nothing, returns zero, empty or null, or appends one line to the shared
 * script's call log. All state lives in the one EngineScript from Engine(). The fakes read the
 * scripted languages and segments from it, and write into it the call log, the callback, the
 * addresses of the resource and repository documents, and the count of live engines. A FakeDvorex
 * owns a FakeProject, which owns the FakeResource and the FakeProcessor, so the resource, project
 * and processor pointers it hands out are valid only while that engine lives.
 */
#include "src/cpp/keldScore/tests/FakeEngine.h"

#include <cstdlib>

#include "Extractor/src/dvmDocumentProcessor/documentProcessor.h"
#include "Extractor/src/dvmProjectComponent/IDvmProject.h"
#include "Extractor/src/dvmResource/IDvmResource.h"
#include "Extractor/src/dvorexApi/IDvorex.h"

namespace keld_test {

// A function-local static, built on the first call and shared by every fake in the process. The
// fakes only append to calls and overwrite pointers and counters, so anything left by an earlier
// test stays until the test resets it.
EngineScript& Engine() {
  static EngineScript script;
  return script;
}

namespace {

using namespace PEMB;
// Parameter type of the list getters generated by LIST below.
typedef std::vector<std::string> Texts;

// Appends in call order. The tests compare this log against the sequence of engine operations they
// expect.
void Record(const std::string& call) { Engine().calls.push_back(call); }

// Answers the languages of the script; every other setting is empty.
class FakeResource : public IDvmResource {
 public:
// A list getter that leaves the caller's vector as it was passed in, so a caller that passes an
// empty vector gets an empty list back.
#define LIST(name) \
  void name(Texts&) override {}
// Returns a reference to the resource's own empty_ member, which stays valid for as long as the
// resource lives.
#define TEXT(name) \
  const std::string& name() override { return empty_; }
// Returns a value-initialised result: false or 0 for the built-in types, and the zero value for
// the enum types.
#define VALUE(type, name) \
  type name() override { return type(); }
// A getter of any parameter list that returns null. It stays defined past FakeResource and is also
// used by FakeProcessor, FakeProject and FakeDvorex. It is undefined only after FakeDvorex.
#define NONE(type, name, ...) \
  type* name(__VA_ARGS__) override { return nullptr; }
  // The setters and the save call ignore their arguments, so the settings the getters below report
  // never change.
  void setResourceWithXML(std::string&, std::string&) override {}
  void setResourceWithXML(VORNML&, std::string&) override {}
  void setResourceWithXMLBuffer(std::string&, std::string&) override {}
  void setResourceWithNativeFiles(std::string&, std::string&, std::string&) override {}
  void saveContextInRepository(std::string&) override {}
  // No callback comes through the resource. The project's getProcessCallback is the one that
  // returns the real one.
  NONE(ICallback, getProcessCallback)
  LIST(getTags)
  LIST(getKeys) LIST(getExcludedDirectories) LIST(getExtensions) LIST(getDocIds) LIST(
      getLanguageUserAddedTerms) LIST(getUserAddedTerms) LIST(getLanguageDynamicPatterns)
      LIST(getUserSynonyms) LIST(getExtractExcludedTerms) LIST(getExtractForcedTerms) LIST(
          getSubstKeywords) LIST(getFuzzyExcludedTerms) LIST(getAbbreviationTerms)
          LIST(getNormalizationTerms) LIST(getLangIdConfFiles) LIST(getTextLinkJapaneseAlgorithms) LIST(
              getGroupJapaneseAlgorithms) NONE(IDvmResourceTypeIterator,
                                               createTypeIterator) NONE(IDvmResourceForcedTypeTermIterator,
                                                                        createForcedTypeTermIterator)
              NONE(IDvmResourceNonLingEntityIterator, createNonLingEntityIterator) NONE(
                  IDvmResourceRegexpMacroIterator,
                  createRegexpMacroIterator) NONE(IDvmResourceNonLingRegexpIterator,
                                                  createNonLingRegexpIterator, eLang,
                                                  const std::
                                                      string&) NONE(IDvmResourceNonLingNormalizationIterator,
                                                                    createNonLingNormalizationIterator,
                                                                    eLang, const std::string&)
                  NONE(IDvmResourceTlaVariablesIterator, createTlaVariablesIterator) NONE(
                      IDvmResourceTlaMacrosIterator,
                      createTlaMacrosIterator) NONE(IDvmResourceTlaSetsIterator,
                                                    createTlaSetsIterator) NONE(IDvmResourceJmaIterator,
                                                                                createJmaIterator,
                                                                                const std::string&)
                      TEXT(getLangIdFallbackLanguage) TEXT(getLogFile) TEXT(getParseSolution) TEXT(
                          getFilteringDirectory) TEXT(getSortDate) TEXT(getTextLinkOutputMode)
                          TEXT(getTextLinkOutputFile) TEXT(getLWHostName) TEXT(getLWSourceLanguage) TEXT(
                              getLWTargetLanguage) TEXT(getLWTranslationDirectory)
                              TEXT(getInvalidChars) TEXT(getShowJapaneseNativeResultOutputFile) TEXT(
                                  getTLAJapaneseSenseMode) VALUE(bool,
                                                                 getLangIdUseFirstSupportedLanguage)
                                  VALUE(int, getLangIdNumCharsToTest) VALUE(
                                      bool, getLangIdVerbose) VALUE(int,
                                                                    getNumberOfCharPerExtractMin)
                                      VALUE(int, getNumberOfCharPerExtractMax) VALUE(
                                          DVM_TEXTUAL_UNITY,
                                          getTextualUnity) VALUE(DVM_DOCUMENT_TYPE,
                                                                 getDocumentType) VALUE(int,
                                                                                        getMaxWordLength)
                                          VALUE(int, getNbThreads) VALUE(int, getExtractFrequency) VALUE(
                                              bool,
                                              getUpperCaseAlgorithm) VALUE(bool,
                                                                           getExtractDigitAsAdjectives)
                                              VALUE(bool, getExtractEmailsAndUrls) VALUE(
                                                  bool,
                                                  getExtractNonLingEntities) VALUE(int,
                                                                                   getTextEncoding)
                                                  VALUE(bool, getUnitermExtraction) VALUE(
                                                      DVM_XTPATTERN_TYPE,
                                                      getExtractionPatterns) VALUE(bool,
                                                                                   getNormalization)
                                                      VALUE(bool, getFuzzyGrouping) VALUE(bool, getPersonGrouping) VALUE(
                                                          int,
                                                          getFuzzyGroupingMinChar) VALUE(int,
                                                                                         getNumberOfPlainPermutedWords)
                                                          VALUE(int, getMemorySize) VALUE(
                                                              bool,
                                                              getCheckValidFileExtension) VALUE(bool, getGermanFiltering)
                                                              VALUE(bool, getTextLink) VALUE(
                                                                  bool,
                                                                  getTextLinkHitOnly) VALUE(bool, getTextLinkManageDBL)
                                                                  VALUE(bool, getSaveResultInRepository) VALUE(
                                                                      bool,
                                                                      getSaveMatchInRepository)
                                                                      VALUE(int, getTermContainerDepth) VALUE(
                                                                          int,
                                                                          getLWPortNumber) VALUE(int,
                                                                                                 getLWTransAccuracy)
                                                                          VALUE(bool, getLWReuseTrans) VALUE(
                                                                              bool,
                                                                              getLWSuspendInvalidChar)
                                                                              VALUE(int, getLWLinkType) VALUE(
                                                                                  bool,
                                                                                  getUseInvalidChars)
                                                                                  VALUE(
                                                                                      bool,
                                                                                      getCreateMinimalModel)
                                                                                      VALUE(
                                                                                          bool,
                                                                                          getOptimiseSpeed)
                                                                                          VALUE(
                                                                                              bool,
                                                                                              getShowJapaneseNativeResult)
#undef LIST
#undef TEXT
#undef VALUE
                                                                                              eLang
      getUserLanguage() override {
    // Both languages are read from the script on every call, so a test may change them after the
    // engine has been created. With the script's defaults this returns LANG_ALL, and
    // getMainLanguage returns LANG_ENGLISH.
    return Engine().userLanguage;
  }
  eLang getMainLanguage() override { return Engine().mainLanguage; }
  // Neither scripted language changes. The call is only logged, with the enum's integer value
  // after the name.
  void setLanguage(eLang language) override { Record("setLanguage " + std::to_string(language)); }

 private:
  // Backing string for the references returned by the TEXT getters.
  std::string empty_;
};

// A document processor whose calls all succeed (return 0) or return null or empty values. Only
// setKeepDocItems leaves a trace in the call log.
class FakeProcessor : public IDocumentProcessor {
 public:
  int init(ICallback*, bool) override { return 0; }
  // A bool passed to std::to_string is promoted to int, so the log line reads "setKeepDocItems 1"
  // or "setKeepDocItems 0".
  void setKeepDocItems(bool keep) override { Record("setKeepDocItems " + std::to_string(keep)); }
  void setRootDir(const std::string&) override {}
  int setSaveFilteringInFile(bool, const char*) override { return 0; }
  void setLangIdentifier(PEMB::LanguageIdentifier*) override {}
  int addCorpusPath(const char*, CORPUS_TYPE, bool, int) override { return 0; }
  int addCorpusString(const char*, bool, bool) override { return 0; }
  void addProcessedDocument(const char*, int, int, int, int, const char*, eLang, int,
                            int) override {}
  void cleanDocuments() override {}
  // The corpus counters report zero bytes, zero files and zero documents.
  uint64_t getCorpusOrigSize() override { return 0; }
  long getCorpusOrigNbFiles() override { return 0; }
  long getCorpusNbDocs() override { return 0; }
  // The scorer never asks for them.
  const UStruc::ItemMap& getStrucExtractedTerms() override { std::abort(); }
  // Document and text iteration through the processor yields null. Scripted segments reach the
  // scorer only through FakeDvorex::createIndexedDocumentIterator.
  NONE(IDocumentProcessorItemIterator, getDocuments, IDvmResource*, int, bool, eLang)
  NONE(IDocumentProcessorTextIterator, getTextIterator, IDvmResource*, bool, int)
  NONE(DocumentProcessorDetectedLanguageIterator, getDetectedLanguages)
  eLang getMostDetectedLanguage() override { return LANG_ALL; }
  // Null here too, as in FakeDvorex's createDocumentProcessorItem.
  NONE(IDocumentProcessorItem, createDocumentProcessorItem)
};

// A project that exposes the engine's resource, a processor, and the callback given to the
// factory.
class FakeProject : public IDvmProject {
 public:
  // Keeps a reference, not a copy, so the callback must outlive the project and the engine that
  // owns it.
  explicit FakeProject(ICallback& callback) : callback_(callback) {}
  void setRootDir(std::string&) override {}
  // The three directory getters all return the same text_ member, and the setters store nothing.
  // Anything a caller writes through one returned reference is therefore seen through the others.
  std::string& getRootDir() override { return text_; }
  void setLogDir(std::string&) override {}
  std::string& getLogDir() override { return text_; }
  void setTranslationDir(std::string&) override {}
  std::string& getTranslationDir() override { return text_; }
  void setResourceWithXML(std::string&) override {}
  void setResourceWithXML(VORNML&) override {}
  void setResourceWithXMLBuffer(std::string&) override {}
  void setResourceWithNativeFiles(std::string&, std::string&, std::string&) override {}
  void setInputRepositoryWithXML(std::string&) override {}
  void setInputRepositoryWithXML(VORNML&) override {}
  void setInputRepositoryWithXMLBuffer(std::wstring) override {}
  void setInputRepository(std::string&) override {}
  NONE(IDvmRepository, setOutputRepository, std::string&)
  void setOutputRepositoryDir(std::string&) override {}
  void createIndexesOutputRepository() override {}
  void closeOutputRepository() override {}
  void initialize() override {}
  void uninitialize() override {}
  NONE(CTermTyper, getTermTyper, TYPE_LOAD_POLICY)
  NONE(CTermTyper, createTermTyper, TYPE_LOAD_POLICY)
  NONE(xt::CAbbreviationManager, getAbbvManager)
  NONE(xt::CNormalizationManager, getNormalManager)
  NONE(CNonLingEntities, getNonLingEntities)
  bool isNonLingEntity(int) override { return false; }
  // Returns a copy of `out` as the caller passed it and leaves `out` unchanged, so the "normalised
  // form" is whatever the caller supplied.
  std::string getNonLingNormalizedForm(const std::string&, int, std::string& out) override {
    return out;
  }
  NONE(TokenDelimiter, getTokenDelimiter)
  IDocumentProcessor* getDocumentProcessor() override { return &processor_; }
  // Hands back the callback reference that FakeDvorex received from createDvorex.
  ICallback& getProcessCallback() override { return callback_; }
  bool isHyphenSensitive() override { return true; }
  NONE(WordNormalizer, getWordNormalizer)
  NONE(WordFuzzier, getWordFuzzier)
  IDvmResource* getResource() override { return &resource_; }
  NONE(IDvmRepository, getInputRepository)
  NONE(IDvmRepository, getOutputRepository)
  std::string getOutputRepositoryDir() override { return text_; }

  // Public so that FakeDvorex::getResource reaches the very object this project's getResource
  // returns.
  FakeResource resource_;

 private:
  // Reference to the factory's callback; it is never reseated.
  ICallback& callback_;
  FakeProcessor processor_;
  std::string text_;
};

// One view per scripted segment, in order.
class FakeDocumentIterator : public IDvmDocumentIterator {
 public:
  // Compares against the script's current segment count on each call rather than a count taken
  // when the iterator was made.
  bool hasMore() override { return next_ < Engine().segments.size(); }
  IDvmDocument* next() override {
    // Precondition: hasMore() returned true. The same view object is returned every time,
    // re-pointed at the next segment. A pointer kept from an earlier call therefore shows the
    // latest segment.
    view_.segment = &Engine().segments[next_++];
    return &view_;
  }

 private:
  // Index of the next segment to hand out; it starts at 0, so every new iterator walks the
  // segments from the first.
  size_t next_ = 0;
  FakeDocument view_;
};

class FakeDvorex : public IDvorex {
 public:
  // The counter rises in the constructor and falls in the destructor. A test can read 0 after the
  // scorer is done to check that every engine created was deleted.
  explicit FakeDvorex(ICallback& callback) : project_(callback) { ++Engine().liveEngines; }
  ~FakeDvorex() override {
    // The decrement comes first, so when "delete" is logged, liveEngines already excludes this
    // engine.
    --Engine().liveEngines;
    Record("delete");
  }
  // Logs the directory as given, e.g. "setRootDir /x". The getRootDir below still returns an empty
  // string.
  void setRootDir(std::string& dir) override { Record("setRootDir " + dir); }
  void setOutputRepositoryDir(std::string& dir) override {
    Record("setOutputRepositoryDir " + dir);
  }
  void setLogDir(std::string& dir) override { Record("setLogDir " + dir); }
  std::string getRootDir() override { return std::string(); }
  void setTranslationDir(std::string&) override {}
  std::string getTranslationDir() override { return std::string(); }
  void setResourceWithXML(std::string&) override {}
  // Keeps the address of the caller's document, not a copy. Engine().resource is valid only while
  // that document lives.
  void setResourceWithXML(VORNML& document) override {
    Record("setResourceWithXML");
    Engine().resource = &document;
  }
  void setResourceWithXMLBuffer(std::string&) override {}
  void setResourceWithNativeFiles(std::string&, std::string&, std::string&) override {}
  // The resource owned by the project, so getResource() and getProject()->getResource() return the
  // same object.
  IDvmResource* getResource() override { return &project_.resource_; }
  IDvmProject* getProject() override { return &project_; }
  void setInputRepositoryWithXML(std::string&) override {}
  // Like setResourceWithXML: only the caller's document address is kept, in Engine().repository.
  void setInputRepositoryWithXML(VORNML& document) override {
    Record("setInputRepositoryWithXML");
    Engine().repository = &document;
  }
  void setInputRepositoryWithXMLBuffer(std::wstring) override {}
  void setInputRepository(std::string&) override {}
  void setOutputRepository(std::string&) override {}
  NONE(IDvmRepository, getOutputRepository)
  void createIndexesOutputRepository() override {}
  void getVersionInfos(DvorexVersion&) override {}
  // Both language identifications return -1 without logging.
  int identifyLanguages(std::string&) override { return -1; }
  int identifyBufferLanguages(const std::string&) override { return -1; }
  // The comma operator logs first and then yields 0 as the result, e.g. "addDocumentFile a.txt".
  int addDocumentFile(std::string& path) override { return Record("addDocumentFile " + path), 0; }
  // The count is appended after the path, e.g. "addDocumentMetaFile m.xml 2".
  int addDocumentMetaFile(std::string& path, int n) override {
    return Record("addDocumentMetaFile " + path + " " + std::to_string(n)), 0;
  }
  // The whole buffer goes into the log line, so a long buffer makes a long entry.
  int addDocumentBuffer(std::string& text) override {
    return Record("addDocumentBuffer " + text), 0;
  }
  int addDocumentXtrRepository(std::string&) override { return 0; }
  // Only logged. The scripted segments stay in place, and later iterators still serve them.
  void clearDocuments() override { Record("clearDocuments"); }
  int preprocessDocuments() override { return 0; }
  NONE(IDocumentProcessorItemIterator, getProcessedDocuments)
  NONE(IDocumentProcessorItem, createDocumentProcessorItem)
  IDvmDocumentIterator* createIndexedDocumentIterator() override {
    // The log shows how many document walks the scorer started.
    Record("createIndexedDocumentIterator");
    // The caller owns the new iterator and must delete it. Each one walks the scripted segments
    // from the first.
    return new FakeDocumentIterator();
  }
  void copyConceptsToTreeContainer() override {}
  int extractDocuments() override { return 0; }
  int extractFile(std::string&, bool) override { return 0; }
  int extractMetaFile(std::string&, bool) override { return 0; }
  int extractBuffer(std::string&, bool) override { return 0; }
  NONE(DvmConcept, findConceptByForm, std::string&)
  NONE(DvmConcept, findConceptByPattern, std::string&)
  void doTermTyping() override {}
  void doTermForcing() override {}
  NONE(IDvmTypeIterator, createTypeIterator)
  int doTermGrouping() override { return 0; }
  NONE(IDvmConceptIterator, createConceptIterator, bool)
  int checkTLARules() override { return 0; }
  int indexDocuments(bool) override { return 0; }
  int indexFile(std::string&, bool, bool) override { return 0; }
  int indexMetaFile(std::string&, bool, bool) override { return 0; }
  int indexBuffer(const std::string&, bool, bool, bool) override { return 0; }
  // The plain document iterator is null. Segments come only through createIndexedDocumentIterator
  // above.
  NONE(IDvmDocumentIterator, createDocumentIterator)
  NONE(IDvmConceptIterator, createLeadTermIterator)
  NONE(IDvmConceptIterator, createLeadTermReverseOrderIterator)
  NONE(IDvmIndexedRelationsIterator, createIndexedRelationsIterator)
  NONE(IDvmPseudoTermsIterator, createPseudoTermsIterator)
  NONE(IDvmPseudoTypesIterator, createPseudoTypesIterator)
  void closeRepository() override {}
  void saveLang(eLang) override {}
  void saveDocument(IDocumentProcessorItem&) override {}
  void saveDocuments(int*, int*) override {}
  void saveTypes() override {}
  void saveType(IDvmType&) override {}
  int saveIndexedDocument(const IDvmDocument&) override { return 0; }
  void saveConcepts() override {}
  void saveTerm(DvmConcept&) override {}
  void saveLeadTerm(DvmConcept&) override {}
  void saveRelations() override {}
  void saveRelation(DvmIndexedRelation&) override {}
  void savePseudoTerm(DvmConcept&) override {}
  void savePseudoTerms() override {}
  void savePseudoType(DvmPseudoType&) override {}
  void savePseudoTypes() override {}
  void saveSummary(std::vector<int>&) override {}
  void clearExtraction() override {}
  // Logs both arguments in order, e.g. "loadTerms 0 0", and reports success.
  int loadTerms(int first, int second) override {
    return Record("loadTerms " + std::to_string(first) + " " + std::to_string(second)), 0;
  }
  void clearGrouping() override {}
  void clearIndex() override {}
  void postProcessConcepts() override {}
  void postProcessRelations() override {}
  void finaliseRepository(int, int*, int*) override {}
#undef NONE

 private:
  // Built from the factory's callback and destroyed with the engine, taking the resource and
  // processor with it.
  FakeProject project_;
};

}  // namespace
}  // namespace keld_test

// Each call stores the callback in the script, replacing any earlier one, and logs the integer
// argument, e.g. "createDvorex 0". It returns a new engine that the caller owns and must delete.
PEMB::IDvorex* PEMB::DvorexFactory::createDvorex(ICallback& callback, int unused) {
  keld_test::Engine().callback = &callback;
  keld_test::Record("createDvorex " + std::to_string(unused));
  return new keld_test::FakeDvorex(callback);
}
