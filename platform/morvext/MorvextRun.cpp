// morvext-run: drives a node library of the host over a CSV file, as the
// host would: loads the node with dlopen, runs one peer through its
// lifecycle in the host's order and writes the output records.
//
//   morvext-run [options] NODE PEER_KIND PARAMETERS [INPUT_CSV] FILE_SPACE OUTPUT_CSV
//
// Without INPUT_CSV the node runs as a source node (no record iterator).
// PARAMETERS is a parameters file (ParametersFile.h); FILE_SPACE the folder
// that holds the host's file-space entries, one file per entry; OUTPUT_CSV
// "-" is the standard output, which then carries the CSV alone: whatever the
// node prints there goes to standard error instead. The CSV files are those
// of wy-run (Csv.h); a number cell that is not wholly a number of its
// storage (date, time and timestamp: whole seconds) stops the run as bad
// input. The input is read a record at a time as the node asks for it, so
// memory does not grow with the number of records. An output file is
// written beside its final name and renamed over it only when the run ends
// well (OutputFile.h), so a failed, refused, cancelled or killed run leaves
// an earlier output as it was. SIGINT, SIGTERM and SIGHUP cancel the run:
// the node is asked to stop and the run ends as cancelled (the node ends
// and is destroyed, the earlier output stays), then the signal ends the
// process; a second one ends it at once. One that morvext-run was started
// with ignored (nohup, a background job) stays ignored.
//
// Every status the node reports is one line on standard error: its
// severity, code and message text. A failure line names the entry point,
// its result and the error detail, and the host's own cause where it has
// one (no Java VM). Exit status: 0 done, 1 the node failed (also when it
// reported a "fatal" or "error" status and wrote no record), 2 bad usage or
// input (a peer kind the node refuses, an input CSV for a source node), 3
// cancelled.
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>
#include <xercesc/dom/DOM.hpp>

#include "common/StringUtil.h"
#include "platform/morvext/MORVEXT.h"
#include "platform/morvext/NodeLibrary.h"
#include "platform/morvext/ParametersFile.h"
#include "platform/morvext/StandInHost.h"
#include "platform/wyframework/Csv.h"
#include "platform/wyframework/OutputFile.h"
#include "platform/wyframework/SafeXml.h"
#include "platform/wyframework/TwoCall.h"
#include "platform/wyframework/WyCppHelper.h"

