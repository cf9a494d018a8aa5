/*
 * Bridges C++ and Java through JNI: it converts text between UTF-8 and Java strings with ICU's
 * substituting converters, turns a pending Java exception into text, builds a URL class path from
 * a directory listing, and wraps a URLClassLoader over that class path. Each routine that makes
 * several JNI calls works inside a pushed local frame and pops it on every exit, so only its
 * result survives. ExceptionWatch checks after each call and keeps the first exception's text. The
 * ClassLoader constructor calls buildClassPath, and loadClass then calls the loader's own
 * loadClass through the cached method ID and the global reference.
 */
#include "docdistiller/ExternalRule.h"

#include <unicode/ustring.h>

#include <cctype>
#include <vector>

namespace ExternalRule {

namespace {

// Capacity of the constructor's local frame; the frame is popped with null, so the only thing that
// outlives the constructor is the global reference to the loader.
const jsize kClassLoaderFrame = 8;
// Capacity of buildClassPath's frame; it has to cover the classes, objects and arrays held at
// once, since each loop pass releases its own references.
const jsize kClassPathFrame = 16;
// Put in place of a lone surrogate or a malformed UTF-8 byte by the ICU conversions below.
const UChar32 kReplacement = 0xFFFD;

// Remembers the first Java exception of a series of JNI calls.
class ExceptionWatch {
 public:
  explicit ExceptionWatch(JNIEnv* env) : env_(env) {}
  // True when the last call raised; the exception is cleared and kept.
  bool raised() {
    if (!env_->ExceptionCheck()) return false;
    const std::string text = takeException(env_);
    // Only the first text is kept, so a later raise in a cleanup step does not hide the exception
    // that stopped the work.
    if (text_.empty()) text_ = text;
    return true;
  }
  const std::string& text() const { return text_; }

