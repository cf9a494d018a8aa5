// PEMB::Prefer: the preference record behind PEMB::DvmPref, with its
// preference file "dvmpref.txt", its command line, and PEMB::OutputSet.
//
// Setters check their value where the record checks it (a refused value
// throws and changes nothing), store a differing value and mark the record
// changed; nothing clears the mark. setUseInvalidChars, setInvalidChars and
// setLoadTrace store always and never mark; setTextEncoding marks whenever
// its name is not empty.
//
// The preference file has 59 lines (45- and 52-line files are read too):
// eight section titles and one value per line, each value optionally followed
// by a comment after '|'. load reads it through the setters and stops at the
// first refused line, leaving the earlier lines applied. save rewrites the
// values over the layout of the file last loaded; saveWithCommentPrefFile
// and saveNoCommentPrefFile write fixed layouts. The writers report nothing
// when the file cannot be created.
//
// The command line (init / initParams) sets the preferences its options name
// and keeps every other argument, copied, in a pass-through list that the
// record owns and replaces on every successful run.
//
// Ownership: the record owns its texts and its pass-through list; copies are
// deep. Thread-safety: one owner, one thread, no lock. Errors: only
// PEMB::CException, with the code and the text of the engine message table:
// setter checks 1141, 1144-1146, 1149-1153, 1159, 1161; file 1136, 1137,
// 1139, 1140, 1142, 1143, 1154-1157, 1160, 1162-1178; command line 1172.
// The translation host name is only stored and written; nothing here
// contacts it.
#ifndef PEMB_EXTRACTOR_PREFER_H_
#define PEMB_EXTRACTOR_PREFER_H_

#include <cstdint>
#include <ostream>
#include <string>

#include "Extractor/src/dvmPrefComponent/DvmPref.h"
#include "common/Export.h"

namespace PEMB {

// The set of engine output files selected by an output mode: 13 flags and the
// mark of a set that was once "grava3". Nothing in the engine reads it.
class PEMB_EXPORT OutputSet {
 public:
  OutputSet() : flags_(0), grava3_(false) {}
  explicit OutputSet(const std::string& mode);

  // "xml", "grava3" (which also sets the mark), "mine" and "grava2" stand for
  // fixed bit strings; any other text is a bit string whose character i set
  // to '1' sets flag i (i < 13). The mark is never cleared here.
  void init(const std::string& mode);

  bool isDicoDat() const { return flag(0); }
  bool isSubsDat() const { return flag(1); }
  bool isDvmServerDat() const { return flag(2); }
  bool isNbExtDat() const { return flag(3); }
  bool isPextraTra() const { return flag(4); }
  bool isDicoFreq() const { return flag(5); }
  bool isMorvExport1() const { return flag(6); }
  bool isMorvExport2() const { return flag(7); }
  bool isMorvExport3() const { return flag(8); }
  bool isXtOutputType() const { return flag(9); }
  bool isXtOutputTerms() const { return flag(10); }
  bool isXtOutputDocument() const { return flag(11); }
  bool isXtOutputFile() const { return flag(12); }
  bool isMorvExports() const { return isMorvExport1() || isMorvExport2() || isMorvExport3(); }
  bool isXtOutput() const {
    return isXtOutputType() || isXtOutputTerms() || isXtOutputDocument() || isXtOutputFile();
  }
  bool isGrava3() const { return grava3_; }

 private:
  bool flag(int i) const { return (flags_ >> i) & 1u; }

  std::uint64_t flags_;
  bool grava3_;
};

// `directory`, a '/' unless it already ends with one, then `name`; an empty
// directory gives "/" + name. Null arguments read as empty.
PEMB_EXPORT std::string getFilePath(const char* directory, const char* name);

// True for the boolean words "<false>", "false", "no", "n", "0" (value 0) and
// "<true>", "true", "yes", "1", "y" (value 1), compared exactly; `value` is
// then set. False otherwise (null included), `value` untouched.
PEMB_EXPORT bool isBoolParam(const char* text, int& value);

class PEMB_EXPORT Prefer : public DvmPref {
 public:
  // Texts empty; numbers without a built-in start value are 0 until a
  // default, a file or a setter gives them one.
  Prefer();
  Prefer(const Prefer& other) = default;
  Prefer& operator=(const Prefer& other) = default;
  ~Prefer() override;

