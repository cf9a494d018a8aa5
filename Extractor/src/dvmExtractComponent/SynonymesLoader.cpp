// Reading rule lines, and the two loaders that keep lines rather than a
// table; nothing here needs the dictionary.
#include <memory>
#include <string>
#include <vector>

#include "Extractor/src/dvmExtractComponent/Synonymes.h"
#include "Extractor/src/dvmResource/IDvmResource.h"
#include "common/CMessage.h"
#include "common/DescriptorIO.h"
#include "common/ICallback.h"

namespace PEMB {

namespace {

std::string withoutBang(const std::string& target) {
  return !target.empty() && target[0] == '!' ? target.substr(1) : target;
}

}  // namespace

void SynonymesLoader::loadresources(IDvmResource& resource, const std::string&) {
  std::vector<std::string> lines;
  resource.getUserSynonyms(lines);
  ICallback* callback = resource.getProcessCallback();
  for (const std::string& line : lines) {
    if (addRule(line.c_str()) >= 0) continue;
    if (callback != nullptr && callback->sendDetails) {
      callback->reportMessage(
          CMessage(1304, CMessage::MSG_DETAIL,
                   "warning: synonym's rule ignored (bad format): '" + line + "'", "windows-1252"));
    }
  }
}

int SynonymesLoader::loadext(const std::string& path) {
  int fd = -1;
  FSOpen(path, 1, &fd);
  if (fd < 0) return fd;
  char header[4];
  unsigned long got = sizeof header;
  FSRead(fd, &got, header);
  // The file's first integer only says whether records follow; a file too
  // short to hold it holds none.
  bool more = got == sizeof header && (header[0] | header[1] | header[2] | header[3]) != 0;
  std::vector<char> record(static_cast<std::size_t>(kMaxScrambledRecordBytes) + 1);
  while (more) {
    // 0 is the closing record of length 0 (an empty line, which no rule
    // accepts) or the end of a file without one; -1 a record the reader
    // refuses or a file that ends inside a record.
    const int length = FSReadText(fd, record.data(), record.size());
    more = length > 0;
    if (more) addRule(record.data());
  }
  FSClose(fd);
  return 0;
}

int SynonymesForced::addRule(const char* line) {
  std::string source;
  std::string target;
  if (parseSynoField(line, source, target) != 0) return -1;
  const std::size_t n = source.size();
  if (n >= 4 && source.compare(0, 2, "^ ") == 0 && source.compare(n - 2, 2, " $") == 0) {
    forced_.push_back(source.substr(2, n - 4));
    forced_.push_back(withoutBang(target));
  }
  return 0;
}

int SynonymesTarget::addRule(const char* line) {
  std::string source;
  std::string target;
  if (parseSynoField(line, source, target) != 0) return -1;
  targets_.push_back(withoutBang(target));
  return 0;
}

}  // namespace PEMB