namespace {

const char kUsage[] =
    "usage: morvext-run [options] NODE PEER_KIND PARAMETERS [INPUT_CSV] FILE_SPACE OUTPUT_CSV\n"
    "Runs a peer of kind PEER_KIND of the node library NODE as the host would, configured\n"
    "with PARAMETERS, over the records of INPUT_CSV (without it: a source node), with the\n"
    "file-space entries in the folder FILE_SPACE, and writes its output records to\n"
    "OUTPUT_CSV (-: standard output).\n"
    "  --progress N              a progress line on standard error every N input records\n"
    "                            (output records for a source node; 1000; 0: none)\n"
    "  --small-buffers           start the driver's text buffers at 8 bytes\n"
    "  --refuse PATH             the host refuses PATH when the node checks it (repeatable)\n"
    "  --library-detail PATH     the host's LibraryDetail path (default: NODE's real path)\n"
    "  --too-small FUNCTION N    the next N calls of host function FUNCTION answer 13\n"
    "  --fail FUNCTION CODE      every call of host function FUNCTION fails with CODE\n"
    "  --cancel-at N             cancel when the node takes input record N (a source node:\n"
    "                            after N output records)\n"
    "PARAMETERS: one parameter a line, in order: name=value, where \\n \\r \\t \\\\ stand for\n"
    "  a line feed, a carriage return, a tab and a backslash; or name<FILE, the bytes of\n"
    "  FILE (relative to the parameters file's folder). Lines that are blank or start\n"
    "  with # are skipped; LF or CRLF line ends.\n"
    "CSV: a header of name:storage per field (integer, real, string, date, time,\n"
    "  timestamp), then a line per record; an unquoted empty cell is null. A number\n"
    "  cell holds the whole number; date, time and timestamp cells whole seconds.\n"
    "Host functions: getHostInformation createNew createFromContents release toString\n"
    "  getName hasAttribute getAttribute removeAttribute getElements getTextSections\n"
    "  addAttribute addElement addText hasMore next deleteCurrentItem close getParameters\n"
    "  getInputDataModel getFileSpacePath getJavaEnvironment releaseJavaEnvironment\n"
    "  checkFilePath nextRecord getRecordValue rewind report\n"
    "Exit status: 0 done, 1 the node failed, 2 bad usage or input, 3 cancelled.\n";

// The peer kind of a node that makes records without reading any.
const long kSourcePeerKind = 0;

// The names of the host table functions (MORVEXT.h), as the host's fault
// switches know them.
const std::set<std::string> kHostFunctions = {"getHostInformation",
                                              "createNew",
                                              "createFromContents",
                                              "release",
                                              "toString",
                                              "getName",
                                              "hasAttribute",
                                              "getAttribute",
                                              "removeAttribute",
                                              "getElements",
                                              "getTextSections",
                                              "addAttribute",
                                              "addElement",
                                              "addText",
                                              "hasMore",
                                              "next",
                                              "deleteCurrentItem",
                                              "close",
                                              "getParameters",
                                              "getInputDataModel",
                                              "getFileSpacePath",
                                              "getJavaEnvironment",
                                              "releaseJavaEnvironment",
                                              "checkFilePath",
                                              "nextRecord",
                                              "getRecordValue",
                                              "rewind",
                                              "report"};

struct Options {
  std::string node, peerKind, parameters, input, fileSpace, output;
  bool hasInput = false;
  long progressEvery = 1000;
  bool smallBuffers = false;
  std::set<std::string> refused;
  std::string libraryDetail;
  bool hasLibraryDetail = false;
  std::vector<std::pair<std::string, int>> tooSmall, fail;
  long cancelAt = -1;
};

// A switch's number: a whole number as an integer cell holds one (a sign
// allowed; "10x", "" and overflows fail).
bool ParseNumber(const char* text, long& value) {
  long long number = 0;
  if (!wyframework::ReadIntegerCell(text, number) || number != static_cast<long>(number)) {
    return false;
  }
  value = static_cast<long>(number);
  return true;
}

bool ParseCount(const char* text, long& value) {
  return ParseNumber(text, value) && value >= 0 && value <= INT_MAX;
}

// False with `error` set for a bad option (error empty: just the usage).
bool ParseOptions(int argc, char** argv, Options& options, std::string& error) {
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const int left = argc - i - 1;
    long number = 0;
    if (arg == "--small-buffers") {
      options.smallBuffers = true;
    } else if (arg == "--progress" && left >= 1 && ParseCount(argv[i + 1], number)) {
      options.progressEvery = number;
      ++i;
    } else if (arg == "--cancel-at" && left >= 1 && ParseCount(argv[i + 1], number)) {
      options.cancelAt = number;
      ++i;
    } else if (arg == "--refuse" && left >= 1) {
      options.refused.insert(argv[++i]);
    } else if (arg == "--library-detail" && left >= 1) {
      options.libraryDetail = argv[++i];
      options.hasLibraryDetail = true;
    } else if ((arg == "--too-small" || arg == "--fail") && left >= 2) {
      const std::string function = argv[i + 1];
      if (kHostFunctions.count(function) == 0) {
        error = "no host function " + function;
        return false;
      }
      if (arg == "--too-small" ? !ParseCount(argv[i + 2], number)
                               : !ParseNumber(argv[i + 2], number) || number == 0 ||
                                     number < INT_MIN || number > INT_MAX) {
        error = arg + " " + function + " " + argv[i + 2] + ": not a " +
                (arg == "--too-small" ? "count" : "result other than 0");
        return false;
      }
      (arg == "--too-small" ? options.tooSmall : options.fail)
          .emplace_back(function, static_cast<int>(number));
      i += 2;
    } else if (arg.rfind("--", 0) == 0) {
      const bool known = arg == "--progress" || arg == "--cancel-at" || arg == "--refuse" ||
                         arg == "--library-detail" || arg == "--too-small" || arg == "--fail";
      error = known ? arg + ": a value is missing or not a count" : "unknown switch " + arg;
      return false;
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.size() != 5 && positional.size() != 6) return false;
  options.hasInput = positional.size() == 6;
  size_t next = 0;
  options.node = positional[next++];
  options.peerKind = positional[next++];
  options.parameters = positional[next++];
  if (options.hasInput) options.input = positional[next++];
  options.fileSpace = positional[next++];
  options.output = positional[next++];
  return true;
}

// A node's text on one line: line feeds and carriage returns as \n and \r,
// other control bytes as \xHH, so that no text of a node drives the
// terminal.
std::string OneLine(const std::string& text) {
  std::string line;
  for (const char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (c == '\n') {
      line += "\\n";
    } else if (c == '\r') {
      line += "\\r";
    } else if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      line += escaped;
    } else {
      line += c;
    }
  }
  return line;
}

