// wy-run: drives a component module of the framework over a CSV file, as
// the host's framework would: loads the module with dlopen, runs its
// lifecycle in the framework's order and writes the output records.
//
//   wy-run [options] MODULE CONTAINER_DIR SETTINGS INPUT_CSV OUTPUT_CSV
//
// CONTAINER_DIR holds the container entries, one file per entry named as
// the entry ("vornml"); SETTINGS is the settings document; OUTPUT_CSV "-"
// is the standard output, which then carries the CSV alone: whatever the
// module or the engine prints there goes to standard error instead. A file
// output is written beside its final name and renamed over it only when the
// run ends well, so a failed, cancelled or killed run leaves the old file as
// it was. The module's LibraryDetail path is its real path.
//
// The input is read a record at a time as the module asks for it (it may be
// a pipe) and the rows are written as they come, so memory does not grow
// with the number of records; a record with the wrong number of values
// stops the run when the module reaches it.
//
// Standard error carries the progress (a line per thousand input records
// read by the module, with the share of an input file read), warnings about inputs the module would
// quietly misread, one line per failure naming the file or entry point, and one summary line at the
// end; bytes that are not printable are written as \xHH. Exit status: 0 done, 1 the module failed
// or the output could not be written, 2 bad usage or input (also when the module failed on an input
// that wy-run finds wrong), 3 cancelled.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unicode/utf8.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "common/StringUtil.h"
#include "common/XmlEntityBound.h"
#include "platform/wyframework/Csv.h"
#include "platform/wyframework/OutputFile.h"
#include "platform/wyframework/PZSettings.h"
#include "platform/wyframework/SafeXml.h"
#include "platform/wyframework/StandInHost.h"
#include "platform/wyframework/TwoCall.h"
#include "platform/wyframework/WyCppHelper.h"

namespace {

const char kUsage[] =
    "usage: wy-run [options] MODULE CONTAINER_DIR SETTINGS INPUT_CSV OUTPUT_CSV\n"
    "  --cancel-at N     cancel the execution when the module hands out more than\n"
    "                    N output records\n"
    "  --small-buffers   start every text buffer at 8 bytes\n"
    "  --fail-open CODE  opening a container entry fails with CODE\n"
    "  --chunk-size N    at most N bytes per container read\n"
    "  --app-name TEXT   the host's application name\n"
    "  --progress N      a progress line on standard error every N input records\n"
    "                    (1000; 0: none)\n"
    "INPUT_CSV is read as the module asks for records: it may be a pipe.\n"
    "OUTPUT_CSV - writes the scored CSV to standard output.\n"
    "Exit status: 0 done, 1 the module failed or the output could not be written,\n"
    "2 bad usage or input, 3 cancelled.\n";

// The model entry of the scoring module's container.
const char kModelEntry[] = "vornml";

// Non-printable bytes (controls, bytes outside well-formed UTF-8) as \xHH:
// a message may quote a file's bytes, and those must not drive the terminal.
std::string Printable(const std::string& text) {
  std::string out;
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const int32_t length = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < length;) {
    const int32_t start = i;
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
    if (c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0)) {
      out.append(text, static_cast<size_t>(start), static_cast<size_t>(i - start));
      continue;
    }
    for (int32_t j = start; j < i; ++j) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", bytes[j]);
      out += escaped;
    }
  }
  return out;
}