  // Fails with 1136 when nothing exists at `path`, with 1137 when load cannot
  // open it; otherwise returns load's answer.
  int loadPrefFile(std::string& path) override;
  void savePrefFile(std::string& path) override;  // save
  // 59 lines: titles after eleven blanks, values padded to 15 columns, then
  // the record's own comment of the line.
  void saveWithCommentPrefFile(std::string& path) override;
  // 59 lines: titles after nine blanks, then bare values.
  void saveNoCommentPrefFile(std::string& path) override;
  int loadDefaultsFromTemplateFile(std::string& directory) override;  // loadDefault
  // Leaves the file name, the data directory, the load trace, the changed mark
  // and the output set as they are.
  int loadDefaultsFromNothing() override;
  bool isParametersChanged() override { return changed_; }
  void initParams(int argc, char** argv) override;  // init
  void initParams(std::string& parameters) override;

  void setUserLanguage(eLang language) override;  // 0-6, 8, 10-12 (1141)
  void setNumberOfCharPerExtractMin(unsigned value) override;
  void setNumberOfCharPerExtractMax(unsigned value) override;
  void setTextualUnity(DVM_TEXTUAL_UNITY unity) override;  // 0 or 1 (1144)
  void setDocumentType(DVM_DOCUMENT_TYPE type) override;   // 0-4 (1145)
  void setFrequency(unsigned value) override;
  void setMaxWordLength(unsigned value) override;
  void setExtractFrequency(unsigned value) override;
  void setUpperCaseAlgorithm(bool on) override;
  void setExtractDigitAsAdjectives(bool on) override;
  void setExtractEmailsAndUrls(bool on) override;
  void setExtractNonLingEntities(bool on) override;
  // Stores getEncodingIdFromName of the name ("auto" -2, "" 0).
  void setTextEncoding(const std::string& encodingName) override;
  void setUnitermExtraction(bool on) override;
  void setExtractionPatterns(DVM_XTPATTERN_TYPE type) override;  // 0 or 1 (1161)
  void setNormalization(bool on) override;
  void setFuzzyGrouping(bool on) override;
  void setFuzzyGroupingMinChar(unsigned value) override;
  // A new text also re-reads the output set from it.
  void setOutputMode(const std::string& mode) override;
  void setNumberOfPlainPermutedWords(unsigned value) override;
  void setMemorySize(unsigned megabytes) override;
  void setCheckValidFileExtension(bool on) override;
  void setGermanFiltering(bool on) override;
  void setTextLink(bool on) override;
  void setTextLinkIniFile(const std::string& fileName) override;
  void setTextLinkOutputMode(const std::string& mode) override;
  void setTextLinkOutputFile(const std::string& fileName) override;
  void setLWHostName(const std::string& hostName) override;
  void setLWPortNumber(unsigned port) override;
  void setLWSourceLanguage(const std::string& code) override;
  void setLWTargetLanguage(const std::string& code) override;
  void setLWTransAccuracy(unsigned accuracy) override;
  void setLWReuseTrans(bool on) override;
  void setLWSuspendInvalidChar(bool on) override;
  void setLWLinkType(unsigned type) override;
  void setUseInvalidChars(bool on) override;
  void setInvalidChars(const std::string& hexCodes) override;
  void setDbCache(unsigned size) override;
  void setLoadTrace(bool on) override;
  void setLoadPolicy(unsigned policy);

  // Kept, checked and written back only.
  void setNbDocUsedToCalculateClusters(int count);  // > 0 (1146)
  void setDataDirPath(const std::string& path);
  void setTempDirPath(const std::string& path);
  void setCpuOptForExtractor(int option);     // 0 or 1 (1149)
  void setMemOptForServer(int option);        // 0 or 1 (1150)
  void setClusterAlgo(int algorithm);         // 0 or 1 (1151)
  void setNbOfCoOccurMin(int count);          // > 0 (1152)
  void setNbOfWordsPerClusterMax(int count);  // > 0 (1153)
  void setTextJapMode(const std::string& mode);
  void setTextJapSyno(const std::string& fileName);
  void setTextJapStop(const std::string& fileName);
  void setJapKeyRank(int rank);  // 0-4 (1159)

