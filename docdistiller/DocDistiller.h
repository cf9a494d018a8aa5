// PEMB::DocDistiller: turns a document file into text; the one class that
// libDocDistiller exports.
//
// Office documents, PDF files, mail files and HTML pages (file kinds 1, 2 and
// 4) go through the Java converter class and come back as UTF-8 text that
// starts with a byte-order mark; every other file (kinds 0 and 3) is read as
// it is, and on request its encoding is detected and the text converted to
// UTF-8.
//
// Java conversions need a Java environment on the calling thread: the one
// handed in with setJVMPath, or one that filterFileInitialize gets once
// setJVMPath has named the VM library and the converter directory. Call
// filterFileInitialize on each thread before its first conversion and
// filterFileUninitialize on it at the end. That state is process-wide and
// shared by every object.
//
// Thread-safety: conversions may run on several threads at once, each with
// its own object (an object's encoding converters keep state between the
// bytes they convert).
//
// Files: each is opened once, without waiting on what the name leads to, and
// used only when the open file is a regular file (a FIFO or device put in a
// file's place is refused, never waited on); text is read from that
// descriptor. The Java converter, which opens files by name, gets a link to
// the open file (/proc/self/fd) named like the file, or "file.<extension>"
// for a name that is not ASCII (the VM's locale may not spell it), made in a
// directory of its own under TMPDIR (else /tmp) and removed after the
// conversion.
//
// Results: 0 converted by the Java converter, 1 read as text, -1 failed with
// the reason in `error` ("Can't open input file" for a missing, unreadable
// or not regular file, else the converter's error). Nothing throws except
// std::bad_alloc.
#ifndef PEMB_DOCDISTILLER_DOCDISTILLER_H_
#define PEMB_DOCDISTILLER_DOCDISTILLER_H_

#include <string>

#include "common/Export.h"
#include "common/ICUEncodingConv.h"
#include "common/LanguageIdentifier.h"

namespace PEMB {

class PEMB_EXPORT DocDistiller {
 public:
  // File kinds, by the extension of the path ignoring case.
  enum FileKind {
    KIND_TEXT = 0,    // any other extension, or none: read as text
    KIND_OFFICE = 1,  // eml wpd rtf doc docm docx ppt pptm pptx xls xlsm xlsx
    KIND_PDF = 2,     // pdf
    KIND_NOTES = 3,   // nsf: read as text
    KIND_HTML = 4,    // htm html
  };

  DocDistiller();
  ~DocDistiller();
  DocDistiller(const DocDistiller&) = delete;
  DocDistiller& operator=(const DocDistiller&) = delete;

  static int getFileKind(const std::string& path);

  // Always true: some file kinds need the Java runtime.
  bool isRequiredJVM() const;

  // Names the VM library and the converter directory (whose jar files make
  // up the converter's class path) for the whole process; a non-null
  // `jniEnv` (the caller's JNIEnv*) becomes the calling thread's environment.
  void setJVMPath(const char* vmLibraryPath, const char* converterDirectory, void* jniEnv);
  // Gives the calling thread a Java environment (attaching it to a running
  // VM or creating one) once setJVMPath has set both paths. Returns 0.
  static int filterFileInitialize();
  // Gives back the environment filterFileInitialize attached; the argument is
  // not used.
  static void filterFileUninitialize(int unused);

  // The text of the file in `text`; `error` is emptied first. A Java
  // conversion succeeds (0) only with 12 bytes of text or more, byte-order
  // mark included; its tabs become ". ".
  int filterFile(const std::string& path, std::string& text, std::string& error);

  // As filterFile, with text read as it is converted to UTF-8. `encodingId`
  // names its encoding (-2: detect it from markup or a byte-order mark,
  // taking `defaultEncodingId` when that finds none); `usedEncodingId` tells
  // which was used (229 for Java conversions). A text whose encoding cannot
  // be converted gives -1. A failed conversion still sets `usedEncodingId`
  // as a text read would, and leaves `text` as filterFile gave it.
  int filterFileToUTF8(const std::string& path, std::string& text, std::string& error,
                       int encodingId, int defaultEncodingId, int& usedEncodingId);

  // The two conversions above written to `outputPath`: the result of the
  // write (0, or -1 when the file cannot be written) after a successful
  // conversion; otherwise the conversion's -1, and nothing is written.
  int filterFileToFile(const std::string& path, const std::string& outputPath, std::string& error);
  int filterFileToUTF8File(const std::string& path, const std::string& outputPath,
                           std::string& error, int encodingId, int defaultEncodingId,
                           int& usedEncodingId);

  // As filterFileToUTF8, on the file open on `descriptor` (as openRegularFile
  // gives it; the caller closes it): only that file is read, and `path` only
  // gives its kind and names it in errors.
  int filterOpenFileToUTF8(int descriptor, const std::string& path, std::string& text,
                           std::string& error, int encodingId, int defaultEncodingId,
                           int& usedEncodingId);

 private:
  LanguageIdentifier languageIdentifier_;
  ICUEncodingConv encodingConverter_;
};

}  // namespace PEMB

#endif  // PEMB_DOCDISTILLER_DOCDISTILLER_H_
