/*
 * Implements the in-memory host behind the tables a node library is given. Impl owns the host,
 * node, iterator and progress tables; each table's handle points back at Impl, and each static
 * entry casts the handle back and runs its body through the CallLog, which journals the call and
 * applies any faults set for it. Records are read at a 1-based position, either from the `records`
 * vector or from a RecordSource. Typed values are written into per-field slots that are reused for
 * each record. Java environments come from one process-wide VM kept in a never-destroyed
 * JavaRuntime, and a thread_local hold counts each thread's nested acquisitions.
 */
#include "platform/morvext/StandInHost.h"

#include <dlfcn.h>
#include <jni.h>

#include <cstdlib>
#include <mutex>
#include <thread>

#include "common/JavaVmLibrary.h"
#include "platform/morvext/HostXml.h"
#include "platform/wyframework/Csv.h"
#include "platform/wyframework/WyCppHelper.h"

namespace morvext {

namespace {

// The host's own texts are built with the framework helper, which needs a
// table but never uses it.
WYHost kNoHost = {nullptr, nullptr};

// Each call builds a new helper over kNoHost, and the unique_ptr frees it once the text is built.
std::unique_ptr<WyCppHelperV1::HostHelper> TextHelper() {
  return std::unique_ptr<WyCppHelperV1::HostHelper>(WyCppHelperV1::HostHelper::create(&kNoHost));
}

// Every table entry zeroes the caller's detail first, so a failure reports detail 0. A null
// pointer is accepted and left alone.
void ClearDetail(int* errorDetail) {
  if (errorDetail != nullptr) *errorDetail = 0;
}

// ---- the process's Java VM ----

typedef jint (*GetCreatedJavaVMsFunction)(JavaVM**, jsize, jsize*);
// The JNI entry points are looked up with dlsym from a library loaded at run time, so they are
// called through these pointer types.
typedef jint (*CreateJavaVMFunction)(JavaVM**, void**, void*);

// Shared by every host; never destroyed, as threads may end (and detach)
// after the statics are gone.
struct JavaRuntime {
  // Guards `vm` and the whole of ProcessVm, so that two threads asking at once load and create the
  // VM only once.
  std::mutex lock;
  JavaVM* vm = nullptr;
};

JavaRuntime& Runtime() {
  // Allocated once and never deleted, so it is still there when a thread ends during or after
  // static destruction.
  static JavaRuntime* runtime = new JavaRuntime();
  return *runtime;
}

// The environment the calling thread holds from the hosts.
struct ThreadHold {
  JavaVM* vm = nullptr;
  JNIEnv* env = nullptr;
  // `count` is the number of nested acquisitions on this thread. `attachedHere` records whether
  // this code attached the thread, and only then is it ever detached.
  int count = 0;
  bool attachedHere = false;

