// PEMB::DocumentProcessorImp: the one implementation of IDocumentProcessor
// (contract in documentProcessor.h), with its pass machinery (hasMore/next)
// and the corpus readers behind addCorpusPath.
//
// Internal to the engine library; reached by the engine's steps through
// IDocumentProcessor and by tests directly.
#ifndef PEMB_EXTRACTOR_DOCUMENTPROCESSORIMP_H_
#define PEMB_EXTRACTOR_DOCUMENTPROCESSORIMP_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Extractor/src/dvmDocumentProcessor/DocumentProcessorItem.h"
#include "Extractor/src/dvmDocumentProcessor/InputItem.h"
#include "Extractor/src/dvmDocumentProcessor/TextChunker.h"
#include "Extractor/src/dvmDocumentProcessor/TextCleanser.h"
#include "Extractor/src/dvmDocumentProcessor/documentProcessor.h"
#include "Extractor/src/dvmDocumentProcessor/textControler.h"
#include "Extractor/src/dvmResource/UStruc.h"
#include "docdistiller/DocDistiller.h"

namespace PEMB {

class DocumentProcessorImp : public IDocumentProcessor {
 public:
  enum {
    SKIP_OLDER_DATE = 1194,
    SKIP_FILE_TYPE = 1196,
    SKIP_DIRECTORY = 1197,
    SKIP_BAD_FILTERING = 1200,
    SKIP_GRAVE_ACCENT = 1201,
    SKIP_MISSING_FILE = 1202,
    SKIP_NO_TAG_OR_KEY = 1207,
    SKIP_EXCEPTION = 1210,
  };

  DocumentProcessorImp();
  ~DocumentProcessorImp() override;
  DocumentProcessorImp(const DocumentProcessorImp&) = delete;
  DocumentProcessorImp& operator=(const DocumentProcessorImp&) = delete;

  int init(ICallback* callback, bool unused) override;
  void setKeepDocItems(bool keep) override { keepDocItems_ = keep; }
  void setRootDir(const std::string& directory) override { rootDir_ = directory; }
  int setSaveFilteringInFile(bool save, const char* directory) override;
  void setLangIdentifier(LanguageIdentifier* identifier) override;
  int addCorpusPath(const char* path, CORPUS_TYPE kind, bool append, int nbDocs) override;
  int addCorpusString(const char* text, bool append, bool alreadyClean) override;
  void addProcessedDocument(const char* path, int docId, int unused, int offset, int length,
                            const char* filteredPath, eLang language, int encoding,
                            int skipCode) override;
  void cleanDocuments() override;
  uint64_t getCorpusOrigSize() override { return corpusOrigSize_; }
  long getCorpusOrigNbFiles() override { return static_cast<long>(inputs_.size()); }
  long getCorpusNbDocs() override { return corpusNbDocs_ != 0 ? corpusNbDocs_ : 2147483647L; }
  const UStruc::ItemMap& getStrucExtractedTerms() override { return structure_.getItems(); }
  IDocumentProcessorItemIterator* getDocuments(IDvmResource* resource, int phase, bool clean,
                                               eLang language) override;
  IDocumentProcessorTextIterator* getTextIterator(IDvmResource* resource, bool cdata,
                                                  int maxKBytes) override;
  DocumentProcessorDetectedLanguageIterator* getDetectedLanguages() override;
  eLang getMostDetectedLanguage() override;
  IDocumentProcessorItem* createDocumentProcessorItem() override;

  // The pass; getDocuments' iterator forwards here.
  bool hasMore();
  IDocumentProcessorItem& next(IDocumentProcessorItem& item);

  // The two screening tests of the first pass.
  bool isValidExtension(const std::string& path) const;
  bool isValidDirectory(const std::string& path) const;

  // Corpus readers.
  int loadDirectoryDocumentsList(const std::string& path, const std::string& userId,
                                 bool detectLists);
  int loadFileList(const std::string& path, int nbDocs);
  int loadIdPathDocumentsList(const std::string& text);
  int loadXtrRepository(const std::string& path);
  // The text up to its first NUL byte.
  void addTextItem(const char* text, bool alreadyClean);
  void addFileItem(const char* path, const char* userId);

