/*
 * Implements the node peer, which turns configured feed addresses into records. configure reads
 * the module directory from the host information, loads parameters into settings_, builds
 * addresses_ from the address list and its per-address lists, and builds the data model.
 * beginExecution needs a prior configure. It prepares a session, builds the request in request_,
 * runs one blocking fetch through service_, and parses the answer into feed_. nextRecord then
 * walks feed_.m_entries from entryIndex_, turning problem entries into messages and filling data_
 * for each real entry. getRecordValue reads from data_, and endExecution drops it. cancelled_ is
 * checked by the record calls and after the fetch.
 */
#include "src/NewsPullNode/NewsPullNodePeer.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <ctime>
#include <sstream>

#include "common/LanguageEncoding.h"
#include "nodes/helper/HostVocabulary.h"
#include "nodes/helper/NodeConventions.h"
#include "nodes/helper/common/PlixFileUtil.h"
#include "src/NewsPullNode/NewsPullNodeModule.h"
#include "tallyledger/src/TallyLedger.h"
#include "vornml/src/VORNMLDef.h"

namespace PEMB {

namespace {

using MorvextCppHelper::DataHelper;
using MorvextCppHelper::Refuse;
using MorvextCppHelper::StatusDiagnostic;
using MorvextCppHelper::XMLDocument;
using MorvextCppHelper::XMLElement;
using MorvextCppHelper::XMLElementIterator;
namespace Elements = MorvextCppHelper::XMLElements;
namespace Attributes = MorvextCppHelper::XMLAttributes;
namespace Entities = MorvextCppHelper::XMLEntities;
using Settings = NewsPullNodePeer::Settings;

// A status text that starts with this is passed on whole as raw status text, not wrapped as a
// diagnostic.
const char kXmlStart[] = "<?xml";
const char kInfoPrefix[] = "Info: ";
const char kNullLabel[] = "null";
const char kHtmlAlgNone[] = "None";
// The text getBlogData returns for a stopped fetch; readBlogData compares against it.
const char kCanceled[] = "canceled";
const char kNoDataDirectory[] = "The specified data directory does not exist:  ";
const char kNoLabel[] = "No feed was persisted, since a label was not provided";
const char kNoPing[] = "pingService(): Error connecting to the web service";
const char kNotDeleted[] = "Session not deleted: ";
const char kNoValidData[] = "No valid data has been processed";

// The kinds of parameter, by key.
struct TextKey {
  const char* key;
  std::string Settings::*setting;
};
struct BoolKey {
  const char* key;
  bool Settings::*setting;
};
struct NumberKey {
  const char* key;
  long long Settings::*setting;
};

// Each row ties a parameter name to a Settings member. readParameters writes through the member
// pointer, so adding a key here needs no other code.
const TextKey kTextKeys[] = {
    {"urls", &Settings::urls},        {"use_previous_label", &Settings::usePreviousLabel},
    {"html_alg", &Settings::htmlAlg}, {"tags", &Settings::tags},
    {"words", &Settings::words},
};
const BoolKey kBoolKeys[] = {
    {"recent_entries", &Settings::recentEntries},
    {"use_previous", &Settings::usePrevious},
    {"discard_lines", &Settings::discardLines},
    {"discard_words", &Settings::discardWords},
    {"discard_scw", &Settings::discardScw},
    {"discard_tags", &Settings::discardTags},
    {"discard_spec_words", &Settings::discardSpecWords},
};
const NumberKey kNumberKeys[] = {
    {"limit_entries", &Settings::limitEntries},
    {"min_words", &Settings::minWords},
    {"min_avg_len", &Settings::minAvgLen},
    {"max_scw", &Settings::maxScw},
};
// Position i names settings_.fieldNames[i], which buildDataModel declares as field i. The order
// must therefore match the field constants that fillRecord writes to.
const char* const kFieldNameKeys[NewsPullNodePeer::kFieldCount] = {
    "title_field",        "short_description_field", "description_field",   "authors_field",
    "contributors_field", "published_date_field",    "modified_date_field",
};
// Each value is a newline-separated list with one line per address. Position i matches
// Parameters::Texts()[i] and kChannelParameters[i].
const char* const kListKeys[Parameters::kTextCount] = {
    "title",        "short_description", "description",   "authors",
    "contributors", "published_date",    "modified_date", "start_record",
};

// The request's names of the eight per-address texts, in Parameters' order.
const std::string* const kChannelParameters[Parameters::kTextCount] = {
    &VORNMLDef::_PARAM_NAME_TITLE_STR,         &VORNMLDef::_PARAM_NAME_SHORT_DESC_STR,
    &VORNMLDef::_PARAM_NAME_DESCRIPTION_STR,   &VORNMLDef::_PARAM_NAME_AUTHOR_STR,
    &VORNMLDef::_PARAM_NAME_CONTRIBUTORS_STR,  &VORNMLDef::_PARAM_NAME_PUBLISHED_DATE_STR,
    &VORNMLDef::_PARAM_NAME_MODIFIED_DATE_STR, &VORNMLDef::_PARAM_NAME_START_RECORD_STR,
};

// The reader takes ints; a setting beyond their range goes as the nearest
// one rather than as its low 32 bits.
int ClampToInt(long long value) {
  // Example: 5000000000 becomes INT_MAX, and -5000000000 becomes INT_MIN.
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

int Flag(bool value) { return value ? 1 : 0; }

void AddField(XMLElement& fields, const std::string& name, const char* storage, const char* type) {
  XMLElement field = fields.addElement(Elements::Field);
  field.addAttribute(Attributes::Name, name);
  field.addAttribute(Attributes::Storage, storage);
  field.addAttribute(Attributes::Type, type);
  field.addAttribute(Attributes::Direction, Entities::In);
}

// Example: {"a", "b"} with after " " and between ", " gives "a , b ". With after "" it gives "a,
// b", and an empty list gives "".
std::string Join(const std::vector<std::string>& names, const char* after, const char* between) {
  std::string joined;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) joined += between;
    joined += names[i];
    joined += after;
  }
  return joined;
}

// The most characters of a message that reach the host. Messages pass on the
// reader's texts and exceptions' texts, and those may quote a whole feed.
constexpr size_t kMessageChars = 1000;

// The UTF-8 text whole up to kMessageChars characters, else its first
// kMessageChars - 1 and an ellipsis.
std::string CutMessage(const std::string& text) {
  if (text.size() <= kMessageChars) return text;  // no more characters than bytes
  size_t chars = 0;
  size_t keep = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;  // inside a character
    // Records where the 1000th character starts. Example: 1200 ASCII bytes give keep = 999, and at
    // i = 1000 the count reaches 1001, so the first 999 characters are returned with the
    // three-byte mark appended.
    if (chars == kMessageChars - 1) keep = i;
    if (++chars > kMessageChars) return text.substr(0, keep) + "\xE2\x80\xA6";
  }
  return text;
}