  // Runs when the thread ends. A thread that still holds an environment is detached only if it was
  // attached here, so the VM's own threads stay attached.
  ~ThreadHold() {
    if (count > 0 && attachedHere) vm->DetachCurrentThread();
  }
};

ThreadHold& Hold() {
  // One hold per thread and never shared, so it is read and written without the runtime's lock.
  thread_local ThreadHold hold;
  return hold;
}

std::string LoaderError() {
  // dlerror answers null when no loader error was recorded, so a fixed text stands in for it in
  // the message.
  const char* text = dlerror();
  return text != nullptr ? text : "unknown error";
}

// The process's VM: the one already running, else a new one made with
// `options`; a new VM comes with the calling thread attached (*createdEnv).
// Under the runtime's lock.
JavaVM* ProcessVm(JavaRuntime& runtime, const std::string& library,
                  const std::vector<std::string>& options, JNIEnv** createdEnv,
                  std::string& error) {
  // Once set, the stored VM serves every later call, so `library` and `options` only count on the
  // first success, and `createdEnv` is left untouched.
  if (runtime.vm != nullptr) return runtime.vm;
  // A VM library the process has already loaded under that name (another
  // part may have started the VM from it) comes first. It stays loaded: a VM
  // cannot be unloaded.
  const std::string::size_type slash = library.rfind('/');
  // For example, "/opt/jdk/lib/server/libjvm.so" gives "libjvm.so". RTLD_NOLOAD only finds a
  // library already loaded under that name and never loads one.
  const std::string name = slash == std::string::npos ? library : library.substr(slash + 1);
  void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) handle = dlopen(library.c_str(), RTLD_NOW);
  if (handle == nullptr) {
    error = "cannot load the Java VM library " + library + ": " + LoaderError();
    return nullptr;
  }
  auto getCreated =
      reinterpret_cast<GetCreatedJavaVMsFunction>(dlsym(handle, "JNI_GetCreatedJavaVMs"));
  auto create = reinterpret_cast<CreateJavaVMFunction>(dlsym(handle, "JNI_CreateJavaVM"));
  if (getCreated == nullptr || create == nullptr) {
    error = library + " is not a Java VM library";
    return nullptr;
  }
  JavaVM* running = nullptr;
  jsize count = 0;
  // Asks for at most one VM. A running VM is adopted, and createdEnv stays null, so the caller
  // gets its env through GetEnv or by attaching.
  if (getCreated(&running, 1, &count) == JNI_OK && count > 0 && running != nullptr) {
    runtime.vm = running;
    return running;
  }
  // Slot 0 carries the stop-signal option, so the caller's options move up by one: two options
  // give three entries. The option strings point into `options`, which the caller holds for the
  // whole call.
  std::vector<JavaVMOption> vmOptions(options.size() + 1);
  vmOptions[0].optionString = const_cast<char*>(PEMB::kJavaVmKeepsOffStopSignals);
  vmOptions[0].extraInfo = nullptr;
  for (size_t i = 0; i < options.size(); ++i) {
    vmOptions[i + 1].optionString = const_cast<char*>(options[i].c_str());
    vmOptions[i + 1].extraInfo = nullptr;
  }
  JavaVMInitArgs arguments;
  arguments.version = JNI_VERSION_1_8;
  arguments.nOptions = static_cast<jint>(vmOptions.size());
  arguments.options = vmOptions.data();
  // With JNI_FALSE, an option the VM does not know makes creation fail instead of being skipped.
  arguments.ignoreUnrecognized = JNI_FALSE;
  JavaVM* vm = nullptr;
  void* env = nullptr;
  const jint created = create(&vm, &env, &arguments);
  if (created != JNI_OK || vm == nullptr || env == nullptr) {
    error = "JNI_CreateJavaVM failed with " + std::to_string(created);
    return nullptr;
  }
  // The VM is stored only on success, so after a failure the next call goes through loading and
  // creation again.
  runtime.vm = vm;
  *createdEnv = static_cast<JNIEnv*>(env);
  return vm;
}

// The calling thread's environment, counted in its hold; null on failure.
JNIEnv* AcquireJavaEnvironment(const std::string& library, const std::vector<std::string>& options,
                               std::string& error) {
  ThreadHold& hold = Hold();
  // A nested call on the same thread only counts up and returns the same env, without taking the
  // lock.
  if (hold.count > 0) {
    ++hold.count;
    return hold.env;
  }
  JavaRuntime& runtime = Runtime();
  JNIEnv* createdEnv = nullptr;
  JavaVM* vm = nullptr;
  {
    // The lock covers only ProcessVm; GetEnv and attaching below run outside it.
    std::lock_guard<std::mutex> guard(runtime.lock);
    vm = ProcessVm(runtime, library, options, &createdEnv, error);
  }
  if (vm == nullptr) return nullptr;
  JNIEnv* env = createdEnv;
  // Creating the VM attaches the creating thread, so that thread counts as attached here and is
  // detached on its last release.
  bool attachedHere = env != nullptr;
  if (env == nullptr) {
    void* known = nullptr;
    // GetEnv succeeds for a thread already attached, such as a VM thread or one another part
    // attached. attachedHere stays false, so that thread is never detached here.
    const jint state = vm->GetEnv(&known, JNI_VERSION_1_8);
    if (state == JNI_OK && known != nullptr) {
      env = static_cast<JNIEnv*>(known);
    } else {
      void* attached = nullptr;
      if (vm->AttachCurrentThread(&attached, nullptr) != JNI_OK || attached == nullptr) {
        error = "the Java VM refused to attach the thread";
        return nullptr;
      }
      env = static_cast<JNIEnv*>(attached);
      attachedHere = true;
    }
  }
  // The hold is written only on success, so a failed acquisition leaves count at 0 and the next
  // call starts over.
  hold.vm = vm;
  hold.env = env;
  hold.count = 1;
  hold.attachedHere = attachedHere;
  return env;
}

// False when the calling thread does not hold `env`.
bool ReleaseHeldEnvironment(void* env) {
  ThreadHold& hold = Hold();
  // Refuses null, a thread with no hold, or an env other than the held one; the caller turns false
  // into MORVEXT_BAD_ARGUMENT.
  if (env == nullptr || hold.count == 0 || env != hold.env) return false;
  // Only the last of the nested releases detaches, and only a thread attached here.
  if (--hold.count == 0) {
    if (hold.attachedHere) hold.vm->DetachCurrentThread();
    hold.env = nullptr;
    hold.attachedHere = false;
  }
  return true;
}

}  // namespace