  // Store `value` when it differs from `stored` and mark the record changed;
  // true when they differed.
  bool changeValueIfNeeded(int& stored, int value);
  bool changeValueIfNeeded(std::string& stored, const std::string& value);
  bool changeValueIfNeeded(bool& stored, bool value);

  eLang getUserLanguage() const override { return userLanguage_; }
  unsigned getNumberOfCharPerExtractMin() const override { return charPerExtractMin_; }
  unsigned getNumberOfCharPerExtractMax() const override { return charPerExtractMax_; }
  DVM_TEXTUAL_UNITY getTextualUnity() const override { return textualUnity_; }
  DVM_DOCUMENT_TYPE getDocumentType() const override { return documentType_; }
  unsigned getMaxWordLength() const override { return maxWordLength_; }
  unsigned getFrequency() const override { return frequency_; }
  unsigned getExtractFrequency() const override { return extractFrequency_; }
  bool getUpperCaseAlgorithm() const override { return upperCaseAlgorithm_ > 0; }
  bool getExtractDigitAsAdjectives() const override { return extractDigitAsAdjectives_ > 0; }
  bool getExtractEmailsAndUrls() const override { return extractEmailsAndUrls_ > 0; }
  bool getExtractNonLingEntities() const override { return extractNonLingEntities_ > 0; }
  int getTextEncoding() const override { return textEncoding_; }
  bool getUnitermExtraction() const override { return unitermExtraction_ > 0; }
  DVM_XTPATTERN_TYPE getExtractionPatterns() const override { return extractionPatterns_; }
  bool getNormalization() const override { return normalization_; }
  bool getFuzzyGrouping() const override { return fuzzyGrouping_ > 0; }
  bool getPersonGrouping() const override { return false; }
  unsigned getFuzzyGroupingMinChar() const override { return fuzzyGroupingMinChar_; }
  const std::string& getOutputMode() const override { return outputMode_; }
  unsigned getNumberOfPlainPermutedWords() const override { return plainPermutedWords_; }
  unsigned getMemorySize() const override { return memorySize_; }
  bool getCheckValidFileExtension() const override { return checkValidFileExtension_ > 0; }
  bool getGermanFiltering() const override { return germanFiltering_ > 0; }
  bool getTextLink() const override { return textLink_ > 0; }
  const std::string& getTextLinkIniFile() const override { return textLinkIniFile_; }
  const std::string& getTextLinkOutputMode() const override { return textLinkOutputMode_; }
  const std::string& getTextLinkOutputFile() const override { return textLinkOutputFile_; }
  bool getTextLinkHitOnly() const override { return true; }
  bool getSaveResultInRepository() const override { return true; }
  bool getSaveMatchInRepository() const override { return true; }
  int getTermContainerDepth() const override { return 5; }
  const std::string& getLWHostName() const override { return lwHostName_; }
  unsigned getLWPortNumber() const override { return lwPortNumber_; }
  const std::string& getLWSourceLanguage() const override { return lwSourceLanguage_; }
  const std::string& getLWTargetLanguage() const override { return lwTargetLanguage_; }
  unsigned getLWTransAccuracy() const override { return lwTransAccuracy_; }
  bool getLWReuseTrans() const override { return lwReuseTrans_; }
  bool getLWSuspendInvalidChar() const override { return lwSuspendInvalidChar_; }
  unsigned getLWLinkType() const override { return lwLinkType_; }
  bool getUseInvalidChars() const override { return useInvalidChars_; }
  const std::string& getInvalidChars() const override { return invalidChars_; }
  unsigned getLoadPolicy() const override { return loadPolicy_; }
  unsigned getDbCache() const override { return dbCache_; }
  bool getLoadTrace() const { return loadTrace_; }

  // The path last given to load.
  const std::string& getPrefFileName() const { return prefFileName_; }
  const OutputSet& getOutputSet() const { return outputSet_; }

