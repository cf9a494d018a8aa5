// MultiFormatFileConverter: the bridge from libDocDistiller to the Java
// converter class of the same name, run in a Java VM over JNI.
//
// Process-wide state, shared by every object and guarded by one recursive
// lock: the path of the VM library and the converter directory (set only by
// setJVMPath), the opened VM library and the Java VM, and one Java
// environment per thread. A thread gets its environment from setJVMPath (the
// caller's) or from init (this library attaches the thread to a running VM,
// or creates the VM); release gives back only what init attached. A thread's
// entry dies with the thread: a later thread never inherits it, even when the
// system hands it the same thread id.
//
// A converter object belongs to the thread that made it and serves one
// conversion at a time; the text it returns stays valid until the next
// conversion on it or its destruction. Calls into the Java class run outside
// the lock, so threads convert at once. Failures are reported by results and
// error texts; nothing throws except std::bad_alloc.
#ifndef PEMB_DOCDISTILLER_MULTIFORMATFILECONVERTER_H_
#define PEMB_DOCDISTILLER_MULTIFORMATFILECONVERTER_H_

#include <cstddef>
#include <string>

namespace PEMB {

// Binary name of the Java converter class, and the same with slashes.
extern const char* const kConverterClassName;
extern const char* const kConverterClassPath;

class MultiFormatFileConverter {
 public:
  // Keeps both paths (null counts as empty). A non-null `jniEnv` (a JNIEnv*
  // of the calling thread) becomes the thread's environment, replacing any
  // entry the thread had; this library never detaches it.
  static void setJVMPath(const char* vmLibraryPath, const char* converterDirectory, void* jniEnv);

  // Gives the calling thread a Java environment when both paths are set and
  // it has none: 0 on success or when nothing was to be done, -1 when no VM
  // can be had.
  static int init();

  // Detaches the calling thread when init attached it, and forgets its entry.
  static void release();

  // True once setJVMPath has given both paths.
  static bool hasPaths();

  // Where the VM library is looked for before setJVMPath: on macOS
  // "libjli.dylib"; elsewhere the JDK's libjvm.so under $JAVA_HOME, else
  // under the JDK whose "java" is first on PATH, else "libjvm.so" for the
  // dynamic loader to find.
  static std::string defaultVMLibraryPath();

  MultiFormatFileConverter();
  ~MultiFormatFileConverter();
  MultiFormatFileConverter(const MultiFormatFileConverter&) = delete;
  MultiFormatFileConverter& operator=(const MultiFormatFileConverter&) = delete;

  // The UTF-8 text of the file, at most `maximumLength` UTF-16 units of it,
  // or the empty text on failure. On failure `error` gets the reason: a
  // set-up error, the text of a Java exception, the converter's
  // getLastError(), else "3rd party tool conversion error". On a thread
  // without a Java environment the result is empty and `error` unchanged.
  const char* convertMultiFormatFile(const char* path, int maximumLength, std::string& error);

  // Bytes of the last result; it may hold zero bytes (U+0000).
  std::size_t resultLength() const { return result_.size(); }

 private:
  std::string result_;
};

}  // namespace PEMB

#endif  // PEMB_DOCDISTILLER_MULTIFORMATFILECONVERTER_H_
