// wyframework::StandInHost: the framework's side of one component run, in
// memory: the host and context tables a module's entry points are given,
// the input records behind the record iterator, the container entries, the
// settings document and the context and host information.
//
// Used by the wy-run driver and by tests that drive a module in-process.
// The texts and switches are public members: set them before handing the
// tables to the module. The records are UTF-8 texts with a null mark; the
// iterator hands them out typed by the field's storage, a number read as
// the CSV files hold it (Csv.h: ReadIntegerCell, ReadRealCell); a cell that
// is not one answers WY_FAILED. They come from `records`, or, when a
// RecordSource is set, from it one at a time as the module asks, so that
// only the current record is held.
//
// Ownership: the host owns every table it hands out; container files and
// streams are freed by their `close`. The host outlives the module's
// component; a record source outlives the run. Thread-safety: one thread at
// a time.
//
// Errors: when the record source fails, the iterator answers WY_FAILED and
// inputFailed is set; the source says why.
#ifndef PEMB_PLATFORM_WYFRAMEWORK_STANDINHOST_H_
#define PEMB_PLATFORM_WYFRAMEWORK_STANDINHOST_H_

#include <map>
#include <string>
#include <vector>

#include "platform/wyframework/FieldInfo.h"
#include "platform/wyframework/WYTables.h"

namespace wyframework {

struct Cell {
  bool isNull = false;
  std::string text;
};

// Input records read as the iterator asks for them.
class RecordSource {
 public:
  virtual ~RecordSource() {}
  // The next record into `record` (its cells replaced); false at the end of
  // the input or when it cannot be read, which failed() then tells.
  virtual bool Next(std::vector<Cell>& record) = 0;
  virtual bool failed() const = 0;
};

class StandInHost {
 public:
  StandInHost();
  ~StandInHost();
  StandInHost(const StandInHost&) = delete;
  StandInHost& operator=(const StandInHost&) = delete;

  WYHost* host() { return &host_; }
  WYContext* context() { return &context_; }
  WYProgress* progress() { return &progress_; }

  // The data model text of `fields` as the framework writes it.
  static std::string DataModelText(const std::vector<PZWY_940::FieldInfo>& fields);

  // Inputs.
  std::vector<PZWY_940::FieldInfo> inputFields;
  std::vector<std::vector<Cell>> records;
  // Not owned; when set, the records come from it and `records` is unused.
  RecordSource* recordSource = nullptr;
  std::string settingsText = "<Settings/>";
  std::string applicationName = "wy-run";
  std::string libraryPath;
  // Content of each container entry by name.
  std::map<std::string, std::string> containerEntries;
  // Empty: made from inputFields, libraryPath and applicationName.
  std::string inputDataModelText;
  std::string contextInformationText;
  std::string hostInformationText;

  // Switches: a result other than 0 makes that call fail with it.
  int openContainerResult = 0;
  int contextInformationResult = 0;
  int hostInformationResult = 0;
  int metadataResult = 0;
  // The read after this many chunks fails with readFailureResult (0: never).
  int readFailureAfter = -1;
  int readFailureResult = 0;
  int streamCloseResult = 0;
  // Bytes delivered per stream read at most (0: as many as fit).
  unsigned long chunkSize = 0;

  // What the module did.
  std::vector<int> optionCodes;
  int recordsRead = 0;       // records the iterator handed out
  bool inputEnded = false;   // the iterator reported the end (or failed)
  bool inputFailed = false;  // the record source failed
  int openFiles = 0;         // container files open now
  int openStreams = 0;       // streams open now
  int streamReads = 0;

 private:
  static int GetContextInformation(void*, char*, unsigned long, unsigned long*, int*);
  static int GetComponentSettings(void*, char*, unsigned long, unsigned long*, int*);
  static int GetInputDataModel(void*, int, char*, unsigned long, unsigned long*, int*);
  static int GetInputIterator(void*, int, WYIterator**, int*);
  static int SetOptionCodes(void*, const int*, int, int*);
  static int OpenContainerFile(void*, const char*, int, WYContainerFile**, int*);
  static int GetHostInformation(void*, char*, unsigned long, unsigned long*, int*);
  static int NextRecord(void*, int*, int*);
  static int GetValue(void*, unsigned long, int*, void**, unsigned long*, int*);
  static int ReportProgress(void*, const char*, int*);

  WYHost host_;
  WYContext context_;
  WYIterator iterator_;
  WYProgress progress_;
  // The record the iterator is on, when taken from the record source.
  std::vector<Cell> current_;
  // The typed value of the field last asked for.
  long long integerValue_ = 0;
  double realValue_ = 0;
};

}  // namespace wyframework

#endif  // PEMB_PLATFORM_WYFRAMEWORK_STANDINHOST_H_
