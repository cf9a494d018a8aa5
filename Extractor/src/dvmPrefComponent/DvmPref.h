// PEMB::DvmPref: the engine's preference record as an interface, and the
// factory that makes one.
//
// The record holds the run settings of the engine (working language, extract
// sizes, textual unity and document type, extraction switches, grouping,
// output mode, text-link analysis, translation service, word and frequency
// limits, stop-word characters, dictionary loading). Values come from the
// preference file "dvmpref.txt", from a command line or from the built-in
// defaults; PEMB::Prefer (Prefer.h) implements every operation.
//
// Ownership: the caller of DvmPrefFactory::createDvmPref owns the record and
// deletes it through this interface. Getters of texts return references into
// the record, valid while it lives and the text is not set again.
//
// Thread-safety: a record belongs to one owner and one thread; it takes no
// lock.
//
// Errors: every operation lets only PEMB::CException escape (codes 1136 to
// 1178 of the engine message table, with that table's text as message).
#ifndef PEMB_EXTRACTOR_DVMPREF_H_
#define PEMB_EXTRACTOR_DVMPREF_H_

#include <string>

#include "common/Export.h"
#include "common/LanguageEncoding.h"

namespace PEMB {

// The fixed underlying types let a number read from a file or a command line
// reach the setters' checks without an out-of-range enum conversion.
enum DVM_TEXTUAL_UNITY : int {
  DVM_TEXTUAL_UNITY_PARAGRAPH = 0,
  DVM_TEXTUAL_UNITY_DOCUMENT = 1,
};

enum DVM_DOCUMENT_TYPE : int {
  DVM_DOCUMENT_TYPE_FULL_TEXT = 0,
  DVM_DOCUMENT_TYPE_STRUCTURED_TEXT = 1,
  DVM_DOCUMENT_TYPE_XML_TEXT = 2,
  DVM_DOCUMENT_TYPE_DATABASE_TEXT = 3,
  DVM_DOCUMENT_TYPE_XML_DATABASE_TEXT = 4,
};

enum DVM_XTPATTERN_TYPE : int {
  DVM_XTPATTERN_HARD_CODED = 0,
  DVM_XTPATTERN_DYNAMIC = 1,
};

class PEMB_EXPORT DvmPref {
 public:
  virtual ~DvmPref() {}

  // Preference file "dvmpref.txt": 59 lines (45- and 52-line files are read
  // too), section titles and one value a line. loadPrefFile throws 1136 when
  // nothing exists at `path` and 1137 when it cannot be opened; it reads the
  // values through the setters, and a refused line throws its code, the
  // earlier lines staying applied; 0 otherwise. savePrefFile writes the values
  // over the layout of the file last loaded, the two others a fixed layout with
  // or without comments; none reports a file it cannot create.
  // loadDefaultsFromTemplateFile loads "dvmpref.txt" of the directory, -1 when
  // there is none.
  virtual int loadPrefFile(std::string& path) = 0;
  virtual void savePrefFile(std::string& path) = 0;
  virtual void saveWithCommentPrefFile(std::string& path) = 0;
  virtual void saveNoCommentPrefFile(std::string& path) = 0;
  virtual int loadDefaultsFromTemplateFile(std::string& directory) = 0;
  // Sets the built-in defaults without the setters; returns 0.
  virtual int loadDefaultsFromNothing() = 0;
  virtual bool isParametersChanged() = 0;
  // Command line: argc entries of argv, argv[0] being the program name. Sets
  // the preferences its options name and keeps the other arguments; a refused
  // value throws (1172 for a translation accuracy outside 1-7, else the
  // setter's code), the earlier arguments staying applied.
  virtual void initParams(int argc, char** argv) = 0;
  // Does nothing.
  virtual void initParams(std::string& parameters) = 0;

