// DocRosterNodePeer: one file-list node of the host, a source node. For
// every regular file below a start directory whose extension belongs to the
// selected document groups it hands out one record: the file's path and,
// in text mode, the document's text in UTF-8 from the document converter.
//
// configure reads the host information and the node's parameters into the
// parameter map (kept, and added to, for the life of the peer), selects the
// document groups anew from the parameters in force, and builds the output
// data model: the path field, and in text mode the text field. A run
// (beginExecution) walks the whole tree into the file list, reporting each
// directory the walk could not read (a level-4 message "path: reason");
// nextRecord then asks the host to check each path before using it (25 ends
// the run) and reports every 200th file taken. In text mode the run takes
// the host's Java environment and hands it to the converter, and gives it
// back at endExecution. There each file is opened once, without waiting on
// it; when the path that then leads to it (links resolved) is not the
// listed one, the host is asked about that path too, and a refusal ends the
// run as well; the converter reads only the file so opened. A file that
// cannot be opened as a regular file, or that the converter cannot read, is
// reported and skipped.
//
// Results are the MORVEXT_ codes. A refused configure answers 1 with the
// reason in the error detail: 6 an empty "path", 7 no group selected with
// "no_extension" "false". A start path that is missing or unreadable gives
// 1 with detail 2, one that is not a directory 1 with detail 5. Host table
// failures are passed on as the host answered them.
//
// Ownership: the host's tables, and the listener it hands in, are the
// host's and outlive the peer; the peer owns its host helper and its record
// helper.
//
// Thread-safety: the host calls one entry point at a time on its execution
// thread, except cancelExecution, which may come from another thread at any
// time: it sets an atomic flag that nextRecord and getRecordValue read, and
// gives back the converter's environment of the cancelling thread, which
// has none (harmless). Conversions need the Java environment that
// beginExecution registered for its own thread, so nextRecord must run on
// that thread.
//
// Errors: operations throw MorvextCppHelper::XMLException for a failing
// host XML call and DataHelperException for a field the record lacks (the
// entry points turn both into results); std::bad_alloc.
#ifndef PEMB_NODES_DOCROSTER_DOCROSTERNODEPEER_H_
#define PEMB_NODES_DOCROSTER_DOCROSTERNODEPEER_H_

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "docdistiller/DocDistiller.h"
#include "nodes/DocRoster/DocRosterCallback.h"
#include "nodes/DocRoster/FileTypes.h"
#include "nodes/DocRoster/Properties.h"
#include "nodes/helper/DataHelper.h"
#include "nodes/helper/MorvextCppHelper.h"
#include "platform/morvext/MORVEXT.h"

class DocRosterNodePeer {
 public:
  // Error details of a refused configure.
  enum { kEmptyPath = 6, kNoGroup = 7 };
  // Error details of a start path that cannot be walked.
  enum { kMissingStartPath = 2, kNotADirectory = 5 };
  // A status report goes out each time this many files have been taken.
  enum { kStatusEvery = 200 };

  // Throws XMLException for a null node table or when no host helper can
  // be made (a null host).
  DocRosterNodePeer(MORVEXTNode* node, MORVEXTHost* host);
  ~DocRosterNodePeer();
  DocRosterNodePeer(const DocRosterNodePeer&) = delete;
  DocRosterNodePeer& operator=(const DocRosterNodePeer&) = delete;

  // ---- what the entry points call
  int configure(int* errorDetail);
  // 6 until configure succeeded; then the data model by the writing side of
  // the two-call protocol. The int is not looked at.
  int getDataModel(int kind, char* buffer, unsigned long size, unsigned long* needed,
                   int* errorDetail);
  // Starts a run over a new file list (records is null for a source node).
  int beginExecution(MORVEXTIterator* records, MORVEXTProgress* listener, int* errorDetail);
  int nextRecord(int* errorDetail);
  // 12 once cancelled; 6 without a run; otherwise the record helper's
  // answer.
  int getRecordValue(unsigned long field, void** value, unsigned long* size, int* errorDetail);
  int endExecution(int* errorDetail);
  int cancelExecution(int* errorDetail);
  // The "ErrorDetail" of the code *errorDetail holds (0 for a null pointer).
  int getErrorDetail(char* buffer, unsigned long size, unsigned long* needed, int* errorDetail);
  // The progress report of the number of files taken.
  void sendStatusMessage();

  // ---- accessors
  MORVEXTNode* getNode() const { return node_; }
  MorvextCppHelper::XMLDocument getDataModel() const { return dataModel_; }
  void setDataModel(const MorvextCppHelper::XMLDocument& model) { dataModel_ = model; }
  MorvextCppHelper::DataHelper* getDataHelper() const { return data_; }
  // Takes over `data`, deleting the helper held so far.
  void setDataHelper(MorvextCppHelper::DataHelper* data);
  bool wasCancelled() const { return cancelled_.load(); }
  // Gives back the converter's environment of the calling thread (text
  // mode) and sets the cancelled flag.
  void cancel();

  // What configure and a run found.
  Properties<std::string>& getParameters() { return parameters_; }
  const FileTypes& getFileTypes() const { return types_; }
  const std::vector<std::string>& getFileList() const { return files_; }
  std::uint64_t getFilesTaken() const { return taken_; }
  const std::string& getModuleDirectory() const { return moduleDirectory_; }
  int getEncodingId() const { return encodingId_; }
  int getFallbackEncodingId() const { return fallbackEncodingId_; }
  // "outpuAsPathnameOnly" is exactly "false" in the parameters in force.
  bool isTextMode() const { return textMode_.load(); }

 private:
  // Asks the host to check `path`; true, after the refused-path message,
  // when it refuses.
  bool refuses(const std::string& path, int* errorDetail);

  MORVEXTNode* const node_;
  MORVEXTHost* const host_;
  MORVEXTProgress* listener_ = nullptr;
  MorvextCppHelper::XMLDocument dataModel_;
  MorvextCppHelper::DataHelper* data_ = nullptr;
  std::unique_ptr<MorvextCppHelper::HostHelper> hostHelper_;
  std::atomic<bool> cancelled_{false};
  Properties<std::string> parameters_;
  FileTypes types_;
  PEMB::DocRosterCallback callback_;
  std::vector<std::string> files_;
  std::uint64_t taken_ = 0;
  PEMB::DocDistiller distiller_;
  void* javaEnvironment_ = nullptr;
  std::string moduleDirectory_;
  int encodingId_ = -2;
  // The internal encoding until an automatic encoding value says otherwise.
  int fallbackEncodingId_ = 238;
  int initializeResult_ = 0;
  // What the parameter map says of the mode, kept apart so that a cancel
  // from another thread reads no map that configure may be changing.
  std::atomic<bool> textMode_{false};
};

#endif  // PEMB_NODES_DOCROSTER_DOCROSTERNODEPEER_H_
