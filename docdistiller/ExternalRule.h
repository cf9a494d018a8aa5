// ExternalRule: loading Java classes from the jar files of a directory, and
// the JNI text helpers of the conversion bridge.
//
// Everything here runs on the calling thread with that thread's JNIEnv and
// leaves no Java exception pending: each JNI call that can raise is checked,
// the exception cleared and its text kept for the caller (exceptionText()).
// Local references made here are released before returning, except the
// result handed to the caller. Nothing throws except std::bad_alloc.
#ifndef PEMB_DOCDISTILLER_EXTERNALRULE_H_
#define PEMB_DOCDISTILLER_EXTERNALRULE_H_

#include <jni.h>

#include <string>

namespace ExternalRule {

// A java.net.URLClassLoader over the class path of a directory (see
// buildClassPath), whose parent is the thread's context class loader, else
// the system class loader; without a directory, that parent itself. The
// object keeps a global reference to the loader and deletes it when
// destroyed; it must be destroyed on a thread attached to the same VM.
class ClassLoader {
 public:
  ClassLoader(JNIEnv* env, const char* directory);
  ~ClassLoader();
  ClassLoader(const ClassLoader&) = delete;
  ClassLoader& operator=(const ClassLoader&) = delete;

  bool isValid() const { return loader_ != nullptr; }

  // The class of that binary name ("a.b.C") as a local reference, or null
  // (invalid loader, class not found: see exceptionText()).
  jclass loadClass(const char* binaryName);

  // The text of the last Java exception raised while setting up or loading;
  // empty when none was.
  const std::string& exceptionText() const { return exceptionText_; }

 private:
  JNIEnv* env_;
  jobject loader_;
  jmethodID loadClassMethod_;
  std::string exceptionText_;
};

// The class path of a directory as a local reference to a java.net.URL[]: the
// URL of every entry whose name is longer than 4 characters and ends in
// ".jar" in any case, in the order of the listing, followed by the URL of the
// directory itself when it holds any other entry. Null on any failure (no
// such directory, a Java exception: its text goes to `exceptionText` when
// given).
jobjectArray buildClassPath(JNIEnv* env, const char* directory,
                            std::string* exceptionText = nullptr);

// When a Java exception is pending: clears it and returns its text (the
// throwable's toString(), e.g. "java.lang.RuntimeException: boom"). Otherwise
// returns the empty text.
std::string takeException(JNIEnv* env);

// The characters of a Java string as real UTF-8 (a character beyond the BMP
// as one 4-byte sequence, U+0000 as a zero byte); a lone surrogate becomes
// U+FFFD. Null gives the empty text.
std::string toUtf8(JNIEnv* env, jstring text);

// A new Java string (local reference) of UTF-8 text; a malformed byte becomes
// U+FFFD. Null when the VM cannot make it (an exception is then pending).
jstring newJavaString(JNIEnv* env, const std::string& utf8);

}  // namespace ExternalRule

#endif  // PEMB_DOCDISTILLER_EXTERNALRULE_H_
