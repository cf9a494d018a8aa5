// The corpus inputs of DocumentProcessorImp: directories, files, file lists,
// id/path lists, web addresses, texts and stored documents.
#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <utility>
#include <vector>

#include "Extractor/src/dvmDocumentProcessor/IntakeDiagnostic.h"
#include "Extractor/src/dvmDocumentProcessor/Wget.h"
#include "Extractor/src/dvmDocumentProcessor/documentProcessorImp.h"
#include "Extractor/src/dvmExtractComponent/IDvmRepository.h"
#include "Extractor/src/dvmPrefComponent/MsgListExtractor.h"
#include "common/CMessage.h"
#include "common/FileUtil.h"
#include "common/ICallback.h"
#include "common/StringUtil.h"

namespace PEMB {

namespace {

const int kNoPathForId = 1292;
const int kRepositoryUnread = 1289;
// Bytes read from a file's start when deciding whether it is an id/path list.
const size_t kListSniffBytes = 10000;
// Followed by the id to make a path for an id whose path is empty; unless a file of that name
// exists, stat fails and the item gets size and date 0, which screenInput turns into the
// missing-file skip.
const char kEmptyPathPrefix[] = "Empty-path-for-document-id-";

}  // namespace

// Only one trailing separator is dropped ("dir/" becomes "dir"). Apart from the path check, only a
// file list can answer -1: the result of the directory walk or fetch is not passed on.
int DocumentProcessorImp::addCorpusPath(const char* path, CORPUS_TYPE kind, bool append,
                                        int nbDocs) {
  if (path == nullptr || *path == '\0') return -1;
  // A non-appending call drops the previous corpus first; document ids still keep growing.
  if (!append) cleanDocuments();
  std::string corpusPath = path;
  if (!corpusPath.empty() && (corpusPath.back() == '/' || corpusPath.back() == '\\')) {
    corpusPath.pop_back();
  }
  switch (kind) {
    case CORPUS_TYPE_DIRECTORY_OR_FILE:
      loadDirectoryDocumentsList(corpusPath, "", true);
      break;
    case CORPUS_TYPE_FILE_LIST:
      return loadFileList(corpusPath, nbDocs);
    case CORPUS_TYPE_NONE:
      break;
    case CORPUS_TYPE_REPOSITORY:
      loadXtrRepository(corpusPath);
      break;
    default:
      intakeDiagnostic("Unknown path type");
      break;
  }
  return 0;
}

int DocumentProcessorImp::addCorpusString(const char* text, bool append, bool alreadyClean) {
  if (!append) cleanDocuments();
  // A text is always a text: its content never chooses files to read or
  // addresses to fetch.
  addTextItem(text != nullptr ? text : "", alreadyClean);
  return 0;
}

void DocumentProcessorImp::addTextItem(const char* text, bool alreadyClean) {
  const size_t length = std::strlen(text);
  addCorpusSize(length);
  // A text item kept by cleanDocuments is refilled and moved back into the inputs, so its buffer
  // is reused instead of allocating a new item.
  if (spareText_ != nullptr) {
    spareText_->reuse(text, length, alreadyClean);
    inputs_.push_back(std::move(spareText_));
    return;
  }
  inputs_.emplace_back(new TextItem(std::string(text, length), alreadyClean));
}

void DocumentProcessorImp::addFileItem(const char* path, const char* userId) {
  // The number is taken before the null check, so a null path still uses one up.
  const int pathId = fileNumber_++;
  if (path == nullptr) return;
  int64_t date = 0;
  int64_t size = 0;
  struct stat status;
  // An empty or unreadable path leaves date and size at 0, which screenInput reads as a missing
  // file.
  if (*path != '\0' && ::stat(path, &status) == 0) {
    date = static_cast<int64_t>(status.st_mtime);
    size = static_cast<int64_t>(status.st_size);
  }
  try {
    inputs_.emplace_back(
        new FileItem(date, size, path, userId != nullptr ? userId : "", pathId, &convertedText_));
  } catch (const std::exception& e) {
    intakeDiagnostic("Exception while adding the file %s: %s\n", path, e.what());
    return;
  }
  // Counted only once the item exists, so a failed insertion adds nothing to the corpus size.
  addCorpusSize(static_cast<uint64_t>(size));
}

int DocumentProcessorImp::loadDirectoryDocumentsList(const std::string& path,
                                                     const std::string& userId, bool detectLists) {
  // An empty path still gives one item, which is later skipped as missing.
  if (path.empty()) {
    addFileItem("", userId.c_str());
    return 0;
  }
  if (path.compare(0, 7, "http://") == 0) {
    std::string fetched;
    const int result = wget(path, rootDir_, fetched, callback_);
    // What a fetch brings is walked as plain files, never as lists.
    if (result >= 0) return loadDirectoryDocumentsList(fetched, userId, false);
    return result;
  }
  std::vector<std::pair<uint64_t, uint64_t>> visited;
  if (path.find('*') != std::string::npos) {
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos) walkDirectory(path.substr(0, slash), userId, false, visited);
    return 0;
  }
  struct stat status;
  if (::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
    walkDirectory(path, userId, true, visited);
    return 0;
  }
  // The "<path>" test is case-sensitive, and only its first kListSniffBytes are searched; a match
  // rereads the whole file as an id/path list.
  if (detectLists) {
    std::string head;
    readFile(path, head, static_cast<int>(kListSniffBytes), true);
    if (head.find("<path>") != std::string::npos) {
      std::string whole;
      readFile(path, whole, 0, true);
      return loadIdPathDocumentsList(whole);
    }
  }
  addFileItem(path.c_str(), userId.c_str());
  return 0;
}

