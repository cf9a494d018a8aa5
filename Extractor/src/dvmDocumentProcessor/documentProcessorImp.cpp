/*
 * Runs DocumentProcessorImp's passes. getDocuments calls setUp to read the resource's settings and
 * startPass to configure the chunker and cleanser and reset the cursors; the returned iterator
 * forwards hasMore and next to the processor. While processedMode_ is false, next walks inputs_:
 * it screens each input, converts files, cuts the text into chunks, tests validity and cleans, and
 * records the items when keepDocItems_ is set. When the inputs run out, hasMore switches
 * processedMode_ on, so later passes go through nextRecorded, which rebuilds each document from
 * its input by offset and length. The text iterator wraps a cleaning phase-2 pass in CDATA
 * sections, and languageCounts_ (13 slots) feeds the language queries.
 */
#include "Extractor/src/dvmDocumentProcessor/documentProcessorImp.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <set>
#include <string_view>
#include <typeinfo>

#include "Extractor/src/dvmDocumentProcessor/IntakeDiagnostic.h"
#include "Extractor/src/dvmDocumentProcessor/ParseProgress.h"
#include "Extractor/src/dvmPrefComponent/MsgListExtractor.h"
#include "Extractor/src/dvmResource/IDvmResource.h"
#include "common/CMessage.h"
#include "common/DvorexProgressMsg.h"
#include "common/FileUtil.h"
#include "common/ICUEncodingConv.h"
#include "common/ICallback.h"
#include "common/PathUtil.h"
#include "common/StringUtil.h"

namespace PEMB {

namespace {

const int kFilteringIssue = 1192;
const char kCdataOpen[] = "<![CDATA[";
const char kCdataClose[] = "]]>";

// Exclusion prefixes and relative-path checks then compare a single separator.
void toForwardSlashes(std::string& path) { std::replace(path.begin(), path.end(), '\\', '/'); }

// U8_NEXT yields a negative code point on an ill-formed sequence: "caf\xC3\xA9" passes, "caf\xE9"
// fails. Texts past INT32_MAX bytes are not scanned and count as UTF-8.
bool isUtf8(const std::string& text) {
  if (text.size() > static_cast<std::size_t>(INT32_MAX)) return true;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
    if (c < 0) return false;
  }
  return true;
}

// A directory given relative to the working directory and staying below it.
bool isContainedRelativePath(const std::string& directory) {
  if (directory.empty() || directory[0] == '/' || directory[0] == '\\') return false;
  std::string normalised = directory;
  toForwardSlashes(normalised);
  size_t start = 0;
  // Only a segment that is exactly ".." is refused: "a/../b" fails, "a/..b" passes.
  while (start <= normalised.size()) {
    size_t end = normalised.find('/', start);
    if (end == std::string::npos) end = normalised.size();
    if (normalised.compare(start, end - start, "..") == 0 && end - start == 2) return false;
    start = end + 1;
  }
  return true;
}

// Runs `step`; an unexpected exception is printed with the step's name and
// the current path and gives `item` the exception skip code.
template <typename Step>
void guardedStep(const char* name, const std::string& path, DocumentProcessorItemImp& item,
                 Step step) {
  // The path is read when the exception is caught, so it names what the step last set. Whatever
  // the step changed before throwing stays changed.
  try {
    step();
  } catch (const std::exception& e) {
    intakeDiagnostic("Unexpected exception in DocumentProcessorImp::next (%s): %s\n", name,
                     e.what());
    intakeDiagnostic("File: = %s\n", path.c_str());
    item.setSkippedErrorCode(DocumentProcessorImp::SKIP_EXCEPTION);
  } catch (...) {
    intakeDiagnostic("Unexpected exception in DocumentProcessorImp::next (%s)\n", name);
    intakeDiagnostic("File: = %s\n", path.c_str());
    item.setSkippedErrorCode(DocumentProcessorImp::SKIP_EXCEPTION);
  }
}

class DocumentProcessorItemIteratorImp : public IDocumentProcessorItemIterator {
 public:
  explicit DocumentProcessorItemIteratorImp(DocumentProcessorImp& processor)
      : processor_(processor) {}
  bool hasMore() override { return processor_.hasMore(); }
  IDocumentProcessorItem& next(IDocumentProcessorItem& item) override {
    return processor_.next(item);
  }

