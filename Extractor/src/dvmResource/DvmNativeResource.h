// PEMB::DvmNativeResource: the linguistic resource read from native resource
// files (resource kind 0 of PEMB::DvmResourceFactory).
//
// Files are looked up in a project directory, then in a resource directory;
// a name beginning with '/' is used unchanged. Each file that exists is
// announced once per resource as detail message 1179 "Native file loaded: "
// + path (only when the callback's sendDetails is on). The scalar settings
// come from the preference file "dvmpref.txt", read on first use through a
// PEMB::Prefer held by value. Word lists are plain line files, the
// language-identifier settings "LangIdentifier.ini", entity expressions
// "RegExp.ini", normalisations "nonlingnorm.ini" and text-link patterns the
// preference's pattern file ("ptnmatcher.ini" by default); each INI file is
// read once, on first use, and kept. Types come from "TermTypingConf.txt",
// "NonLingEntitiesConf.txt", the built-in types and, for structured text,
// the key list "mclef.txt"; forced types from "globalcat.txt".
//
// Ownership: the caller owns the resource and keeps its callback alive as
// long as it. Each resource owns its own built-in type objects (ids 1 and
// 10001-10004), which its type iterators hand out; iterators must not
// outlive the resource that made them.
//
// Thread-safety: none; one thread at a time, no lock. Two resources share
// nothing.
//
// Errors (PEMB::CException):
// - 1101 "No preference file found" (also sent to the callback) when no
//   preference file exists; a bad preference file: a line on standard output,
//   then the preference record's exception (1136-1178) unchanged; 1137 when
//   the chosen preference file exists but cannot be read. The resource then
//   stays uninitialised and the next operation tries again.
// - 1181 from getLanguage (through every operation that needs the language
//   word) when the main language is 11 and the translation target is unknown.
// A missing list or INI file is not an error: it gives no lines, or the
// defaults of its settings.
#ifndef PEMB_EXTRACTOR_DVMNATIVERESOURCE_H_
#define PEMB_EXTRACTOR_DVMNATIVERESOURCE_H_

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Extractor/src/dvmPrefComponent/Prefer.h"
#include "Extractor/src/dvmResource/IDvmResource.h"
#include "common/Export.h"
#include "common/ICallback.h"
#include "common/Inifile.h"

namespace PEMB {

class DvmNativeResource;

// A type of a native resource. Its keywords are the lines of
// <file base>.kw and its user terms those of <file base>.add, found through
// its resource; an entity type, a type without file base or without
// resource has none.
class PEMB_EXPORT DvmNativeResourceType : public DvmResourceType {
 public:
  DvmNativeResourceType(int id, const std::string& name, const std::string& fileBase,
                        const std::string& code, bool userDefined, bool positive,
                        bool nonLingEntity, int generateFlexion, TypeAnchor kwMatchPosition);

  void getKeyWords(std::vector<DvmResourceTypeTerm>& out) const override;
  void getTerms(std::vector<DvmResourceTypeTerm>& out) const override;

  const std::string& getFileBase() const { return fileBase_; }
  void setResource(DvmNativeResource* resource) { resource_ = resource; }

 private:
  void readTerms(const char* extension, TypeAnchor anchor,
                 std::vector<DvmResourceTypeTerm>& out) const;

  std::string fileBase_;
  DvmNativeResource* resource_;
};

class PEMB_EXPORT DvmNativeResource : public IDvmResource {
 public:
  explicit DvmNativeResource(ICallback& callback);
  ~DvmNativeResource() override;

  // ------------------------------------------------------------ set-up
  // Text-model set-ups and saving do nothing here.
  void setResourceWithXML(std::string& path, std::string& rootDirectory) override;
  void setResourceWithXML(VORNML& document, std::string& rootDirectory) override;
  void setResourceWithXMLBuffer(std::string& xmlText, std::string& rootDirectory) override;
  // Keeps the three paths; reads nothing yet. An empty project directory
  // takes the resource directory's value at initialisation.
  void setResourceWithNativeFiles(std::string& resourceDirectory, std::string& projectDirectory,
                                  std::string& preferenceFile) override;
  void saveContextInRepository(std::string& directory) override;
  ICallback* getProcessCallback() override;

