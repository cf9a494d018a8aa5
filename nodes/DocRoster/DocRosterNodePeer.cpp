/*
 * Implements the file-list peer. configure turns the host's parameters into the parameter map, the
 * selected file types and the output data model. beginExecution resets the run, settles the
 * encodings, prepares the converter in text mode and walks the start directory into files_.
 * nextRecord then hands out one file per call, asking the host about each path first, with taken_
 * as the cursor into files_. cancelled_ and textMode_ are atomics because cancelExecution may
 * arrive from another thread, and endExecution undoes what beginExecution prepared.
 */
#include "nodes/DocRoster/DocRosterNodePeer.h"

#include <cstring>

#include "common/CMessage.h"
#include "common/FileUtil.h"
#include "common/ICUEncodingConv.h"
#include "common/LanguageEncoding.h"
#include "common/StringUtil.h"
#include "nodes/DocRoster/FileSystem.h"
#include "nodes/helper/HostVocabulary.h"
#include "nodes/helper/NodeConventions.h"
#include "nodes/helper/common/PlixFileUtil.h"

namespace {

using MorvextCppHelper::DataHelper;
using MorvextCppHelper::Refuse;
using MorvextCppHelper::XMLDocument;
using MorvextCppHelper::XMLElement;
using MorvextCppHelper::XMLElementIterator;
namespace Elements = MorvextCppHelper::XMLElements;
namespace Attributes = MorvextCppHelper::XMLAttributes;
namespace Entities = MorvextCppHelper::XMLEntities;

// The node's parameters.
const char kPath[] = "path";
const char kPathField[] = "path_field";
const char kTextField[] = "text_field";
const char kNoExtension[] = "no_extension";
const char kRecurse[] = "recurse";
const char kEncoding[] = "encoding";
const char kPathsOnly[] = "outpuAsPathnameOnly";  // spelled so by the host's dialog

const char kDefaultPathField[] = "Path";
const char kDefaultTextField[] = "Text";
const char kAutoEuropean[] = "auto-european";
const char kAutoJapanese[] = "auto-japanese";
// sizeof of this array counts its terminating zero, which DropByteOrderMarks subtracts.
const char kUtf8ByteOrderMark[] = "\xEF\xBB\xBF";

// Messages of the node's own.
enum { kRefusedPathMessage = 9, kUnreadableFileMessage = 0 };
// The "code" of the status report of the file count.
enum { kFileCountStatusCode = 10 };

// A group parameter and the FileTypes operation it selects, in the order
// configure adds them.
struct Group {
  const char* parameter;
  // A pointer to a FileTypes member function, called on types_ as (types_.*select)().
  void (FileTypes::*select)();
};
const Group kGroups[] = {
    {"word_processing", &FileTypes::WordProcessing},
    {"excel_file", &FileTypes::Spreadsheet},
    {"powerpoint_file", &FileTypes::Presentation},
    {"text_file", &FileTypes::Text},
    {"web_page", &FileTypes::Web},
    {"xml_file", &FileTypes::Xml},
    {"pdf_file", &FileTypes::Portable},
};

// Each field is string-stored and set-typed; the order of AddField calls fixes the field index, so
// the path is field 0 and the text field 1, as nextRecord writes them.
void AddField(XMLElement& fields, const std::string& name) {
  XMLElement field = fields.addElement(Elements::Field);
  field.addAttribute(Attributes::Name, name);
  field.addAttribute(Attributes::Storage, Entities::String);
  field.addAttribute(Attributes::Type, Entities::Set);
}

// The converter marks the text of its Java conversions with a byte-order
// mark, and a text file may start with one of its own; a record's text
// starts with neither.
void DropByteOrderMarks(std::string& text) {
  // Three bytes: the array's size less its terminator.
  const size_t length = sizeof kUtf8ByteOrderMark - 1;
  size_t start = 0;
  while (text.compare(start, length, kUtf8ByteOrderMark) == 0) start += length;
  // All leading marks are counted first and erased at once; e.g. a text starting with two marks
  // moves start 0, 3, 6 and loses six bytes. start only advances over a full match, so it never
  // passes the end.
  if (start != 0) text.erase(0, start);
}

}  // namespace