 private:
  DocumentProcessorImp& processor_;
};

class DocumentProcessorTextIteratorImp : public IDocumentProcessorTextIterator {
 public:
  // Construction starts the cleaning phase-2 pass at once, in the resource's language or in every
  // language without a resource. maxKBytes 2 gives a 2048-byte limit, and 0 or less gives no limit
  // value at all.
  DocumentProcessorTextIteratorImp(DocumentProcessorImp& processor, IDvmResource* resource,
                                   bool cdata, int maxKBytes)
      : cdata_(cdata),
        byteLimit_(maxKBytes > 0 ? static_cast<size_t>(maxKBytes) * 1024 : 0),
        items_(processor.getDocuments(resource, 2, true,
                                      resource != nullptr ? resource->getLanguage() : LANG_ALL)) {}

  bool hasMore() override { return items_->hasMore(); }

  void next(int& docId, std::string& text) override {
    DocumentProcessorItemUser item;
    items_->next(item);
    docId = item.getDocId();
    // With no limit, a CDATA call gets only a placeholder section, and a non-CDATA call leaves
    // text untouched.
    if (byteLimit_ == 0) {
      if (cdata_) text = std::string(kCdataOpen) + "..." + kCdataClose;
      return;
    }
    if (!cdata_) return;
    const char* documentText = item.getText();
    std::string body = documentText != nullptr ? documentText : "";
    // The limit applies to the document's bytes before conversion, so the UTF-8 result can be
    // longer than the limit.
    const bool cut = body.size() > byteLimit_;
    if (cut) body.resize(byteLimit_);
    // The source encoding is chosen by language only.
    const char* encoding = item.getLanguage() == LANG_JAPANESE ? "shift_jis" : "windows-1252";
    std::unique_ptr<char[]> utf8(
        converter_.convertToUTF8(encoding, body.data(), static_cast<int>(body.size()), 4));
    text = std::string(kCdataOpen) + utf8.get();
    // Bytes 1, 2 and 30 in the body become spaces; the opening marker is left alone.
    for (size_t i = std::strlen(kCdataOpen); i < text.size(); ++i) {
      if (text[i] == 1 || text[i] == 2 || text[i] == 30) text[i] = ' ';
    }
    // The section must not close early.
    for (size_t at = text.find(kCdataClose); at != std::string::npos;
         at = text.find(kCdataClose, at + 1)) {
      // Blanks the first ']' of each "]]>": "a]]>b" becomes "a ]>b". The search restarts one byte
      // later.
      text[at] = ' ';
    }
    // The "..." marks a cut body before the closing marker.
    if (cut) text += "...";
    text += kCdataClose;
  }

 private:
  bool cdata_;
  size_t byteLimit_;
  std::unique_ptr<IDocumentProcessorItemIterator> items_;
  ICUEncodingConv converter_;
};

}  // namespace

ICallback& DocumentProcessorImp::silentCallback() {
  class Silent : public ICallback, public DropsStepMessages {
   public:
    void reportMessage(const CMessage&) override {}
    bool isCancelRequested() override { return false; }
  };
  // One shared instance: it drops every message and never asks to cancel.
  static Silent silent;
  return silent;
}

DocumentProcessorDetectedLanguageIterator::DocumentProcessorDetectedLanguageIterator(
    const int (&counts)[13]) {
  // The counts are copied, so later passes do not change what the iterator hands out.
  std::copy(counts, counts + 13, counts_);
}

bool DocumentProcessorDetectedLanguageIterator::hasMore() {
  while (position_ < 13 && counts_[position_] == 0) ++position_;
  return position_ < 13;
}

DocumentProcessorDetectedLanguage& DocumentProcessorDetectedLanguageIterator::next() {
  // Once exhausted, next returns the last language again, unchanged.
  if (hasMore()) {
    current_.language = static_cast<eLang>(position_);
    current_.numberOfDocuments = counts_[position_];
    ++position_;
  }
  return current_;
}

IDocumentProcessor* DocumentProcessorFactory::createDocumentProcessor() {
  return new DocumentProcessorImp();
}

DocumentProcessorImp::DocumentProcessorImp() = default;

DocumentProcessorImp::~DocumentProcessorImp() { cleanDocuments(); }

int DocumentProcessorImp::init(ICallback* callback, bool) {
  callback_ = callback;
  return 0;
}

int DocumentProcessorImp::setSaveFilteringInFile(bool save, const char* directory) {
  saveFiltering_ = save;
  // With no directory, the current filtering directory is created again. A refused directory
  // leaves the old one, but the save flag is already set.
  if (directory == nullptr) return recursiveMkDir(filteringDir_.c_str());
  // Settings must not choose a directory outside the run's own tree.
  if (!isContainedRelativePath(directory)) return -1;
  filteringDir_ = directory;
  return recursiveMkDir(filteringDir_.c_str());
}