  // ------------------------------------------------------------ word lists
  // Each empties `out` and appends the lines of its file(s); a missing file
  // adds nothing. The language files are named after the working language
  // ("english.add", "english.ptr", "english_abbv.txt", ...).
  void getTags(std::vector<std::string>& out) override;                     // mtag.txt
  void getKeys(std::vector<std::string>& out) override;                     // mclef.txt
  void getExcludedDirectories(std::vector<std::string>& out) override;      // exclurep.lst
  void getExtensions(std::vector<std::string>& out) override;               // extensio.lst
  void getDocIds(std::vector<std::string>& out) override;                   // docId.txt
  void getLanguageUserAddedTerms(std::vector<std::string>& out) override;   // <language>.add
  void getUserAddedTerms(std::vector<std::string>& out) override;           // dico.add
  void getLanguageDynamicPatterns(std::vector<std::string>& out) override;  // <language>.ptr
  // The rule files named by the ".add" lines of synonymConf.txt, in its
  // order, '#' lines dropped.
  void getUserSynonyms(std::vector<std::string>& out) override;
  void getExtractExcludedTerms(std::vector<std::string>& out) override;  // dico.sup
  void getExtractForcedTerms(std::vector<std::string>& out) override;    // dico.pos
  void getSubstKeywords(std::vector<std::string>& out) override;         // subs.kw
  void getFuzzyExcludedTerms(std::vector<std::string>& out) override;    // fuzzyexclude.add
  // <language>_abbv.txt then abbv_usr.txt.
  void getAbbreviationTerms(std::vector<std::string>& out) override;
  // <language>_normal.txt then normal_usr.txt.
  void getNormalizationTerms(std::vector<std::string>& out) override;

  // ------------------------------------------------------------ iterators
  // Types: configured types (ids from 1000), entity types (from 5000), the
  // built-in types, then, for structured text, the types the keys declare.
  IDvmResourceTypeIterator* createTypeIterator() override;
  // Lines "term,code" of globalcat.txt; lines without a comma or whose code
  // names no type are skipped.
  IDvmResourceForcedTypeTermIterator* createForcedTypeTermIterator() override;
  // Lines "name<TAB>language<TAB>code<TAB>part of speech" of
  // NonLingEntitiesConf.txt for language 0 or the working language; a line
  // with a field longer than 31 characters is skipped.
  IDvmResourceNonLingEntityIterator* createNonLingEntityIterator() override;
  IDvmResourceRegexpMacroIterator* createRegexpMacroIterator() override;
  // Sections of RegExp.ini whose name begins with "<language word>/<entity>"
  // (the entity name alone for language 0).
  IDvmResourceNonLingRegexpIterator* createNonLingRegexpIterator(
      eLang language, const std::string& entityName) override;
  IDvmResourceNonLingNormalizationIterator* createNonLingNormalizationIterator(
      eLang language, const std::string& entityName) override;
  IDvmResourceTlaVariablesIterator* createTlaVariablesIterator() override;
  IDvmResourceTlaMacrosIterator* createTlaMacrosIterator() override;
  // Sets in file order; a set's patterns end at the next "set" section.
  IDvmResourceTlaSetsIterator* createTlaSetsIterator() override;
  // Always null.
  IDvmResourceJmaIterator* createJmaIterator(const std::string& group) override;

  // ------------------------------------------------------------ language identifier
  // From LangIdentifier.ini; defaults true, "ignore", 2048, false,
  // "LangIdentifier.log" and "LangIdentifierConf.txt".
  bool getLangIdUseFirstSupportedLanguage() override;
  const std::string& getLangIdFallbackLanguage() override;
  int getLangIdNumCharsToTest() override;
  bool getLangIdVerbose() override;
  const std::string& getLogFile() override;
  void getLangIdConfFiles(std::vector<std::string>& out) override;