// One line on standard error.
void Report(const std::string& message) {
  const std::string line = "wy-run: " + Printable(message) + "\n";
  std::fputs(line.c_str(), stderr);
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

struct Options {
  std::string module, containerDir, settings, input, output;
  long cancelAt = -1;
  bool smallBuffers = false;
  int failOpen = 0;
  unsigned long chunkSize = 0;
  std::string appName = "wy-run";
  long progressEvery = 1000;
};

// A switch's count: a whole number as an integer cell holds one, not
// negative ("10x", "-5", "" and overflows fail).
bool ParseNumber(const char* text, long& value) {
  long long number = 0;
  if (!wyframework::ReadIntegerCell(text, number) || number < 0 ||
      number != static_cast<long>(number)) {
    return false;
  }
  value = static_cast<long>(number);
  return true;
}

bool ParseOptions(int argc, char** argv, Options& options) {
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    long number = 0;
    if (arg == "--small-buffers") {
      options.smallBuffers = true;
    } else if (arg == "--cancel-at" && hasValue && ParseNumber(argv[i + 1], number)) {
      options.cancelAt = number;
      ++i;
    } else if (arg == "--fail-open" && hasValue && ParseNumber(argv[i + 1], number) && number > 0 &&
               number <= INT_MAX) {
      options.failOpen = static_cast<int>(number);
      ++i;
    } else if (arg == "--chunk-size" && hasValue && ParseNumber(argv[i + 1], number) &&
               number > 0) {
      options.chunkSize = static_cast<unsigned long>(number);
      ++i;
    } else if (arg == "--progress" && hasValue && ParseNumber(argv[i + 1], number)) {
      options.progressEvery = number;
      ++i;
    } else if (arg == "--app-name" && hasValue) {
      options.appName = argv[++i];
    } else if (arg.rfind("--", 0) == 0) {
      return false;
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.size() != 5) return false;
  options.module = positional[0];
  options.containerDir = positional[1];
  options.settings = positional[2];
  options.input = positional[3];
  options.output = positional[4];
  return true;
}

bool ReadFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  text = buffer.str();
  return !in.bad();
}

bool ReadContainer(const std::string& dir, std::map<std::string, std::string>& entries) {
  DIR* folder = ::opendir(dir.c_str());
  if (folder == nullptr) return false;
  while (const dirent* entry = ::readdir(folder)) {
    const std::string path = dir + "/" + entry->d_name;
    struct stat info;
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    std::string content;
    if (ReadFile(path, content)) entries[entry->d_name] = content;
  }
  ::closedir(folder);
  return true;
}

// What wy-run reads of the settings on its own, to warn about what the
// module would take in silence.
struct SettingsSeen {
  std::string textField;
  std::set<std::string> selectedPaths;  // without their category codes
};

SettingsSeen ReadSettings(const std::string& text) {
  SettingsSeen seen;
  WYHost none = {nullptr, nullptr};
  std::unique_ptr<WyCppHelperV1::HostHelper> helper(WyCppHelperV1::HostHelper::create(&none));
  PZXML_940::PZSettings settings;
  try {
    int detail = 0;
    if (PZCommon_940::PZSettingsFactory::MakeModelSettings(helper->createFromContents(text),
                                                           settings, &detail) != 0) {
      return seen;
    }
  } catch (const WyCppHelperV1::XMLException&) {
    return seen;  // the module's configuration says what is wrong
  }
  settings.GetSettingValByName("text", seen.textField);
  std::vector<std::string> selected;
  settings.GetSettingValByName("selected_categories", selected);
  for (const std::string& entry : selected) {
    // An entry may carry its category code before "::".
    const size_t codeEnd = entry.find("::");
    seen.selectedPaths.insert(codeEnd == std::string::npos ? entry : entry.substr(codeEnd + 2));
  }
  return seen;
}

// What wy-run reads of a text model on its own: whether it is well-formed
// (the parser's first error with its place), its root element, which of
// the selected category paths it holds and which of those have no
// descriptor the scorer can match, in themselves or below.
struct ModelScan {
  bool wellFormed = true;
  std::string error;  // "line L, column C: ..." when not well-formed
  std::string root;
  std::set<std::string> foundPaths;
  std::set<std::string> withoutRules;
};

// A descriptor as the scorer reads it: "td", "cd", "yd", "ld" or "sd", the
// identifier it names (the digits of its "t", "c", "y" or "l", as the
// model's reader takes identifiers) and a string descriptor's text and
// wildcards.
struct DescriptorSeen {
  char kind = 0;
  long id = 0;
  std::string text;
  std::string aStar;
  std::string wStar;
};

long IdentifierDigits(const std::string& text) {
  long value = 0;
  for (const char c : text) {
    if (c >= '0' && c <= '9') value = std::min(value * 10 + (c - '0'), long{INT_MAX});
  }
  return value;
}

bool SameWord(const std::string& a, const char* b) {
  return a.size() == std::strlen(b) && std::equal(a.begin(), a.end(), b, [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == y;
         });
}