void DocumentProcessorImp::setLangIdentifier(LanguageIdentifier* identifier) {
  languageIdentifier_ = identifier;
  language_ = LANG_ALL;
}

// docIdCounter_ is not reset, so ids keep growing across corpora.
void DocumentProcessorImp::cleanDocuments() {
  processedMode_ = false;
  chunkIterator_.reset();
  retireChunker();
  pool_.clear();
  recorded_.clear();
  recordedCursor_ = 0;
  // Must run before inputs_ is cleared, since it takes the last text item out of it.
  keepSpareText();
  inputs_.clear();
  inputCursor_ = 0;
  corpusOrigSize_ = 0;
  fileNumber_ = 1;
  firstInput_ = true;
  positioned_ = false;
  currentPath_.clear();
  fileText_.clear();
  cleanText_.clear();
  convertedText_.clear();
  std::fill(languageCounts_, languageCounts_ + 13, 0);
}

void DocumentProcessorImp::keepSpareText() {
  // A text far above a record's size is let go rather than held for good.
  constexpr size_t kSpareTextLimit = 1 << 20;
  // Only the last input is kept, only once, and only if it is a text.
  if (spareText_ != nullptr || inputs_.empty()) return;
  std::unique_ptr<InputItem>& last = inputs_.back();
  if (last->getKind() != InputItem::KIND_TEXT) return;
  auto* text = static_cast<TextItem*>(last.get());
  // The limit is 1 << 20, i.e. 1048576 bytes of capacity.
  if (text->capacity() > kSpareTextLimit) return;
  // release leaves an empty pointer in inputs_, which is cleared right after.
  last.release();
  spareText_.reset(text);
}

// The reset chunker is kept so the next first pass reuses it instead of building a new one.
void DocumentProcessorImp::retireChunker() {
  if (chunker_ == nullptr) return;
  chunker_->reset();
  spareChunker_ = std::move(chunker_);
}

void DocumentProcessorImp::setUp(IDvmResource* resource, int phase, eLang language) {
  filtersOn_ = phase == 0;
  resource_ = resource;
  // Without a resource, the asked language is used and the document type falls back to 0.
  if (resource == nullptr) {
    language_ = language;
    if (filtersOn_ && languageIdentifier_ != nullptr) language_ = LANG_ALL;
    documentType_ = 0;
    controler_.init(nullptr, phase, &structure_);
    return;
  }
  language_ = resource->getUserLanguage();
  // In the preprocessing pass, a language identifier overrides the resource's language with
  // LANG_ALL.
  if (filtersOn_ && languageIdentifier_ != nullptr) language_ = LANG_ALL;
  encoding_ = resource->getTextEncoding();
  encodingAutoDetection_ = encoding_ == ENCODING_AUTO;
  suspendInvalidChar_ = resource->getLWSuspendInvalidChar();
  const std::string& sortDate = resource->getSortDate();
  // An empty sort date keeps the one from an earlier pass.
  if (!sortDate.empty()) sortDate_ = FSMkTime(sortDate.c_str());
  const std::string& filteringDirectory = resource->getFilteringDirectory();
  // A filtering directory from the resource goes through the same containment check as a direct
  // call.
  if (!filteringDirectory.empty()) setSaveFilteringInFile(true, filteringDirectory.c_str());

  documentType_ = resource->getDocumentType();
  if (documentType_ == DVM_DOCUMENT_TYPE_XML_TEXT ||
      documentType_ == DVM_DOCUMENT_TYPE_XML_DATABASE_TEXT) {
    std::vector<std::string> tags;
    resource->getTags(tags);
    tags_.clear();
    for (const std::string& tag : tags) {
      // Empty tags and "<>" are dropped.
      if (!tag.empty() && tag != "<>") tags_.push_back(tag);
    }
  } else if (documentType_ == DVM_DOCUMENT_TYPE_STRUCTURED_TEXT) {
    keys_.clear();
    resource->getKeys(keys_);
    std::set<std::string> typeNames;
    std::unique_ptr<IDvmResourceTypeIterator> types(resource->createTypeIterator());
    if (types != nullptr) {
      while (types->hasMore()) typeNames.insert(types->next()->getName());
    }
    std::vector<std::string> keys = keys_;
    structure_.initialize(resource->getLanguage(), keys, phase, typeNames);
  }

  // The lists are read into a kept vector (emptied first, as a new one would
  // be), and what is made of them is made again only when they changed: most
  // passes read the same lists.
  listRead_.clear();
  resource->getExcludedDirectories(listRead_);
  if (listRead_ != excludedRead_) {
    excludedRead_.swap(listRead_);
    excludedDirs_ = excludedRead_;
    for (std::string& directory : excludedDirs_) toForwardSlashes(directory);
  }
  listRead_.clear();
  resource->getExtensions(listRead_);
  if (listRead_ != extensionsRead_) {
    extensionsRead_.swap(listRead_);
    extensions_.clear();
    for (const std::string& extension : extensionsRead_) {
      // Only entries starting with '.' and longer than it are kept, without the dot: ".txt" gives
      // "txt", while "txt" and "." are dropped.
      if (extension.size() > 1 && extension[0] == '.') extensions_.push_back(extension.substr(1));
    }
  }
  listRead_.clear();
  resource->getDocIds(listRead_);
  // The last doc-id entry becomes the id format; an empty list keeps the previous one.
  if (!listRead_.empty()) docIdFormat_ = listRead_.back();
  controler_.init(resource, phase, &structure_);
}

