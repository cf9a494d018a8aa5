// wy-run: drives a component module of the framework over a CSV file, as
// the host's framework would: loads the module with dlopen, runs its
// lifecycle in the framework's order and writes the output records.
//
//   wy-run [options] MODULE CONTAINER_DIR SETTINGS INPUT_CSV OUTPUT_CSV
//
// CONTAINER_DIR holds the container entries, one file per entry named as
// the entry ("vornml"); SETTINGS is the settings document; OUTPUT_CSV "-"
// is the standard output, which then carries the CSV alone: whatever the
// module or the engine prints there goes to standard error instead. The module's LibraryDetail path
// is its real path. A long run shows its progress on standard error, a line per thousand input
// records read by the module. Exit status: 0 done, 1 the module failed,
// 2 bad usage or input, 3 cancelled.
#include <dirent.h>
#include <dlfcn.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ext/stdio_filebuf.h>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/wyframework/Csv.h"
#include "platform/wyframework/StandInHost.h"
#include "platform/wyframework/TwoCall.h"
#include "platform/wyframework/WyCppHelper.h"

namespace {

const char kUsage[] =
    "usage: wy-run [options] MODULE CONTAINER_DIR SETTINGS INPUT_CSV OUTPUT_CSV\n"
    "  --cancel-at N     cancel the execution after N output records\n"
    "  --small-buffers   start every text buffer at 8 bytes\n"
    "  --fail-open CODE  opening a container entry fails with CODE\n"
    "  --chunk-size N    at most N bytes per container read\n"
    "  --app-name TEXT   the host's application name\n"
    "  --progress N      a progress line on standard error every N input records\n"
    "                    (1000; 0: none)\n"
    "OUTPUT_CSV - writes the scored CSV to standard output.\n";

struct Options {
  std::string module, containerDir, settings, input, output;
  long cancelAt = -1;
  bool smallBuffers = false;
  int failOpen = 0;
  unsigned long chunkSize = 0;
  std::string appName = "wy-run";
  long progressEvery = 1000;
};

bool ParseNumber(const char* text, long& value) {
  char* end = nullptr;
  value = std::strtol(text, &end, 10);
  return *text != '\0' && *end == '\0' && value >= 0;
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
    } else if (arg == "--fail-open" && hasValue && ParseNumber(argv[i + 1], number) && number > 0) {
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
  if (function == nullptr) std::fprintf(stderr, "wy-run: the module lacks %s\n", name);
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
    std::fprintf(stderr, "wy-run: the output data model does not parse: %s\n", e.what());
    return false;
  }
  return true;
}

wyframework::Cell ValueCell(int storage, const void* value, unsigned long size) {
  wyframework::Cell cell;
  if (value == nullptr) {
    cell.isNull = true;
    return cell;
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
      std::snprintf(text, sizeof text, "%.15g", *static_cast<const double*>(value));
      cell.text = text;
      break;
  }
  return cell;
}

class Run {
 public:
  Run(const Options& options, const Module& module, wyframework::StandInHost& host)
      : options_(options), m_(module), host_(host), start_(std::chrono::steady_clock::now()) {}