// For example, "date" gives kInteger, "real" gives kReal, and "string" or "unknown" gives kText.
ValueForm ValueFormOf(const std::string& storage) {
  if (storage == "integer" || storage == "date" || storage == "time" || storage == "timestamp") {
    return ValueForm::kInteger;
  }
  return storage == "real" ? ValueForm::kReal : ValueForm::kText;
}

struct StandInHost::Impl {
  // `log` is declared before `xml`, so it is built first and can be handed to HostXml here.
  explicit Impl(StandInHost* owner) : self(owner), xml(log) {}

  StandInHost* self;
  CallLog log;
  HostXml xml;
  MORVEXTHost hostTable;
  MORVEXTNode nodeTable;
  MORVEXTIterator iteratorTable;
  MORVEXTProgress progressTable;

  // 1-based index of the current record; 0 before the first, records.size()
  // + 1 past the last.
  size_t position = 0;
  // The current record when it comes from the record source.
  std::vector<wyframework::Cell> current;
  // The typed values of the current record, one slot per field, so that
  // each stays valid until the next record.
  std::vector<long long> integers;
  std::vector<double> reals;
  long cancelRecord = 0;
  bool keepHistory = true;
  std::function<void()> cancel;

  // The constructor sets every table's handle to this Impl, which is what makes this cast valid.
  static Impl* Of(void* handle) { return static_cast<Impl*>(handle); }

  std::string HostInformationText() const {
    // A hostInformationText that was set wins; otherwise the text is built afresh on each call
    // from the five fields.
    if (!self->hostInformationText.empty()) return self->hostInformationText;
    std::unique_ptr<WyCppHelperV1::HostHelper> helper = TextHelper();
    WyCppHelperV1::XMLDocument document = helper->createNew("HostInformation");
    WyCppHelperV1::XMLElement root = document.getRootElement();
    WyCppHelperV1::XMLElement host = root.addElement("Host");
    host.addAttribute("name", self->hostName);
    host.addAttribute("appName", self->applicationName);
    root.addElement("LibraryDetail").addAttribute("path", self->libraryPath);
    WyCppHelperV1::XMLElement configuration = root.addElement("ConfigurationDetail");
    configuration.addAttribute("sslEnabled", self->sslEnabled);
    configuration.addAttribute("serverName", self->serverName);
    return document.doc2string();
  }

  // ---- MORVEXTHost ----

  static int GetHostInformation(void* handle, char* buffer, unsigned long size,
                                unsigned long* needed, int* errorDetail) {
    ClearDetail(errorDetail);
    Impl* impl = Of(handle);
    return impl->log.Text("getHostInformation", buffer, size, needed,
                          [impl](std::string& text) -> int {
                            text = impl->HostInformationText();
                            return MORVEXT_OK;
                          });
  }

  // The document calls go straight to HostXml, without ClearDetail or the log, as these entries
  // take no detail argument.
  static int CreateNew(void* handle, const char* rootName, MORVEXTXML** document) {
    return Of(handle)->xml.CreateNew(rootName, document);
  }

  static int CreateFromContents(void* handle, const char* text, MORVEXTXML** document) {
    return Of(handle)->xml.CreateFromContents(text, document);
  }

  // ---- MORVEXTNode ----