void DocumentProcessorImp::startPass(bool clean, eLang language) {
  if (language == LANG_ALL) {
    languageFilter_ = LANG_ALL;
  } else {
    // A language set by the resource wins over the asked one: with language_ French and German
    // asked, the filter is French. Only asking for LANG_ALL turns filtering off.
    languageFilter_ = language_ != LANG_ALL ? language_ : language;
  }
  // A pass over recorded items needs no chunker, so it is retired.
  if (!processedMode_) {
    if (chunker_ == nullptr) {
      chunker_ =
          spareChunker_ != nullptr ? std::move(spareChunker_) : std::make_unique<TextChunkerImp>();
    }
  } else {
    chunkIterator_.reset();
    retireChunker();
  }
  // The cleanser survives across cleaning passes and is dropped by a non-cleaning one.
  if (clean) {
    if (cleanser_ == nullptr) {
      cleanser_.reset(new TextCleanserImp(callback_ != nullptr ? *callback_ : silentCallback()));
    }
  } else {
    cleanser_.reset();
  }
  // Japanese falls back to Shift-JIS; every other language falls back to windows-1252.
  const int fallback = language_ == LANG_JAPANESE ? ENCODING_SHIFT_JIS : ENCODING_WINDOWS_1252;
  if (chunker_ != nullptr) {
    chunker_->setLanguageAutoDetection(false);
    chunker_->setLanguage(static_cast<int>(language_));
    if (!encodingAutoDetection_) chunker_->setDefaultTextEncoding(encoding_);
    chunker_->setEncodingAutoDetection(encodingAutoDetection_, fallback);
  }
  if (cleanser_ != nullptr) cleanser_->setConversionEncoding(fallback);

  switch (documentType_) {
    case DVM_DOCUMENT_TYPE_STRUCTURED_TEXT:
      if (chunker_ != nullptr && !keys_.empty()) {
        // A first key beginning with '<' selects the "<" id format; any other selects ":".
        docIdFormat_ = keys_[0].compare(0, 1, "<") == 0 ? "<" : ":";
        chunker_->setDocIdFormat(docIdFormat_);
      }
      if (cleanser_ != nullptr) {
        for (std::string key : keys_) {
          // Cuts at the last unescaped colon, then removes backslashes: "Title\:x:12" gives
          // "Title:x", and "A\:B" gives "A:B".
          const size_t colon = key.rfind(':');
          if (colon != std::string::npos && colon > 0 && key[colon - 1] != '\\') {
            key.erase(colon);
          }
          key.erase(std::remove(key.begin(), key.end(), '\\'), key.end());
          cleanser_->addManagedKey(key);
        }
      }
      break;
    case DVM_DOCUMENT_TYPE_XML_TEXT:
      docIdFormat_ = "<";
      if (chunker_ != nullptr) chunker_->setDocIdFormat(docIdFormat_);
      if (cleanser_ != nullptr) {
        for (const std::string& tag : tags_) cleanser_->addManagedTag(tag);
      }
      break;
    case DVM_DOCUMENT_TYPE_DATABASE_TEXT:
    case DVM_DOCUMENT_TYPE_XML_DATABASE_TEXT:
      // Plain database text always manages "<string>", added once to tags_ and kept there. XML
      // database text keeps the id format read from the resource.
      if (documentType_ == DVM_DOCUMENT_TYPE_DATABASE_TEXT) {
        docIdFormat_ = "<id>%s</id>";
        if (std::find(tags_.begin(), tags_.end(), "<string>") == tags_.end()) {
          tags_.push_back("<string>");
        }
      }
      if (chunker_ != nullptr) chunker_->setDocIdFormat(docIdFormat_);
      if (cleanser_ != nullptr) {
        for (const std::string& tag : tags_) cleanser_->addManagedTag(tag);
      }
      break;
    default:
      break;
  }

  // In a recorded pass, the cached file text is forgotten so convertFile converts again. In an
  // input pass, firstInput_ stops the first hasMore from skipping input 0.
  positioned_ = false;
  passEnded_ = false;
  if (processedMode_) {
    recordedCursor_ = 0;
    fileText_.clear();
    currentPath_.clear();
  } else {
    inputCursor_ = 0;
    firstInput_ = true;
  }
}