// Whether a string descriptor matches a lead term's form: the form is the
// text, with, where "aStar" says so, more of the same word before (START) or
// after (END) it, and where "wStar" says so, whole words before or after.
bool StringDescriptorMatches(const DescriptorSeen& d, const std::string& form) {
  if (d.text.empty()) return false;
  const bool charsBefore = SameWord(d.aStar, "START") || SameWord(d.aStar, "START_AND_END");
  const bool charsAfter = SameWord(d.aStar, "END") || SameWord(d.aStar, "START_AND_END");
  const bool wordsBefore = SameWord(d.wStar, "START") || SameWord(d.wStar, "START_AND_END");
  const bool wordsAfter = SameWord(d.wStar, "END") || SameWord(d.wStar, "START_AND_END");
  for (size_t at = form.find(d.text); at != std::string::npos; at = form.find(d.text, at + 1)) {
    const std::string before = form.substr(0, at);
    const std::string after = form.substr(at + d.text.size());
    const bool beforeFits = before.empty() || (wordsBefore && charsBefore) ||
                            (charsBefore && before.find(' ') == std::string::npos) ||
                            (wordsBefore && before.back() == ' ');
    const bool afterFits = after.empty() || (wordsAfter && charsAfter) ||
                           (charsAfter && after.find(' ') == std::string::npos) ||
                           (wordsAfter && after.front() == ' ');
    if (beforeFits && afterFits) return true;
  }
  return false;
}

// Walks the elements as they come, so that a model's depth costs heap, not
// stack; a path is looked up only while it is no longer than the longest
// selected one.
class ModelHandler : public xercesc::DefaultHandler {
 public:
  ModelHandler(const std::set<std::string>& wanted, ModelScan& scan)
      : wanted_(wanted), scan_(scan) {
    for (const std::string& path : wanted) longest_ = std::max(longest_, path.size());
  }

  void startElement(const XMLCh* const, const XMLCh* const, const XMLCh* const name,
                    const xercesc::Attributes& attributes) override {
    const std::string element = wyframework::XmlToUtf8(name);
    if (depth_++ == 0) scan_.root = element;
    if (element == "lexGroup") {
      std::string role = wyframework::XmlToUtf8(attributes.getValue(u"role"));
      // Lead and pseudo terms are what the scorer matches; their role is
      // compared as written, the taxonomy's in any case.
      if (termGroupDepth_ == 0 && (role == "XT_LEAD_TERMS" || role == "TLA_PSEUDO_TERM")) {
        termGroupDepth_ = depth_;
        leadGroup_ = role == "XT_LEAD_TERMS";
        if (leadGroup_) typeIds_.insert(IdentifierDigits(Attribute(attributes, u"type")));
      }
      for (char& c : role) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (role == "TAXONOMY" && taxonomyDepth_ == 0) taxonomyDepth_ = depth_;
    } else if (element == "tm" && termGroupDepth_ == depth_ - 1) {
      if (leadGroup_) leadTermIds_.insert(IdentifierDigits(Attribute(attributes, u"id")));
      termForms_.push_back(Attribute(attributes, u"f"));
    } else if (element == "type") {
      typeIds_.insert(IdentifierDigits(Attribute(attributes, u"id")));
    } else if (element == "category" && taxonomyDepth_ > 0) {
      parentLengths_.push_back(path_.size());
      categoryDepths_.push_back(depth_);
      if (path_.size() <= longest_) {
        if (categoryDepths_.size() > 1) path_ += '/';
        path_ += wyframework::XmlToUtf8(attributes.getValue(u"name"));
        if (wanted_.count(path_) != 0) {
          scan_.foundPaths.insert(path_);
          openSelected_.push_back({path_, depth_});
          descriptors_.emplace(path_, std::vector<DescriptorSeen>());
        }
      }
    } else if (!openSelected_.empty() && element.size() == 2 && element[1] == 'd' &&
               std::strchr("tcyls", element[0]) != nullptr) {
      // A descriptor counts for every selected category it stands in: a
      // category's rules include those of its sub-categories.
      DescriptorSeen d;
      d.kind = element[0];
      for (const char16_t* ref : {u"t", u"c", u"y", u"l"}) {
        const std::string value = Attribute(attributes, ref);
        if (!value.empty()) d.id = IdentifierDigits(value);
      }
      d.text = Attribute(attributes, u"s");
      d.aStar = Attribute(attributes, u"aStar");
      d.wStar = Attribute(attributes, u"wStar");
      for (const OpenCategory& open : openSelected_) descriptors_[open.path].push_back(d);
    }
  }