// hostHelper_ is declared after host_, so host_ is already set when create reads it.
DocRosterNodePeer::DocRosterNodePeer(MORVEXTNode* node, MORVEXTHost* host)
    : node_(node), host_(host), hostHelper_(MorvextCppHelper::HostHelper::create(host_)) {
  // A null node or host leaves the peer unusable, so construction fails here rather than on a
  // later call.
  if (node_ == nullptr || hostHelper_ == nullptr) {
    throw MorvextCppHelper::XMLException("no host table");
  }
  // The listener is not known yet; beginExecution hands it to the callback for each run.
  callback_.setHostHelper(hostHelper_.get());
}

DocRosterNodePeer::~DocRosterNodePeer() { delete data_; }

void DocRosterNodePeer::setDataHelper(DataHelper* data) {
  // Without this guard, setting the helper already held would delete it and keep the dangling
  // pointer.
  if (data == data_) return;
  delete data_;
  data_ = data;
}

// ---------------------------------------------------------------- configure

int DocRosterNodePeer::configure(int* errorDetail) {
  std::string text;
  int result =
      MorvextCppHelper::ReadNodeText(node_, &MORVEXTNode::getParameters, errorDetail, text);
  // A failure to read the parameters returns before anything in the peer changes.
  if (result != MORVEXT_OK) return result;
  const XMLDocument parameters = hostHelper_->createFromContents(text);

  const XMLDocument information = hostHelper_->getHostInformation(errorDetail);
  // Without host information nothing is set, and the parameter map keeps its earlier contents.
  if (!information.isValid()) return MORVEXT_NOT_READY;
  const XMLElement library = MorvextCppHelper::FirstChild(information, Elements::LibraryDetail);
  if (library.isValid() && library.hasAttribute(Attributes::Path)) {
    // Two getDirname calls step up from the library file's path. beginExecution looks for the Java
    // library under this directory's lib. Without a library path the previous value stays, empty
    // at first.
    moduleDirectory_ = PEMB::CPlixFileUtil::getDirname(
        PEMB::CPlixFileUtil::getDirname(library.getAttribute(Attributes::Path)));
  }
  // The map is never cleared, so a parameter missing from this document keeps the value an earlier
  // configure gave it, and a repeated name takes the last value.
  for (XMLElementIterator it = parameters.getElements(Elements::Parameter); it.hasMore();) {
    const XMLElement parameter = it.next();
    parameters_.set(parameter.getAttribute(Attributes::Name),
                    parameter.getAttribute(Attributes::Value));
  }
  // The mode is stored before the refusals below, so even a refused configure changes it; any
  // value other than exactly False, absence included, means paths only.
  textMode_.store(parameters_[kPathsOnly] == Entities::False);

  // Refused before the groups and the model are touched, so both keep their previous state.
  if (parameters_[kPath].empty()) return Refuse(errorDetail, kEmptyPath);
  std::string pathField = parameters_[kPathField];
  if (pathField.empty()) pathField = kDefaultPathField;
  std::string textField = parameters_[kTextField];
  if (textField.empty()) textField = kDefaultTextField;

  // Selected anew each time, so that a group a later configure turns off is
  // no longer listed.
  types_.Clear();
  for (const Group& group : kGroups) {
    // Only the exact True entity selects a group; any other value leaves it off.
    if (parameters_[group.parameter] == Entities::True) (types_.*group.select)();
  }
  // Refused only when no_extension is exactly False. If it is absent, configure passes with no
  // group, and the walk lists nothing because it takes only True.
  if (types_.Empty() && parameters_[kNoExtension] == Entities::False) {
    return Refuse(errorDetail, kNoGroup);
  }

  XMLDocument model = hostHelper_->createNew(Elements::DataModel);
  XMLElement fields = model.addElement(Elements::Fields);
  AddField(fields, pathField);
  if (isTextMode()) AddField(fields, textField);
  // The model is assigned only after every check passed, so a refused configure leaves the last
  // good model in place.
  dataModel_ = model;
  return MORVEXT_OK;
}

int DocRosterNodePeer::getDataModel(int /*kind*/, char* buffer, unsigned long size,
                                    unsigned long* needed, int* /*errorDetail*/) {
  // NOT_READY until a configure has succeeded at least once.
  if (!dataModel_.isValid()) return MORVEXT_NOT_READY;
  return MorvextCppHelper::WriteDocument(dataModel_, buffer, size, needed);
}

// ---------------------------------------------------------------- the run