IDocumentProcessorItemIterator* DocumentProcessorImp::getDocuments(IDvmResource* resource,
                                                                   int phase, bool clean,
                                                                   eLang language) {
  setUp(resource, phase, language);
  startPass(clean, language);
  return new DocumentProcessorItemIteratorImp(*this);
}

IDocumentProcessorTextIterator* DocumentProcessorImp::getTextIterator(IDvmResource* resource,
                                                                      bool cdata, int maxKBytes) {
  // Set before construction, because the constructor's getDocuments runs startPass, which branches
  // on it.
  processedMode_ = true;
  return new DocumentProcessorTextIteratorImp(*this, resource, cdata, maxKBytes);
}

DocumentProcessorDetectedLanguageIterator* DocumentProcessorImp::getDetectedLanguages() {
  return new DocumentProcessorDetectedLanguageIterator(languageCounts_);
}

eLang DocumentProcessorImp::getMostDetectedLanguage() {
  // Strict '>' makes the lowest language win a tie: counts 0,5,5,2 give language 1.
  int best = 0;
  for (int language = 1; language < 13; ++language) {
    if (languageCounts_[language] > languageCounts_[best]) best = language;
  }
  return languageCounts_[best] > 0 ? static_cast<eLang>(best) : LANG_ALL;
}

IDocumentProcessorItem* DocumentProcessorImp::createDocumentProcessorItem() {
  return new DocumentProcessorItemUser();
}

void DocumentProcessorImp::countLanguage(eLang language) {
  // Values outside 0 to 12 are not counted.
  if (language >= 0 && language < 13) ++languageCounts_[language];
}

void DocumentProcessorImp::addCorpusSize(uint64_t bytes) {
  // Saturates at UINT64_MAX instead of wrapping.
  corpusOrigSize_ = bytes > UINT64_MAX - corpusOrigSize_ ? UINT64_MAX : corpusOrigSize_ + bytes;
}

bool DocumentProcessorImp::hasMore() {
  if (passEnded_) return false;
  // The cached answer keeps repeated hasMore calls from advancing the cursor before next takes the
  // document.
  if (positioned_) return positionedResult_;
  if (processedMode_) {
    // Recorded items in other languages are stepped over; items recorded as LANG_ALL always pass.
    if (languageFilter_ != LANG_ALL) {
      while (recordedCursor_ < recorded_.size()) {
        const eLang language = recorded_[recordedCursor_]->getLanguage();
        if (language == LANG_ALL || language == languageFilter_) break;
        ++recordedCursor_;
      }
    }
    return recordedCursor_ < recorded_.size();
  }
  // More chunks of the current input mean no move to the next input.
  if (chunkIterator_.has_value() && chunkIterator_->hasMore()) return true;
  chunkIterator_.reset();
  // The first call of a pass stays on input 0; later calls advance one input.
  if (firstInput_) {
    firstInput_ = false;
  } else if (inputCursor_ < inputs_.size()) {
    ++inputCursor_;
  }
  positioned_ = true;
  positionedResult_ = inputCursor_ < inputs_.size();
  if (!positionedResult_) {
    positioned_ = false;
    // Later calls must not start walking the recorded items in this pass.
    passEnded_ = true;
    processedMode_ = true;
    try {
      // Emptying the chunker frees its text once the last input is done.
      if (chunker_ != nullptr) chunker_->clean();
    } catch (...) {
      intakeDiagnostic("Unexpected exception while emptying the text chunker\n");
    }
    cleanText_.clear();
    fileText_.clear();
  }
  return positionedResult_;
}

