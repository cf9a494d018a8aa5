// The stand-in host's Java environment in a real Java VM: one VM per
// process, shared with a VM that is already running, an environment per
// thread, nested holds and detaching, the VM options, and the refusals. CTest
// runs each test in a process of its own, so each starts without a VM.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <jni.h>
#include <signal.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/morvext/MORVEXT.h"
#include "platform/morvext/StandInHost.h"
#include "testsupport/SignalsAtStart.h"

namespace {

using morvext::StandInHost;

const char kJvmLibrary[] = PEMB_TEST_JVM_LIBRARY;

typedef jint (*GetCreatedJavaVMsFunction)(JavaVM**, jsize, jsize*);
typedef jint (*CreateJavaVMFunction)(JavaVM**, void**, void*);

int Get(StandInHost& host, void** environment) {
  int detail = -1;
  const int result = host.node()->getJavaEnvironment(host.node()->handle, environment, "", &detail);
  EXPECT_EQ(detail, 0);
  return result;
}

int Release(StandInHost& host, void* environment) {
  int detail = -1;
  const int result = host.node()->releaseJavaEnvironment(host.node()->handle, environment, &detail);
  EXPECT_EQ(detail, 0);
  return result;
}

// The VMs the process runs, as the VM library it has loaded counts them.
jsize RunningVms() {
  void* library = dlopen("libjvm.so", RTLD_NOW | RTLD_NOLOAD);
  if (library == nullptr) return 0;
  auto getCreated =
      reinterpret_cast<GetCreatedJavaVMsFunction>(dlsym(library, "JNI_GetCreatedJavaVMs"));
  JavaVM* vms[4] = {};
  jsize count = 0;
  if (getCreated == nullptr || getCreated(vms, 4, &count) != JNI_OK) count = -1;
  dlclose(library);
  return count;
}

JNIEnv* Jni(void* environment) { return static_cast<JNIEnv*>(environment); }

JavaVM* VmOf(void* environment) {
  JavaVM* vm = nullptr;
  return Jni(environment)->GetJavaVM(&vm) == JNI_OK ? vm : nullptr;
}

// The calling thread's environment in `vm`; null when the thread is not attached.
void* ThreadEnvironment(JavaVM* vm) {
  void* environment = nullptr;
  return vm->GetEnv(&environment, JNI_VERSION_1_8) == JNI_OK ? environment : nullptr;
}

// Whether JNI calls work through `environment` on the calling thread.
bool Works(void* environment) {
  JNIEnv* env = Jni(environment);
  jclass type = env->FindClass("java/lang/String");
  const bool works = type != nullptr && !env->ExceptionCheck();
  env->ExceptionClear();
  if (type != nullptr) env->DeleteLocalRef(type);
  return works;
}

// A global reference to the calling thread's java.lang.Thread.
jobject CurrentJavaThread(JNIEnv* env) {
  jclass type = env->FindClass("java/lang/Thread");
  jmethodID current = env->GetStaticMethodID(type, "currentThread", "()Ljava/lang/Thread;");
  jobject thread = env->CallStaticObjectMethod(type, current);
  jobject global = env->NewGlobalRef(thread);
  env->DeleteLocalRef(thread);
  env->DeleteLocalRef(type);
  return global;
}

bool IsAlive(JNIEnv* env, jobject thread) {
  jclass type = env->FindClass("java/lang/Thread");
  jmethodID isAlive = env->GetMethodID(type, "isAlive", "()Z");
  const bool alive = env->CallBooleanMethod(thread, isAlive) == JNI_TRUE;
  env->DeleteLocalRef(type);
  return alive;
}

// The journal's entries for the Java environment, as "function=result".
std::vector<std::string> JavaCalls(const StandInHost& host) {
  std::vector<std::string> calls;
  for (const morvext::Call& call : host.journal()) {
    if (call.function.find("JavaEnvironment") != std::string::npos) {
      calls.push_back(call.function + "=" + std::to_string(call.result));
    }
  }
  return calls;
}

void StopHandler(int) {}

// A VM made for a node leaves the program's requests to stop as they were:
// those it handles keep its handler, the ignored stay ignored, the others at
// their default, so that a stop still runs the program's own clean-up.
TEST(MorvextJava, TheVmLeavesTheProgramsStopSignalsAlone) {
  ASSERT_EQ(RunningVms(), 0);
  const std::vector<std::pair<int, pemb_test::SignalHandler>> handlers = {
      {SIGINT, StopHandler}, {SIGTERM, StopHandler}, {SIGHUP, SIG_IGN}, {SIGQUIT, SIG_DFL}};
  const pemb_test::ScopedSignalActions start(handlers);
  StandInHost host;
  void* environment = nullptr;
  ASSERT_EQ(Get(host, &environment), 0) << host.javaError;
  for (const auto& [number, handler] : handlers) {
    EXPECT_EQ(pemb_test::HandlerOf(number), handler) << "signal " << number;
  }
  EXPECT_EQ(Release(host, environment), 0);
}

TEST(MorvextJava, GivesEachThreadOneWorkingEnvironmentOfOneVm) {
  ASSERT_EQ(RunningVms(), 0);
  StandInHost host;
  StandInHost other;
  // The JDK's library, found without being named.
  ASSERT_EQ(::access(host.javaVmLibrary.c_str(), F_OK), 0) << host.javaVmLibrary;

  void* first = nullptr;
  ASSERT_EQ(Get(host, &first), 0) << host.javaError;
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(Works(first));
  JavaVM* vm = VmOf(first);
  // A node names the VM library by its bare name and gets the loaded one.
  void* byName = dlopen("libjvm.so", RTLD_NOW | RTLD_NOLOAD);
  EXPECT_NE(byName, nullptr);
  if (byName != nullptr) dlclose(byName);

  // Another call on the thread, from any host, nests in the first.
  void* second = nullptr;
  ASSERT_EQ(Get(other, &second), 0);
  EXPECT_EQ(second, first);
  EXPECT_EQ(RunningVms(), 1);
  EXPECT_EQ(Release(other, second), 0);
  EXPECT_EQ(ThreadEnvironment(vm), first) << "detached while a call still held it";
  EXPECT_EQ(Release(host, first), 0);
  EXPECT_EQ(ThreadEnvironment(vm), nullptr) << "still attached after the last release";
  EXPECT_EQ(Release(host, first), 2);

  // Released, the environment can be had again from the same VM.
  void* again = nullptr;
  ASSERT_EQ(Get(host, &again), 0) << host.javaError;
  EXPECT_TRUE(Works(again));
  EXPECT_EQ(VmOf(again), vm);
  EXPECT_EQ(RunningVms(), 1);
  EXPECT_EQ(Release(host, again), 0);

  EXPECT_EQ(JavaCalls(host),
            (std::vector<std::string>{"getJavaEnvironment=0", "releaseJavaEnvironment=0",
                                      "releaseJavaEnvironment=2", "getJavaEnvironment=0",
                                      "releaseJavaEnvironment=0"}));
}

TEST(MorvextJava, GivesASecondThreadItsOwnEnvironmentAndDetachesItWhenDone) {
  StandInHost host;
  void* mainEnvironment = nullptr;
  ASSERT_EQ(Get(host, &mainEnvironment), 0) << host.javaError;
  JavaVM* vm = VmOf(mainEnvironment);

  void* threadEnvironment = nullptr;
  void* seenByVm = nullptr;
  bool works = false;
  int released = -1;
  void* afterRelease = &released;
  std::thread([&] {
    if (Get(host, &threadEnvironment) != 0) return;
    seenByVm = ThreadEnvironment(vm);
    works = Works(threadEnvironment);
    released = Release(host, threadEnvironment);
    afterRelease = ThreadEnvironment(vm);
  }).join();
  ASSERT_NE(threadEnvironment, nullptr) << host.javaError;
  EXPECT_NE(threadEnvironment, mainEnvironment);
  EXPECT_EQ(seenByVm, threadEnvironment);
  EXPECT_TRUE(works);
  EXPECT_EQ(released, 0);
  EXPECT_EQ(afterRelease, nullptr) << "the thread stayed attached after its release";

  // A thread that ends still holding its environment leaves the VM with it.
  jobject javaThread = nullptr;
  std::thread([&] {
    void* environment = nullptr;
    if (Get(host, &environment) == 0) javaThread = CurrentJavaThread(Jni(environment));
  }).join();
  ASSERT_NE(javaThread, nullptr) << host.javaError;
  JNIEnv* env = Jni(mainEnvironment);
  EXPECT_FALSE(IsAlive(env, javaThread));
  env->DeleteGlobalRef(javaThread);

  // Another thread's environment is not the calling thread's to release.
  EXPECT_EQ(Release(host, threadEnvironment), 2);
  EXPECT_EQ(Release(host, mainEnvironment), 0);
  EXPECT_EQ(RunningVms(), 1);
}

TEST(MorvextJava, JoinsTheVmAlreadyRunningAndLeavesItsThreadsAttached) {
  void* library = dlopen(kJvmLibrary, RTLD_NOW);
  ASSERT_NE(library, nullptr) << dlerror();
  auto create = reinterpret_cast<CreateJavaVMFunction>(dlsym(library, "JNI_CreateJavaVM"));
  ASSERT_NE(create, nullptr);
  JavaVMInitArgs arguments{};
  arguments.version = JNI_VERSION_1_8;
  JavaVM* vm = nullptr;
  void* ownEnvironment = nullptr;
  ASSERT_EQ(create(&vm, &ownEnvironment, &arguments), JNI_OK);

  // Named by another path, the library already loaded serves.
  StandInHost host;
  host.javaVmLibrary = "/elsewhere/jdk/lib/server/libjvm.so";
  void* environment = nullptr;
  ASSERT_EQ(Get(host, &environment), 0) << host.javaError;
  EXPECT_EQ(environment, ownEnvironment);
  EXPECT_EQ(RunningVms(), 1);
  EXPECT_EQ(Release(host, environment), 0);
  EXPECT_EQ(ThreadEnvironment(vm), ownEnvironment) << "detached a thread the host did not attach";

  JavaVM* threadVm = nullptr;
  void* afterRelease = &threadVm;
  std::thread([&] {
    void* threadEnvironment = nullptr;
    if (Get(host, &threadEnvironment) != 0) return;
    threadVm = VmOf(threadEnvironment);
    Release(host, threadEnvironment);
    afterRelease = ThreadEnvironment(vm);
  }).join();
  EXPECT_EQ(threadVm, vm) << host.javaError;
  EXPECT_EQ(afterRelease, nullptr);
}

TEST(MorvextJava, StartsTheVmWithTheHostsOptions) {
  StandInHost host;
  host.javaOptions = {"-Dpemb.standin.probe=on", "-Xmx96m"};
  void* environment = nullptr;
  ASSERT_EQ(Get(host, &environment), 0) << host.javaError;
  JNIEnv* env = Jni(environment);
  jclass system = env->FindClass("java/lang/System");
  jmethodID property =
      env->GetStaticMethodID(system, "getProperty", "(Ljava/lang/String;)Ljava/lang/String;");
  jstring name = env->NewStringUTF("pemb.standin.probe");
  auto value = static_cast<jstring>(env->CallStaticObjectMethod(system, property, name));
  ASSERT_NE(value, nullptr);
  const char* text = env->GetStringUTFChars(value, nullptr);
  EXPECT_STREQ(text, "on");
  env->ReleaseStringUTFChars(value, text);
  EXPECT_EQ(Release(host, environment), 0);
}

TEST(MorvextJava, RefusesWithoutStartingAVm) {
  struct Case {
    const char* name;
    std::function<void(StandInHost&)> set;
    bool nullOut;  // the node passes no place for the environment
    int result;
    const char* error;  // in javaError
  };
  const Case cases[] = {
      {"refused by the host", [](StandInHost& h) { h.failFunction("getJavaEnvironment", 7); },
       false, 7, ""},
      {"refused with 1", [](StandInHost& h) { h.failFunction("getJavaEnvironment", 1); }, false, 1,
       ""},
      {"missing VM library", [](StandInHost& h) { h.javaVmLibrary = "/nonexistent/libjvm.so"; },
       false, 1, "/nonexistent/libjvm.so"},
      {"not a VM library", [](StandInHost& h) { h.javaVmLibrary = "libm.so.6"; }, false, 1,
       "not a Java VM library"},
      {"no place for the environment", [](StandInHost&) {}, true, 2, ""},
  };
  for (const Case& c : cases) {
    StandInHost host;
    c.set(host);
    void* environment = nullptr;
    EXPECT_EQ(Get(host, c.nullOut ? nullptr : &environment), c.result) << c.name;
    EXPECT_EQ(environment, nullptr) << c.name;
    EXPECT_NE(host.javaError.find(c.error), std::string::npos) << c.name << ": " << host.javaError;
    EXPECT_EQ(JavaCalls(host),
              std::vector<std::string>{"getJavaEnvironment=" + std::to_string(c.result)})
        << c.name;
    EXPECT_EQ(Release(host, environment), 2) << c.name;
  }
  EXPECT_EQ(RunningVms(), 0);
}

}  // namespace
