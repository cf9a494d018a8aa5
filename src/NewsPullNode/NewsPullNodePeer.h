// PEMB::NewsPullNodePeer: one web-feed node of the host, a source node. A run
// fetches the entries of the configured feeds through the feed reader (a
// child process, NPServiceAPIJar.h), keeps them in a session of the session
// store, and hands out one record of seven fields per feed entry: title,
// short description, description, authors, contributors (strings) and the
// published and modified dates (64-bit seconds since 1970, UTC).
//
// configure: the module directory from the host information (the directory
// two levels above the "LibraryDetail" path), the node's parameters (below),
// the address table rebuilt from the addresses in force (ordered by address,
// each with its line of the eight per-address lists, or empty texts when
// every list is empty), and the output data model. Parameters a configure
// does not name keep their values. Refusals answer 1 with error detail 3
// (an empty "urls" value) or 4 (per-address lists that do not match the
// addresses); no host information gives 6, a host XML failure (also host
// information without a named "Host") 5; a failing parameter read passes
// the host's result on.
//
// beginExecution does the whole fetch: the server data directory of the
// module directory (conf/ry_server.conf) roots the session store; the
// session of the node's user, role and re-use label whose directory exists
// is taken, or a new one made; the request document is written to the
// reader; the result is parsed. With re-use on, the run shares the stored
// session of its user, role and label that persists and whose directory
// exists, or makes one that persists; without re-use (also re-use without a
// label, switched off with a warning) it makes a session of its own and
// deletes that one at the end, leaving every stored session of its label
// alone. A failed or cancelled fetch always deletes the run's session. Results: 0, 12 (cancelled,
// or the reader answered "canceled"), 18 (no data directory, a session
// store failure, a session that cannot be read back, a request, fetch or
// result that fails), each 18 with a "fatal" status message. Every run
// starts from its own entries.
//
// nextRecord walks the entries: reader information (problem type 3) and
// warnings (2) become status messages and are passed over; an error (1)
// becomes an error message and ends the run (9, also at every later call of
// the run); other entries become records. A run that emitted nothing ends
// with the error "No valid data has been processed".
//
// Numbers: the four number settings are read as signed 64-bit and handed to
// the reader as ints, clamped to the int range.
//
// Ownership: the host's tables and the listener it hands in are the host's
// and outlive the peer. The peer owns its host helper, its record helper,
// the process callback, the feed service, the feed result and the request
// document (the last two stay after a run, until the next one). Session
// objects of the store are freed before the operation that read them ends.
//
// Thread-safety: the host calls one entry point at a time, on one thread;
// the fetch blocks that thread until the reader ends. cancelExecution (and
// cancel) may come from any thread at any time: they set an atomic flag,
// which a running fetch sees within a tenth of a second (it stops the reader
// and the run answers 12), and which is looked at after the fetch and at the
// start of nextRecord and getRecordValue. No lock is taken and no thread
// started.
//
// Errors: operations throw MorvextCppHelper::XMLException for a failing host
// XML call and DataHelperException for a record value the helper cannot
// answer (the entry points turn both into results); PEMB::CException from
// the session store, the request writer and the result parser is handled
// by beginExecution as said; std::bad_alloc.
#ifndef PEMB_SRC_NEWSPULLNODE_NEWSPULLNODEPEER_H_
#define PEMB_SRC_NEWSPULLNODE_NEWSPULLNODEPEER_H_

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/CException.h"
#include "nodes/helper/DataHelper.h"
#include "nodes/helper/MorvextCppHelper.h"
#include "nodes/helper/NodeConventions.h"
#include "platform/morvext/MORVEXT.h"
#include "src/NewsPullNode/NPAtom/NPAtom.h"
#include "src/NewsPullNode/NPServiceAPIJar.h"
#include "src/NewsPullNode/NewsPullProcessCallback.h"
#include "src/NewsPullNode/Parameters.h"
#include "vornml/src/VORNML.h"

namespace PEMB {

class NewsPullNodePeer {
 public:
  // Error details of a refused configure.
  enum { kEmptyUrls = 3, kListsDoNotMatch = 4 };
  // The node's output fields, by position.
  enum Field {
    kTitleField = 0,
    kShortDescriptionField,
    kDescriptionField,
    kAuthorsField,
    kContributorsField,
    kPublishedDateField,
    kModifiedDateField,
    kFieldCount
  };