const char* Meaning(int result) {
  switch (result) {
    case MORVEXT_FAILED:
      return "failed";
    case MORVEXT_BAD_ARGUMENT:
      return "bad argument";
    case MORVEXT_NOT_SUPPORTED:
      return "not offered";
    case MORVEXT_BAD_PEER_KIND:
      return "peer kind not accepted";
    case MORVEXT_XML_FAILED:
      return "host XML failed";
    case MORVEXT_NOT_READY:
      return "not ready";
    case MORVEXT_CANCELLED:
      return "cancelled";
    case MORVEXT_BUFFER_TOO_SMALL:
      return "buffer too small";
    case MORVEXT_NO_HOST_HELPER:
      return "no host helper";
    case MORVEXT_OUTPUT_UNAVAILABLE:
      return "output not available";
    case MORVEXT_PATH_REFUSED:
      return "path refused";
    default:
      return nullptr;
  }
}

// One "Diagnostic" of a status or error detail document, as texts.
struct Diagnostic {
  std::string severity, code, message, parameter;
};

// The first "Diagnostic" below the root of `text`; false when the text does
// not parse or has none.
bool ReadDiagnostic(const std::string& text, Diagnostic& diagnostic) {
  std::string error;
  xercesc::DOMDocument* document = wyframework::ParseXml(text, error);
  if (document == nullptr) return false;
  bool found = false;
  for (xercesc::DOMElement* element = document->getDocumentElement()->getFirstElementChild();
       element != nullptr && !found; element = element->getNextElementSibling()) {
    if (wyframework::XmlToUtf8(element->getTagName()) != "Diagnostic") continue;
    found = true;
    diagnostic.severity = wyframework::XmlToUtf8(element->getAttribute(u"severity"));
    diagnostic.code = wyframework::XmlToUtf8(element->getAttribute(u"code"));
    for (xercesc::DOMElement* child = element->getFirstElementChild(); child != nullptr;
         child = child->getNextElementSibling()) {
      const std::string name = wyframework::XmlToUtf8(child->getTagName());
      if (name == "Message") diagnostic.message = wyframework::XmlToUtf8(child->getTextContent());
      if (name == "Parameter") {
        diagnostic.parameter = wyframework::XmlToUtf8(child->getTextContent());
      }
    }
  }
  document->release();
  return found;
}

// A status as a reader takes it: "severity code: message", the parameter
// put in place of the message's {0} (or after the message).
std::string StatusText(const Diagnostic& diagnostic) {
  std::string text = diagnostic.message;
  const size_t slot = text.find("{0}");
  if (slot != std::string::npos) {
    text.replace(slot, 3, diagnostic.parameter);
  } else if (!diagnostic.parameter.empty()) {
    text += (text.empty() ? "" : " ") + diagnostic.parameter;
  }
  std::string line = diagnostic.severity.empty() ? std::string("status") : diagnostic.severity;
  if (!diagnostic.code.empty()) line += " " + diagnostic.code;
  return OneLine(line + ": " + text);
}

