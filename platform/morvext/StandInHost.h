// morvext::StandInHost: the host's side of one node run, in memory: the
// host, node, record-iterator and progress tables a node library is given,
// the host-side XML documents, the host information, the node's parameters,
// the input data model and records, the file space, the per-file path
// check and a Java environment in a real Java VM.
//
// Used by the morvext-run driver and by tests that drive a node in-process.
// The texts and switches are public members: set them before handing the
// tables to the node. Records are UTF-8 texts with a null mark; the record
// iterator hands them out typed by the field's storage: 8 bytes (a long
// long) for "integer", "date", "time" and "timestamp", 8 bytes (a double)
// for "real", zero-terminated text otherwise. A number is read as the CSV
// files hold it (wyframework's Csv.h); a cell that is not wholly one
// answers 1. The records come from `records`, or, when a RecordSource is
// set, from it one at a time as the node asks, so that only the current
// record is held.
//
// Host XML documents live on a xerces-c DOM, parsed with the same safe
// settings as the component framework's documents (no outside entities,
// bounded expansion). A document's elements are valid until its release.
//
// Faults on demand: a named host function may answer 13 to its next calls
// or fail with a chosen code; a cancel may arrive from a second thread when
// the node reads a chosen record. Every call is journaled.
//
// Ownership: the host owns every table it hands out; documents are freed by
// their `release` (or with the host), iterators by their `close` (or with
// the host). The host outlives the node's peer. Thread-safety: one thread
// at a time, but for the cancel thread it starts itself; the Java
// environment may be asked for and released on any thread, one call at a
// time.
//
// The Java VM is the process's: the first getJavaEnvironment of any host
// loads `javaVmLibrary` by its path (a library of that file name the process
// has already loaded serves instead) and, unless the process already runs a
// VM, creates one with `javaOptions`; the VM lives until the process ends
// (a VM cannot be made twice). Each thread gets its own JNIEnv*, attached
// to the VM when the VM does not know the thread yet. A thread's calls nest;
// its last releaseJavaEnvironment detaches it, and a thread that ends still
// holding an environment is detached as it ends, but only when the host
// attached it (a thread of the VM, or one another part attached, stays).
#ifndef PEMB_PLATFORM_MORVEXT_STANDINHOST_H_
#define PEMB_PLATFORM_MORVEXT_STANDINHOST_H_

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/morvext/MORVEXT.h"
#include "platform/wyframework/FieldInfo.h"
#include "platform/wyframework/StandInHost.h"

namespace morvext {

// One input field as the input data model describes it.
struct InputField {
  std::string name;
  std::string storage = "string";  // a FieldInfo storage name or "unknown"
  std::string type = "auto";
  std::string direction = "in";
};

// The form of a record value of a field of `storage`, as the record
// iterator hands it out (above): 8-byte integer, 8-byte double or text.
enum class ValueForm { kInteger, kReal, kText };
ValueForm ValueFormOf(const std::string& storage);

// One call of a host function, as the journal keeps it.
struct Call {
  std::string function;  // the table's function name, e.g. "getAttribute"
  unsigned long size;    // the buffer size handed in; 0 without a buffer
  int result;
};

class HostXml;  // the documents, their elements and iterators

class StandInHost {
 public:
  StandInHost();
  ~StandInHost();
  StandInHost(const StandInHost&) = delete;
  StandInHost& operator=(const StandInHost&) = delete;

  MORVEXTHost* host();
  MORVEXTNode* node();
  // Null when `hasInput` is false (a source node runs without input).
  MORVEXTIterator* iterator();
  MORVEXTProgress* progress();

  // Host information: "Host" (name, appName), "LibraryDetail" (path),
  // "ConfigurationDetail" (sslEnabled, serverName).
  std::string hostName = "morvlocal";
  std::string applicationName = "morvext-run";
  std::string libraryPath;
  std::string sslEnabled = "false";
  std::string serverName;
  std::string hostInformationText;  // empty: made from the five above

  // The node's "Parameters" XML, handed out as it stands.
  std::string parametersText = "<Parameters/>";

  // The input: its data model (empty text: made from inputFields) and its
  // records, one cell per input field.
  bool hasInput = true;
  std::vector<InputField> inputFields;
  std::string inputDataModelText;
  std::vector<std::vector<wyframework::Cell>> records;
  // Outlives the run; when set, `records` is not read. When it fails,
  // nextRecord answers 1 and inputFailed is set; the source says why.
  wyframework::RecordSource* recordSource = nullptr;
  // getRecordValue answers 1 without a current record (before the first,
  // after the end) and 2 for a field past inputFields; a record shorter
  // than inputFields is null in the rest. rewind clears inputEnded; over a
  // record source, which is read once, it answers 3.

  // The file space: entry `name` is the file fileSpaceDir + "/" + name.
  std::string fileSpaceDir;
  // checkFilePath answers 25 for these paths (compared as given), 0 for
  // others, whatever the buffer; "refused" or "accepted" goes into the
  // buffer when it fits.
  std::set<std::string> refusedPaths;

  // The Java environment. getJavaEnvironment answers 1 when no VM can be
  // had (javaError says why) and 2 for a null `environment`; `options` is
  // not read. releaseJavaEnvironment answers 2 for an environment the
  // calling thread does not hold. A host that refuses the environment:
  // failFunction("getJavaEnvironment", code).
  std::string javaVmLibrary;  // the constructor sets PEMB::JavaVmLibraryPath()
  // When not empty, getJavaEnvironment fails with it as javaError: the
  // constructor sets PEMB::JavaHomeProblem(), so that a JAVA_HOME naming no
  // JDK is not passed over for another one.
  std::string javaHomeProblem;
  // For a VM it creates, e.g. "-Xmx256m"; the VM always gets
  // PEMB::kJavaVmKeepsOffStopSignals before them, so that the program's
  // handlers of the requests to stop stay its own.
  std::vector<std::string> javaOptions;
  std::string javaError;                 // the last getJavaEnvironment failure

  // Faults. The next `count` calls of `function` answer 13 (the needed
  // size written as usual), whatever the buffer.
  void answerTooSmall(const std::string& function, int count);
  // Every call of `function` fails with `result` (not 0), error detail 0.
  void failFunction(const std::string& function, int result);
  // When the node takes record `record` (1-based) from the iterator,
  // `cancel` runs on a second thread, which is joined before the record is
  // handed out.
  void cancelAtRecord(long record, std::function<void()> cancel);

  // The data model text of `fields` as the host writes it: a "DataModel"
  // root with "Fields" (count) holding a "Field" (name, storage, type,
  // direction) per field.
  static std::string DataModelText(const std::vector<InputField>& fields);

  // What the node did. The journal and statusDetails grow with every call
  // and status while kept (the default); a driver of long runs stops
  // keeping them, so that its memory does not grow with the records.
  void keepHistory(bool keep);
  const std::vector<Call>& journal() const;
  // Every StatusDetail text the node reported, in order.
  std::vector<std::string> statusDetails;
  // Called with each StatusDetail text as it arrives (driver output).
  std::function<void(const std::string&)> onStatus;
  long recordsRead = 0;      // records the iterator handed out
  bool inputEnded = false;   // the iterator answered 9
  bool inputFailed = false;  // the record source failed
  int documentsMade() const;
  int documentsReleased() const;
  int iteratorsOpened() const;
  int iteratorsClosed() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace morvext

#endif  // PEMB_PLATFORM_MORVEXT_STANDINHOST_H_