  bool isProcessedMode() const { return processedMode_; }
  const std::vector<std::unique_ptr<InputItem>>& getInputs() const { return inputs_; }
  eLang getLanguage() const { return language_; }
  int getDocumentType() const { return documentType_; }
  const std::string& getDocIdFormat() const { return docIdFormat_; }
  const std::vector<std::string>& getAllowedExtensions() const { return extensions_; }
  const std::vector<std::string>& getExcludedDirectories() const { return excludedDirs_; }
  int64_t getSortDate() const { return sortDate_; }
  DocDistiller& getConverter() { return converter_; }

 private:
  // Takes what would go to the callback when the processor was given none.
  static ICallback& silentCallback();

  void setUp(IDvmResource* resource, int phase, eLang language);
  // Moves the chunker, reset, to the spare slot.
  void retireChunker();
  // Moves the corpus's last input to spareText_ when it is a text and no
  // text is kept yet (called before the inputs are deleted).
  void keepSpareText();
  void startPass(bool clean, eLang language);
  void nextRecorded(IDocumentProcessorItem& item);
  void nextFromInputs(IDocumentProcessorItem& item);
  // Converts the file at `path` into the current file text (reusing it while
  // the path repeats); false on failure, after the warning.
  bool convertFile(const std::string& path);
  // Cleanser then controller over the current clean text; the skip code, or 0.
  // `minChars` is the document's minimum per extract when already read from
  // the resource, else null.
  int cleanCurrentText(DocumentProcessorItemImp& item, bool isHtml, const int* minChars);
  int screenInput(const InputItem& input) const;
  void handOut(DocumentProcessorItemImp& working, IDocumentProcessorItem& item);
  void walkDirectory(const std::string& directory, const std::string& userId, bool descend,
                     std::vector<std::pair<uint64_t, uint64_t>>& visited);
  void addCorpusSize(uint64_t bytes);
  void countLanguage(eLang language);

  ICallback* callback_ = nullptr;
  IDvmResource* resource_ = nullptr;
  bool processedMode_ = false;
  bool filtersOn_ = true;
  bool keepDocItems_ = true;
  bool saveFiltering_ = false;
  std::string filteringDir_ = ".";
  std::string rootDir_ = ".";
  eLang language_ = LANG_ENGLISH;
  int encoding_ = ENCODING_WINDOWS_1252;
  bool encodingAutoDetection_ = false;
  bool suspendInvalidChar_ = true;
  int64_t sortDate_ = 0;
  int documentType_ = 0;
  std::vector<std::string> excludedDirs_;
  std::vector<std::string> extensions_;
  // The lists as the resource last gave them, and a vector to read into.
  std::vector<std::string> excludedRead_;
  std::vector<std::string> extensionsRead_;
  std::vector<std::string> listRead_;
  std::vector<std::string> tags_;
  std::vector<std::string> keys_;
  std::string docIdFormat_;
  LanguageIdentifier* languageIdentifier_ = nullptr;
  int languageCounts_[13] = {};
  uint64_t corpusOrigSize_ = 0;
  long corpusNbDocs_ = 0;
  UStruc structure_;
  TextControler controler_;
  DocDistiller converter_;
  std::unique_ptr<TextChunkerImp> chunker_;
  // A chunker no pass uses now, reset, kept for the next pass: the scoring
  // module empties the corpus and starts a pass for every record.
  std::unique_ptr<TextChunkerImp> spareChunker_;
  std::optional<TextChunkIteratorImp> chunkIterator_;
  std::unique_ptr<TextCleanserImp> cleanser_;
  std::vector<std::unique_ptr<InputItem>> inputs_;
  // The last text input of an emptied corpus, kept for the next text: the
  // scoring module empties the corpus and adds one text for every record.
  std::unique_ptr<TextItem> spareText_;
  size_t inputCursor_ = 0;
  bool firstInput_ = true;
  // hasMore moved to a position that next has not consumed yet.
  bool positioned_ = false;
  bool positionedResult_ = false;
  bool passEnded_ = false;
  DocumentProcessorItemImpFactory pool_;
  std::vector<DocumentProcessorItemImp*> recorded_;
  size_t recordedCursor_ = 0;
  int fileNumber_ = 1;
  int docIdCounter_ = 1;
  eLang languageFilter_ = LANG_ALL;
  std::string currentPath_;
  std::string fileText_;
  std::string cleanText_;
  // The text of the file converted last; this processor's file inputs read it.
  std::string convertedText_;
  DocumentProcessorItemImp scratch_;
  bool currentIsHtml_ = false;
  bool currentIsXml_ = false;
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_DOCUMENTPROCESSORIMP_H_
