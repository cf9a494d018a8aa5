// An in-memory PEMB::IDvmResource for tests: the settings that the document
// intake reads are public fields a test sets; every other getter answers
// empty, 0, false or English, and every iterator factory answers null.
//
// Header-only, so only tests that include it need the engine library
// (dvscoring_static). Not thread-safe, like any resource.
#ifndef PEMB_TESTSUPPORT_FAKERESOURCE_H_
#define PEMB_TESTSUPPORT_FAKERESOURCE_H_

#include <string>
#include <vector>

#include "Extractor/src/dvmResource/IDvmResource.h"

namespace pemb_test {

// Each getter whose setting has a public field returns that field, read at call time, so a test
// may change a field between calls. The vector getters with a field assign it to the caller's
// vector, replacing what it held, and the others leave the vector as it was. Every returned string
// reference points into this object and is valid only while it lives.
class FakeResource : public PEMB::IDvmResource {
 public:
  using DVM_DOCUMENT_TYPE = PEMB::DVM_DOCUMENT_TYPE;
  using DVM_TEXTUAL_UNITY = PEMB::DVM_TEXTUAL_UNITY;
  using DVM_XTPATTERN_TYPE = PEMB::DVM_XTPATTERN_TYPE;
  using ICallback = PEMB::ICallback;
  using VORNML = PEMB::VORNML;
  using eLang = PEMB::eLang;
  using IDvmResourceTypeIterator = PEMB::IDvmResourceTypeIterator;
  using IDvmResourceForcedTypeTermIterator = PEMB::IDvmResourceForcedTypeTermIterator;
  using IDvmResourceNonLingEntityIterator = PEMB::IDvmResourceNonLingEntityIterator;
  using IDvmResourceRegexpMacroIterator = PEMB::IDvmResourceRegexpMacroIterator;
  using IDvmResourceNonLingRegexpIterator = PEMB::IDvmResourceNonLingRegexpIterator;
  using IDvmResourceNonLingNormalizationIterator = PEMB::IDvmResourceNonLingNormalizationIterator;
  using IDvmResourceTlaVariablesIterator = PEMB::IDvmResourceTlaVariablesIterator;
  using IDvmResourceTlaMacrosIterator = PEMB::IDvmResourceTlaMacrosIterator;
  using IDvmResourceTlaSetsIterator = PEMB::IDvmResourceTlaSetsIterator;
  using IDvmResourceJmaIterator = PEMB::IDvmResourceJmaIterator;

  // The settings, with the defaults of a fresh preference record.
  ICallback* callback = nullptr;
  // The main and user languages are separate fields, and each has its own getter.
  eLang mainLanguage = PEMB::LANG_ENGLISH;
  eLang userLanguage = PEMB::LANG_ENGLISH;
  // Nothing keeps the minimum at or below the maximum; the two getters return whatever the test
  // stores, so a test can hand the intake an inverted range.
  int minCharsPerExtract = 10;
  int maxCharsPerExtract = 800;
  DVM_TEXTUAL_UNITY textualUnity = PEMB::DVM_TEXTUAL_UNITY_PARAGRAPH;
  DVM_DOCUMENT_TYPE documentType = PEMB::DVM_DOCUMENT_TYPE_FULL_TEXT;
  DVM_XTPATTERN_TYPE extractionPatterns = PEMB::DVM_XTPATTERN_HARD_CODED;
  // This is a plain int holding a PEMB encoding constant, returned as it is by getTextEncoding().
  int textEncoding = PEMB::ENCODING_WINDOWS_1252;
  bool textLink = false;
  bool checkValidFileExtension = false;
  bool germanFiltering = false;
  bool lwSuspendInvalidChar = false;
  std::string filteringDirectory;
  std::string sortDate;
  std::vector<std::string> tags;
  std::vector<std::string> keys;
  std::vector<std::string> excludedDirectories;
  std::vector<std::string> extensions;
  std::vector<std::string> docIds;