  void endElement(const XMLCh* const, const XMLCh* const, const XMLCh* const) override {
    if (!openSelected_.empty() && openSelected_.back().depth == depth_) openSelected_.pop_back();
    if (!categoryDepths_.empty() && categoryDepths_.back() == depth_) {
      path_.resize(parentLengths_.back());
      parentLengths_.pop_back();
      categoryDepths_.pop_back();
    }
    if (taxonomyDepth_ == depth_) taxonomyDepth_ = 0;
    if (termGroupDepth_ == depth_) termGroupDepth_ = 0;
    --depth_;
  }

  // Once the whole model is read (terms may follow the taxonomy): the
  // selected categories none of whose descriptors names a lead term, a
  // declared type or a concept, or a string found in a term's form.
  void endDocument() override {
    for (const auto& category : descriptors_) {
      if (std::none_of(category.second.begin(), category.second.end(),
                       [this](const DescriptorSeen& d) { return Usable(d); })) {
        scan_.withoutRules.insert(category.first);
      }
    }
  }

  void fatalError(const xercesc::SAXParseException& e) override { Note(e); }
  void error(const xercesc::SAXParseException& e) override { Note(e); }

 private:
  void Note(const xercesc::SAXParseException& e) {
    if (!scan_.wellFormed) return;
    scan_.wellFormed = false;
    scan_.error = "line " + std::to_string(e.getLineNumber()) + ", column " +
                  std::to_string(e.getColumnNumber()) + ": " +
                  wyframework::XmlMessage(e.getMessage());
  }

  struct OpenCategory {
    std::string path;
    long depth;
  };

  static std::string Attribute(const xercesc::Attributes& attributes, const char16_t* name) {
    return wyframework::XmlToUtf8(attributes.getValue(name));
  }

  bool Usable(const DescriptorSeen& d) const {
    switch (d.kind) {
      case 't':
        return leadTermIds_.count(d.id) != 0;
      case 'y':
        return d.id != 0 && typeIds_.count(d.id) != 0;
      case 's':
        return std::any_of(termForms_.begin(), termForms_.end(), [&d](const std::string& form) {
          return StringDescriptorMatches(d, form);
        });
      default:
        return true;  // concepts and clusters are left to the scorer
    }
  }

  const std::set<std::string>& wanted_;
  ModelScan& scan_;
  size_t longest_ = 0;
  long depth_ = 0;
  long taxonomyDepth_ = 0;
  long termGroupDepth_ = 0;
  bool leadGroup_ = false;
  std::set<long> leadTermIds_;
  std::set<long> typeIds_;
  std::vector<std::string> termForms_;  // of lead and pseudo terms
  std::vector<OpenCategory> openSelected_;
  std::map<std::string, std::vector<DescriptorSeen>> descriptors_;  // by selected path
  std::string path_;  // of the innermost open category, while not too long
  std::vector<size_t> parentLengths_;
  std::vector<long> categoryDepths_;
};

ModelScan ScanModel(const std::string& text, const std::set<std::string>& wanted) {
  ModelScan scan;
  xercesc::XMLPlatformUtils::Initialize();
  {
    // Bounded as the module's own reader is, so wy-run refuses what it refuses.
    std::unique_ptr<xercesc::SAX2XMLReader> reader(
        new PEMB::EntityBoundedReader<xercesc::SAX2XMLReaderImpl>());
    reader->setFeature(xercesc::XMLUni::fgSAX2CoreNameSpaces, false);
    reader->setFeature(xercesc::XMLUni::fgXercesLoadExternalDTD, false);
    reader->setFeature(xercesc::XMLUni::fgXercesDisableDefaultEntityResolution, true);
    xercesc::SecurityManager security;
    security.setEntityExpansionLimit(PEMB::kXmlEntityExpansionLimit);
    reader->setProperty(xercesc::XMLUni::fgXercesSecurityManager, &security);
    ModelHandler handler(wanted, scan);
    reader->setContentHandler(&handler);
    reader->setErrorHandler(&handler);
    const xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(text.data()),
                                            text.size(), "model");
    try {
      reader->parse(source);
    } catch (const xercesc::SAXParseException& e) {
      handler.fatalError(e);
    } catch (const xercesc::XMLException& e) {
      scan.wellFormed = false;
      scan.error = wyframework::XmlMessage(e.getMessage());
    }
    if (scan.wellFormed && scan.root.empty()) {
      scan.wellFormed = false;
      scan.error = "no root element";
    }
  }
  xercesc::XMLPlatformUtils::Terminate();
  return scan;
}