StatusDiagnostic Diagnostic(const char* severity, const std::string& message) {
  StatusDiagnostic diagnostic;
  diagnostic.severity = severity;
  diagnostic.message = CutMessage(message);
  return diagnostic;
}

// Information carries an empty "Parameter"; the other severities none.
StatusDiagnostic Information(const std::string& message) {
  StatusDiagnostic diagnostic = Diagnostic(Entities::Information, message);
  diagnostic.parameter = std::string();
  return diagnostic;
}

}  // namespace

NewsPullNodePeer::NewsPullNodePeer(MORVEXTNode* node, MORVEXTHost* host)
    : node_(node), hostHelper_(MorvextCppHelper::HostHelper::create(host)) {
  // The peer cannot report anything without both, so construction fails instead.
  if (node_ == nullptr || hostHelper_ == nullptr) {
    throw MorvextCppHelper::XMLException("no host table");
  }
}

NewsPullNodePeer::~NewsPullNodePeer() { delete data_; }

void NewsPullNodePeer::setDataHelper(DataHelper* data) {
  // Passing the current pointer again would otherwise delete it and then keep the dangling
  // pointer.
  if (data == data_) return;
  delete data_;
  data_ = data;
}

// ---------------------------------------------------------------- configure

int NewsPullNodePeer::configure(int* errorDetail) {
  // The steps run in order and stop at the first failure. In that case dataModel_ from an earlier
  // configure is kept, even if some settings have already changed.
  int result = readModuleDirectory(errorDetail);
  if (result != MORVEXT_OK) return result;
  result = readParameters(errorDetail);
  if (result != MORVEXT_OK) return result;
  buildDataModel();
  return MORVEXT_OK;
}