// One output field of the node's data model.
struct OutputField {
  std::string name;
  std::string storage;
  morvext::ValueForm form = morvext::ValueForm::kText;
};

// The "Field" children of the first "Fields" below the data model's root;
// none without "Fields".
bool OutputFields(const std::string& text, std::vector<OutputField>& fields, std::string& error) {
  WYHost none = {nullptr, nullptr};
  std::unique_ptr<WyCppHelperV1::HostHelper> helper(WyCppHelperV1::HostHelper::create(&none));
  try {
    const WyCppHelperV1::XMLElement root = helper->createFromContents(text).getRootElement();
    auto lists = root.getElementsDirect("Fields");
    if (!lists.hasMore()) return true;
    for (auto it = lists.next().getElementsDirect("Field"); it.hasMore();) {
      const WyCppHelperV1::XMLElement element = it.next();
      OutputField field;
      element.getAttribute("name", field.name);
      if (!element.getAttribute("storage", field.storage)) field.storage = "unknown";
      field.form = morvext::ValueFormOf(field.storage);
      fields.push_back(field);
    }
  } catch (const WyCppHelperV1::XMLException& e) {
    error = e.what();
    return false;
  }
  return true;
}

// Turns the first SIGINT, SIGTERM or SIGHUP (of those not ignored at the
// start) into a cancel of the peer in hand, from a thread of its own, as the
// node may be cancelled from any thread at any time.
class SignalCanceller {
 public:
  explicit SignalCanceller(const morvext::NodeEntryPoints& node) : m_(node) {
    if (::pipe2(pipe_, O_CLOEXEC) != 0 || ::fcntl(pipe_[1], F_SETFL, O_NONBLOCK) != 0) {
      // Without the pipe the run still stops at its next record.
      pipe_[0] = pipe_[1] = -1;
    }
    wyframework::OutputFile::CancelOnSignals(pipe_[1]);
    if (pipe_[0] != -1) watcher_ = std::thread([this]() { Watch(); });
  }
  // The pipe stays open: a late signal still writes to it.
  ~SignalCanceller() {
    if (!watcher_.joinable()) return;
    const char stop = 0;
    while (::write(pipe_[1], &stop, 1) < 0 && errno == EINTR) {
    }
    watcher_.join();
  }
  SignalCanceller(const SignalCanceller&) = delete;
  SignalCanceller& operator=(const SignalCanceller&) = delete;

  bool signalled() const { return wyframework::OutputFile::Signalled() != 0; }

  // The peer a signal cancels from now on (null: none, before it is
  // destroyed); cancelled at once after a signal.
  void Hold(void* peer) {
    std::lock_guard<std::mutex> lock(mutex_);
    peer_ = peer;
    if (signalled()) CancelPeer();
  }

 private:
  void Watch() {
    for (;;) {
      char byte = 0;
      const ssize_t got = ::read(pipe_[0], &byte, 1);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0 || byte == 0) return;
      std::lock_guard<std::mutex> lock(mutex_);
      CancelPeer();
    }
  }

  void CancelPeer() {
    if (peer_ == nullptr) return;
    int detail = 0;
    m_.cancelExecution(peer_, &detail);
  }

  const morvext::NodeEntryPoints& m_;
  int pipe_[2] = {-1, -1};
  std::mutex mutex_;
  void* peer_ = nullptr;
  std::thread watcher_;
};

class Run {
 public:
  // `input` is null for a source node.
  Run(const Options& options, const morvext::NodeEntryPoints& node, morvext::StandInHost& host,
      int peerKind, const wyframework::CsvReader* input, SignalCanceller& canceller)
      : options_(options),
        m_(node),
        host_(host),
        peerKind_(peerKind),
        input_(input),
        canceller_(canceller),
        start_(std::chrono::steady_clock::now()) {
    host_.onStatus = [this](const std::string& text) { ShowStatus(text); };
  }