// Warnings about inputs the module would take in silence: a model of
// another kind, a text field the input lacks (the module then scores the
// first column) and selected categories the model does not hold.
void WarnAboutInputs(const Options& options, const wyframework::StandInHost& host,
                     const SettingsSeen& settings, const ModelScan* model) {
  const std::string modelFile = options.containerDir + "/" + kModelEntry;
  if (model != nullptr && model->wellFormed && model->root != kModelEntry) {
    Report("warning: " + modelFile + ": the root element is " + Quoted(model->root) + ", not " +
           Quoted(kModelEntry));
  }
  const std::string& text = settings.textField;
  if (!text.empty() && !host.inputFields.empty()) {
    bool found = false;
    for (const PZWY_940::FieldInfo& field : host.inputFields) found = found || field.name == text;
    if (!found) {
      Report("warning: " + options.settings + ": the text field " + Quoted(text) +
             " is not in the header of " + options.input + "; the module reads the first column, " +
             Quoted(host.inputFields.front().name) + ", instead");
    }
  }
  if (model == nullptr || !model->wellFormed) return;
  std::string missing;
  for (const std::string& path : settings.selectedPaths) {
    if (model->foundPaths.count(path) == 0) {
      missing += (missing.empty() ? "" : ", ") + Quoted(path);
    }
  }
  if (!missing.empty()) {
    Report("warning: " + options.settings + ": selected categories that the model in " + modelFile +
           " does not have: " + missing);
  }
  std::string unmatched;
  for (const std::string& path : model->withoutRules) {
    unmatched += (unmatched.empty() ? "" : ", ") + Quoted(path);
  }
  if (!unmatched.empty()) {
    Report("warning: " + modelFile + ": selected categories with no rule the scorer can use, " +
           "so they match no record (no descriptor names a lead term, a type, or a string " +
           "found in a lead term): " + unmatched);
  }
}

// The name of every container entry the module asked for and the container
// lacks, recorded on the way to the host's own answer.
struct EntryWatch {
  int (*open)(void*, const char*, int, WYContainerFile**, int*) = nullptr;
  const wyframework::StandInHost* host = nullptr;
  std::vector<std::string> missing;
};
EntryWatch g_entryWatch;

int WatchedOpenContainerFile(void* handle, const char* name, int flags, WYContainerFile** file,
                             int* errorDetail) {
  if (name != nullptr && g_entryWatch.host->containerEntries.count(name) == 0) {
    g_entryWatch.missing.push_back(name);
  }
  return g_entryWatch.open(handle, name, flags, file, errorDetail);
}

// The module's entry points.
struct Module {
  int (*initialise)(WYHost*);
  int (*cleanup)();
  int (*getModuleInformation)(char*, unsigned long, unsigned long*, int*);
  int (*createComponent)(WYContext*, void*, void**);
  int (*destroyComponent)(void*, int*);
  int (*configure)(void*, int*);
  int (*getDataModel)(void*, int, char*, unsigned long, unsigned long*, int*);
  int (*getExecutionRequirements)(void*, char*, unsigned long, unsigned long*, int*);
  int (*beginExecution)(void*, WYProgress*, int*);
  int (*endExecution)(void*, int*);
  int (*cancelExecution)(void*, int*);
  int (*nextRecord)(void*, int*);
  int (*getRecordValue)(void*, unsigned long, void**, unsigned long*, int*);
  int (*getMessages)(void*, char*, unsigned long, unsigned long*, int*);
};

template <typename F>
bool Bind(void* library, const char* name, F& function) {
  function = reinterpret_cast<F>(::dlsym(library, name));
  if (function == nullptr) Report(std::string("the module lacks ") + name);
  return function != nullptr;
}