IDocumentProcessorItem& DocumentProcessorImp::next(IDocumentProcessorItem& item) {
  // Cleared on every call, so it holds only text converted during this call.
  convertedText_.clear();
  if (!hasMore()) return item;
  // Clearing the flag makes the next hasMore advance.
  positioned_ = false;
  if (processedMode_) {
    nextRecorded(item);
  } else {
    nextFromInputs(item);
  }
  return item;
}

void DocumentProcessorImp::handOut(DocumentProcessorItemImp& working,
                                   IDocumentProcessorItem& item) {
  // The engine's own item first: an exact type test is far cheaper than the
  // cast, and this runs once per document.
  auto* target = typeid(item) == typeid(DocumentProcessorItemUser)
                     ? static_cast<DocumentProcessorItemImp*>(&item)
                     : dynamic_cast<DocumentProcessorItemImp*>(&item);
  // Engine items go through copy, unless the caller passed the working item itself.
  if (target != nullptr) {
    if (target != &working) working.copy(*target);
    return;
  }
  // A foreign item gets what the interface lets it set.
  item.setUserId(working.getUserId());
  item.setPathId(working.getPathId());
  item.setPath(working.getPath());
  item.setExtractId(working.getExtractId());
  // Skipped documents get a null text. The id, offset and language are not among what is set.
  item.setText(working.isSkipped() ? nullptr : working.getText());
}

bool DocumentProcessorImp::convertFile(const std::string& path) {
  // Same path with non-empty text reuses the conversion. An empty result is converted again each
  // time.
  if (path == currentPath_ && !fileText_.empty()) return true;
  fileText_.clear();
  currentPath_ = path;
  std::string error;
  if (converter_.filterFile(path, fileText_, error) == -1) {
    // The detail quotes whatever the filter left in the text, plus its error, and is sent only
    // when the callback asks for details. Clearing afterwards makes the next call retry.
    if (callback_ != nullptr && callback_->sendDetails) {
      callback_->reportMessage(CMessage(
          kFilteringIssue, CMessage::MSG_DETAIL,
          messageText(kFilteringIssue) + " (" + fileText_ + ") - " + error, "windows-1252"));
    }
    fileText_.clear();
    currentPath_.clear();
    return false;
  }
  // File items point at convertedText_, so this copy is what they see.
  convertedText_ = fileText_;
  return true;
}

int DocumentProcessorImp::cleanCurrentText(DocumentProcessorItemImp& item, bool isHtml,
                                           const int* minChars) {
  if (cleanser_->clean(cleanText_, item.getLanguage(), item.getEncoding(), isHtml) < 0) {
    return SKIP_NO_TAG_OR_KEY;
  }
  // The controller runs unless language_ is Japanese and documentType_ differs from 1.
  const bool control = !(language_ == LANG_JAPANESE && documentType_ != 1);
  if (control) {
    const int controlled = minChars != nullptr
                               ? controler_.clean(cleanText_, item.getPath(), *minChars)
                               : controler_.clean(cleanText_, item.getPath());
    if (controlled < 0) return SKIP_NO_TAG_OR_KEY;
  }
  // The item points into cleanText_, which the next document overwrites.
  item.setText(cleanText_.c_str());
  return 0;
}