  static int GetParameters(void* handle, char* buffer, unsigned long size, unsigned long* needed,
                           int* errorDetail) {
    ClearDetail(errorDetail);
    Impl* impl = Of(handle);
    return impl->log.Text("getParameters", buffer, size, needed, [impl](std::string& text) -> int {
      text = impl->self->parametersText;
      return MORVEXT_OK;
    });
  }

  static int GetInputDataModel(void* handle, char* buffer, unsigned long size,
                               unsigned long* needed, int* errorDetail) {
    ClearDetail(errorDetail);
    Impl* impl = Of(handle);
    return impl->log.Text(
        "getInputDataModel", buffer, size, needed, [impl](std::string& text) -> int {
          const StandInHost* host = impl->self;
          // A non-empty inputDataModelText wins; otherwise the model is rebuilt from inputFields
          // on each call.
          text = host->inputDataModelText.empty() ? DataModelText(host->inputFields)
                                                  : host->inputDataModelText;
          return MORVEXT_OK;
        });
  }

  static int GetFileSpacePath(void* handle, const char* name, char* buffer, unsigned long size,
                              unsigned long* needed, int* errorDetail) {
    ClearDetail(errorDetail);
    Impl* impl = Of(handle);
    return impl->log.Text("getFileSpacePath", buffer, size, needed,
                          [impl, name](std::string& text) -> int {
                            // The null check sits inside the body, so its answer is journaled like
                            // any other.
                            if (name == nullptr) return MORVEXT_BAD_ARGUMENT;
                            // For example, fileSpaceDir "/tmp/fs" and name "out.csv" give
                            // "/tmp/fs/out.csv".
                            text = impl->self->fileSpaceDir + "/" + name;
                            return MORVEXT_OK;
                          });
  }

  // The unnamed const char* argument is never read.
  static int GetJavaEnvironment(void* handle, void** environment, const char*, int* errorDetail) {
    ClearDetail(errorDetail);
    Impl* impl = Of(handle);
    return impl->log.Run("getJavaEnvironment", 0, [impl, environment]() -> int {
      if (environment == nullptr) return MORVEXT_BAD_ARGUMENT;
      StandInHost* host = impl->self;
      // A set javaHomeProblem fails the call before any VM library is loaded.
      if (!host->javaHomeProblem.empty()) {
        host->javaError = host->javaHomeProblem;
        return MORVEXT_FAILED;
      }
      std::string error;
      JNIEnv* env = AcquireJavaEnvironment(host->javaVmLibrary, host->javaOptions, error);
      if (env == nullptr) {
        host->javaError = error;
        return MORVEXT_FAILED;
      }
      *environment = env;
      return MORVEXT_OK;
    });
  }

  static int ReleaseJavaEnvironment(void* handle, void* environment, int* errorDetail) {
    ClearDetail(errorDetail);
    return Of(handle)->log.Run("releaseJavaEnvironment", 0, [environment]() -> int {
      // The pointer is compared with the calling thread's hold, so a release only succeeds on the
      // thread that acquired the environment.
      return ReleaseHeldEnvironment(environment) ? MORVEXT_OK : MORVEXT_BAD_ARGUMENT;
    });
  }

  // The verdict is the result; its text goes into the buffer only when it
  // fits, as the node need not read it.
  static int CheckFilePath(void* handle, const char* path, int, char* buffer, unsigned long size,
                           unsigned long* needed, int* errorDetail) {
    ClearDetail(errorDetail);
    Impl* impl = Of(handle);
    return impl->log.Text(
        "checkFilePath", buffer, size, needed,
        [impl, path](std::string& text) -> int {
          if (path == nullptr) return MORVEXT_BAD_ARGUMENT;
          // The path must match an entry of the set exactly, as given.
          const bool refused = impl->self->refusedPaths.count(path) != 0;
          text = refused ? "refused" : "accepted";
          return refused ? MORVEXT_PATH_REFUSED : MORVEXT_OK;
        },
        true);
  }

  // ---- MORVEXTIterator ----