  // The node's settings, as its parameters give them ("key" in brackets);
  // false, 0 or empty on a new peer.
  struct Settings {
    std::string urls;                           // "urls", one address per line
    bool recentEntries = false;                 // "recent_entries"
    bool usePrevious = false;                   // "use_previous"
    std::string usePreviousLabel;               // "use_previous_label"
    long long limitEntries = 0;                 // "limit_entries"
    std::string fieldNames[kFieldCount];        // "title_field" ... "modified_date_field"
    std::string lists[Parameters::kTextCount];  // "title" ... "start_record", per address
    std::string htmlAlg;                        // "html_alg"
    bool discardLines = false;                  // "discard_lines"
    bool discardWords = false;                  // "discard_words"
    bool discardScw = false;                    // "discard_scw"
    long long minWords = 0;                     // "min_words"
    long long minAvgLen = 0;                    // "min_avg_len"
    long long maxScw = 0;                       // "max_scw"
    bool discardTags = false;                   // "discard_tags"
    bool discardSpecWords = false;              // "discard_spec_words"
    std::string tags;                           // "tags"
    std::string words;                          // "words"
  };

  // Feed address -> its per-address texts, ordered byte by byte; channels
  // are numbered in this order.
  using AddressTable = std::map<std::string, Parameters>;

  // Throws XMLException for a null node table or a null host (no host
  // helper can be made).
  NewsPullNodePeer(MORVEXTNode* node, MORVEXTHost* host);
  ~NewsPullNodePeer();
  NewsPullNodePeer(const NewsPullNodePeer&) = delete;
  NewsPullNodePeer& operator=(const NewsPullNodePeer&) = delete;

  // ---- what the entry points call
  int configure(int* errorDetail);
  // 6 until configure built the data model; then the data model by the
  // writing side of the two-call protocol. The int is not looked at.
  int getDataModel(int kind, char* buffer, unsigned long size, unsigned long* needed,
                   int* errorDetail);
  // 6 while no execution requirements are set, which nothing in the node
  // does.
  int getExecutionRequirements(char* buffer, unsigned long size, unsigned long* needed,
                               int* errorDetail);
  // 0, writing nothing: the node takes no input.
  int getRequiredInputFields(char* buffer, unsigned long size, unsigned long* needed,
                             int* errorDetail);
  // `records` may be null (a source node); `errorDetail` is not written.
  int beginExecution(MORVEXTIterator* records, MORVEXTProgress* listener, int* errorDetail);
  int nextRecord(int* errorDetail);
  // 12 once cancelled; 6 outside a run; otherwise the record helper's answer.
  int getRecordValue(unsigned long field, void** value, unsigned long* size, int* errorDetail);
  // Frees the record helper, sets the finished-reading flag, waits 500
  // microseconds; 0.
  int endExecution(int* errorDetail);
  int cancelExecution(int* errorDetail);
  // The "ErrorDetail" of the code *errorDetail holds (0 for a null pointer).
  int getErrorDetail(char* buffer, unsigned long size, unsigned long* needed, int* errorDetail);

  // ---- status messages, each a "StatusDetail" for the progress listener;
  // dropped while no listener is known (outside a run). A diagnostic's text
  // (UTF-8) of more than 1,000 characters is cut to its first 999 and an
  // ellipsis.
  // A text starting "<?xml" goes out as it stands; otherwise an
  // "information" diagnostic with the text and an empty "Parameter".
  void sendStatusMessage(const std::string& text);
  // The same diagnostic with "Info: " before the text, never passed through.
  void sendInfoMessage(const std::string& text);
  // A "warning" diagnostic with the text.
  void sendWarningMessage(const std::string& text);
  // A "fatal" diagnostic with "code" = `code` and the text.
  void sendErrorMessage(int code, const std::string& text);
  void sendErrorMessage(const CException& exception);