int DocRosterNodePeer::beginExecution(MORVEXTIterator* records, MORVEXTProgress* listener,
                                      int* errorDetail) {
  // Replaces, and deletes, the helper a previous run left behind.
  setDataHelper(new DataHelper(records, false));
  // Cleared so that a cancel of an earlier run does not stop this one.
  cancelled_.store(false);
  listener_ = listener;
  // The callback and sendStatusMessage both report to this listener.
  callback_.setListener(listener);
  // A run lists its own walk only, whether or not the last one took every
  // file.
  files_.clear();
  taken_ = 0;

  const std::string startPath = parameters_[kPath];
  // A reference into the map, which nothing changes during the run.
  const std::string& encoding = parameters_[kEncoding];
  if (encoding == kAutoEuropean) {
    encodingId_ = PEMB::ENCODING_AUTO;
    fallbackEncodingId_ = PEMB::ENCODING_WINDOWS_1252;
    const std::string internal =
        xt::StringUtil::tolower(PEMB::ICUEncodingConv::getDefaultInternalEncoding());
    // With this internal encoding the automatic reading falls back to ISO-8859-2 instead of
    // windows-1252.
    if (internal == "windows-1250" || internal == "iso-8859-2") {
      fallbackEncodingId_ = PEMB::ENCODING_ISO_8859_2;
    }
  } else if (encoding == kAutoJapanese) {
    encodingId_ = PEMB::ENCODING_AUTO;
    fallbackEncodingId_ = PEMB::ENCODING_SHIFT_JIS;
  } else {
    // A named encoding sets only the primary id; the fallback is left as it is.
    encodingId_ = PEMB::getEncodingIdFromName(encoding);
  }

  if (isTextMode()) {
    // The host's Java environment is taken only when the converter says it needs a JVM.
    if (distiller_.isRequiredJVM()) {
      void* environment = nullptr;
      const int result = node_->getJavaEnvironment(node_->handle, &environment, "", errorDetail);
      // On failure the run stops here with its new data helper and empty list, and no environment
      // held.
      if (result != MORVEXT_OK) return result;
      javaEnvironment_ = environment;
      distiller_.setJVMPath("libjvm.so", (moduleDirectory_ + "/lib").c_str(), javaEnvironment_);
    }
    // The result is kept because both endExecution and cancel pass it back to
    // filterFileUninitialize.
    initializeResult_ = PEMB::DocDistiller::filterFileInitialize();
  }

  const bool recurse = parameters_[kRecurse] == Entities::True;
  const bool noExtension = parameters_[kNoExtension] == Entities::True;
  // The walk appends to files_, which was cleared above, so the list holds this run's files only.
  FileSystem walk(startPath, types_, recurse, noExtension, files_);
  try {
    walk.Get();
  } catch (FileSystemError error) {
    // A start path that is not a directory gives kNotADirectory; every other failure of the check
    // gives kMissingStartPath.
    return Refuse(errorDetail,
                  error == FileSystemError::kPathNotDirectory ? kNotADirectory : kMissingStartPath);
  }
  // Each skipped directory or entry becomes a warning "path: errno text", and the run goes on.
  for (const FileSystem::Problem& problem : walk.problems()) {
    callback_.reportMessage(PEMB::CMessage(kUnreadableFileMessage, PEMB::CMessage::MSG_WARNING,
                                           problem.path + ": " + std::strerror(problem.error),
                                           "windows-1252"));
  }
  return MORVEXT_OK;
}

bool DocRosterNodePeer::refuses(const std::string& path, int* errorDetail) {
  std::string answer;
  const int checked = MorvextCppHelper::ReadHostText(
      [&](char* buffer, unsigned long size, unsigned long* needed) {
        return node_->checkFilePath(node_->handle, path.c_str(), 0, buffer, size, needed,
                                    errorDetail);
      },
      MorvextCppHelper::kPathFirstSize, answer);
  // Only an explicit refusal counts; any other answer, a failure included, lets the path through.
  if (checked != MORVEXT_PATH_REFUSED) return false;
  callback_.reportMessage(
      PEMB::CMessage(kRefusedPathMessage, PEMB::CMessage::MSG_ERROR, path, "windows-1252"));
  return true;
}