  // Setters: a refused value throws and changes nothing (setUserLanguage
  // 0-6, 8, 10-12: 1141; setTextualUnity 0 or 1: 1144; setDocumentType 0-4:
  // 1145; setExtractionPatterns 0 or 1: 1161); a differing value is stored and
  // marks the record changed, and nothing clears the mark. setUseInvalidChars,
  // setInvalidChars and setLoadTrace never mark; setTextEncoding stores the
  // name's encoding id and marks whenever the name is not empty.
  virtual void setUserLanguage(eLang language) = 0;
  virtual void setNumberOfCharPerExtractMin(unsigned value) = 0;
  virtual void setNumberOfCharPerExtractMax(unsigned value) = 0;
  virtual void setTextualUnity(DVM_TEXTUAL_UNITY unity) = 0;
  virtual void setDocumentType(DVM_DOCUMENT_TYPE type) = 0;
  virtual void setFrequency(unsigned value) = 0;
  virtual void setMaxWordLength(unsigned value) = 0;
  virtual void setExtractFrequency(unsigned value) = 0;
  virtual void setUpperCaseAlgorithm(bool on) = 0;
  virtual void setExtractDigitAsAdjectives(bool on) = 0;
  virtual void setExtractEmailsAndUrls(bool on) = 0;
  virtual void setExtractNonLingEntities(bool on) = 0;
  virtual void setTextEncoding(const std::string& encodingName) = 0;
  virtual void setUnitermExtraction(bool on) = 0;
  virtual void setExtractionPatterns(DVM_XTPATTERN_TYPE type) = 0;
  virtual void setNormalization(bool on) = 0;
  virtual void setFuzzyGrouping(bool on) = 0;
  virtual void setFuzzyGroupingMinChar(unsigned value) = 0;
  virtual void setOutputMode(const std::string& mode) = 0;
  virtual void setNumberOfPlainPermutedWords(unsigned value) = 0;
  virtual void setMemorySize(unsigned megabytes) = 0;
  virtual void setCheckValidFileExtension(bool on) = 0;
  virtual void setGermanFiltering(bool on) = 0;
  virtual void setTextLink(bool on) = 0;
  virtual void setTextLinkIniFile(const std::string& fileName) = 0;
  virtual void setTextLinkOutputMode(const std::string& mode) = 0;
  virtual void setTextLinkOutputFile(const std::string& fileName) = 0;
  virtual void setLWHostName(const std::string& hostName) = 0;
  virtual void setLWPortNumber(unsigned port) = 0;
  virtual void setLWSourceLanguage(const std::string& code) = 0;
  virtual void setLWTargetLanguage(const std::string& code) = 0;
  virtual void setLWTransAccuracy(unsigned accuracy) = 0;
  virtual void setLWReuseTrans(bool on) = 0;
  virtual void setLWSuspendInvalidChar(bool on) = 0;
  virtual void setLWLinkType(unsigned type) = 0;
  virtual void setUseInvalidChars(bool on) = 0;
  virtual void setInvalidChars(const std::string& hexCodes) = 0;
  virtual void setDbCache(unsigned size) = 0;
  virtual void setLoadTrace(bool on) = 0;

  virtual eLang getUserLanguage() const = 0;
  virtual unsigned getNumberOfCharPerExtractMin() const = 0;
  virtual unsigned getNumberOfCharPerExtractMax() const = 0;
  virtual DVM_TEXTUAL_UNITY getTextualUnity() const = 0;
  virtual DVM_DOCUMENT_TYPE getDocumentType() const = 0;
  virtual unsigned getMaxWordLength() const = 0;
  virtual unsigned getFrequency() const = 0;
  virtual unsigned getExtractFrequency() const = 0;
  virtual bool getUpperCaseAlgorithm() const = 0;
  virtual bool getExtractDigitAsAdjectives() const = 0;
  virtual bool getExtractEmailsAndUrls() const = 0;
  virtual bool getExtractNonLingEntities() const = 0;
  // An encoding id: -2 auto, -1 known but unsupported, 0 unknown.
  virtual int getTextEncoding() const = 0;
  virtual bool getUnitermExtraction() const = 0;
  virtual DVM_XTPATTERN_TYPE getExtractionPatterns() const = 0;
  virtual bool getNormalization() const = 0;
  virtual bool getFuzzyGrouping() const = 0;
  virtual bool getPersonGrouping() const = 0;  // always false
  virtual unsigned getFuzzyGroupingMinChar() const = 0;
  virtual const std::string& getOutputMode() const = 0;
  virtual unsigned getNumberOfPlainPermutedWords() const = 0;
  virtual unsigned getMemorySize() const = 0;
  virtual bool getCheckValidFileExtension() const = 0;
  virtual bool getGermanFiltering() const = 0;
  virtual bool getTextLink() const = 0;
  virtual const std::string& getTextLinkIniFile() const = 0;
  virtual const std::string& getTextLinkOutputMode() const = 0;
  virtual const std::string& getTextLinkOutputFile() const = 0;
  virtual bool getTextLinkHitOnly() const = 0;         // always true
  virtual bool getSaveResultInRepository() const = 0;  // always true
  virtual bool getSaveMatchInRepository() const = 0;   // always true
  virtual int getTermContainerDepth() const = 0;       // always 5
  virtual const std::string& getLWHostName() const = 0;
  virtual unsigned getLWPortNumber() const = 0;
  virtual const std::string& getLWSourceLanguage() const = 0;
  virtual const std::string& getLWTargetLanguage() const = 0;
  virtual unsigned getLWTransAccuracy() const = 0;
  virtual bool getLWReuseTrans() const = 0;
  virtual bool getLWSuspendInvalidChar() const = 0;
  // 0 a file link, 1 a web link.
  virtual unsigned getLWLinkType() const = 0;
  virtual bool getUseInvalidChars() const = 0;
  // Comma-separated hexadecimal character codes.
  virtual const std::string& getInvalidChars() const = 0;
  virtual unsigned getLoadPolicy() const = 0;
  virtual unsigned getDbCache() const = 0;
};

class PEMB_EXPORT DvmPrefFactory {
 public:
  // A new PEMB::Prefer; the caller deletes it. The argument is not used.
  static DvmPref* createDvmPref(int unused);
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_DVMPREF_H_