void DocumentProcessorImp::nextRecorded(IDocumentProcessorItem& item) {
  DocumentProcessorItemImp& recorded = *recorded_[recordedCursor_++];
  InputItem* input = recorded.getInputItem();
  // Already-clean inputs get a new id on every pass, and their text only in a cleaning pass.
  if (input != nullptr && input->isAlreadyClean()) {
    if (cleanser_ != nullptr) recorded.setText(input->getText());
    recorded.setDocId(docIdCounter_++);
    handOut(recorded, item);
    return;
  }
  // A skip code set in an earlier pass stays on the recorded item, so that document is handed out
  // without another conversion.
  if (recorded.isSkipped() || cleanser_ == nullptr || input == nullptr) {
    handOut(recorded, item);
    return;
  }
  bool isHtml = false;
  bool converted = true;
  guardedStep("conversion", currentPath_, recorded, [&] {
    // The filtered path is converted when one is stored, but HTML is judged by the original path's
    // extension.
    if (input->getText() == nullptr || input->getKind() == InputItem::KIND_FILE) {
      const std::string path =
          *recorded.getFilteredPath() != '\0' ? recorded.getFilteredPath() : recorded.getPath();
      converted = convertFile(path);
      isHtml = isHtml_ext(getExtension(recorded.getPath()));
    } else {
      fileText_ = input->getText();
      convertedText_ = fileText_;
      currentPath_.clear();
    }
  });
  if (!converted) recorded.setSkippedErrorCode(SKIP_BAD_FILTERING);
  if (!recorded.isSkipped()) {
    // Summed in 64 bits so nothing wraps: offset 100 and length 50 on a 120-byte text gives 150,
    // which exceeds 120, so the document is skipped.
    const uint64_t end = static_cast<uint64_t>(recorded.getOffset()) + recorded.getLength();
    if (end > fileText_.size()) {
      // The text no longer holds this document (the file changed).
      recorded.setSkippedErrorCode(SKIP_BAD_FILTERING);
    } else {
      cleanText_.assign(fileText_, recorded.getOffset(), recorded.getLength());
    }
  }
  if (!recorded.isSkipped()) {
    guardedStep("cleaning", currentPath_, recorded, [&] {
      const int code = cleanCurrentText(recorded, isHtml, nullptr);
      if (code != 0) recorded.setSkippedErrorCode(code);
    });
  }
  handOut(recorded, item);
}

int DocumentProcessorImp::screenInput(const InputItem& input) const {
  // Texts are never screened.
  if (input.getKind() != InputItem::KIND_FILE) return 0;
  // Size and date both 0 is how a missing or unreadable file shows; an existing empty file with a
  // date passes.
  if (input.getSize() == 0 && input.getDate() == 0) return SKIP_MISSING_FILE;
  if (!filtersOn_) return 0;
  const std::string path = input.getPath() != nullptr ? input.getPath() : "";
  // The tests below apply only in the preprocessing pass and run in this order, so the first
  // failing one decides the code.
  if (input.getDate() < sortDate_) return SKIP_OLDER_DATE;
  if (!isValidDirectory(path)) return SKIP_DIRECTORY;
  if (resource_ != nullptr && resource_->getCheckValidFileExtension() && !isValidExtension(path)) {
    return SKIP_FILE_TYPE;
  }
  // Paths with a backtick are refused.
  if (path.find('`') != std::string::npos) return SKIP_GRAVE_ACCENT;
  return 0;
}