bool BindModule(void* library, Module& m) {
  bool ok = Bind(library, "wy_initialise", m.initialise);
  ok = Bind(library, "wy_cleanup", m.cleanup) && ok;
  ok = Bind(library, "wy_getModuleInformation", m.getModuleInformation) && ok;
  ok = Bind(library, "wy_create_component", m.createComponent) && ok;
  ok = Bind(library, "wy_destroy_component", m.destroyComponent) && ok;
  ok = Bind(library, "wy_component_configure", m.configure) && ok;
  ok = Bind(library, "wy_component_getDataModel", m.getDataModel) && ok;
  ok = Bind(library, "wy_component_getExecutionRequirements", m.getExecutionRequirements) && ok;
  ok = Bind(library, "wy_component_beginExecution", m.beginExecution) && ok;
  ok = Bind(library, "wy_component_endExecution", m.endExecution) && ok;
  ok = Bind(library, "wy_component_cancelExecution", m.cancelExecution) && ok;
  ok = Bind(library, "wy_component_nextRecord", m.nextRecord) && ok;
  ok = Bind(library, "wy_component_getRecordValue", m.getRecordValue) && ok;
  ok = Bind(library, "wy_component_getMessages", m.getMessages) && ok;
  return ok;
}

// The output fields of a data model text.
bool OutputFields(const std::string& text, std::vector<PZWY_940::FieldInfo>& fields) {
  WYHost none = {nullptr, nullptr};
  std::unique_ptr<WyCppHelperV1::HostHelper> helper(WyCppHelperV1::HostHelper::create(&none));
  try {
    const WyCppHelperV1::XMLElement list =
        helper->createFromContents(text).getRootElement().getElement("Fields");
    for (auto it = list.getElementsDirect("Field"); it.hasMore();) {
      const WyCppHelperV1::XMLElement element = it.next();
      PZWY_940::FieldInfo field;
      std::string storage;
      element.getAttribute("name", field.name);
      element.getAttribute("storage", storage);
      field.storage = PZWY_940::FieldInfo::StorageCode(storage);
      fields.push_back(field);
    }
  } catch (const WyCppHelperV1::XMLException& e) {
    Report(std::string("the output data model does not parse: ") + e.what());
    return false;
  }
  return true;
}

// Sets `cell` to one output value, keeping the storage of its text.
void SetCell(int storage, const void* value, unsigned long size, wyframework::Cell& cell) {
  cell.isNull = value == nullptr;
  if (cell.isNull) {
    cell.text.clear();
    return;
  }
  char text[64];
  switch (storage) {
    case PZWY_940::FieldInfo::INTEGER:
      std::snprintf(text, sizeof text, "%lld", *static_cast<const long long*>(value));
      cell.text = text;
      break;
    case PZWY_940::FieldInfo::STRING:
      cell.text.assign(static_cast<const char*>(value), size);
      break;
    default:
      // Every digit the double needs, so the value reads back the same.
      cell.text = xt::StringUtil::dtos(*static_cast<const double*>(value));
      break;
  }
}

// Whether a messages text holds a message: "<Messages/>" says nothing.
bool HoldsMessage(const std::string& text) {
  static const char kMessage[] = "<Message";
  const size_t length = sizeof kMessage - 1;
  for (size_t at = text.find(kMessage); at != std::string::npos; at = text.find(kMessage, at + 1)) {
    if (at + length >= text.size() || text[at + length] != 's') return true;
  }
  return false;
}

class Run {
 public:
  Run(const Options& options, const Module& module, wyframework::StandInHost& host,
      const wyframework::CsvReader& input)
      : options_(options),
        m_(module),
        host_(host),
        input_(input),
        start_(std::chrono::steady_clock::now()) {}

  int Go(wyframework::OutputFile& out) {
    if (m_.initialise(host_.host()) != WY_OK) return Fail("wy_initialise");
    std::string text;
    int result = Fetch([&](char* b, unsigned long s,
                           unsigned long* n) { return m_.getModuleInformation(b, s, n, &detail_); },
                       text);
    if (result != WY_OK) return Fail("wy_getModuleInformation", result);
    if (m_.createComponent(host_.context(), nullptr, &component_) != WY_OK) {
      return Fail("wy_create_component");
    }
    const int status = Execute(out);
    if (m_.destroyComponent(component_, &detail_) != WY_OK) {
      Report("wy_destroy_component failed (detail " + std::to_string(detail_) + ")");
    }
    m_.cleanup();
    return status;
  }