  static int NextRecord(void* handle, int* errorDetail) {
    ClearDetail(errorDetail);
    Impl* impl = Of(handle);
    return impl->log.Run("nextRecord", 0, [impl]() -> int {
      StandInHost* host = impl->self;
      // After the end or a failure, later calls repeat the same answer without reading the source
      // again.
      if (host->inputEnded || host->inputFailed) {
        return host->inputFailed ? MORVEXT_FAILED : MORVEXT_NO_MORE_RECORDS;
      }
      const bool more = host->recordSource != nullptr ? host->recordSource->Next(impl->current)
                                                      : impl->position < host->records.size();
      if (!more) {
        // At the end, position becomes records.size() + 1 over the vector, the "past the last"
        // value, so GetRecordValue refuses.
        impl->position = impl->position + 1;
        host->inputEnded = true;
        // Only a source that reports failed() sets inputFailed; the end of the vector is never a
        // failure.
        host->inputFailed = host->recordSource != nullptr && host->recordSource->failed();
        return host->inputFailed ? MORVEXT_FAILED : MORVEXT_NO_MORE_RECORDS;
      }
      ++impl->position;
      ++host->recordsRead;
      // The slots are resized and zeroed for each record, one per input field, so that
      // GetRecordValue can index any field below inputFields.size().
      impl->integers.assign(host->inputFields.size(), 0);
      impl->reals.assign(host->inputFields.size(), 0);
      // cancelAtRecord(2, f) runs f when the second record is taken. The function is moved out and
      // cleared first, so it runs once, and the join finishes before the record is handed out.
      if (impl->cancel && static_cast<long>(impl->position) == impl->cancelRecord) {
        std::function<void()> cancel = std::move(impl->cancel);
        impl->cancel = nullptr;
        std::thread(cancel).join();
      }
      return MORVEXT_OK;
    });
  }

  static int GetRecordValue(void* handle, unsigned long field, void** value, unsigned long* size,
                            int* errorDetail) {
    ClearDetail(errorDetail);
    Impl* impl = Of(handle);
    // The capture by value copies impl, field and the two out-pointers into the body.
    return impl->log.Run("getRecordValue", 0, [=]() -> int {
      StandInHost* host = impl->self;
      // Position 0 means no record has been taken yet, and inputEnded means past the last, so
      // there is no current record.
      if (impl->position == 0 || host->inputEnded) return MORVEXT_FAILED;
      if (field >= host->inputFields.size() || value == nullptr || size == nullptr) {
        return MORVEXT_BAD_ARGUMENT;
      }
      // With a source, `current` holds only the latest record. Otherwise the 1-based position
      // indexes the vector at position - 1.
      const std::vector<wyframework::Cell>& record =
          host->recordSource != nullptr ? impl->current : host->records[impl->position - 1];
      // A record shorter than inputFields, or a null cell, answers a null pointer with size 0, and
      // the result is still MORVEXT_OK.
      if (field >= record.size() || record[field].isNull) {
        *value = nullptr;
        *size = 0;
        return MORVEXT_OK;
      }
      const std::string& text = record[field].text;
      const ValueForm form = ValueFormOf(host->inputFields[field].storage);
      // For example, a "timestamp" field's text is parsed into integers[field], and the node gets
      // that slot's address with size 8.
      if (form == ValueForm::kInteger) {
        if (!wyframework::ReadIntegerCell(text, impl->integers[field])) return MORVEXT_FAILED;
        *value = &impl->integers[field];
        *size = sizeof(long long);
      } else if (form == ValueForm::kReal) {
        if (!wyframework::ReadRealCell(text, impl->reals[field])) return MORVEXT_FAILED;
        *value = &impl->reals[field];
        *size = sizeof(double);
      } else {
        *value = const_cast<char*>(text.c_str());
        *size = text.size();
      }
      return MORVEXT_OK;
    });
  }

  static int Rewind(void* handle, int* errorDetail) {
    ClearDetail(errorDetail);
    Impl* impl = Of(handle);
    return impl->log.Run("rewind", 0, [impl]() -> int {
      // A record source is read once, so it cannot be rewound.
      if (impl->self->recordSource != nullptr) return MORVEXT_NOT_SUPPORTED;
      // Rewinding clears neither inputFailed nor recordsRead.
      impl->position = 0;
      impl->self->inputEnded = false;
      return MORVEXT_OK;
    });
  }

  // ---- MORVEXTProgress ----