  // ------------------------------------------------------------ scalar settings
  // From the preference record unless noted.
  eLang getUserLanguage() override;
  eLang getMainLanguage() override;  // the user language
  int getNumberOfCharPerExtractMin() override;
  int getNumberOfCharPerExtractMax() override;
  DVM_TEXTUAL_UNITY getTextualUnity() override;
  DVM_DOCUMENT_TYPE getDocumentType() override;
  int getMaxWordLength() override;
  int getNbThreads() override;                     // 1
  const std::string& getParseSolution() override;  // empty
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
  int getMemorySize() override;
  bool getCheckValidFileExtension() override;
  const std::string& getFilteringDirectory() override;  // empty
  const std::string& getSortDate() override;            // empty
  bool getGermanFiltering() override;
  bool getTextLink() override;
  const std::string& getTextLinkOutputMode() override;
  const std::string& getTextLinkOutputFile() override;
  bool getTextLinkHitOnly() override;
  bool getTextLinkManageDBL() override;  // false
  bool getSaveResultInRepository() override;
  bool getSaveMatchInRepository() override;
  int getTermContainerDepth() override;
  const std::string& getLWHostName() override;
  int getLWPortNumber() override;
  const std::string& getLWSourceLanguage() override;
  const std::string& getLWTargetLanguage() override;
  int getLWTransAccuracy() override;
  const std::string& getLWTranslationDirectory() override;  // empty
  bool getLWReuseTrans() override;
  bool getLWSuspendInvalidChar() override;
  int getLWLinkType() override;
  bool getUseInvalidChars() override;
  const std::string& getInvalidChars() override;
  bool getCreateMinimalModel() override;                                // true
  bool getOptimiseSpeed() override;                                     // true
  bool getShowJapaneseNativeResult() override;                          // false
  const std::string& getShowJapaneseNativeResultOutputFile() override;  // empty
  // Both leave `out` as it is.
  void getTextLinkJapaneseAlgorithms(std::vector<std::string>& out) override;
  void getGroupJapaneseAlgorithms(std::vector<std::string>& out) override;
  const std::string& getTLAJapaneseSenseMode() override;  // empty

  // ------------------------------------------------------------ own operations
  // Reads the preference file once (errors above).
  void initialize();
  // The next operation reads the preference file again.
  void uninitialize();
  // Sets `path` to the file to read for `fileName` and announces it; the
  // last two arguments are not used. Returns 0.
  int selectResourceFile(std::string& path, const std::string& fileName,
                         const std::string& subDirectory = std::string(), bool flag = false);
  // Announces an existing path once per resource.
  void sendMsgLoadedFile(const std::string& path);
  // Appends the id of every type whose code equals `code`, in type-iterator
  // order.
  void typeCode2typeIds(const std::string& code, std::vector<int>& ids);

  // For the iterators: the INI files, each selected, announced and read on
  // its first use and kept. The text-link file initialises the resource.
  Inifile& getRegExpFile();
  Inifile& getNormalizationFile();
  Inifile& getTextLinkFile();
  // This resource's built-in types, in table order.
  const std::vector<std::unique_ptr<DvmNativeResourceType>>& getPredefinedTypes() const {
    return predefinedTypes_;
  }

 private:
  void readList(const std::string& fileName, bool skipComments, std::vector<std::string>& out);
  std::string languageWord();
  // The preference record, read first when needed.
  const Prefer& prefs() {
    initialize();
    return prefs_;
  }
  Inifile& getLangIdFile();

  ICallback& callback_;
  std::string projectDirectory_;
  std::string resourceDirectory_;
  std::string preferenceFile_;
  Prefer prefs_;
  bool textLinkLoaded_;
  Inifile textLinkFile_;
  bool regExpLoaded_;
  Inifile regExpFile_;
  bool normalizationLoaded_;
  Inifile normalizationFile_;
  bool langIdLoaded_;
  Inifile langIdFile_;
  std::string fallbackLanguage_;
  std::string langIdLogFile_;
  const std::string emptyText_;
  std::set<std::string> filesReported_;
  bool initialized_;
  std::vector<std::unique_ptr<DvmNativeResourceType>> predefinedTypes_;
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_DVMNATIVERESOURCE_H_