  // The entry point that failed last (empty: none).
  const std::string& failed() const { return failed_; }
  double Seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  int Execute(wyframework::OutputFile& out) {
    int result = m_.configure(component_, &detail_);
    if (result != WY_OK) return Fail("wy_component_configure", result);
    std::string model;
    result =
        Fetch([&](char* b, unsigned long s,
                  unsigned long* n) { return m_.getDataModel(component_, 0, b, s, n, &detail_); },
              model);
    if (result != WY_OK) return Fail("wy_component_getDataModel", result);
    std::vector<PZWY_940::FieldInfo> fields;
    if (!OutputFields(model, fields)) return 1;
    std::vector<wyframework::Cell> header;
    for (const PZWY_940::FieldInfo& field : fields) {
      header.push_back({false, field.name + ":" + PZWY_940::FieldInfo::StorageName(field.storage)});
    }
    if (!out.Write(wyframework::CsvLine(header), 0)) return WriteFailed(out);

    char requirements[8];
    unsigned long needed = 0;
    m_.getExecutionRequirements(component_, requirements, sizeof requirements, &needed, &detail_);

    result = m_.beginExecution(component_, host_.progress(), &detail_);
    if (result != WY_OK) {
      Fail("wy_component_beginExecution", result);
      m_.endExecution(component_, &detail_);
      return 1;
    }
    int status = 0;
    int readAtLastEnd = -1;
    // One row and one line, refilled for every output record.
    std::vector<wyframework::Cell> row(fields.size());
    std::string line;
    for (;;) {
      result = m_.nextRecord(component_, &detail_);
      if (host_.inputFailed) {
        // Whatever the module made of it, the input is at fault.
        Report(options_.input + ": " + input_.error());
        status = 2;
        break;
      }
      ShowProgress();
      if (result == WY_OK && handedOut_ == options_.cancelAt) {
        // A record beyond the limit: the run is cancelled, not complete.
        m_.cancelExecution(component_, &detail_);
        result = m_.nextRecord(component_, &detail_);
      }
      if (result == WY_OK) {
        for (size_t i = 0; i < fields.size(); ++i) {
          void* value = nullptr;
          unsigned long size = 0;
          if (m_.getRecordValue(component_, i, &value, &size, &detail_) != WY_OK) value = nullptr;
          SetCell(fields[i].storage, value, size, row[i]);
        }
        ++handedOut_;
        line.clear();
        wyframework::AppendCsvLine(row, line);
        if (!out.Write(line, 1)) {
          status = WriteFailed(out);
          break;
        }
        continue;
      }
      if (result == WY_NO_MORE_RECORDS) {
        // One record's rows ended; the input ends when the iterator said so
        // (or when nothing was read since the last end, which would spin).
        if (host_.inputEnded || host_.recordsRead == readAtLastEnd) break;
        readAtLastEnd = host_.recordsRead;
        continue;
      }
      if (result == WY_CANCELLED) {
        Messages();
        Report("cancelled after " + std::to_string(handedOut_) + " output records");
        status = 3;
      } else {
        status = Fail("wy_component_nextRecord", result);
      }
      break;
    }
    m_.endExecution(component_, &detail_);
    return status;
  }

  int WriteFailed(const wyframework::OutputFile& out) {
    Report("writing " + out.name() + " failed: " + out.error());
    return 1;
  }

  // One line each time the input read by the module passes a multiple of
  // the interval; a call that read several records shows where it got to.
  void ShowProgress() {
    const long every = options_.progressEvery;
    if (every <= 0 || host_.recordsRead < nextProgress_) return;
    char share[32] = "";
    if (input_.fileSize() > 0) {
      // A file that grows while it is read stays at 100 %.
      const unsigned long long percent =
          std::min(100ULL, input_.bytesRead() * 100 / input_.fileSize());
      std::snprintf(share, sizeof share, " (%llu %% of the file)", percent);
    }
    char line[160];
    std::snprintf(line, sizeof line, "%d input records%s, %ld output records, %.1f s",
                  host_.recordsRead, share, handedOut_, Seconds());
    Report(line);
    nextProgress_ = (host_.recordsRead / every + 1) * every;
  }

  int Fetch(const std::function<int(char*, unsigned long, unsigned long*)>& fetch,
            std::string& text) {
    return wyframework::FetchText(fetch, options_.smallBuffers ? 8 : 8192, text);
  }

  void Messages() {
    if (component_ == nullptr) return;
    std::string text;
    if (Fetch([&](char* b, unsigned long s,
                  unsigned long* n) { return m_.getMessages(component_, b, s, n, &detail_); },
              text) == WY_OK &&
        HoldsMessage(text)) {
      Report("messages: " + text);
    }
  }