int DocRosterNodePeer::nextRecord(int* errorDetail) {
  // Checked only on entry; a cancel during a conversion takes effect on the next call.
  if (cancelled_.load()) return MORVEXT_CANCELLED;
  const bool textMode = isTextMode();
  for (;;) {
    // An empty list ends the run at once.
    if (taken_ >= files_.size()) return MORVEXT_NO_MORE_RECORDS;
    if (data_ == nullptr) return MORVEXT_NOT_READY;
    // taken_ advances before the check, so a refused or skipped file is never tried again. The
    // reference stays valid because files_ does not change during a run.
    const std::string& path = files_[taken_++];
    if (refuses(path, errorDetail)) return MORVEXT_PATH_REFUSED;

    if (!textMode) {
      // Path-only mode fills field 0 alone.
      data_->setOutputStringValue(0, path.c_str(), false);
    } else {
      // What is read is the file opened here; the host also judges the path
      // that leads to it, which differs from the listed one through a link.
      int descriptor = openRegularFile(path);
      const ScopedDescriptor file(descriptor);
      if (descriptor >= 0) {
        const std::string target = resolvedPathOf(descriptor, path);
        // The converter then sees -1 and reports the file as unreadable instead of reading another
        // one.
        if (target.empty()) {
          descriptor = -1;  // moved or replaced since it was opened
        } else if (target != path && refuses(target, errorDetail)) {
          return MORVEXT_PATH_REFUSED;
        }
      }
      std::string text, error;
      int detected = 0;
      // A file not opened is reported as the converter reports a missing one.
      if (distiller_.filterOpenFileToUTF8(descriptor, path, text, error, encodingId_,
                                          fallbackEncodingId_, detected) < 0) {
        callback_.reportMessage(PEMB::CMessage(kUnreadableFileMessage,
                                               PEMB::CMessage::MSG_INFORMATION, path + ": " + error,
                                               "windows-1252"));
        // One call may skip many unreadable files before it returns a record or reaches the end.
        continue;
      }
      DropByteOrderMarks(text);
      data_->setOutputStringValue(0, path.c_str(), false);
      data_->setOutputStringValue(1, text.c_str(), false);
    }
    // taken_ also counts skipped files, so a report goes out only when the 200th, 400th and so on
    // file taken yields a record; if the 200th is skipped, no report is sent for it.
    if (taken_ % kStatusEvery == 0) sendStatusMessage();
    return MORVEXT_OK;
  }
}

int DocRosterNodePeer::getRecordValue(unsigned long field, void** value, unsigned long* size,
                                      int* errorDetail) {
  if (cancelled_.load()) return MORVEXT_CANCELLED;
  if (data_ == nullptr) return MORVEXT_NOT_READY;
  // The field indexes are those AddField set up: 0 for the path, 1 for the text.
  return data_->getRecordValue(field, value, size, errorDetail);
}

int DocRosterNodePeer::endExecution(int* errorDetail) {
  if (isTextMode()) {
    // initializeResult_ is what beginExecution got from filterFileInitialize.
    PEMB::DocDistiller::filterFileUninitialize(initializeResult_);
    // Only an environment the host handed out goes back to it.
    if (javaEnvironment_ != nullptr) {
      node_->releaseJavaEnvironment(node_->handle, javaEnvironment_, errorDetail);
      javaEnvironment_ = nullptr;
    }
  }
  // After this, getRecordValue answers NOT_READY until the next run.
  setDataHelper(nullptr);
  return MORVEXT_OK;
}

void DocRosterNodePeer::cancel() {
  // Text mode comes from the atomic copy, so a cancel from another thread does not read the
  // parameter map.
  if (isTextMode()) PEMB::DocDistiller::filterFileUninitialize(initializeResult_);
  cancelled_.store(true);
}

int DocRosterNodePeer::cancelExecution(int* /*errorDetail*/) {
  cancel();
  return MORVEXT_OK;
}

int DocRosterNodePeer::getErrorDetail(char* buffer, unsigned long size, unsigned long* needed,
                                      int* errorDetail) {
  // A null errorDetail pointer is looked up as code 0.
  return MorvextCppHelper::WriteErrorDetail(*hostHelper_, errorDetail == nullptr ? 0 : *errorDetail,
                                            buffer, size, needed);
}

void DocRosterNodePeer::sendStatusMessage() {
  MorvextCppHelper::StatusDiagnostic diagnostic;
  diagnostic.code = kFileCountStatusCode;
  diagnostic.severity = Entities::Information;
  diagnostic.message = std::string();
  // The report carries the count as its parameter and an empty message; e.g. after 400 files taken
  // it sends "400".
  diagnostic.parameter = std::to_string(taken_);
  MorvextCppHelper::ReportStatus(listener_,
                                 MorvextCppHelper::MakeStatusDetail(*hostHelper_, diagnostic));
}