void DocumentProcessorImp::walkDirectory(const std::string& directory, const std::string& userId,
                                         bool descend,
                                         std::vector<std::pair<uint64_t, uint64_t>>& visited) {
  struct stat self;
  if (::stat(directory.c_str(), &self) != 0) return;
  // A link back to a directory already walked must not loop.
  const std::pair<uint64_t, uint64_t> id(self.st_dev, self.st_ino);
  // Directories are identified by device and inode, so one reached again through a link or mount
  // is walked once.
  for (const auto& seen : visited) {
    if (seen == id) return;
  }
  visited.push_back(id);
  // An unreadable directory adds nothing, but stays in visited.
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return;
  std::vector<std::string> subdirectories;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string entryPath = directory + "/" + name;
    struct stat status;
    // stat follows links, so a link to a file is added as a file; entries that are neither
    // directories nor regular files are ignored.
    if (::stat(entryPath.c_str(), &status) != 0) continue;
    if (S_ISDIR(status.st_mode)) {
      if (descend) subdirectories.push_back(entryPath);
    } else if (S_ISREG(status.st_mode)) {
      addFileItem(entryPath.c_str(), userId.c_str());
    }
  }
  ::closedir(dir);
  // Subdirectories are walked after closedir, so at most one directory handle is open at a time.
  // Files come in readdir order, unsorted.
  for (const std::string& sub : subdirectories) walkDirectory(sub, userId, true, visited);
}

// Each line is "path", "path TAB id" or "path TAB id TAB anything"; a missing file yields -1 and a
// message on standard error, not through the callback.
int DocumentProcessorImp::loadFileList(const std::string& path, int nbDocs) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "Could not open  file: %s\n", path.c_str());
    return -1;
  }
  std::string line;
  while (std::getline(in, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    // An empty line, or one without a path before its TAB, names no file.
    if (line.empty() || line[0] == '\t') continue;
    // Carriage returns were stripped above, so lists with CRLF line ends work. For example,
    // "a.txt\tdoc7\tx" gives path "a.txt" with id "doc7".
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) {
      addFileItem(line.c_str(), nullptr);
      continue;
    }
    const std::string filePath = line.substr(0, tab);
    const size_t idEnd = line.find('\t', tab + 1);
    const std::string userId =
        line.substr(tab + 1, idEnd == std::string::npos ? std::string::npos : idEnd - tab - 1);
    // An empty id ("a.txt\t") is passed as null, like a line with no TAB.
    addFileItem(filePath.c_str(), userId.empty() ? nullptr : userId.c_str());
  }
  // Set only when the list could be opened.
  corpusNbDocs_ = nbDocs;
  return 0;
}

