/*
 * Implements the in-memory host. Each framework entry point is a static function that recovers the
 * StandInHost from the table's handle and answers from its public members; a non-zero result
 * switch makes the call fail early. Texts go out through CopyOut and are built from the members
 * when no override text is set. Container files and streams are heap objects that hold the table
 * handed out, point back to the host for counters and switches, and delete themselves in close.
 * The iterator walks either records or a RecordSource, and GetValue converts the current cell by
 * the field's storage.
 */
#include "platform/wyframework/StandInHost.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/wyframework/Csv.h"
#include "platform/wyframework/TwoCall.h"
#include "platform/wyframework/WyCppHelper.h"

namespace wyframework {

namespace {

// The constructor sets every table's handle to the StandInHost itself, so this cast recovers it.
StandInHost* Host(void* handle) { return static_cast<StandInHost*>(handle); }

// Documents of the host's own texts; the helper needs a table, not its use.
WYHost kNoHost = {nullptr, nullptr};

// A text of the framework, built as its documents are.
std::string Document(const std::string& root, const std::string& child,
                     const std::string& attribute, const std::string& value,
                     const std::string& grandChild = std::string()) {
  // A fresh helper for each call, freed by the unique_ptr on return.
  std::unique_ptr<WyCppHelperV1::HostHelper> helper(WyCppHelperV1::HostHelper::create(&kNoHost));
  WyCppHelperV1::XMLDocument document = helper->createNew(root);
  WyCppHelperV1::XMLElement element = document.getRootElement().addElement(child);
  // With a grandChild, the attribute goes on the grandchild: ("ContextInformation", "Context",
  // "path", p, "LibraryDetail") gives ContextInformation, then Context, then LibraryDetail with
  // path=p.
  if (!grandChild.empty()) element = element.addElement(grandChild);
  element.addAttribute(attribute, value);
  return document.doc2string();
}

// table.handle points back at this object, so every stream callback casts its handle to
// OpenStream. The content is a copy taken when the stream is opened.
struct OpenStream {
  WYContainerStream table;
  StandInHost* host;
  std::string content;
  std::string metadata;
  // position is the offset of the next byte to hand out; reads counts this stream's successful
  // reads, for the failure switch.
  size_t position = 0;
  int reads = 0;
};

struct OpenFile {
  WYContainerFile table;
  StandInHost* host;
  std::string name;
  std::string content;
};

int StreamRead(void* handle, char* buffer, unsigned long size, unsigned long* bytesRead,
               int* errorDetail) {
  OpenStream* stream = static_cast<OpenStream*>(handle);
  StandInHost* host = stream->host;
  ++host->streamReads;
  // With readFailureAfter at 2, the first two reads succeed and every later read fails; a negative
  // value turns the check off. Failed reads count in streamReads but not in reads.
  if (host->readFailureAfter >= 0 && stream->reads >= host->readFailureAfter) {
    if (errorDetail != nullptr) *errorDetail = host->readFailureResult;
    *bytesRead = 0;
    return host->readFailureResult;
  }
  ++stream->reads;
  // The bytes left, capped by the buffer and then by chunkSize. For example, with content 10,
  // position 8 and size 4, count is 2. At the end count is 0 and the call still answers WY_OK,
  // which is how the end shows.
  unsigned long count = std::min<unsigned long>(size, stream->content.size() - stream->position);
  if (host->chunkSize != 0) count = std::min(count, host->chunkSize);
  std::memcpy(buffer, stream->content.data() + stream->position, count);
  stream->position += count;
  *bytesRead = count;
  return WY_OK;
}

int StreamClose(void* handle, int* errorDetail) {
  OpenStream* stream = static_cast<OpenStream*>(handle);
  StandInHost* host = stream->host;
  // The host pointer is taken before delete. The counter drops even when the switch makes close
  // answer a failure.
  --host->openStreams;
  delete stream;
  if (host->streamCloseResult != 0 && errorDetail != nullptr) {
    *errorDetail = host->streamCloseResult;
  }
  return host->streamCloseResult;
}

int StreamMetadata(void* handle, char* buffer, unsigned long size, unsigned long* needed,
                   int* errorDetail) {
  OpenStream* stream = static_cast<OpenStream*>(handle);
  if (stream->host->metadataResult != 0) {
    if (errorDetail != nullptr) *errorDetail = stream->host->metadataResult;
    return stream->host->metadataResult;
  }
  return CopyOut(stream->metadata, buffer, size, needed);
}

// Each open gives a new stream that starts at the beginning of the file's content; the key, the
// int and the name arguments are not read.
int FileOpenStream(void* handle, WYContainerStreamKey*, int, const char*, WYContainerStream** out,
                   int*) {
  OpenFile* file = static_cast<OpenFile*>(handle);
  OpenStream* stream = new OpenStream();
  stream->table.handle = stream;
  stream->table.read = StreamRead;
  stream->table.close = StreamClose;
  stream->table.getMetadata = StreamMetadata;
  stream->host = file->host;
  stream->content = file->content;
  // Metadata is a Metadata root with one Entry element whose name attribute is the entry's name.
  stream->metadata = Document("Metadata", "Entry", "name", file->name);
  ++file->host->openStreams;
  *out = &stream->table;
  return WY_OK;
}

int FileClose(void* handle, int*) {
  OpenFile* file = static_cast<OpenFile*>(handle);
  // Streams opened from this file keep working after it closes, since each holds its own content
  // and host pointer.
  --file->host->openFiles;
  delete file;
  return WY_OK;
}

}  // namespace

StandInHost::StandInHost() {
  host_ = WYHost{this, GetHostInformation};
  // Value-initialises the context table, so members not set below are null.
  context_ = WYContext();
  context_.handle = this;
  context_.getContextInformation = GetContextInformation;
  context_.getComponentSettings = GetComponentSettings;
  context_.getInputDataModel = GetInputDataModel;
  context_.getInputIterator = GetInputIterator;
  context_.setOptionCodes = SetOptionCodes;
  context_.openContainerFile = OpenContainerFile;
  iterator_ = WYIterator{this, NextRecord, GetValue};
  progress_ = WYProgress{this, ReportProgress};
}

StandInHost::~StandInHost() {}

// The count attribute holds the number of fields; each Field gets its name, its storage name and
// the measure "unknown".
std::string StandInHost::DataModelText(const std::vector<PZWY_940::FieldInfo>& fields) {
  std::unique_ptr<WyCppHelperV1::HostHelper> helper(WyCppHelperV1::HostHelper::create(&kNoHost));
  WyCppHelperV1::XMLDocument document = helper->createNew("DataModel");
  WyCppHelperV1::XMLElement list = document.getRootElement().addElement("Fields");
  list.addAttribute("count", static_cast<long long>(fields.size()));
  for (const PZWY_940::FieldInfo& field : fields) {
    WyCppHelperV1::XMLElement element = list.addElement("Field");
    element.addAttribute("name", field.name);
    element.addAttribute("storage", PZWY_940::FieldInfo::StorageName(field.storage));
    element.addAttribute("measure", "unknown");
  }
  return document.doc2string();
}

int StandInHost::GetContextInformation(void* handle, char* buffer, unsigned long size,
                                       unsigned long* needed, int* errorDetail) {
  StandInHost* host = Host(handle);
  if (host->contextInformationResult != 0) {
    if (errorDetail != nullptr) *errorDetail = host->contextInformationResult;
    return host->contextInformationResult;
  }
  // An explicit text replaces the built one. An empty libraryPath still gives the path attribute,
  // with an empty value.
  const std::string text =
      host->contextInformationText.empty()
          ? Document("ContextInformation", "Context", "path", host->libraryPath, "LibraryDetail")
          : host->contextInformationText;
  return CopyOut(text, buffer, size, needed);
}

int StandInHost::GetComponentSettings(void* handle, char* buffer, unsigned long size,
                                      unsigned long* needed, int*) {
  return CopyOut(Host(handle)->settingsText, buffer, size, needed);
}

int StandInHost::GetInputDataModel(void* handle, int input, char* buffer, unsigned long size,
                                   unsigned long* needed, int*) {
  StandInHost* host = Host(handle);
  // Only input 0 exists; any other index is refused before any text is built.
  if (input != 0) return WY_BAD_ARGUMENT;
  const std::string text = host->inputDataModelText.empty() ? DataModelText(host->inputFields)
                                                            : host->inputDataModelText;
  return CopyOut(text, buffer, size, needed);
}

int StandInHost::GetInputIterator(void* handle, int input, WYIterator** iterator, int*) {
  if (input != 0 || iterator == nullptr) return WY_BAD_ARGUMENT;
  *iterator = &Host(handle)->iterator_;
  return WY_OK;
}

int StandInHost::SetOptionCodes(void* handle, const int* codes, int count, int*) {
  // A negative count, or a null array with entries, is refused; a count of 0 clears optionCodes.
  if (count < 0 || (count > 0 && codes == nullptr)) return WY_BAD_ARGUMENT;
  Host(handle)->optionCodes.assign(codes, codes + count);
  return WY_OK;
}

int StandInHost::OpenContainerFile(void* handle, const char* name, int, WYContainerFile** out,
                                   int* errorDetail) {
  StandInHost* host = Host(handle);
  if (host->openContainerResult != 0) {
    if (errorDetail != nullptr) *errorDetail = host->openContainerResult;
    return host->openContainerResult;
  }
  const auto entry =
      name == nullptr ? host->containerEntries.end() : host->containerEntries.find(name);
  // A null out is refused only after the name has been looked up.
  if (entry == host->containerEntries.end() || out == nullptr) return WY_BAD_ARGUMENT;
  OpenFile* file = new OpenFile();
  file->table = WYContainerFile();
  file->table.handle = file;
  file->table.openStream = FileOpenStream;
  file->table.close = FileClose;
  file->host = host;
  file->name = entry->first;
  // The file copies the entry's content, so later changes to containerEntries do not reach it.
  file->content = entry->second;
  ++host->openFiles;
  *out = &file->table;
  return WY_OK;
}

int StandInHost::GetHostInformation(void* handle, char* buffer, unsigned long size,
                                    unsigned long* needed, int* errorDetail) {
  StandInHost* host = Host(handle);
  if (host->hostInformationResult != 0) {
    if (errorDetail != nullptr) *errorDetail = host->hostInformationResult;
    return host->hostInformationResult;
  }
  const std::string text =
      host->hostInformationText.empty()
          ? Document("HostInformation", "Host", "appName", host->applicationName)
          : host->hostInformationText;
  return CopyOut(text, buffer, size, needed);
}

int StandInHost::NextRecord(void* handle, int* hasRecord, int* errorDetail) {
  StandInHost* host = Host(handle);
  *hasRecord = 0;
  if (host->recordSource != nullptr) {
    // After the end, each further call repeats the outcome: WY_OK with no record, or WY_FAILED if
    // the source had failed.
    if (host->inputEnded) return host->inputFailed ? WY_FAILED : WY_OK;
    // The source refills current_, so only one record is held at a time.
    if (host->recordSource->Next(host->current_)) {
      ++host->recordsRead;
      *hasRecord = 1;
      return WY_OK;
    }
    host->inputEnded = true;
    host->inputFailed = host->recordSource->failed();
    if (!host->inputFailed) return WY_OK;
    if (errorDetail != nullptr) *errorDetail = WY_FAILED;
    return WY_FAILED;
  }
  // recordsRead is also the cursor: after N calls that gave records, records[N-1] is current. With
  // 2 records, the third call sets inputEnded and answers WY_OK with no record.
  if (static_cast<size_t>(host->recordsRead) < host->records.size()) {
    ++host->recordsRead;
    *hasRecord = 1;
  } else {
    host->inputEnded = true;
  }
  return WY_OK;
}

int StandInHost::GetValue(void* handle, unsigned long field, int* storage, void** value,
                          unsigned long* size, int*) {
  StandInHost* host = Host(handle);
  // A value is given only while a record is current, that is after a NextRecord that gave one and
  // before the end is reported, and only for a field within inputFields.
  if (host->recordsRead == 0 || host->inputEnded || field >= host->inputFields.size()) {
    return WY_BAD_ARGUMENT;
  }
  const std::vector<Cell>& record =
      host->recordSource != nullptr ? host->current_ : host->records[host->recordsRead - 1];
  *storage = host->inputFields[field].storage;
  static const Cell kNull = {true, std::string()};
  // A record shorter than inputFields reads its missing trailing cells as null.
  const Cell& cell = field < record.size() ? record[field] : kNull;
  if (cell.isNull) {
    *value = nullptr;
    *size = 0;
    return WY_OK;
  }
  switch (*storage) {
    case PZWY_940::FieldInfo::INTEGER:
      // The number is kept in the host, so the next integer GetValue overwrites what the returned
      // pointer shows.
      if (!ReadIntegerCell(cell.text, host->integerValue_)) return WY_FAILED;
      *value = &host->integerValue_;
      *size = sizeof host->integerValue_;
      break;
    case PZWY_940::FieldInfo::STRING:
      *value = const_cast<char*>(cell.text.c_str());
      *size = cell.text.size();
      break;
    // Every storage other than INTEGER and STRING is read as a real.
    default:
      if (!ReadRealCell(cell.text, host->realValue_)) return WY_FAILED;
      *value = &host->realValue_;
      *size = sizeof host->realValue_;
      break;
  }
  return WY_OK;
}

// Progress reports are accepted and dropped.
int StandInHost::ReportProgress(void*, const char*, int*) { return WY_OK; }

}  // namespace wyframework