void DocumentProcessorImp::nextFromInputs(IDocumentProcessorItem& item) {
  // A recorded item comes from the pool; otherwise the one scratch item is reset and reused for
  // every document.
  DocumentProcessorItemImp* working = &scratch_;
  if (keepDocItems_) {
    try {
      working = pool_.takeItem();
    } catch (...) {
      intakeDiagnostic("Unexpected exception in DocumentProcessorImp::next (new item)\n");
      intakeDiagnostic("File: = %s\n", currentPath_.c_str());
      return;
    }
  } else {
    scratch_.reset();
  }
  DocumentProcessorItemImp& w = *working;
  InputItem& input = *inputs_[inputCursor_];
  w.setInputItem(&input);

  // Each document, skipped or not, goes through finish once: it gets the next id, is recorded when
  // items are kept, and is handed out.
  auto finish = [&] {
    w.setDocId(docIdCounter_++);
    if (keepDocItems_) recorded_.push_back(&w);
    handOut(w, item);
    if (keepDocItems_) cleanText_.clear();
  };

  // An already-clean input bypasses chunking and gives exactly one document.
  if (input.isAlreadyClean()) {
    if (cleanser_ != nullptr) w.setText(input.getText());
    finish();
    return;
  }

  // Text inputs copy their text into fileText_; file inputs only set the path and the HTML/XML
  // flags here, and are converted below.
  if (input.getKind() == InputItem::KIND_TEXT) {
    if (input.getText() != nullptr) fileText_ = input.getText();
    currentIsHtml_ = currentIsXml_ = false;
  } else if (input.getPath() != nullptr) {
    currentPath_ = input.getPath();
    const char* extension = getExtension(input.getPath());
    currentIsHtml_ = isHtml_ext(extension);
    currentIsXml_ = isXml_ext(extension);
  }

  if (!chunkIterator_.has_value()) {
    // Screening and conversion run only when an input is entered, not for each of its chunks.
    const int screened = screenInput(input);
    if (screened != 0) {
      w.setSkippedErrorCode(screened);
      finish();
      return;
    }
    if (input.getKind() == InputItem::KIND_FILE) {
      // Cut the text the later passes will cut: the converted one.
      bool converted = true;
      guardedStep("conversion", currentPath_, w, [&] {
        // Clearing the path defeats convertFile's cache, so a file listed twice is converted
        // afresh.
        currentPath_.clear();
        converted = convertFile(input.getPath() != nullptr ? input.getPath() : "");
      });
      if (!converted) w.setSkippedErrorCode(SKIP_BAD_FILTERING);
      if (w.isSkipped()) {
        finish();
        return;
      }
    }
    guardedStep("chunking", currentPath_, w, [&] {
      chunker_->setInputText(fileText_, currentIsHtml_, currentIsXml_);
      if (encodingAutoDetection_) {
        // A text is UTF-8 unless its bytes say otherwise: read as UTF-8, a
        // text in the internal code page would lose every accented letter.
        input.setEncoding(input.getKind() == InputItem::KIND_TEXT && isUtf8(fileText_)
                              ? ENCODING_UTF_8
                              : chunker_->getEncoding());
      } else {
        input.setEncoding(encoding_);
      }
      chunkIterator_.emplace(chunker_->chunks());
    });
    // If chunking threw, the input yields one document carrying the exception's skip code.
    if (!chunkIterator_.has_value()) {
      finish();
      return;
    }
  }

  // With no chunk, the item's offset and length stay as they are.
  const TextChunk* chunk = chunkIterator_->hasMore() ? chunkIterator_->next() : nullptr;
  if (chunk != nullptr) {
    if (chunk->getDocId() != nullptr) w.setExtractId(chunk->getDocId());
    w.setOffset(chunk->getBeginPos());
    w.setLength(chunk->getEndPos() - chunk->getBeginPos());
  }
  // The controller reuses this document's minimum when it comes from the
  // resource it reads.
  int documentMinChars = 0;
  bool minCharsRead = false;
  // Without a resource the minimum is 1. The per-document minimum is passed on to cleaning only
  // when the controller was set up from this same resource.
  if (!suspendInvalidChar_ && language_ != LANG_JAPANESE) {
    guardedStep("validity test", currentPath_, w, [&] {
      int minChars = 1;
      if (resource_ != nullptr) {
        minChars = resource_->getNumberOfCharPerExtractMin();
        documentMinChars = minChars;
        minCharsRead = controler_.getResource() == resource_;
      }
      const auto german = [this] {
        // The German filtering value is used only for non-German languages and when there is a
        // resource; otherwise it is 0.
        return resource_ != nullptr && language_ != LANG_GERMAN
                   ? static_cast<int>(resource_->getGermanFiltering())
                   : 0;
      };
      // An offset past the text throws out_of_range, which guardedStep turns into the exception
      // skip code.
      const std::string_view stretch =
          std::string_view(fileText_).substr(w.getOffset(), w.getLength());
      const int code =
          TextControler::UControlTextValidity(stretch.data(), stretch.size(), minChars, german);
      if (code != 0) w.setSkippedErrorCode(code);
    });
  }
  // Documents take the pass language, not a detected one.
  w.setLanguage(language_);
  if (!w.isSkipped() && cleanser_ != nullptr) {
    guardedStep("cleaning", currentPath_, w, [&] {
      cleanText_.assign(fileText_, w.getOffset(), w.getLength());
      const int code =
          cleanCurrentText(w, currentIsHtml_, minCharsRead ? &documentMinChars : nullptr);
      if (code != 0) w.setSkippedErrorCode(code);
    });
  }
  finish();
}

bool DocumentProcessorImp::isValidExtension(const std::string& path) const {
  // An empty list refuses every file when the extension check is on.
  if (extensions_.empty()) return false;
  const char* extension = getExtension(path.c_str());
  // A file with no extension passes only if "$" is listed.
  if (*extension == '\0') {
    return std::find(extensions_.begin(), extensions_.end(), "$") != extensions_.end();
  }
  for (const std::string& allowed : extensions_) {
    if (xt::StringUtil::equalsIgnoringCase(allowed.c_str(), extension)) return true;
  }
  return false;
}

bool DocumentProcessorImp::isValidDirectory(const std::string& path) const {
  std::string normalised = path;
  toForwardSlashes(normalised);
  for (const std::string& excluded : excludedDirs_) {
    // The test is a plain prefix without case, so excluding "/data/tmp" also excludes
    // "/data/tmp2/x".
    if (!excluded.empty() && xt::StringUtil::startsWithIgnoringCase(normalised, excluded)) {
      return false;
    }
  }
  return true;
}

}  // namespace PEMB