// Scans every tag in the text; an id applies to each following path until the next id. For
// example, "<doc><id>7</id><path>a.txt</path></doc>" loads a.txt with user id "7".
int DocumentProcessorImp::loadIdPathDocumentsList(const std::string& text) {
  if (text.empty()) return -1;
  std::string currentId;
  size_t position = 0;
  for (;;) {
    const size_t open = text.find('<', position);
    if (open == std::string::npos) break;
    const size_t close = text.find('>', open);
    if (close == std::string::npos) break;
    const std::string name = text.substr(open + 1, close - open - 1);
    // Tag names are matched by prefix and without case, so "<ID>" and "<identifier>" count as ids.
    // A closing tag starts with '/' and matches neither.
    const bool isId = xt::StringUtil::startsWithIgnoringCase(name, "id");
    const bool isPath = xt::StringUtil::startsWithIgnoringCase(name, "path");
    position = close + 1;
    if (!isId && !isPath) continue;
    // A value runs to the next "</", whichever tag that closes; without one the scan stops.
    const size_t valueEnd = text.find("</", close + 1);
    if (valueEnd == std::string::npos) break;
    const std::string value = text.substr(close + 1, valueEnd - close - 1);
    // Scanning resumes at the closing tag, which is then skipped as neither id nor path.
    position = valueEnd;
    if (isId) {
      currentId = value;
      continue;
    }
    std::string filePath = value;
    if (filePath.empty()) {
      if (callback_ != nullptr) {
        callback_->reportMessage(CMessage(kNoPathForId, CMessage::MSG_INFORMATION,
                                          messageText(kNoPathForId) + " (" + currentId + ")",
                                          "windows-1252"));
      }
      filePath = kEmptyPathPrefix + currentId;
    }
    loadDirectoryDocumentsList(filePath, currentId, false);
  }
  return 0;
}

int DocumentProcessorImp::loadXtrRepository(const std::string& path) {
  // Without a callback, the repository reports to the shared silent callback.
  ICallback& callback = callback_ != nullptr ? *callback_ : silentCallback();
  std::unique_ptr<IDvmRepository> repository(DvmRepositoryFactory::createRepository(callback, 1));
  repository->setRepository(path);
  std::unique_ptr<IRepositoryDocumentsIterator> documents(
      repository->createRepositoryDocumentsIterator());
  // An unreadable repository answers 0 and leaves processedMode_ as it was.
  if (!documents) {
    // The caller asked for documents and gets none: say so rather than leave
    // an empty corpus unexplained.
    callback.reportMessage(CMessage(kRepositoryUnread, CMessage::MSG_WARNING,
                                    messageText(kRepositoryUnread) +
                                        " : no stored documents in result repository (" + path +
                                        ")",
                                    "windows-1252"));
    return 0;
  }
  while (documents->hasMore()) {
    const IRepositoryDocument& document = *documents->next();
    addProcessedDocument(document.getPath().c_str(), document.getDocId(), 0, document.getOffset(),
                         document.getLength(), document.getFilteredPath().c_str(),
                         document.getLanguage(), document.getEncoding(), document.getSkipCode());
  }
  // From now on, passes walk the recorded items instead of cutting inputs.
  processedMode_ = true;
  return 0;
}

void DocumentProcessorImp::addProcessedDocument(const char* path, int docId, int, int offset,
                                                int length, const char* filteredPath,
                                                eLang language, int encoding, int skipCode) {
  const std::string filePath = path != nullptr ? path : "";
  FileItem* input = nullptr;
  // Paths whose extension isDb_ext accepts get no input item, so nextRecorded hands them out with
  // no text.
  if (!isDb_ext(getExtension(filePath.c_str()))) {
    struct stat status;
    int64_t date = 0;
    int64_t size = 0;
    if (::stat(filePath.c_str(), &status) == 0) {
      date = static_cast<int64_t>(status.st_mtime);
      size = static_cast<int64_t>(status.st_size);
    }
    addCorpusSize(static_cast<uint64_t>(size));
    input = new FileItem(date, size, filePath.c_str(), nullptr, fileNumber_++, &convertedText_);
    input->setFilteredPath(filteredPath);
    input->setEncoding(encoding);
    inputs_.emplace_back(input);
  }
  DocumentProcessorItemImp* item = pool_.takeItem();
  item->setDocId(docId);
  // Negative offsets and lengths become 0.
  item->setOffset(offset < 0 ? 0 : static_cast<unsigned long>(offset));
  item->setLength(length < 0 ? 0 : static_cast<unsigned long>(length));
  item->setLanguage(language);
  item->setSkippedErrorCode(skipCode);
  item->setInputItem(input);
  recorded_.push_back(item);
  // Ids handed out later must not repeat a stored one.
  if (docId >= docIdCounter_) docIdCounter_ = docId + 1;
  // Only unskipped documents are counted. A stored id of 41 with the counter at 10 moves the
  // counter to 42.
  if (skipCode == 0) countLanguage(language);
}

}  // namespace PEMB