  int Fail(const char* what, int result = 1) {
    failed_ = what;
    Report(std::string(what) + " answered " + std::to_string(result) + " (detail " +
           std::to_string(detail_) + ")");
    Messages();
    return 1;
  }

  const Options& options_;
  const Module& m_;
  wyframework::StandInHost& host_;
  const wyframework::CsvReader& input_;
  void* component_ = nullptr;
  int detail_ = 0;
  long handedOut_ = 0;  // output records the module handed out
  std::string failed_;
  const std::chrono::steady_clock::time_point start_;
  long nextProgress_ = options_.progressEvery;
};

// After the module failed to begin: the cause wy-run can see in the
// container, as a line naming the file; false when it sees none.
bool ExplainBeginFailure(const Options& options, const wyframework::StandInHost& host,
                         const ModelScan* model) {
  if (!g_entryWatch.missing.empty()) {
    Report(options.containerDir + ": the container has no entry " +
           Quoted(g_entryWatch.missing.front()) + " (a file of that name in the folder)");
    return true;
  }
  if (model == nullptr || model->wellFormed || host.openContainerResult != 0) return false;
  Report(options.containerDir + "/" + kModelEntry +
         ": the model is not well-formed XML: " + model->error);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  wyframework::StandInHost host;
  std::string settings;
  if (!ReadFile(options.settings, settings)) {
    Report("cannot read " + options.settings);
    return 2;
  }
  // The header now, so that a wrong one stops the run before the module
  // loads; the records as the module asks for them.
  wyframework::CsvReader input;
  if (!input.Open(options.input)) {
    Report(options.input + ": " + input.error());
    return 2;
  }
  host.inputFields = input.fields();
  host.recordSource = &input;
  if (!ReadContainer(options.containerDir, host.containerEntries)) {
    Report("cannot read the folder " + options.containerDir);
    return 2;
  }
  char real[PATH_MAX];
  if (::realpath(options.module.c_str(), real) == nullptr) {
    Report("no module " + options.module);
    return 2;
  }
  host.settingsText = settings;
  host.libraryPath = real;
  host.applicationName = options.appName;
  host.openContainerResult = options.failOpen;
  host.chunkSize = options.chunkSize;

  const SettingsSeen seen = ReadSettings(settings);
  std::unique_ptr<ModelScan> model;
  const auto modelEntry = host.containerEntries.find(kModelEntry);
  if (modelEntry != host.containerEntries.end()) {
    model.reset(new ModelScan(ScanModel(modelEntry->second, seen.selectedPaths)));
  }
  WarnAboutInputs(options, host, seen, model.get());

  g_entryWatch.open = host.context()->openContainerFile;
  g_entryWatch.host = &host;
  host.context()->openContainerFile = WatchedOpenContainerFile;

  // Stays mapped after dlclose, as the framework keeps a module for the
  // process: the engine's libraries hold process-lifetime singletons.
  void* library = ::dlopen(real, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (library == nullptr) {
    const char* why = ::dlerror();
    Report(why != nullptr ? std::string(why) : "cannot load " + options.module);
    return 2;
  }
  Module module;
  if (!BindModule(library, module)) {
    ::dlclose(library);
    return 2;
  }

  wyframework::OutputFile::RemoveOnSignals();
  wyframework::OutputFile out;
  if (!out.Open(options.output, "wy-run")) {
    Report("cannot write " + options.output + ": " + out.error());
    ::dlclose(library);
    return 2;
  }
  Run run(options, module, host, input);
  int status = run.Go(out);
  const double seconds = run.Seconds();
  ::dlclose(library);
  if (status == 1 && run.failed() == "wy_component_beginExecution" &&
      ExplainBeginFailure(options, host, model.get())) {
    status = 2;
  }
  if (status == 0 && !out.Commit()) {
    // A stop before the rename, whose handler runs on another thread.
    if (const int stop = wyframework::OutputFile::Signalled()) {
      out.Abandon();
      wyframework::OutputFile::EndBySignal(stop);
    }
    Report(out.failure());
    status = 1;
  }
  if (status != 0) out.Abandon();
  char summary[160];
  std::snprintf(summary, sizeof summary, "%d input records, %ld output records, %.3f s",
                host.recordsRead, out.rows(), seconds);
  Report(summary);
  return status;
}