  int Go(wyframework::OutputFile& out) {
    int result = m_.initialise(host_.host());
    if (result != MORVEXT_OK) return Fail("morvext_initialise", result);
    std::string text;
    result = Fetch([&](char* b, unsigned long s,
                       unsigned long* n) { return m_.getModuleInformation(b, s, n, &detail_); },
                   text);
    if (result != MORVEXT_OK) {
      Fail("morvext_getModuleInformation", result);
      m_.cleanup();
      return 1;
    }
    detail_ = 0;
    result = m_.createPeer(host_.node(), peerKind_, nullptr, &peer_, &detail_);
    if (result != MORVEXT_OK || peer_ == nullptr) {
      peer_ = nullptr;
      Fail("morvext_create_peer", result);
      m_.cleanup();
      // A kind the node does not take is a wrong command line.
      return result == MORVEXT_BAD_PEER_KIND ? 2 : 1;
    }
    canceller_.Hold(peer_);
    int status = Execute(out);
    canceller_.Hold(nullptr);
    detail_ = 0;
    result = m_.destroyPeer(peer_, &detail_);
    peer_ = nullptr;
    if (result != MORVEXT_OK) status = Fail("morvext_destroy_peer", result);
    result = m_.cleanup();
    if (result != MORVEXT_OK) status = Fail("morvext_cleanup", result);
    return status;
  }

  long outputRecords() const { return outputRecords_; }
  // The first "fatal" or "error" status the node reported (empty: none).
  const std::string& failureStatus() const { return failureStatus_; }
  double Seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  int Execute(wyframework::OutputFile& out) {
    int result = m_.configure(peer_, &detail_);
    if (result != MORVEXT_OK) return Fail("morvext_peer_configure", result);

    std::string model;
    result = Fetch([&](char* b, unsigned long s,
                       unsigned long* n) { return m_.getDataModel(peer_, 0, b, s, n, &detail_); },
                   model);
    const bool noDataModel = result == MORVEXT_NOT_SUPPORTED;
    if (result != MORVEXT_OK && !noDataModel) return Fail("morvext_peer_getDataModel", result);
    std::vector<OutputField> fields;
    std::string error;
    if (!noDataModel && !OutputFields(model, fields, error)) {
      std::fprintf(stderr, "morvext-run: the output data model does not parse: %s\n",
                   error.c_str());
      return 1;
    }
    if (!fields.empty()) {
      std::vector<wyframework::Cell> header;
      for (const OutputField& field : fields)
        header.push_back({false, field.name + ":" + field.storage});
      out.Write(wyframework::CsvLine(header), 0);
    }

    if (m_.getRequiredInputFields != nullptr) {
      std::string required;
      result = Fetch(
          [&](char* b, unsigned long s, unsigned long* n) {
            return m_.getRequiredInputFields(peer_, b, s, n, &detail_);
          },
          required);
      if (result != MORVEXT_OK && result != MORVEXT_NOT_SUPPORTED) {
        return Fail("morvext_peer_getRequiredInputFields", result);
      }
    }
    std::string requirements;
    result = Fetch(
        [&](char* b, unsigned long s, unsigned long* n) {
          return m_.getExecutionRequirements(peer_, b, s, n, &detail_);
        },
        requirements);
    if (result != MORVEXT_OK && result != MORVEXT_NOT_SUPPORTED && result != MORVEXT_NOT_READY) {
      return Fail("morvext_peer_getExecutionRequirements", result);
    }

    const bool cancelFromInput = options_.hasInput && options_.cancelAt > 0;
    if (cancelFromInput) {
      host_.cancelAtRecord(options_.cancelAt, [this]() {
        int detail = 0;
        m_.cancelExecution(peer_, &detail);
      });
    }
    // A node forgets a cancel that came before its run began.
    if (canceller_.signalled()) return Cancelled();
    detail_ = 0;
    result = m_.beginExecution(peer_, host_.iterator(), host_.progress(), &detail_);
    if (result != MORVEXT_OK) {
      const int status =
          host_.inputFailed ? BadInput() : Fail("morvext_peer_beginExecution", result);
      m_.endExecution(peer_, &detail_);
      return status;
    }

    int status = Loop(out, fields, noDataModel, cancelFromInput);
    detail_ = 0;
    result = m_.endExecution(peer_, &detail_);
    if (result != MORVEXT_OK) status = Fail("morvext_peer_endExecution", result);
    return status;
  }

