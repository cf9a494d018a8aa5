// The grouping's result files: the lead-term file (save, load) and the
// concept list (writeToFile).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "Extractor/src/dvmExtractComponent/DvmDico.h"
#include "Extractor/src/dvmGroupingComponent/DvmGroupingImp0.h"
#include "Extractor/src/dvmPrefComponent/MsgListExtractor.h"
#include "common/CException.h"

namespace PEMB {

namespace {

// Passed to every exception as its source location.
const char kGroupingFilesSourceFile[] = "../Extractor/src/dvmGroupingComponent/GroupingFiles";
const int kReadError = 1289;   // "Error reading file"

// The message is the code's text, then the action and the quoted path, e.g. "...: cannot open
// 'x.txt'".
[[noreturn]] void fileError(int code, const std::string& what, const std::string& path, int line) {
  throw CException(code, messageText(code) + ": " + what + " '" + path + "'",
                   kGroupingFilesSourceFile, line);
}

// A file written line by line; every failure raises naming the file.
class LineWriter {
 public:
  // Binary write mode truncates any existing file; a failure to open throws kInternalError.
  explicit LineWriter(const std::string& path) : path_(path) {
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) fileError(kInternalError, "cannot create", path, __LINE__);
  }
  // Closing here reports nothing, so a writer must end with close() for a failed final flush to
  // raise.
  ~LineWriter() {
    if (file_ != nullptr) std::fclose(file_);
  }
  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;

  void write(const std::string& line) {
    // A failed flush of the buffer shows here or, for its last part, in close.
    if (std::fwrite(line.data(), 1, line.size(), file_) != line.size()) {
      fileError(kInternalError, "cannot write", path_, __LINE__);
    }
  }
  void close() {
    const int result = std::fclose(file_);
    // Cleared before the throw so the destructor does not close the file a second time.
    file_ = nullptr;
    if (result != 0) fileError(kInternalError, "cannot write", path_, __LINE__);
  }

 private:
  std::string path_;
  std::FILE* file_ = nullptr;
};

// Every line of the file, without its "\n"; raises before returning any
// when the file cannot be opened or read to its end.
std::vector<std::string> readLines(const std::string& path) {
  // The deleter closes the file on every exit, including the throws below.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                       &std::fclose);
  if (!file) fileError(kReadError, "cannot open", path, __LINE__);
  std::vector<std::string> lines;
  std::string line;
  char buffer[4096];
  size_t read;
  // Lines are split on '\n' alone, so a '\r' stays at the end of a line; e.g. "a\tb\r\nc" gives
  // "a\tb\r" and "c". Empty lines in the middle are kept.
  while ((read = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
    for (size_t i = 0; i < read; ++i) {
      if (buffer[i] == '\n') {
        lines.push_back(std::move(line));
        line.clear();
      } else {
        line += buffer[i];
      }
    }
  }
  // fread returns 0 both at the end of the file and on an error, so ferror is what tells the two
  // apart.
  if (std::ferror(file.get())) fileError(kReadError, "cannot read", path, __LINE__);
  // A final line without '\n' is kept, but a trailing '\n' adds no empty line.
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

}  // namespace

// Writes "surface<TAB>lead" for indexed concepts only, and only when the lead exists and differs
// from the preferred surface.
void DvmGroupingImp0::save(const std::string& path) {
  LineWriter out(path);
  std::unique_ptr<IDvmConceptIterator> concepts(
      dictionary_.createConceptIterator(MatchTypeSet(1u << MATCH_INDEXED_TERM), false));
  while (concepts->hasMore()) {
    const DvmConcept* concept = concepts->next();
    const char* lead = concept->getLeadTerm();
    if (lead == nullptr || std::strcmp(lead, concept->getPreferedSurface()) == 0) continue;
    out.write(std::string(concept->getPreferedSurface()) + "\t" + lead + "\n");
  }
  out.close();
}

// Writes each selected concept as its form, two tabs and its type id.
void DvmGroupingImp0::writeToFile(const std::string& path) {
  LineWriter out(path);
  std::unique_ptr<IDvmConceptIterator> concepts(
      dictionary_.createConceptIterator(MatchTypeSet(1023), false));
  while (concepts->hasMore()) {
    const DvmConcept* concept = concepts->next();
    out.write(std::string(concept->getForm()) + "\t\t" + std::to_string(concept->getTypeId()) +
              "\n");
  }
  out.close();
}

// Splits each line at its first tab and skips lines with no tab or an unknown concept. An unknown
// lead is added as a forced term of the concept's type that leads itself; e.g. "Acme Inc<TAB>Acme"
// with no "Acme" creates Acme and makes it the lead of "Acme Inc".
void DvmGroupingImp0::load(const std::string& path) {
  const std::vector<std::string> lines = readLines(path);
  for (const std::string& line : lines) {
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    DvmConcept* concept = findConceptByForm(line.substr(0, tab));
    if (concept == nullptr) continue;
    const std::string leadForm = line.substr(tab + 1);
    DvmConcept* lead = findConceptByForm(leadForm);
    if (lead == nullptr) {
      lead = dictionary_.addTerm(leadForm, concept->getTypeId(), DvmConceptFactory::kNextId);
      if (lead == nullptr) continue;  // an empty lead form
      lead->setMatchType(MATCH_FORCED_TERM);
      lead->setLeadTerm(lead, false, false);
    }
    concept->setLeadTerm(lead, false, false);
  }
  // Afterwards every concept walked here has a shortened chain, and any concept still without a
  // lead leads itself.
  std::unique_ptr<IDvmConceptIterator> concepts(dictionary_.createConceptIterator(false));
  while (concepts->hasMore()) {
    DvmConcept* concept = concepts->next();
    // Shortened first, the chain is walked once.
    concept->shortenLeadChain();
    if (concept->getLeadTerm() == nullptr) concept->setLeadTerm(concept, false, false);
  }
}

}  // namespace PEMB