int NewsPullNodePeer::readModuleDirectory(int* errorDetail) {
  const XMLDocument information = hostHelper_->getHostInformation(errorDetail);
  // Host information that is not ready yet fails with NOT_READY, not an XML error.
  if (!information.isValid()) return MORVEXT_NOT_READY;
  const XMLElement library = MorvextCppHelper::FirstChild(information, Elements::LibraryDetail);
  if (library.isValid() && library.hasAttribute(Attributes::Path)) {
    // Two getDirname steps above the library path. Without a Path attribute, moduleDirectory_
    // keeps its earlier value.
    moduleDirectory_ = CPlixFileUtil::getDirname(
        CPlixFileUtil::getDirname(library.getAttribute(Attributes::Path)));
  }
  // The host's name is not used, but host information without it is not
  // the host's.
  const XMLElement hostElement = MorvextCppHelper::FirstChild(information, Elements::Host);
  if (!hostElement.isValid() || !hostElement.hasAttribute(Attributes::Name)) {
    return MORVEXT_XML_FAILED;
  }
  return MORVEXT_OK;
}

int NewsPullNodePeer::readParameters(int* errorDetail) {
  std::string text;
  const int result =
      MorvextCppHelper::ReadNodeText(node_, &MORVEXTNode::getParameters, errorDetail, text);
  if (result != MORVEXT_OK) return result;
  const XMLDocument parameters = hostHelper_->createFromContents(text);

  bool hasUrls = false;
  // Elements lacking a name or a value, and names matching no table, are skipped without notice.
  for (XMLElementIterator it = parameters.getElements(Elements::Parameter); it.hasMore();) {
    const XMLElement parameter = it.next();
    if (!parameter.isValid() || !parameter.hasAttribute(Attributes::Name) ||
        !parameter.hasAttribute(Attributes::Value)) {
      continue;
    }
    const std::string name = parameter.getAttribute(Attributes::Name);
    bool known = false;
    for (const TextKey& key : kTextKeys) {
      if (name != key.key) continue;
      known = true;
      const std::string value = parameter.getAttribute(Attributes::Value);
      if (key.setting == &Settings::urls) {
        // Refused at once. Parameters after this one are not read, and settings already written
        // stay changed.
        if (value.empty()) return Refuse(errorDetail, kEmptyUrls);
        hasUrls = true;
      }
      // If a name appears twice, the last value wins.
      settings_.*key.setting = value;
    }
    for (const BoolKey& key : kBoolKeys) {
      if (name != key.key) continue;
      known = true;
      // Only the exact text of Entities::True gives true; any other value gives false.
      settings_.*key.setting = parameter.getAttribute(Attributes::Value) == Entities::True;
    }
    for (const NumberKey& key : kNumberKeys) {
      if (name != key.key) continue;
      known = true;
      // A value that does not start with a number leaves the setting alone.
      long long value = 0;
      if (parameter.getAttribute(Attributes::Value, value)) settings_.*key.setting = value;
    }
    // The `!known` test skips the field and list tables once a name has matched one of the three
    // tables above.
    for (int i = 0; !known && i < kFieldCount; ++i) {
      if (name != kFieldNameKeys[i]) continue;
      known = true;
      settings_.fieldNames[i] = parameter.getAttribute(Attributes::Value);
    }
    for (int i = 0; !known && i < Parameters::kTextCount; ++i) {
      if (name != kListKeys[i]) continue;
      known = true;
      settings_.lists[i] = parameter.getAttribute(Attributes::Value);
    }
  }
  // No address list at all fetches nothing, as an empty one would.
  if (!hasUrls) return Refuse(errorDetail, kEmptyUrls);
  return checkFields(errorDetail);
}

