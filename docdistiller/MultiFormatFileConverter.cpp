/*
 * Runs the Java document converter through JNI for the whole process. One shared BridgeState,
 * guarded by a recursive lock, holds the VM library path, the converter directory, the loaded VM
 * and a per-thread table of environments keyed by a thread serial. setJVMPath or init puts the
 * calling thread's environment into the table; init finds or creates the VM and attaches the
 * thread when needed. The first convertMultiFormatFile on a thread loads the converter class
 * through ExternalRule::ClassLoader, runs its init and caches the method IDs. release, or the
 * thread-exit hook of a thread-local ThreadSlot, removes the entry and detaches a thread this code
 * attached.
 */
#include "docdistiller/MultiFormatFileConverter.h"

#include <dlfcn.h>
#include <jni.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "common/JavaVmLibrary.h"
#include "docdistiller/ExternalRule.h"
#include "docdistiller/KVLSimpleMutex.h"

namespace PEMB {

const char* const kConverterClassName = "pemb.converter.MultiFormatFileConverter";
const char* const kConverterClassPath = "pemb/converter/MultiFormatFileConverter";

namespace {

typedef jint (*GetCreatedJavaVMsFunction)(JavaVM**, jsize, jsize*);
typedef jint (*CreateJavaVMFunction)(JavaVM**, void**, void*);

// One thread's entry. A null converterClass triggers setup on the next conversion, and
// attachedHere decides whether Dispose deletes the class and detaches the thread.
struct MFFConverterEnv {
  JNIEnv* env = nullptr;
  bool attachedHere = false;
  jclass converterClass = nullptr;  // a global reference once set
  jmethodID convertMethod = nullptr;
  jmethodID lastErrorMethod = nullptr;
};

struct BridgeState {
  KVLSimpleMutex criticalSection;
  // Starts with the located default library path; setJVMPath replaces both paths, and hasPaths
  // needs both to be non-empty.
  std::string vmLibraryPath = MultiFormatFileConverter::defaultVMLibraryPath();
  std::string converterDirectory;
  void* vmLibrary = nullptr;
  JavaVM* vm = nullptr;
  // Keyed by a serial number per thread, never by the system's thread id,
  // which a new thread may reuse.
  std::map<std::uint64_t, MFFConverterEnv> threadId2Env;

  bool hasPaths() const { return !vmLibraryPath.empty() && !converterDirectory.empty(); }
};

// Never destroyed: threads may end, and run their exit hook, after the
// process has begun to destroy its statics.
BridgeState& State() {
  static BridgeState* state = new BridgeState();
  return *state;
}

void ForgetThread(std::uint64_t key);

// Starts at 1 and only grows, so each thread's key is unique for the life of the process.
std::atomic<std::uint64_t> nextThreadSerial{1};

// One per thread that used the bridge; its destructor runs when the thread ends.
class ThreadSlot {
 public:
  ThreadSlot() : serial_(nextThreadSerial.fetch_add(1)) {}
  ~ThreadSlot() { ForgetThread(serial_); }
  ThreadSlot(const ThreadSlot&) = delete;
  ThreadSlot& operator=(const ThreadSlot&) = delete;
  std::uint64_t serial() const { return serial_; }