  int Loop(wyframework::OutputFile& out, const std::vector<OutputField>& fields, bool noDataModel,
           bool cancelFromInput) {
    bool cancelSent = false;
    // One row and one line, refilled for every output record.
    std::vector<wyframework::Cell> row(fields.size());
    std::string line;
    for (;;) {
      if (canceller_.signalled()) return Cancelled();
      if (!cancelFromInput && !cancelSent && options_.cancelAt >= 0 &&
          outputRecords_ == options_.cancelAt) {
        int detail = 0;
        m_.cancelExecution(peer_, &detail);
        cancelSent = true;
      }
      detail_ = 0;
      const int result = m_.nextRecord(peer_, &detail_);
      // Whatever the node made of it, the input is at fault.
      if (host_.inputFailed) return BadInput();
      // A node may read input without handing out records.
      if (result != MORVEXT_OK) ShowProgress();
      if (result == MORVEXT_NO_MORE_RECORDS || (noDataModel && result == MORVEXT_NOT_SUPPORTED)) {
        return 0;
      }
      if (result == MORVEXT_CANCELLED) return Cancelled();
      if (result != MORVEXT_OK) return Fail("morvext_peer_nextRecord", result);
      for (size_t i = 0; i < fields.size(); ++i) {
        void* value = nullptr;
        unsigned long size = 0;
        detail_ = 0;
        const int read = m_.getRecordValue(peer_, i, &value, &size, &detail_);
        if (read == MORVEXT_CANCELLED) return Cancelled();
        if (read != MORVEXT_OK) {
          return Fail(("morvext_peer_getRecordValue of field " + std::to_string(i)).c_str(), read);
        }
        if (!ValueCell(fields[i], value, size, row[i])) return 1;
      }
      if (!fields.empty()) {
        line.clear();
        wyframework::AppendCsvLine(row, line);
        if (!out.Write(line, 1)) {
          std::fprintf(stderr, "morvext-run: writing %s failed: %s\n", out.name().c_str(),
                       out.error().c_str());
          return 1;
        }
      }
      ++outputRecords_;
      ShowProgress();
    }
  }

  bool ValueCell(const OutputField& field, const void* value, unsigned long size,
                 wyframework::Cell& cell) {
    cell.isNull = value == nullptr;
    cell.text.clear();
    if (cell.isNull) return true;
    if (field.form == morvext::ValueForm::kText) {
      cell.text.assign(static_cast<const char*>(value), size);
      return true;
    }
    if (size != 8) {
      std::fprintf(stderr,
                   "morvext-run: morvext_peer_getRecordValue gave %lu bytes for the %s field "
                   "\"%s\" (8 expected)\n",
                   size, field.storage.c_str(), field.name.c_str());
      return false;
    }
    char text[64];
    if (field.form == morvext::ValueForm::kInteger) {
      long long number;
      std::memcpy(&number, value, sizeof number);
      std::snprintf(text, sizeof text, "%lld", number);
      cell.text = text;
    } else {
      double number;
      std::memcpy(&number, value, sizeof number);
      cell.text = xt::StringUtil::dtos(number);
    }
    return true;
  }

  int Cancelled() {
    std::fprintf(stderr, "morvext-run: cancelled after %ld output records\n", outputRecords_);
    return 3;
  }