  // ---- the steps of configure and of a run
  // Appends the lines of `text` (split at LF; a final LF adds no line, the
  // empty text has none) to `lines`; their number.
  static int tokenizeString(const std::string& text, std::vector<std::string>& lines);
  // Rebuilds the address table from the settings; 1 with error detail 4
  // when the lists do not match the addresses (the table is then empty).
  int checkFields(int* errorDetail);
  // The id of the first stored session of `userName` with this role and
  // description (`label`) that persists and whose directory exists (a
  // session that does not persist belongs to a run without re-use); false
  // when there is none or the store cannot be read. `sessionId` may change
  // either way.
  bool findSession(const std::string& userName, const std::string& role, const std::string& label,
                   std::string& sessionId);
  // A new session of the node's user, label, role and re-use flag; its id
  // becomes the node's. Passes the store's CException on.
  void createSession();
  // The request document of the settings and the address table, replacing
  // the one of an earlier run; its "sessionId" is left to the caller. Its
  // texts are the host's UTF-8 as they stand (its internal encoding is
  // UTF-8), so the written request carries every character unchanged.
  void buildVORNML();
  // Writes the request, fetches and parses the result into the feed result:
  // 0, or 12 when cancelled meanwhile or the reader answered "canceled".
  // Passes a CException on.
  int readBlogData();
  // Deletes the node's session; a failure only warns.
  void deleteSession();
  // Milliseconds in `text` (read as a stream reads a long long; 0 when it
  // does not start with a number) as seconds, rounded toward zero; the
  // current time for a text shorter than 4 characters.
  static long long convertToTimestamp(const char* text);

  // ---- accessors
  MORVEXTNode* getNode() const { return node_; }
  MorvextCppHelper::DataHelper* getDataHelper() const { return data_; }
  // Takes over `data`, deleting the helper held so far.
  void setDataHelper(MorvextCppHelper::DataHelper* data);
  MorvextCppHelper::XMLDocument getDataModel() const { return dataModel_; }
  void setDataModel(const MorvextCppHelper::XMLDocument& model) { dataModel_ = model; }
  MorvextCppHelper::XMLDocument getExecutionRequirements() const { return requirements_; }
  void setExecutionRequirements(const MorvextCppHelper::XMLDocument& requirements) {
    requirements_ = requirements;
  }
  bool wasCancelled() const { return cancelled_.load(); }
  void cancel() { cancelled_.store(true); }
  bool bFinishedReading() const { return finishedReading_; }
  NPServiceAPIJar& getNPService() { return service_; }
  // Stops a running fetch, which then answers as cancelled.
  void cancelReadingBlog() { service_.cancelReadingBlog(sessionId_); }

  const Settings& getSettings() const { return settings_; }
  const AddressTable& getAddressTable() const { return addresses_; }
  const std::string& getModuleDirectory() const { return moduleDirectory_; }
  const std::string& getSessionId() const { return sessionId_; }
  const std::string& getSessionDirectory() const { return sessionDirectory_; }
  const std::string& getSessionUserName() const { return sessionUserName_; }
  const std::string& getSessionRole() const { return sessionRole_; }
  NPAtom& getFeedResult() { return feed_; }
  VORNML& getRequestDocument() { return request_; }
  int getEntryIndex() const { return entryIndex_; }
  bool hasEmitted() const { return emitted_; }

 private:
  int readModuleDirectory(int* errorDetail);
  int readParameters(int* errorDetail);
  void buildDataModel();
  // The session step of a run: 0, or 18 after its error message.
  int prepareSession();
  void fillRecord(const Entry& entry);
  // One "StatusDetail" to the listener; nothing while none is known.
  void report(const MorvextCppHelper::StatusDiagnostic& diagnostic);

  MORVEXTNode* const node_;
  std::unique_ptr<MorvextCppHelper::HostHelper> hostHelper_;
  MORVEXTProgress* listener_ = nullptr;
  MorvextCppHelper::XMLDocument dataModel_;
  MorvextCppHelper::XMLDocument requirements_;
  MorvextCppHelper::DataHelper* data_ = nullptr;

  Settings settings_;
  AddressTable addresses_;

  std::string sessionRole_ = "NewsPull";
  std::string sessionUserName_ = "Ambrel";
  std::string sessionId_;
  std::string moduleDirectory_ = "./ext/bin/vorn.PEMBServer";
  std::string sessionDirectory_;

  int entryIndex_ = 0;
  bool emitted_ = false;
  bool finishedReading_ = false;
  std::atomic<bool> cancelled_{false};

  NewsPullProcessCallback callback_;
  NPServiceAPIJar service_;
  NPAtom feed_;
  VORNML request_;
};

}  // namespace PEMB

#endif  // PEMB_SRC_NEWSPULLNODE_NEWSPULLNODEPEER_H_