  int Go(std::ostream& out) {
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
      std::fprintf(stderr, "wy-run: wy_destroy_component failed (detail %d)\n", detail_);
    }
    m_.cleanup();
    return status;
  }

  long outputRecords() const { return outputRecords_; }
  double Seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  int Execute(std::ostream& out) {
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
    out << wyframework::CsvLine(header);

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
    for (;;) {
      if (options_.cancelAt >= 0 && outputRecords_ == options_.cancelAt) {
        m_.cancelExecution(component_, &detail_);
      }
      result = m_.nextRecord(component_, &detail_);
      ShowProgress();
      if (result == WY_OK) {
        std::vector<wyframework::Cell> row;
        for (size_t i = 0; i < fields.size(); ++i) {
          void* value = nullptr;
          unsigned long size = 0;
          if (m_.getRecordValue(component_, i, &value, &size, &detail_) != WY_OK) value = nullptr;
          row.push_back(ValueCell(fields[i].storage, value, size));
        }
        out << wyframework::CsvLine(row);
        ++outputRecords_;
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
        std::fprintf(stderr, "wy-run: cancelled after %ld output records\n", outputRecords_);
        status = 3;
      } else {
        status = Fail("wy_component_nextRecord", result);
      }
      break;
    }
    m_.endExecution(component_, &detail_);
    return status;
  }

  // One line each time the input read by the module passes a multiple of
  // the interval; a call that read several records shows where it got to.
  void ShowProgress() {
    const long every = options_.progressEvery;
    if (every <= 0 || host_.recordsRead < nextProgress_) return;
    std::fprintf(stderr, "wy-run: %d of %zu input records, %ld output records, %.1f s\n",
                 host_.recordsRead, host_.records.size(), outputRecords_, Seconds());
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
              text) == WY_OK) {
      std::fprintf(stderr, "wy-run: messages: %s\n", text.c_str());
    }
  }

  int Fail(const char* what, int result = 1) {
    std::fprintf(stderr, "wy-run: %s answered %d (detail %d)\n", what, result, detail_);
    Messages();
    return 1;
  }

  const Options& options_;
  const Module& m_;
  wyframework::StandInHost& host_;
  void* component_ = nullptr;
  int detail_ = 0;
  long outputRecords_ = 0;
  const std::chrono::steady_clock::time_point start_;
  long nextProgress_ = options_.progressEvery;
};

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  wyframework::StandInHost host;
  std::string settings, input, error;
  if (!ReadFile(options.settings, settings)) {
    std::fprintf(stderr, "wy-run: cannot read %s\n", options.settings.c_str());
    return 2;
  }
  if (!ReadFile(options.input, input) ||
      !wyframework::ParseCsv(input, host.inputFields, host.records, error)) {
    std::fprintf(stderr, "wy-run: %s: %s\n", options.input.c_str(),
                 error.empty() ? "cannot read" : error.c_str());
    return 2;
  }
  if (!ReadContainer(options.containerDir, host.containerEntries)) {
    std::fprintf(stderr, "wy-run: cannot read the folder %s\n", options.containerDir.c_str());
    return 2;
  }
  char real[PATH_MAX];
  if (::realpath(options.module.c_str(), real) == nullptr) {
    std::fprintf(stderr, "wy-run: no module %s\n", options.module.c_str());
    return 2;
  }
  host.settingsText = settings;
  host.libraryPath = real;
  host.applicationName = options.appName;
  host.openContainerResult = options.failOpen;
  host.chunkSize = options.chunkSize;

  const bool toStdout = options.output == "-";
  std::ofstream file;
  // The engine prints its text-link compilation figures on standard output;
  // the CSV keeps the original descriptor and file descriptor 1 becomes
  // standard error for everything else.
  std::unique_ptr<__gnu_cxx::stdio_filebuf<char>> csvBuffer;
  if (toStdout) {
    std::cout.flush();
    const int csv = ::dup(STDOUT_FILENO);
    if (csv == -1 || ::dup2(STDERR_FILENO, STDOUT_FILENO) == -1) {
      std::fprintf(stderr, "wy-run: cannot write %s\n", options.output.c_str());
      return 2;
    }
    csvBuffer.reset(new __gnu_cxx::stdio_filebuf<char>(csv, std::ios::out | std::ios::binary));
  } else {
    file.open(options.output, std::ios::binary | std::ios::trunc);
  }
  std::ostream csvOut(csvBuffer.get());
  std::ostream& out = toStdout ? csvOut : file;
  if (!out) {
    std::fprintf(stderr, "wy-run: cannot write %s\n", options.output.c_str());
    return 2;
  }
  // Stays mapped after dlclose, as the framework keeps a module for the
  // process: the engine's libraries hold process-lifetime singletons.
  void* library = ::dlopen(real, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (library == nullptr) {
    std::fprintf(stderr, "wy-run: %s\n", ::dlerror());
    return 2;
  }
  Module module;
  if (!BindModule(library, module)) {
    ::dlclose(library);
    return 2;
  }
  Run run(options, module, host);
  const int status = run.Go(out);
  const double seconds = run.Seconds();
  ::dlclose(library);
  if (toStdout) {
    out.flush();
  } else {
    file.close();
  }
  std::fprintf(stderr, "wy-run: %d input records, %ld output records, %.3f s\n", host.recordsRead,
               run.outputRecords(), seconds);
  if (!out) {
    std::fprintf(stderr, "wy-run: writing %s failed\n", options.output.c_str());
    return 1;
  }
  return status;
}