  // One line each time the count passes a multiple of the interval: input
  // records read by the node, or output records of a source node.
  void ShowProgress() {
    const long every = options_.progressEvery;
    if (every <= 0) return;
    const long count = options_.hasInput ? host_.recordsRead : outputRecords_;
    if (count < nextProgress_) return;
    if (input_ != nullptr) {
      char share[32] = "";
      if (input_->fileSize() > 0) {
        // A file that grows while it is read stays at 100 %.
        const unsigned long long percent =
            std::min(100ULL, input_->bytesRead() * 100 / input_->fileSize());
        std::snprintf(share, sizeof share, " (%llu %% of the file)", percent);
      }
      std::fprintf(stderr, "morvext-run: %ld input records%s, %ld output records, %.1f s\n",
                   host_.recordsRead, share, outputRecords_, Seconds());
    } else {
      std::fprintf(stderr, "morvext-run: %ld output records, %.1f s\n", outputRecords_, Seconds());
    }
    nextProgress_ = (count / every + 1) * every;
  }

  int Fetch(const std::function<int(char*, unsigned long, unsigned long*)>& fetch,
            std::string& text) {
    return wyframework::FetchText(fetch, options_.smallBuffers ? 8 : 8192, text);
  }

  void ShowStatus(const std::string& text) {
    Diagnostic diagnostic;
    if (!ReadDiagnostic(text, diagnostic)) {
      std::fprintf(stderr, "morvext-run: status: %s\n", OneLine(text).c_str());
      return;
    }
    const std::string line = StatusText(diagnostic);
    std::fprintf(stderr, "morvext-run: status: %s\n", line.c_str());
    if (failureStatus_.empty() &&
        (diagnostic.severity == "fatal" || diagnostic.severity == "error")) {
      failureStatus_ = line;
    }
  }

  // The failure line: the entry point, its result and the error detail, as
  // the node's error detail document gives it where it says more; then the
  // host's own cause when it has one.
  int Fail(const std::string& what, int result) {
    const char* meaning = Meaning(result);
    std::string line = "morvext-run: " + what + " answered " + std::to_string(result) +
                       (meaning != nullptr ? std::string(" (") + meaning + ")" : std::string()) +
                       ", error detail " + std::to_string(detail_);
    if (peer_ != nullptr) {
      int detail = detail_;
      std::string text;
      const int read =
          Fetch([&](char* b, unsigned long s,
                    unsigned long* n) { return m_.getErrorDetail(peer_, b, s, n, &detail); },
                text);
      Diagnostic diagnostic;
      if (read != MORVEXT_OK) {
        line += " (morvext_peer_getErrorDetail answered " + std::to_string(read) + ")";
      } else if (!ReadDiagnostic(text, diagnostic)) {
        line += ": " + OneLine(text);
      } else if (diagnostic.code != std::to_string(detail_) || !diagnostic.message.empty()) {
        line += " (" + StatusText(diagnostic) + ")";
      }
    }
    std::fprintf(stderr, "%s\n", line.c_str());
    if (!host_.javaError.empty()) {
      std::fprintf(stderr, "morvext-run: no Java VM: %s\n", OneLine(host_.javaError).c_str());
    }
    return 1;
  }

  int BadInput() {
    std::fprintf(stderr, "morvext-run: %s\n",
                 OneLine(options_.input + ": " + input_->error()).c_str());
    return 2;
  }

  const Options& options_;
  const morvext::NodeEntryPoints& m_;
  morvext::StandInHost& host_;
  const int peerKind_;
  const wyframework::CsvReader* const input_;
  SignalCanceller& canceller_;
  std::string failureStatus_;
  void* peer_ = nullptr;
  int detail_ = 0;
  long outputRecords_ = 0;
  const std::chrono::steady_clock::time_point start_;
  long nextProgress_ = options_.progressEvery;
};

