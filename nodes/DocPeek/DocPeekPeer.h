// PEMB::CDocPeekPeer: one file-viewer node of the host (a terminal node). It
// reads the input field named by its "doc_field" setting, which holds
// document paths, and writes an HTML page that lists every non-null value
// as a numbered link under the "title" setting, into the host's file-space
// entry "htmloutput". The whole page is written by beginExecution; the node
// hands out no records (the record operations answer 3).
//
// The page: a heading that carries the title twice (in the "title" element
// and as the page's headline), then one line per listed value
//   "\n" N " - <b><a href=\"" target "\">" value "</a></b><br>&nbsp;<br>"
// and "\n</font></p></body></html>". The title and the values are
// HTML-escaped (& < > ") where they stand as text, so that an input value
// cannot add markup; the link target is "file://" followed by the value's
// absolute path (a relative value is taken against the working directory
// of the run; leading slashes collapse to one) with every byte but ASCII letters, digits and "-._~/"
// percent-encoded.
//
// Results are the MORVEXT_ codes; a refused configure answers 1 with error
// detail 2 (no "doc_field", or the field missing from the input data model
// or not of storage "string"). Host table failures are passed on as the
// host answered them. A page that cannot be opened, written, flushed or
// closed answers 18.
//
// Ownership: the host's tables and the input iterator and listener it hands
// in are the host's and outlive the peer; the peer owns its host helper and
// its record helper.
//
// Thread-safety: the host calls one operation at a time, except
// cancelExecution, which may come from another thread during beginExecution:
// it only sets an atomic flag that the page loop reads after each record.
//
// Errors: operations throw MorvextCppHelper::XMLException for a failing
// host XML call and DataHelperException for a failing record call (the
// entry points turn both into results); std::bad_alloc.
#ifndef PEMB_NODES_DOCPEEK_DOCPEEKPEER_H_
#define PEMB_NODES_DOCPEEK_DOCPEEKPEER_H_

#include <atomic>
#include <memory>
#include <string>

#include "nodes/DocPeek/ParamHelper.h"
#include "nodes/helper/DataHelper.h"
#include "nodes/helper/MorvextCppHelper.h"
#include "platform/morvext/MORVEXT.h"

namespace PEMB {

class CDocPeekPeer {
 public:
  // Throws XMLException for a null node table or when no host helper can
  // be made (a null host). The peer kind is not kept.
  CDocPeekPeer(MORVEXTNode* node, MORVEXTHost* host, int peerKind);
  // Deletes the host helper and a record helper that no endExecution took.
  ~CDocPeekPeer();
  CDocPeekPeer(const CDocPeekPeer&) = delete;
  CDocPeekPeer& operator=(const CDocPeekPeer&) = delete;

  // Reads the host information, the parameters and the input data model and
  // finds the document field. Only a success replaces the settings, the
  // field and the execution requirements in force.
  int configure(int* errorDetail);
  // 6 until configure succeeded; then an empty "ExecutionRequirements" by
  // the writing side of the two-call protocol.
  int getExecutionRequirements(char* buffer, unsigned long size, unsigned long* needed,
                               int* errorDetail);
  // Asks the host for the path of "htmloutput" (its failure is the result),
  // starts a run (a new record helper, the listener, the cancel flag
  // cleared) and writes the page: buildDocument's result.
  int beginExecution(MORVEXTIterator* records, MORVEXTProgress* listener, int* errorDetail);
  // Writes the page over the run's input: 0, or 18 when the file cannot be
  // opened (no record read then), written, flushed or closed, or when a
  // relative value meets a working directory that cannot be read (no
  // record read after either). A cancel ends the list after the record it
  // was seen on, which is not listed; the page is still closed and the
  // result is 0. 6 before a run started.
  int buildDocument();
  // Deletes the record helper; 0.
  int endExecution(int* errorDetail);
  int cancelExecution(int* errorDetail);
  void cancel() { cancelled_ = true; }

  // The node offers no output data model and no records: 3.
  int getDataModel(int kind, char* buffer, unsigned long size, unsigned long* needed,
                   int* errorDetail);
  int nextRecord(int* errorDetail);
  int getRecordValue(unsigned long field, void** value, unsigned long* size, int* errorDetail);
  // 0; writes nothing.
  int getRequiredInputFields(char* buffer, unsigned long size, unsigned long* needed,
                             int* errorDetail);
  // The "ErrorDetail" of the code *errorDetail holds (0 for a null pointer).
  int getErrorDetail(char* buffer, unsigned long size, unsigned long* needed, int* errorDetail);

  // An "information" status "DocPeek Version: 1.0.0.0" with an empty
  // "Parameter" to the run's listener (nothing without one). No operation
  // of the node sends it.
  void sendVersionInfo();

  // ---- accessors
  MorvextCppHelper::XMLDocument getExecutionRequirements() const { return requirements_; }
  void setExecutionRequirements(const MorvextCppHelper::XMLDocument& requirements) {
    requirements_ = requirements;
  }
  MorvextCppHelper::DataHelper* getDataHelper() const { return data_; }
  // Takes over `data`, deleting the helper held so far.
  void setDataHelper(MorvextCppHelper::DataHelper* data);
  bool wasCancelled() const { return cancelled_; }

  // What configure and a run found.
  const CParamHelper& getSettings() const { return settings_; }
  const std::string& getDocFieldName() const { return docFieldName_; }
  int getDocFieldIndex() const { return docFieldIndex_; }
  const std::string& getOutputPath() const { return outputPath_; }

 private:
  // The input field named `name` in the input data model `model`: its
  // number, or a refusal (1, error detail 2).
  static int FindDocField(const MorvextCppHelper::XMLDocument& model, const std::string& name,
                          int& index, int* errorDetail);

  MORVEXTNode* const node_;
  MORVEXTProgress* listener_ = nullptr;
  MorvextCppHelper::XMLDocument requirements_;
  MorvextCppHelper::DataHelper* data_ = nullptr;
  std::unique_ptr<MorvextCppHelper::HostHelper> hostHelper_;
  std::atomic<bool> cancelled_{false};
  CParamHelper settings_;
  std::string docFieldName_;
  int docFieldIndex_ = -1;
  std::string outputPath_;
};

}  // namespace PEMB

#endif  // PEMB_NODES_DOCPEEK_DOCPEEKPEER_H_