  static int Report(void* handle, const char* statusXml, unsigned long length, int* errorDetail) {
    ClearDetail(errorDetail);
    Impl* impl = Of(handle);
    return impl->log.Run("report", 0, [=]() -> int {
      // A null pointer is accepted only with length 0, which gives empty text.
      if (statusXml == nullptr && length != 0) return MORVEXT_BAD_ARGUMENT;
      StandInHost* host = impl->self;
      // Exactly `length` bytes are copied; the text is not read up to a zero byte.
      const std::string text(statusXml == nullptr ? "" : statusXml, length);
      // History is kept only while kept, but onStatus sees every text either way.
      if (impl->keepHistory) host->statusDetails.push_back(text);
      if (host->onStatus) host->onStatus(text);
      return MORVEXT_OK;
    });
  }
};

StandInHost::StandInHost()
    : javaVmLibrary(PEMB::JavaVmLibraryPath()),
      javaHomeProblem(PEMB::JavaHomeProblem()),
      impl_(new Impl(this)) {
  Impl* impl = impl_.get();
  // The handle comes first, then the three host entries in the table's order.
  impl->hostTable =
      MORVEXTHost{impl, Impl::GetHostInformation, Impl::CreateNew, Impl::CreateFromContents};
  // Value-initialized, so any entry not assigned below is null.
  impl->nodeTable = MORVEXTNode();
  impl->nodeTable.handle = impl;
  impl->nodeTable.getParameters = Impl::GetParameters;
  impl->nodeTable.getInputDataModel = Impl::GetInputDataModel;
  impl->nodeTable.getFileSpacePath = Impl::GetFileSpacePath;
  impl->nodeTable.getJavaEnvironment = Impl::GetJavaEnvironment;
  impl->nodeTable.releaseJavaEnvironment = Impl::ReleaseJavaEnvironment;
  impl->nodeTable.checkFilePath = Impl::CheckFilePath;
  impl->iteratorTable = MORVEXTIterator{impl, Impl::NextRecord, Impl::GetRecordValue, Impl::Rewind};
  impl->progressTable = MORVEXTProgress{impl, Impl::Report};
}

StandInHost::~StandInHost() {}

MORVEXTHost* StandInHost::host() { return &impl_->hostTable; }
MORVEXTNode* StandInHost::node() { return &impl_->nodeTable; }
MORVEXTIterator* StandInHost::iterator() { return hasInput ? &impl_->iteratorTable : nullptr; }
MORVEXTProgress* StandInHost::progress() { return &impl_->progressTable; }

void StandInHost::answerTooSmall(const std::string& function, int count) {
  impl_->log.answerTooSmall(function, count);
}

void StandInHost::failFunction(const std::string& function, int result) {
  impl_->log.failFunction(function, result);
}

// Only one cancel is pending at a time; a later call replaces the earlier one.
void StandInHost::cancelAtRecord(long record, std::function<void()> cancel) {
  impl_->cancelRecord = record;
  impl_->cancel = std::move(cancel);
}

std::string StandInHost::DataModelText(const std::vector<InputField>& fields) {
  std::unique_ptr<WyCppHelperV1::HostHelper> helper = TextHelper();
  WyCppHelperV1::XMLDocument document = helper->createNew("DataModel");
  WyCppHelperV1::XMLElement list = document.getRootElement().addElement("Fields");
  // The count attribute is the number of fields, written before the Field elements.
  list.addAttribute("count", static_cast<long long>(fields.size()));
  for (const InputField& field : fields) {
    WyCppHelperV1::XMLElement element = list.addElement("Field");
    element.addAttribute("name", field.name);
    element.addAttribute("storage", field.storage);
    element.addAttribute("type", field.type);
    element.addAttribute("direction", field.direction);
  }
  return document.doc2string();
}

void StandInHost::keepHistory(bool keep) {
  impl_->keepHistory = keep;
  // One switch governs both statusDetails and the call journal.
  impl_->log.keepJournal(keep);
}

const std::vector<Call>& StandInHost::journal() const { return impl_->log.journal(); }
int StandInHost::documentsMade() const { return impl_->xml.documentsMade(); }
int StandInHost::documentsReleased() const { return impl_->xml.documentsReleased(); }
int StandInHost::iteratorsOpened() const { return impl_->xml.iteratorsOpened(); }
int StandInHost::iteratorsClosed() const { return impl_->xml.iteratorsClosed(); }

}  // namespace morvext