int BadInput(const std::string& message) {
  std::fprintf(stderr, "morvext-run: %s\n", OneLine(message).c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::string error;
  if (!ParseOptions(argc, argv, options, error)) {
    if (!error.empty()) std::fprintf(stderr, "morvext-run: %s\n", error.c_str());
    std::fputs(kUsage, stderr);
    return 2;
  }
  long peerKind = 0;
  if (!ParseNumber(options.peerKind.c_str(), peerKind) || peerKind < INT_MIN ||
      peerKind > INT_MAX) {
    return BadInput("the peer kind \"" + options.peerKind + "\" is not a number");
  }
  if (peerKind == kSourcePeerKind && options.hasInput) {
    return BadInput("peer kind 0 is a source node, which reads no input: drop " + options.input);
  }

  morvext::StandInHost host;
  host.keepHistory(false);
  std::vector<morvext::Parameter> parameters;
  if (!morvext::ReadParametersFile(options.parameters, parameters, error)) {
    return BadInput(options.parameters + ": " + error);
  }
  host.parametersText = morvext::ParametersXml(parameters);

  // The header now, so that a wrong one stops the run before the node
  // loads; the records as the node asks for them.
  host.hasInput = options.hasInput;
  wyframework::CsvReader input;
  if (options.hasInput) {
    // The host hands dates, times and timestamps out as whole seconds.
    input.SetIntegerStorages(
        {PZWY_940::FieldInfo::DATE, PZWY_940::FieldInfo::TIME, PZWY_940::FieldInfo::TIMESTAMP});
    if (!input.Open(options.input)) return BadInput(options.input + ": " + input.error());
    for (const PZWY_940::FieldInfo& field : input.fields()) {
      morvext::InputField in;
      in.name = field.name;
      in.storage = PZWY_940::FieldInfo::StorageName(field.storage);
      host.inputFields.push_back(in);
    }
    host.recordSource = &input;
  }
  struct stat info;
  if (::stat(options.fileSpace.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    return BadInput("no file-space folder " + options.fileSpace);
  }
  char real[PATH_MAX];
  if (::realpath(options.node.c_str(), real) == nullptr) {
    return BadInput("no node " + options.node);
  }
  host.fileSpaceDir = options.fileSpace;
  host.libraryPath = options.hasLibraryDetail ? options.libraryDetail : std::string(real);
  host.refusedPaths = options.refused;
  for (const auto& fault : options.tooSmall) host.answerTooSmall(fault.first, fault.second);
  for (const auto& fault : options.fail) host.failFunction(fault.first, fault.second);

  std::unique_ptr<morvext::NodeLibrary> library = morvext::NodeLibrary::Open(real, error);
  if (library == nullptr) return BadInput(error);
  if (!library->missing().empty()) {
    for (const std::string& name : library->missing()) {
      std::fprintf(stderr, "morvext-run: the node lacks %s\n", name.c_str());
    }
    return 2;
  }

  SignalCanceller canceller(library->entryPoints());
  wyframework::OutputFile out;
  if (!out.Open(options.output, "morvext-run")) {
    return BadInput("cannot write " + options.output + ": " + out.error());
  }
  // The interaction entry points are bound but never called: a run over a
  // CSV file has no interaction.
  Run run(options, library->entryPoints(), host, static_cast<int>(peerKind),
          options.hasInput ? &input : nullptr, canceller);
  int status = run.Go(out);
  const double seconds = run.Seconds();
  library.reset();
  if (status == 0 && run.outputRecords() == 0 && !run.failureStatus().empty()) {
    std::fprintf(stderr, "morvext-run: the node wrote no record after reporting: %s\n",
                 run.failureStatus().c_str());
    status = 1;
  }
  // A signal after the run's last record, up to the output's rename, still
  // cancels it: Commit refuses.
  if (status == 0 && !out.Commit()) {
    if (canceller.signalled()) {
      status = 3;
    } else {
      std::fprintf(stderr, "morvext-run: %s\n", out.failure().c_str());
      status = 1;
    }
  }
  if (status != 0) out.Abandon();
  std::fprintf(stderr, "morvext-run: %ld input records, %ld output records, %.3f s\n",
               host.recordsRead, run.outputRecords(), seconds);
  const int signalled = wyframework::OutputFile::Signalled();
  if (signalled != 0) {
    std::fflush(nullptr);
    wyframework::OutputFile::EndBySignal(signalled);
  }
  return status;
}