// Appends lines without clearing and returns how many were added. Example: "a\nb\n" adds "a" and
// "b" (2), "a\n\nb" adds "a", "", "b" (3), and "" adds none. A trailing newline adds no empty
// line.
int NewsPullNodePeer::tokenizeString(const std::string& text, std::vector<std::string>& lines) {
  const size_t before = lines.size();
  for (size_t start = 0; start < text.size();) {
    const size_t end = std::min(text.find('\n', start), text.size());
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return static_cast<int>(lines.size() - before);
}

int NewsPullNodePeer::checkFields(int* errorDetail) {
  // Rebuilt each time, so that an address a later configure drops is no
  // longer fetched.
  addresses_.clear();
  std::vector<std::string> urls;
  const size_t count = static_cast<size_t>(tokenizeString(settings_.urls, urls));
  std::vector<std::string> lists[Parameters::kTextCount];
  bool allEmpty = true;
  bool allMatch = true;
  for (int i = 0; i < Parameters::kTextCount; ++i) {
    const size_t lines = static_cast<size_t>(tokenizeString(settings_.lists[i], lists[i]));
    // Either all eight lists are empty, or each has exactly as many lines as there are addresses.
    // Example: 3 addresses with a 3-line title list and the other lists empty is refused.
    if (lines != 0) allEmpty = false;
    if (lines != count) allMatch = false;
  }
  if (!allEmpty && !allMatch) return Refuse(errorDetail, kListsDoNotMatch);

  const auto& texts = Parameters::Texts();
  for (size_t line = 0; line < count; ++line) {
    Parameters parameters;
    if (!allEmpty) {
      // Indexing by `line` is in range only because allMatch holds whenever a list is non-empty.
      for (int i = 0; i < Parameters::kTextCount; ++i) parameters.*texts[i] = lists[i][line];
    }
    addresses_.emplace(urls[line], parameters);  // a repeated address keeps its first line
  }
  return MORVEXT_OK;
}

void NewsPullNodePeer::buildDataModel() {
  XMLDocument model = hostHelper_->createNew(Elements::DataModel);
  XMLElement fields = model.addElement(Elements::Fields);
  for (int i = 0; i < kFieldCount; ++i) {
    // The two date fields are declared as timestamp ranges, and every other field as a discrete
    // string.
    const bool date = i == kPublishedDateField || i == kModifiedDateField;
    AddField(fields, settings_.fieldNames[i], date ? Entities::Timestamp : Entities::String,
             date ? Entities::Range : Entities::Discrete);
  }
  // Stored only once complete, so getDataModel never hands out a half-built model.
  dataModel_ = model;
}

int NewsPullNodePeer::getDataModel(int /*kind*/, char* buffer, unsigned long size,
                                   unsigned long* needed, int* /*errorDetail*/) {
  // Before the first successful configure there is no model to write.
  if (!dataModel_.isValid()) return MORVEXT_NOT_READY;
  return MorvextCppHelper::WriteDocument(dataModel_, buffer, size, needed);
}

int NewsPullNodePeer::getExecutionRequirements(char* buffer, unsigned long size,
                                               unsigned long* needed, int* /*errorDetail*/) {
  if (!requirements_.isValid()) return MORVEXT_NOT_READY;
  return MorvextCppHelper::WriteDocument(requirements_, buffer, size, needed);
}

// The node needs no input fields; nothing is written to the buffer or to `needed`.
int NewsPullNodePeer::getRequiredInputFields(char*, unsigned long, unsigned long*, int*) {
  return MORVEXT_OK;
}

// ---------------------------------------------------------------- status messages

void NewsPullNodePeer::sendStatusMessage(const std::string& text) {
  // Compares the first five characters. Such texts also skip the 1000-character cut that
  // Information applies.
  if (text.compare(0, sizeof kXmlStart - 1, kXmlStart) == 0) {
    MorvextCppHelper::ReportStatusText(listener_, text);
    return;
  }
  report(Information(text));
}

void NewsPullNodePeer::sendInfoMessage(const std::string& text) {
  // Example: "done" is reported as "Info: done".
  report(Information(kInfoPrefix + text));
}

void NewsPullNodePeer::sendWarningMessage(const std::string& text) {
  report(Diagnostic(Entities::Warning, text));
}

void NewsPullNodePeer::sendErrorMessage(int code, const std::string& text) {
  StatusDiagnostic diagnostic = Diagnostic(Entities::Fatal, text);
  // Only error diagnostics carry a code.
  diagnostic.code = code;
  report(diagnostic);
}

void NewsPullNodePeer::sendErrorMessage(const CException& exception) {
  sendErrorMessage(exception.getErrorCode(), exception.getMessage());
}

void NewsPullNodePeer::report(const StatusDiagnostic& diagnostic) {
  // Before beginExecution sets a listener, messages are dropped.
  if (listener_ == nullptr) return;
  MorvextCppHelper::ReportStatus(listener_,
                                 MorvextCppHelper::MakeStatusDetail(*hostHelper_, diagnostic));
}

// ---------------------------------------------------------------- the run

int NewsPullNodePeer::beginExecution(MORVEXTIterator* records, MORVEXTProgress* listener,
                                     int* /*errorDetail*/) {
  // Each run gets a new helper over its records; setDataHelper deletes the previous one.
  setDataHelper(new DataHelper(records, true));
  callback_.init(this);
  // The callback must be wired to this peer before the service can pass messages back during the
  // fetch.
  service_.setCallBack(callback_);
  // Cleared so that a cancel from an earlier run does not end this one.
  cancelled_.store(false);
  listener_ = listener;
  // Each run hands out its own entries only: an earlier run's entries, and
  // an error entry that ended it, stay behind.
  feed_.m_entries.clear();
  entryIndex_ = 0;
  emitted_ = false;

  const std::string dataDirectory = CPlixFileUtil::getGravaServerDataDir(moduleDirectory_);
  if (!CPlixFileUtil::dirExists(dataDirectory.c_str())) {
    sendErrorMessage(0, kNoDataDirectory + dataDirectory);
    return MORVEXT_OUTPUT_UNAVAILABLE;
  }
  // The session root is set before prepareSession, which looks up and creates sessions.
  SetSessionRootPath(dataDirectory);

  const int prepared = prepareSession();
  if (prepared != MORVEXT_OK) return prepared;

  int result = MORVEXT_OK;
  try {
    // buildVORNML needs sessionDirectory_ from prepareSession. It also resets request_, so
    // sessionId is set after it.
    buildVORNML();
    request_.sessionId = sessionId_;
    result = readBlogData();
  } catch (const CException& exception) {
    // After an exception the session is deleted whether or not it was meant to be kept.
    deleteSession();
    sendErrorMessage(exception);
    return MORVEXT_OUTPUT_UNAVAILABLE;
  }
  // A session survives only when use_previous is on and the run was not cancelled. With
  // use_previous off it is deleted after every run.
  if (result == MORVEXT_CANCELLED || !settings_.usePrevious) deleteSession();
  return result;
}

int NewsPullNodePeer::prepareSession() {
  try {
    if (!service_.pingService()) sendWarningMessage(kNoPing);
    if (settings_.usePrevious && settings_.usePreviousLabel.empty()) {
      sendWarningMessage(kNoLabel);
      // This changes settings_ itself, so use_previous stays off for later runs until a configure
      // reads it again.
      settings_.usePrevious = false;
    }
    // A run that keeps nothing works apart: a session of its label may be
    // another run's, live, or kept for re-use.
    if (!settings_.usePrevious ||
        !findSession(sessionUserName_, sessionRole_, settings_.usePreviousLabel, sessionId_)) {
      createSession();
    }
    IDSession* session = GetSession(sessionId_);
    if (session == nullptr) {
      // Gone between being found or made and being read back (another
      // process shares the table): nothing of it can be used.
      sendErrorMessage(0, "The session " + sessionId_ + " cannot be found in the session store");
      return MORVEXT_OUTPUT_UNAVAILABLE;
    }
    sessionDirectory_ = session->GetTempStoragePath();
    // The session object is released once its storage path has been copied.
    FreeSession(session);
  } catch (const CException& exception) {
    sendErrorMessage(exception);
    return MORVEXT_OUTPUT_UNAVAILABLE;
  }
  return MORVEXT_OK;
}

bool NewsPullNodePeer::findSession(const std::string& userName, const std::string& role,
                                   const std::string& label, std::string& sessionId) {
  std::vector<IDSession*> sessions;
  try {
    sessions = GetAllSessions(userName);
  } catch (const CException&) {
    return false;
  }
  bool found = false;
  try {
    for (IDSession* session : sessions) {
      if (session == nullptr || !session->GetPersistFlag() || session->GetRole() != role ||
          session->GetDescription() != label) {
        continue;
      }
      sessionId = session->GetSessionID();
      // A match whose storage directory is gone is passed over and the next one is tried.
      // sessionId is still left at the last match seen.
      if (CPlixFileUtil::dirExists(session->GetTempStoragePath().c_str())) {
        found = true;
        break;
      }
    }
  } catch (...) {
    // The table is freed on every path, including an exception from a session accessor, before the
    // exception goes on.
    FreeSessionTable(sessions);
    throw;
  }
  FreeSessionTable(sessions);
  return found;
}

void NewsPullNodePeer::createSession() {
  // The label becomes the session's description, and usePrevious decides whether it is persisted.
  // findSession relies on both in a later run.
  sessionId_ = CreateSession(sessionUserName_, settings_.usePreviousLabel, sessionRole_,
                             settings_.usePrevious);
}

void NewsPullNodePeer::buildVORNML() {
  // A run's request names only the channels of its own configure.
  request_ = VORNML();
  // Settings, addresses and the session directory are UTF-8 already: read
  // as the 8-bit internal encoding, each byte of a non-ASCII character would
  // reach the reader as a character of its own.
  request_.encoding = getEncodingNameFromId(ENCODING_UTF_8);
  request_.applicationName = "PEMB";
  request_.applicationVersion = "1.0";
  request_.createdBy = "Plix";
  request_.projectName = "NewsPullNode";
  request_.copyright = NewsPullNodeModule::MODULE_COPYRIGHT;

  const boost::shared_ptr<TextService_> service =
      request_.addTextService(VORNMLDef::_TEXTSERVICE_NAME_NEWSPULL_STR);
  const auto& texts = Parameters::Texts();
  int channel = 0;
  for (const auto& address : addresses_) {
    const boost::shared_ptr<ParameterContainer_> container = service->addParameter(
        VORNMLDef::_PARAMETERS_NAME_CHANNEL_NUMBER_STR + std::to_string(++channel));
    container->addParameter(VORNMLDef::_PARAM_NAME_URL_STR, address.first);
    for (int i = 0; i < Parameters::kTextCount; ++i) {
      container->addParameter(*kChannelParameters[i], address.second.*texts[i]);
    }
  }

  const Settings& s = settings_;
  const boost::shared_ptr<ParameterContainer_> general =
      service->addParameter(VORNMLDef::_PARAMETERS_NAME_GENERAL_STR);
  general->addParameter(VORNMLDef::_PARAM_NAME_RECENT_ENTRIES_STR, Flag(s.recentEntries));
  general->addParameter(VORNMLDef::_PARAM_NAME_MAX_RECORDS_PER_URL_STR, ClampToInt(s.limitEntries));
  general->addParameter(VORNMLDef::_PARAM_NAME_RE_USE_WEB_FEEDS_STR, Flag(s.usePrevious));
  general->addParameter(VORNMLDef::_PARAM_NAME_RE_USE_WEB_FEEDS_LABEL_STR,
                        s.usePreviousLabel.empty() ? kNullLabel : s.usePreviousLabel);
  general->addParameter(VORNMLDef::_PARAM_NAME_SESSION_USER_NAME_STR, sessionUserName_);
  general->addParameter(VORNMLDef::_PARAM_NAME_SESSION_ROLE_STR, sessionRole_);
  general->addParameter(VORNMLDef::_PARAM_NAME_SESSION_DIR_STR, sessionDirectory_);
  general->addParameter(VORNMLDef::_PARAM_NAME_HTML_ALG, s.htmlAlg);
  // With html_alg "None" the eight cleaning parameters below are left out of the request.
  if (s.htmlAlg == kHtmlAlgNone) return;
  general->addParameter(VORNMLDef::_PARAM_NAME_DISCARD_LINES, Flag(s.discardLines));
  general->addParameter(VORNMLDef::_PARAM_NAME_DISCARD_WORDS, Flag(s.discardWords));
  general->addParameter(VORNMLDef::_PARAM_NAME_DISCARD_SCW, Flag(s.discardScw));
  general->addParameter(VORNMLDef::_PARAM_NAME_MIN_WORDS, ClampToInt(s.minWords));
  general->addParameter(VORNMLDef::_PARAM_NAME_MIN_AVG_LEN, ClampToInt(s.minAvgLen));
  general->addParameter(VORNMLDef::_PARAM_NAME_MAX_SCW, ClampToInt(s.maxScw));
  general->addParameter(VORNMLDef::_PARAM_NAME_DISCARD_TAGS, Flag(s.discardTags));
  general->addParameter(VORNMLDef::_PARAM_NAME_DISCARD_SPEC_WORDS, Flag(s.discardSpecWords));
  general->addParameter(VORNMLDef::_PARAM_NAME_TAGS, s.tags);
  general->addParameter(VORNMLDef::_PARAM_NAME_WORDS, s.words);
}

int NewsPullNodePeer::readBlogData() {
  int outcome = MORVEXT_OK;
  try {
    std::string request;
    request_.writeToString(request);
    std::string result;
    service_.getBlogData(sessionId_, request, moduleDirectory_, result);
    // Either signal counts as a cancel. In that case the result is not parsed and feed_ stays
    // empty for this run.
    if (cancelled_.load() || result == kCanceled) {
      outcome = MORVEXT_CANCELLED;
    } else {
      feed_.parseFromString(result);
    }
  } catch (const CException&) {
    finishedReading_ = true;
    // finishedReading_ is set on both paths, the throwing path included.
    throw;
  }
  finishedReading_ = true;
  return outcome;
}

void NewsPullNodePeer::deleteSession() {
  try {
    DeleteSession(sessionId_);
  } catch (const CException& exception) {
    // A failed deletion only warns, so the run's own result stands.
    sendWarningMessage(kNotDeleted + exception.getMessage());
  }
}

// ---------------------------------------------------------------- records

int NewsPullNodePeer::nextRecord(int* /*errorDetail*/) {
  if (cancelled_.load()) return MORVEXT_CANCELLED;
  const std::vector<boost::shared_ptr<Entry>>& entries = feed_.m_entries;
  // An empty feed ends the records without the "No valid data" error.
  if (entries.empty()) return MORVEXT_NO_MORE_RECORDS;
  // data_ is null after endExecution.
  if (data_ == nullptr) return MORVEXT_NOT_READY;
  while (static_cast<size_t>(entryIndex_) < entries.size()) {
    const Entry& entry = *entries[entryIndex_];
    // problem_type 3 and 2 are reported and skipped, 1 ends the run, and any other value is a
    // record. Example: [warning, record, error, record] gives the warning and the first record on
    // call one, then the error and the end on call two; the last record is never handed out.
    switch (entry.problem_type) {
      case 3:
        sendInfoMessage(entry.problem_msg);
        ++entryIndex_;
        break;
      case 2:
        sendWarningMessage(entry.problem_msg);
        ++entryIndex_;
        break;
      case 1:
        // Ends the run; the index stays, so every later call reports it again.
        sendErrorMessage(0, entry.problem_msg);
        return MORVEXT_NO_MORE_RECORDS;
      default:
        fillRecord(entry);
        emitted_ = true;
        ++entryIndex_;
        return MORVEXT_OK;
    }
  }
  // Only when the whole feed was walked without any record being handed out in this run.
  if (!emitted_) sendErrorMessage(0, kNoValidData);
  return MORVEXT_NO_MORE_RECORDS;
}

void NewsPullNodePeer::fillRecord(const Entry& entry) {
  // Cleared first so that no value from the previous record carries over into a field.
  data_->clear();
  data_->setOutputStringValue(kTitleField, entry.title.c_str(), false);
  data_->setOutputStringValue(kShortDescriptionField, entry.summary.c_str(), false);
  data_->setOutputStringValue(kDescriptionField, entry.content.c_str(), false);
  // Authors are joined by ", ", and each contributor is also followed by a space, as Join shows.
  data_->setOutputStringValue(kAuthorsField, Join(entry.authors, "", ", ").c_str(), false);
  data_->setOutputStringValue(kContributorsField, Join(entry.contributors, " ", ", ").c_str(),
                              false);
  data_->setOutputValue<long long>(kPublishedDateField, convertToTimestamp(entry.published.c_str()),
                                   false);
  data_->setOutputValue<long long>(kModifiedDateField, convertToTimestamp(entry.updated.c_str()),
                                   false);
}

long long NewsPullNodePeer::convertToTimestamp(const char* text) {
  // Any text shorter than four characters, the empty text included, is taken as the current time.
  if (std::strlen(text) < 4) return static_cast<long long>(std::time(nullptr));
  std::istringstream in(text);
  long long milliseconds = 0;
  in >> milliseconds;  // 0 when no number starts the text
  // Milliseconds become seconds by integer division. Example: "123456" gives 123, and "abcd" gives
  // 0.
  return milliseconds / 1000;
}

int NewsPullNodePeer::getRecordValue(unsigned long field, void** value, unsigned long* size,
                                     int* errorDetail) {
  if (cancelled_.load()) return MORVEXT_CANCELLED;
  if (data_ == nullptr) return MORVEXT_NOT_READY;
  return data_->getRecordValue(field, value, size, errorDetail);
}

int NewsPullNodePeer::endExecution(int* /*errorDetail*/) {
  // After this nextRecord and getRecordValue see no helper and return NOT_READY, unless the feed
  // is empty.
  setDataHelper(nullptr);
  finishedReading_ = true;
  ::usleep(500);
  return MORVEXT_OK;
}

int NewsPullNodePeer::cancelExecution(int* /*errorDetail*/) {
  cancel();
  return MORVEXT_OK;
}

int NewsPullNodePeer::getErrorDetail(char* buffer, unsigned long size, unsigned long* needed,
                                     int* errorDetail) {
  // A null errorDetail is written out as detail 0.
  return MorvextCppHelper::WriteErrorDetail(*hostHelper_, errorDetail == nullptr ? 0 : *errorDetail,
                                            buffer, size, needed);
}

}  // namespace PEMB