  // Reads the file at `path` (stored first as the file name). 0 when the
  // reading ends normally, -1 when the file cannot be opened; a refused line
  // throws its code.
  int load(const char* path);
  // Writes the values over the layout of the file last loaded (lines the
  // template lacks take the record's own comments); sets the reserved number
  // to 0.
  void save(const char* path);
  // Loads "dvmpref.txt" of `directory` and answers 0, or -1 when it does not
  // exist.
  int loadDefault(const char* directory);

  // Parses the argument vector (argv[0] is the program name). On a refused
  // value the earlier arguments stay applied and the pass-through list is
  // kept as it was.
  void init(int argc, char** argv);
  // The 43-line usage text, each line followed by a line feed and a flush.
  static void getUsage(std::ostream& out);

  // The kept arguments, null-terminated, and their count.
  char** getPassThroughArgv() const { return passThrough_.argv(); }
  int getPassThroughArgc() const { return passThrough_.argc(); }

  void writeXtrPtnTrace(int, const char*, char*) {}

 private:
  // The kept arguments of the last command line: copies made with UMAlloc,
  // in an array made with UMAlloc with room for the count plus two entries,
  // null beyond the count. Copies are deep.
  class PEMB_EXPORT PassThroughArgs {
   public:
    PassThroughArgs() : argv_(nullptr), argc_(0) {}
    PassThroughArgs(const PassThroughArgs& other);
    PassThroughArgs& operator=(const PassThroughArgs& other);
    ~PassThroughArgs();
    // Replaces the list with copies of the `count` texts.
    void assign(const char* const* texts, int count);
    char** argv() const { return argv_; }
    int argc() const { return argc_; }

   private:
    void release();

    char** argv_;
    int argc_;
  };

  template <typename T>
  bool storeIfChanged(T& stored, const T& value);
  // The value that preference-file line k carries, by the line's kind.
  int fileNumber(int k) const;
  std::string fileText(int k) const;
  // The 59 lines of the commented or the bare layout.
  void saveFixedLayout(const std::string& path, bool commented) const;

  std::string prefFileName_;
  OutputSet outputSet_;
  bool changed_;

  eLang userLanguage_;
  unsigned charPerExtractMin_;
  unsigned charPerExtractMax_;
  DVM_TEXTUAL_UNITY textualUnity_;
  DVM_DOCUMENT_TYPE documentType_;
  int nbDocUsedToCalculateClusters_;
  std::string dataDirPath_;
  std::string tempDirPath_;
  int cpuOptForExtractor_;
  int memOptForServer_;
  int clusterAlgo_;
  int nbOfCoOccurMin_;
  int nbOfWordsPerClusterMax_;
  unsigned frequency_;
  int upperCaseAlgorithm_;
  int extractDigitAsAdjectives_;
  int extractEmailsAndUrls_;
  int extractNonLingEntities_;
  int textEncoding_;
  std::string textJapMode_;
  std::string textJapSyno_;
  std::string textJapStop_;
  int japKeyRank_;
  int unitermExtraction_;
  DVM_XTPATTERN_TYPE extractionPatterns_;
  bool normalization_;
  int fuzzyGrouping_;
  unsigned fuzzyGroupingMinChar_;
  std::string outputMode_;
  int reserved_;
  unsigned plainPermutedWords_;
  unsigned memorySize_;
  int checkValidFileExtension_;
  int germanFiltering_;
  int textLink_;
  std::string textLinkIniFile_;
  std::string textLinkOutputMode_;
  std::string textLinkOutputFile_;
  std::string lwHostName_;
  unsigned lwPortNumber_;
  std::string lwSourceLanguage_;
  std::string lwTargetLanguage_;
  unsigned lwTransAccuracy_;
  bool lwReuseTrans_;
  bool lwSuspendInvalidChar_;
  unsigned lwLinkType_;
  unsigned extractFrequency_;
  unsigned maxWordLength_;
  bool useInvalidChars_;
  std::string invalidChars_;
  unsigned loadPolicy_;
  unsigned dbCache_;
  bool loadTrace_;

  PassThroughArgs passThrough_;
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_PREFER_H_