  // All four loaders and the repository save do nothing, so settings change only through the
  // public fields.
  void setResourceWithXML(std::string&, std::string&) override {}
  void setResourceWithXML(VORNML&, std::string&) override {}
  void setResourceWithXMLBuffer(std::string&, std::string&) override {}
  void setResourceWithNativeFiles(std::string&, std::string&, std::string&) override {}
  void saveContextInRepository(std::string&) override {}
  // This is null unless the test sets `callback`; the fake neither owns nor deletes the callback.
  ICallback* getProcessCallback() override { return callback; }
  // The assignment replaces the caller's contents with a copy of the field, so an empty field
  // clears the vector.
  void getTags(std::vector<std::string>& out) override { out = tags; }
  void getKeys(std::vector<std::string>& out) override { out = keys; }
  void getExcludedDirectories(std::vector<std::string>& out) override { out = excludedDirectories; }
  void getExtensions(std::vector<std::string>& out) override { out = extensions; }
  void getDocIds(std::vector<std::string>& out) override { out = docIds; }
  // From here to getNormalizationTerms the out-parameter is left untouched rather than cleared, so
  // entries the caller already put in it stay.
  void getLanguageUserAddedTerms(std::vector<std::string>&) override {}
  void getUserAddedTerms(std::vector<std::string>&) override {}
  void getLanguageDynamicPatterns(std::vector<std::string>&) override {}
  void getUserSynonyms(std::vector<std::string>&) override {}
  void getExtractExcludedTerms(std::vector<std::string>&) override {}
  void getExtractForcedTerms(std::vector<std::string>&) override {}
  void getSubstKeywords(std::vector<std::string>&) override {}
  void getFuzzyExcludedTerms(std::vector<std::string>&) override {}
  void getAbbreviationTerms(std::vector<std::string>&) override {}
  void getNormalizationTerms(std::vector<std::string>&) override {}
  // Every iterator factory returns null, so no iterator object is made and nothing needs
  // releasing.
  IDvmResourceTypeIterator* createTypeIterator() override { return nullptr; }
  IDvmResourceForcedTypeTermIterator* createForcedTypeTermIterator() override { return nullptr; }
  IDvmResourceNonLingEntityIterator* createNonLingEntityIterator() override { return nullptr; }
  IDvmResourceRegexpMacroIterator* createRegexpMacroIterator() override { return nullptr; }
  // The language and name arguments are ignored; the result is null for any of them.
  IDvmResourceNonLingRegexpIterator* createNonLingRegexpIterator(eLang,
                                                                 const std::string&) override {
    return nullptr;
  }
  IDvmResourceNonLingNormalizationIterator* createNonLingNormalizationIterator(
      eLang, const std::string&) override {
    return nullptr;
  }
  IDvmResourceTlaVariablesIterator* createTlaVariablesIterator() override { return nullptr; }
  IDvmResourceTlaMacrosIterator* createTlaMacrosIterator() override { return nullptr; }
  IDvmResourceTlaSetsIterator* createTlaSetsIterator() override { return nullptr; }
  IDvmResourceJmaIterator* createJmaIterator(const std::string&) override { return nullptr; }
  bool getLangIdUseFirstSupportedLanguage() override { return false; }
  // This and every other string getter without a field returns `empty_`.
  const std::string& getLangIdFallbackLanguage() override { return empty_; }
  // `return {}` value-initialises the int to 0, the answer of every numeric getter without a
  // field.
  int getLangIdNumCharsToTest() override { return {}; }
  bool getLangIdVerbose() override { return false; }
  const std::string& getLogFile() override { return empty_; }
  void getLangIdConfFiles(std::vector<std::string>&) override {}
  eLang getUserLanguage() override { return userLanguage; }
  eLang getMainLanguage() override { return mainLanguage; }
  int getNumberOfCharPerExtractMin() override { return minCharsPerExtract; }
  int getNumberOfCharPerExtractMax() override { return maxCharsPerExtract; }
  DVM_TEXTUAL_UNITY getTextualUnity() override { return textualUnity; }
  DVM_DOCUMENT_TYPE getDocumentType() override { return documentType; }
  int getMaxWordLength() override { return {}; }
  int getNbThreads() override { return {}; }
  const std::string& getParseSolution() override { return empty_; }
  int getExtractFrequency() override { return {}; }
  bool getUpperCaseAlgorithm() override { return false; }
  bool getExtractDigitAsAdjectives() override { return false; }
  bool getExtractEmailsAndUrls() override { return false; }
  bool getExtractNonLingEntities() override { return false; }
  int getTextEncoding() override { return textEncoding; }
  bool getUnitermExtraction() override { return false; }
  // The default is DVM_XTPATTERN_HARD_CODED unless the test changes `extractionPatterns`.
  DVM_XTPATTERN_TYPE getExtractionPatterns() override { return extractionPatterns; }
  bool getNormalization() override { return false; }
  bool getFuzzyGrouping() override { return false; }
  bool getPersonGrouping() override { return false; }
  int getFuzzyGroupingMinChar() override { return {}; }
  int getNumberOfPlainPermutedWords() override { return {}; }
  int getMemorySize() override { return {}; }
  bool getCheckValidFileExtension() override { return checkValidFileExtension; }
  // Because the reference points at the public field, a later assignment to `filteringDirectory`
  // is seen through a reference taken earlier.
  const std::string& getFilteringDirectory() override { return filteringDirectory; }
  const std::string& getSortDate() override { return sortDate; }
  bool getGermanFiltering() override { return germanFiltering; }
  // Only the on/off switch is settable; the output mode, file and flags of the text link stay
  // empty or false.
  bool getTextLink() override { return textLink; }
  const std::string& getTextLinkOutputMode() override { return empty_; }
  const std::string& getTextLinkOutputFile() override { return empty_; }
  bool getTextLinkHitOnly() override { return false; }
  bool getTextLinkManageDBL() override { return false; }
  bool getSaveResultInRepository() override { return false; }
  bool getSaveMatchInRepository() override { return false; }
  int getTermContainerDepth() override { return {}; }
  const std::string& getLWHostName() override { return empty_; }
  int getLWPortNumber() override { return {}; }
  const std::string& getLWSourceLanguage() override { return empty_; }
  const std::string& getLWTargetLanguage() override { return empty_; }
  int getLWTransAccuracy() override { return {}; }
  const std::string& getLWTranslationDirectory() override { return empty_; }
  bool getLWReuseTrans() override { return false; }
  // This is the only LW setting backed by a field; every other LW getter answers empty, 0 or
  // false.
  bool getLWSuspendInvalidChar() override { return lwSuspendInvalidChar; }
  int getLWLinkType() override { return {}; }
  bool getUseInvalidChars() override { return false; }
  const std::string& getInvalidChars() override { return empty_; }
  bool getCreateMinimalModel() override { return false; }
  bool getOptimiseSpeed() override { return false; }
  bool getShowJapaneseNativeResult() override { return false; }
  const std::string& getShowJapaneseNativeResultOutputFile() override { return empty_; }
  void getTextLinkJapaneseAlgorithms(std::vector<std::string>&) override {}
  void getGroupJapaneseAlgorithms(std::vector<std::string>&) override {}
  const std::string& getTLAJapaneseSenseMode() override { return empty_; }

 private:
  // This is never written, so every reference handed out from it reads as an empty string.
  std::string empty_;
};

}  // namespace pemb_test

#endif  // PEMB_TESTSUPPORT_FAKERESOURCE_H_