 private:
  std::uint64_t serial_;
};

std::uint64_t CurrentThreadKey() {
  // The slot is built on the thread's first call and destroyed when that thread exits, which
  // removes the thread's entry through ForgetThread.
  thread_local ThreadSlot slot;
  return slot.serial();
}

// Gives back what an entry holds; detaches the thread only when this library
// attached it. Runs on the entry's own thread.
void Dispose(BridgeState& state, MFFConverterEnv& entry) {
  if (!entry.attachedHere || entry.env == nullptr) return;
  if (entry.converterClass != nullptr) entry.env->DeleteGlobalRef(entry.converterClass);
  if (state.vm != nullptr) state.vm->DetachCurrentThread();
}

// An ended thread's entry must not outlive it. An environment the caller
// handed in is left alone: its thread may already be gone from the VM.
void ForgetThread(std::uint64_t key) {
  BridgeState& state = State();
  KVLLockGuard guard(state.criticalSection);
  auto found = state.threadId2Env.find(key);
  if (found == state.threadId2Env.end()) return;
  // The entry is copied and erased before Dispose, so the table no longer refers to it while the
  // VM calls run.
  MFFConverterEnv entry = found->second;
  state.threadId2Env.erase(found);
  Dispose(state, entry);
}

std::string BaseName(const std::string& path) {
  const std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void* OpenVMLibrary(const std::string& path) {
  void* library = dlopen(path.c_str(), RTLD_LAZY);
  // A path containing a slash is used only as given; only a bare name gets the fallback below.
  if (library != nullptr || path.find('/') != std::string::npos) return library;
  // A bare name that the loader cannot find: the JDK's library of that name.
  const std::string located = MultiFormatFileConverter::defaultVMLibraryPath();
  // A bare name the loader cannot find is retried as the full located path, provided that path's
  // file name equals the bare name.
  if (located != path && BaseName(located) == path) library = dlopen(located.c_str(), RTLD_LAZY);
  return library;
}

// Finds or creates the VM and gives the calling thread an environment.
int InitJVM(BridgeState& state, JNIEnv** env, bool* attachedHere) {
  if (state.vmLibrary == nullptr) {
    state.vmLibrary = OpenVMLibrary(state.vmLibraryPath);
    if (state.vmLibrary == nullptr) return -1;
  }
  if (state.vm == nullptr) {
    auto getCreated = reinterpret_cast<GetCreatedJavaVMsFunction>(
        dlsym(state.vmLibrary, "JNI_GetCreatedJavaVMs"));
    if (getCreated == nullptr) return -1;
    jsize count = 0;
    // If the count query fails, one slot is still tried, so the second call may yet find a VM.
    if (getCreated(nullptr, 0, &count) != JNI_OK) count = 1;
    if (count > 0) {
      std::vector<JavaVM*> vms(static_cast<size_t>(count), nullptr);
      jsize got = 0;
      if (getCreated(vms.data(), count, &got) != JNI_OK) return -1;
      if (got > 0) state.vm = vms[0];
    }
  }
  if (state.vm == nullptr) {
    auto create =
        reinterpret_cast<CreateJavaVMFunction>(dlsym(state.vmLibrary, "JNI_CreateJavaVM"));
    if (create == nullptr) return -1;
    JavaVMOption keepOff;
    keepOff.optionString = const_cast<char*>(PEMB::kJavaVmKeepsOffStopSignals);
    keepOff.extraInfo = nullptr;
    JavaVMInitArgs arguments;
    arguments.version = JNI_VERSION_1_6;
    arguments.nOptions = 1;
    arguments.options = &keepOff;
    // With ignoreUnrecognized false, the VM refuses to start when it does not know the option.
    arguments.ignoreUnrecognized = JNI_FALSE;
    JavaVM* vm = nullptr;
    void* created = nullptr;
    // JNI_CreateJavaVM also attaches the creating thread and returns that thread's environment, so
    // the thread counts as attached here.
    if (create(&vm, &created, &arguments) != JNI_OK || vm == nullptr) return -1;
    state.vm = vm;
    *env = static_cast<JNIEnv*>(created);
    *attachedHere = true;
    return 0;
  }
  // A thread the VM already knows (a Java thread, or one its owner attached)
  // keeps its environment; detaching it later would pull it from under its owner.
  void* existing = nullptr;
  if (state.vm->GetEnv(&existing, JNI_VERSION_1_6) == JNI_OK && existing != nullptr) {
    *env = static_cast<JNIEnv*>(existing);
    *attachedHere = false;
    return 0;
  }
  void* attached = nullptr;
  if (state.vm->AttachCurrentThread(&attached, nullptr) != JNI_OK || attached == nullptr) {
    return -1;
  }
  *env = static_cast<JNIEnv*>(attached);
  *attachedHere = true;
  return 0;
}

std::string WithException(const std::string& text, const std::string& exception) {
  return exception.empty() ? text : text + ": " + exception;
}

jmethodID StaticMethod(JNIEnv* env, jclass type, const char* name, const char* signature,
                       std::string& error) {
  // A missing method leaves NoSuchMethodError pending; takeException clears it and its text is
  // added to the error.
  jmethodID method = env->GetStaticMethodID(type, name, signature);
  const std::string raised = ExternalRule::takeException(env);
  if (method == nullptr || !raised.empty()) {
    error =
        WithException(std::string("can't get method MultiFormatFileConverter::") + name, raised);
    return nullptr;
  }
  return method;
}

// The thread's first conversion: loads the converter class through a class
// loader over the converter directory and runs its "init". Under the lock.
bool SetUpConverterClass(BridgeState& state, MFFConverterEnv& entry, std::string& error) {
  JNIEnv* env = entry.env;
  // The loader lives only for this call; the class it loads is kept afterwards through the entry's
  // global reference.
  ExternalRule::ClassLoader loader(env, state.converterDirectory.c_str());
  if (!loader.isValid()) {
    error = WithException("Class loader is not valid", loader.exceptionText());
    return false;
  }
  jclass converter = loader.loadClass(kConverterClassName);
  if (converter == nullptr) {
    error = WithException(std::string("can't find ") + kConverterClassPath + " class",
                          loader.exceptionText());
    return false;
  }
  jmethodID init = StaticMethod(env, converter, "init", "(Ljava/lang/String;)V", error);
  // Each lookup runs only when the one before it succeeded, so `error` names the first method that
  // could not be found.
  jmethodID convert = init == nullptr
                          ? nullptr
                          : StaticMethod(env, converter, "convertMultiFormatFile",
                                         "(Ljava/lang/String;I)Ljava/lang/String;", error);
  jmethodID lastError = convert == nullptr ? nullptr
                                           : StaticMethod(env, converter, "getLastError",
                                                          "()Ljava/lang/String;", error);
  bool ready = lastError != nullptr;
  if (ready) {
    jstring directory = ExternalRule::newJavaString(env, state.converterDirectory);
    if (directory != nullptr) env->CallStaticVoidMethod(converter, init, directory);
    const std::string raised = ExternalRule::takeException(env);
    if (directory != nullptr) env->DeleteLocalRef(directory);
    // A failure in init, or in making its argument string, leaves converterClass null, so the next
    // conversion on this thread repeats the whole setup.
    if (!raised.empty()) {
      error = raised;
      ready = false;
    }
  }
  if (ready) {
    entry.converterClass = static_cast<jclass>(env->NewGlobalRef(converter));
    ready = entry.converterClass != nullptr;
    if (!ready)
      error = WithException("can't keep the converter class", ExternalRule::takeException(env));
    // The method IDs stay valid while the class stays loaded, which the global reference held in
    // the entry ensures.
    entry.convertMethod = convert;
    entry.lastErrorMethod = lastError;
  }
  env->DeleteLocalRef(converter);
  return ready;
}

}  // namespace

std::string MultiFormatFileConverter::defaultVMLibraryPath() { return JavaVmLibraryPath(); }

void MultiFormatFileConverter::setJVMPath(const char* vmLibraryPath, const char* converterDirectory,
                                          void* jniEnv) {
  BridgeState& state = State();
  KVLLockGuard guard(state.criticalSection);
  // Null paths become empty, which makes hasPaths false and turns init and release into calls that
  // do nothing.
  state.vmLibraryPath = vmLibraryPath != nullptr ? vmLibraryPath : "";
  state.converterDirectory = converterDirectory != nullptr ? converterDirectory : "";
  // Without an environment only the paths change, and existing entries are kept.
  if (jniEnv == nullptr) return;
  JNIEnv* env = static_cast<JNIEnv*>(jniEnv);
  const std::uint64_t key = CurrentThreadKey();
  auto found = state.threadId2Env.find(key);
  if (found != state.threadId2Env.end()) {
    // Replacing this thread's earlier entry releases its converter class. The new entry has
    // attachedHere false, so release and thread exit leave the handed-in environment alone.
    if (found->second.converterClass != nullptr) env->DeleteGlobalRef(found->second.converterClass);
    state.threadId2Env.erase(found);
  }
  MFFConverterEnv entry;
  entry.env = env;
  state.threadId2Env[key] = entry;
}

int MultiFormatFileConverter::init() {
  BridgeState& state = State();
  KVLLockGuard guard(state.criticalSection);
  // Without both paths nothing is set up, and the call still returns 0.
  if (!state.hasPaths()) return 0;
  const std::uint64_t key = CurrentThreadKey();
  // A thread already in the table, from setJVMPath or an earlier init, keeps its entry, so
  // repeated calls do nothing.
  if (state.threadId2Env.count(key) != 0) return 0;
  MFFConverterEnv entry;
  if (InitJVM(state, &entry.env, &entry.attachedHere) != 0) return -1;
  state.threadId2Env[key] = entry;
  return 0;
}

void MultiFormatFileConverter::release() {
  BridgeState& state = State();
  KVLLockGuard guard(state.criticalSection);
  if (!state.hasPaths()) return;
  auto found = state.threadId2Env.find(CurrentThreadKey());
  // Only entries this code attached are removed; a handed-in environment stays until setJVMPath
  // replaces it.
  if (found == state.threadId2Env.end() || !found->second.attachedHere) return;
  MFFConverterEnv entry = found->second;
  state.threadId2Env.erase(found);
  Dispose(state, entry);
}

bool MultiFormatFileConverter::hasPaths() {
  BridgeState& state = State();
  KVLLockGuard guard(state.criticalSection);
  return state.hasPaths();
}

MultiFormatFileConverter::MultiFormatFileConverter() = default;

MultiFormatFileConverter::~MultiFormatFileConverter() = default;

const char* MultiFormatFileConverter::convertMultiFormatFile(const char* path, int maximumLength,
                                                             std::string& error) {
  // Cleared first so that every early return gives an empty C string, which stays valid until this
  // object's next conversion.
  result_.clear();
  BridgeState& state = State();
  JNIEnv* env = nullptr;
  jclass converter = nullptr;
  jmethodID convert = nullptr;
  jmethodID lastError = nullptr;
  {
    KVLLockGuard guard(state.criticalSection);
    auto found = state.threadId2Env.find(CurrentThreadKey());
    // No entry means neither init nor setJVMPath ran on this thread; the empty result returns with
    // `error` unchanged.
    if (found == state.threadId2Env.end() || found->second.env == nullptr) return result_.c_str();
    MFFConverterEnv& entry = found->second;
    if (entry.converterClass == nullptr && !SetUpConverterClass(state, entry, error)) {
      return result_.c_str();
    }
    // The values are copied out so the lock is released before the Java call, letting conversions
    // on other threads run at the same time.
    env = entry.env;
    converter = entry.converterClass;
    convert = entry.convertMethod;
    lastError = entry.lastErrorMethod;
  }

  // A thread attached here has no Java frame to free its local references.
  if (env->PushLocalFrame(4) != JNI_OK) {
    error = WithException("3rd party tool conversion error", ExternalRule::takeException(env));
    return result_.c_str();
  }
  jstring javaPath = ExternalRule::newJavaString(env, path != nullptr ? path : "");
  std::string raised = ExternalRule::takeException(env);
  jobject text = nullptr;
  if (javaPath != nullptr && raised.empty()) {
    text =
        env->CallStaticObjectMethod(converter, convert, javaPath, static_cast<jint>(maximumLength));
    raised = ExternalRule::takeException(env);
  }
  // An empty text, whether null or of length zero, counts as failure just as an exception does.
  if (raised.empty()) result_ = ExternalRule::toUtf8(env, static_cast<jstring>(text));
  if (result_.empty()) {
    if (raised.empty()) {
      // getLastError is asked only when the conversion call itself raised nothing.
      jobject why = env->CallStaticObjectMethod(converter, lastError);
      raised = ExternalRule::takeException(env);
      error = raised.empty() ? ExternalRule::toUtf8(env, static_cast<jstring>(why)) : raised;
    } else {
      error = raised;
    }
    // Guarantees that every failure ends with a non-empty error.
    if (error.empty()) error = "3rd party tool conversion error";
  }
  // Popping frees javaPath, text and why; result_ already holds a C++ copy of the text.
  env->PopLocalFrame(nullptr);
  return result_.c_str();
}

}  // namespace PEMB