 private:
  JNIEnv* env_;
  std::string text_;
};

// Compares the last four UTF-16 units with ".jar", ignoring ASCII case; "a.JAR" (5 units) passes,
// while ".jar" itself (4 units) is rejected by the length test.
bool IsJarName(JNIEnv* env, jstring name) {
  const jsize length = env->GetStringLength(name);
  if (length <= 4) return false;
  jchar tail[4];
  env->GetStringRegion(name, length - 4, 4, tail);
  // A failed region read counts as not a jar, and its exception is cleared so the caller's watch
  // does not see it.
  if (env->ExceptionCheck()) {
    env->ExceptionClear();
    return false;
  }
  static const char kJar[] = ".jar";
  for (int i = 0; i < 4; ++i) {
    // Units above 0x7F are rejected before tolower, which only takes values an unsigned char can
    // hold; a non-ASCII unit could never match ".jar" anyway.
    if (tail[i] > 0x7F || std::tolower(tail[i]) != kJar[i]) return false;
  }
  return true;
}

}  // namespace

// The throwable is taken as a local reference and cleared before any further call, because JNI
// allows only exception-handling calls while an exception is pending.
std::string takeException(JNIEnv* env) {
  if (env == nullptr || !env->ExceptionCheck()) return std::string();
  jthrowable thrown = env->ExceptionOccurred();
  env->ExceptionClear();
  std::string text;
  // toString is called through java.lang.Object's method ID, which dispatches virtually to the
  // throwable's own override.
  jclass objectClass = env->FindClass("java/lang/Object");
  if (objectClass != nullptr && thrown != nullptr) {
    jmethodID toString = env->GetMethodID(objectClass, "toString", "()Ljava/lang/String;");
    if (toString != nullptr) {
      jstring description = static_cast<jstring>(env->CallObjectMethod(thrown, toString));
      if (env->ExceptionCheck()) {
        env->ExceptionClear();
      } else {
        text = toUtf8(env, description);
      }
      if (description != nullptr) env->DeleteLocalRef(description);
    }
  }
  // Clears an exception raised by FindClass or GetMethodID, so the function leaves nothing pending
  // whichever step failed.
  if (env->ExceptionCheck()) env->ExceptionClear();
  if (objectClass != nullptr) env->DeleteLocalRef(objectClass);
  if (thrown != nullptr) env->DeleteLocalRef(thrown);
  // A failed or empty toString falls back to a fixed text, so callers can test for emptiness to
  // learn whether anything was pending.
  return text.empty() ? std::string("Java exception") : text;
}

// Copies the UTF-16 units with GetStringRegion and converts them with ICU instead of using
// GetStringUTFChars. That JNI call's modified UTF-8 writes U+0000 as two bytes and a supplementary
// character as two 3-byte surrogates.
std::string toUtf8(JNIEnv* env, jstring text) {
  if (env == nullptr || text == nullptr) return std::string();
  const jsize length = env->GetStringLength(text);
  if (length <= 0) return std::string();
  std::vector<UChar> units(static_cast<size_t>(length));
  env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(units.data()));
  if (env->ExceptionCheck()) {
    env->ExceptionClear();
    return std::string();
  }
  UErrorCode status = U_ZERO_ERROR;
  int32_t needed = 0;
  // Preflight with a null buffer: ICU reports the byte count with U_BUFFER_OVERFLOW_ERROR, the
  // expected status here rather than a failure. For example, "héllo" (5 units) needs 6 bytes.
  u_strToUTF8WithSub(nullptr, 0, &needed, units.data(), length, kReplacement, nullptr, &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::string();
  // The buffer is exactly `needed` bytes with no room for a terminator; ICU then reports a
  // not-terminated warning, which U_FAILURE does not count as failure.
  std::string out(static_cast<size_t>(needed), '\0');
  status = U_ZERO_ERROR;
  u_strToUTF8WithSub(&out[0], needed, &needed, units.data(), length, kReplacement, nullptr,
                     &status);
  if (U_FAILURE(status)) return std::string();
  return out;
}

jstring newJavaString(JNIEnv* env, const std::string& utf8) {
  if (env == nullptr) return nullptr;
  UErrorCode status = U_ZERO_ERROR;
  int32_t needed = 0;
  u_strFromUTF8WithSub(nullptr, 0, &needed, utf8.data(), static_cast<int32_t>(utf8.size()),
                       kReplacement, nullptr, &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return nullptr;
  // One unit more than needed lets ICU terminate the buffer; NewString takes the explicit count,
  // so the terminator does not enter the Java string.
  std::vector<UChar> units(static_cast<size_t>(needed) + 1);
  status = U_ZERO_ERROR;
  u_strFromUTF8WithSub(units.data(), needed + 1, &needed, utf8.data(),
                       static_cast<int32_t>(utf8.size()), kReplacement, nullptr, &status);
  if (U_FAILURE(status)) return nullptr;
  return env->NewString(reinterpret_cast<const jchar*>(units.data()), needed);
}

// Everything is made inside one local frame. PopLocalFrame(result) frees all of it and hands the
// result back as a new reference in the caller's frame, or null when the work stopped early.
jobjectArray buildClassPath(JNIEnv* env, const char* directory, std::string* exceptionText) {
  if (env == nullptr || directory == nullptr) return nullptr;
  if (env->PushLocalFrame(kClassPathFrame) != JNI_OK) {
    const std::string text = takeException(env);
    if (exceptionText != nullptr) *exceptionText = text;
    return nullptr;
  }
  ExceptionWatch watch(env);
  jobjectArray result = nullptr;
  do {
    jclass fileClass = env->FindClass("java/io/File");
    if (watch.raised() || fileClass == nullptr) break;
    jclass uriClass = env->FindClass("java/net/URI");
    if (watch.raised() || uriClass == nullptr) break;
    jclass urlClass = env->FindClass("java/net/URL");
    if (watch.raised() || urlClass == nullptr) break;
    jmethodID fileOfPath = env->GetMethodID(fileClass, "<init>", "(Ljava/lang/String;)V");
    if (watch.raised() || fileOfPath == nullptr) break;
    jmethodID fileInDirectory =
        env->GetMethodID(fileClass, "<init>", "(Ljava/io/File;Ljava/lang/String;)V");
    if (watch.raised() || fileInDirectory == nullptr) break;
    jmethodID getAbsoluteFile = env->GetMethodID(fileClass, "getAbsoluteFile", "()Ljava/io/File;");
    if (watch.raised() || getAbsoluteFile == nullptr) break;
    jmethodID list = env->GetMethodID(fileClass, "list", "()[Ljava/lang/String;");
    if (watch.raised() || list == nullptr) break;
    jmethodID toURI = env->GetMethodID(fileClass, "toURI", "()Ljava/net/URI;");
    if (watch.raised() || toURI == nullptr) break;
    jmethodID toURL = env->GetMethodID(uriClass, "toURL", "()Ljava/net/URL;");
    if (watch.raised() || toURL == nullptr) break;

    jstring path = newJavaString(env, directory);
    if (watch.raised() || path == nullptr) break;
    jobject given = env->NewObject(fileClass, fileOfPath, path);
    if (watch.raised() || given == nullptr) break;
    // The absolute File is both listed and used as the parent of every jar entry, so each URL is
    // absolute whatever the working directory.
    jobject absolute = env->CallObjectMethod(given, getAbsoluteFile);
    if (watch.raised() || absolute == nullptr) break;
    // File.list gives null for a path that is not a readable directory; that ends the work with a
    // null result and no exception text.
    jobjectArray names = static_cast<jobjectArray>(env->CallObjectMethod(absolute, list));
    if (watch.raised() || names == nullptr) break;

    const jsize count = env->GetArrayLength(names);
    // Room for every entry plus one for the directory. With a.jar, b.jar and notes.txt, count is
    // 3, the array holds 4 slots and `made` ends at 3 (two jars and then the directory).
    jobjectArray urls = env->NewObjectArray(count + 1, urlClass, nullptr);
    if (watch.raised() || urls == nullptr) break;
    jsize made = 0;
    bool others = false;
    bool failed = false;
    // Each entry releases its references at once: a directory may hold more
    // entries than the frame has room for.
    for (jsize i = 0; i < count && !failed; ++i) {
      jstring name = static_cast<jstring>(env->GetObjectArrayElement(names, i));
      if (watch.raised()) {
        failed = true;
        break;
      }
      // Any entry that is not a jar, whether a subdirectory or another file, makes the directory's
      // own URL follow the jars.
      if (name == nullptr || !IsJarName(env, name)) {
        others = true;
        if (name != nullptr) env->DeleteLocalRef(name);
        continue;
      }
      jobject file = env->NewObject(fileClass, fileInDirectory, absolute, name);
      jobject uri =
          (watch.raised() || file == nullptr) ? nullptr : env->CallObjectMethod(file, toURI);
      jobject url =
          (watch.raised() || uri == nullptr) ? nullptr : env->CallObjectMethod(uri, toURL);
      if (watch.raised() || url == nullptr) {
        failed = true;
      } else {
        env->SetObjectArrayElement(urls, made++, url);
        failed = watch.raised();
      }
      if (url != nullptr) env->DeleteLocalRef(url);
      if (uri != nullptr) env->DeleteLocalRef(uri);
      if (file != nullptr) env->DeleteLocalRef(file);
      env->DeleteLocalRef(name);
    }
    if (failed) break;
    if (others) {
      jobject uri = env->CallObjectMethod(absolute, toURI);
      if (watch.raised() || uri == nullptr) break;
      jobject url = env->CallObjectMethod(uri, toURL);
      if (watch.raised() || url == nullptr) break;
      env->SetObjectArrayElement(urls, made++, url);
      if (watch.raised()) break;
    }
    // Copies into an array of exactly `made` URLs, so the result has no null slots.
    jobjectArray cut = env->NewObjectArray(made, urlClass, nullptr);
    if (watch.raised() || cut == nullptr) break;
    for (jsize i = 0; i < made && !failed; ++i) {
      jobject url = env->GetObjectArrayElement(urls, i);
      env->SetObjectArrayElement(cut, i, url);
      failed = watch.raised();
      if (url != nullptr) env->DeleteLocalRef(url);
    }
    if (!failed) result = cut;
  } while (false);
  if (exceptionText != nullptr && !watch.text().empty()) *exceptionText = watch.text();
  return static_cast<jobjectArray>(env->PopLocalFrame(result));
}

// On any failure loader_ stays null, so isValid is false, and exceptionText_ holds the text of a
// Java exception when one was raised.
ClassLoader::ClassLoader(JNIEnv* env, const char* directory)
    : env_(env), loader_(nullptr), loadClassMethod_(nullptr) {
  if (env == nullptr) return;
  if (env->PushLocalFrame(kClassLoaderFrame) != JNI_OK) {
    exceptionText_ = takeException(env);
    return;
  }
  ExceptionWatch watch(env);
  do {
    jclass loaderClass = env->FindClass("java/lang/ClassLoader");
    if (watch.raised() || loaderClass == nullptr) break;
    jclass threadClass = env->FindClass("java/lang/Thread");
    if (watch.raised() || threadClass == nullptr) break;
    jmethodID currentThread =
        env->GetStaticMethodID(threadClass, "currentThread", "()Ljava/lang/Thread;");
    if (watch.raised() || currentThread == nullptr) break;
    jmethodID getContextClassLoader =
        env->GetMethodID(threadClass, "getContextClassLoader", "()Ljava/lang/ClassLoader;");
    if (watch.raised() || getContextClassLoader == nullptr) break;
    jmethodID getSystemClassLoader =
        env->GetStaticMethodID(loaderClass, "getSystemClassLoader", "()Ljava/lang/ClassLoader;");
    if (watch.raised() || getSystemClassLoader == nullptr) break;

    jobject thread = env->CallStaticObjectMethod(threadClass, currentThread);
    if (watch.raised()) break;
    jobject parent =
        thread == nullptr ? nullptr : env->CallObjectMethod(thread, getContextClassLoader);
    if (watch.raised()) break;
    // The system class loader is asked only when the current thread has no context class loader.
    if (parent == nullptr) parent = env->CallStaticObjectMethod(loaderClass, getSystemClassLoader);
    if (watch.raised() || parent == nullptr) break;

    jobject loader = parent;
    if (directory != nullptr && *directory != '\0') {
      std::string classPathError;
      jobjectArray urls = buildClassPath(env, directory, &classPathError);
      // A class-path error is recorded, but the URLClassLoader is still built from whatever `urls`
      // holds, which may be null.
      if (!classPathError.empty()) exceptionText_ = classPathError;
      jclass urlLoaderClass = env->FindClass("java/net/URLClassLoader");
      if (watch.raised() || urlLoaderClass == nullptr) break;
      jmethodID make =
          env->GetMethodID(urlLoaderClass, "<init>", "([Ljava/net/URL;Ljava/lang/ClassLoader;)V");
      if (watch.raised() || make == nullptr) break;
      loader = env->NewObject(urlLoaderClass, make, urls, parent);
      if (watch.raised()) break;
    }
    if (loader == nullptr) break;
    // loadClass is looked up on java.lang.ClassLoader, so the same ID serves a URLClassLoader or
    // the parent loader used directly.
    loadClassMethod_ =
        env->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
    if (watch.raised() || loadClassMethod_ == nullptr) break;
    // A global reference is needed because PopLocalFrame below frees every local reference,
    // `loader` included.
    loader_ = env->NewGlobalRef(loader);
    if (watch.raised()) loader_ = nullptr;
  } while (false);
  // The watch's first exception replaces a class-path error, so exceptionText_ names the step that
  // stopped the constructor.
  if (!watch.text().empty()) exceptionText_ = watch.text();
  env->PopLocalFrame(nullptr);
}

ClassLoader::~ClassLoader() {
  if (loader_ != nullptr && env_ != nullptr) env_->DeleteGlobalRef(loader_);
}

jclass ClassLoader::loadClass(const char* binaryName) {
  if (loader_ == nullptr || binaryName == nullptr) return nullptr;
  jstring name = newJavaString(env_, binaryName);
  if (name == nullptr) {
    exceptionText_ = takeException(env_);
    return nullptr;
  }
  // The found class is a local reference in the caller's current frame, and the caller deletes it.
  jobject found = env_->CallObjectMethod(loader_, loadClassMethod_, name);
  // takeException also clears the exception, so nothing is left pending whether or not the class
  // was found.
  const std::string raised = takeException(env_);
  env_->DeleteLocalRef(name);
  if (!raised.empty()) {
    exceptionText_ = raised;
    if (found != nullptr) env_->DeleteLocalRef(found);
    return nullptr;
  }
  return static_cast<jclass>(found);
}

}  // namespace ExternalRule
