#include "docdistiller/DocDistiller.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <memory>

#include "common/FileUtil.h"
#include "common/LanguageEncoding.h"
#include "common/StringUtil.h"
#include "docdistiller/MultiFormatFileConverter.h"

namespace PEMB {

namespace {

const char kCantOpenInputFile[] = "Can't open input file";
const char kUtf8ByteOrderMark[] = "\xEF\xBB\xBF";
// Below this many bytes, byte-order mark included, a conversion found no text.
const size_t kMinimumConvertedLength = 12;
// The converter may give up to three UTF-16 units per byte of the file.
const long kLengthPerByte = 3;

struct ExtensionKind {
  const char* extension;
  int kind;
};

const ExtensionKind kExtensionKinds[] = {
    {"eml", DocDistiller::KIND_OFFICE},  {"wpd", DocDistiller::KIND_OFFICE},
    {"rtf", DocDistiller::KIND_OFFICE},  {"doc", DocDistiller::KIND_OFFICE},
    {"docm", DocDistiller::KIND_OFFICE}, {"docx", DocDistiller::KIND_OFFICE},
    {"ppt", DocDistiller::KIND_OFFICE},  {"pptm", DocDistiller::KIND_OFFICE},
    {"pptx", DocDistiller::KIND_OFFICE}, {"xls", DocDistiller::KIND_OFFICE},
    {"xlsm", DocDistiller::KIND_OFFICE}, {"xlsx", DocDistiller::KIND_OFFICE},
    {"pdf", DocDistiller::KIND_PDF},     {"nsf", DocDistiller::KIND_NOTES},
    {"htm", DocDistiller::KIND_HTML},    {"html", DocDistiller::KIND_HTML},
};

// size × 3 without overflowing the int that the Java method takes.
int MaximumLength(long size) {
  if (size <= 0) return 0;
  if (size > INT_MAX / kLengthPerByte) return INT_MAX;
  return static_cast<int>(size * kLengthPerByte);
}

// The byte-order marks the encoding detection reports by ids that the
// encoding table does not name as supported; ICU reads them all.
std::string EncodingName(int encodingId) {
  switch (encodingId) {
    case ENCODING_UTF_16BE:
      return "utf-16be";
    case ENCODING_UTF_16LE:
      return "utf-16le";
    case ENCODING_ISO_10646_UCS_4:
      return "utf-32be";
    default:
      return getEncodingNameFromId(encodingId);
  }
}

// The to-file forms: a failed conversion writes nothing.
int WriteConverted(int result, const std::string& text, const std::string& outputPath,
                   std::string& error) {
  if (result < 0) return result;
  if (writeFile(outputPath, text) != 0) {
    error = "Can't open output file";
    return -1;
  }
  return 0;
}

bool HasNonAscii(const std::string& text) {
  for (unsigned char c : text) {
    if (c >= 0x80) return true;
  }
  return false;
}

bool SameFile(const struct stat& open, const char* path) {
  struct stat named;
  return ::stat(path, &named) == 0 && named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

// The Java converter opens files by name, and reads a file's kind from that
// name. It is handed a link, named like the file, in a directory of its own
// under TMPDIR (else /tmp), removed after the conversion; the link leads to
// /proc/self/fd/N, the file already open and checked here, so whatever
// happens to the file's own name meanwhile, the converter reads what was
// checked. Without /proc the link leads to the file's resolved path, checked
// to be the open file once more. A name with other than ASCII characters
// becomes "file.<extension>": the VM, started under the C locale, could not
// spell it. The converter's errors name the file itself.
class ConverterInput {
 public:
  ConverterInput(int descriptor, const struct stat& info, const std::string& path,
                 const char* extension)
      : path_(path) {
    std::string target = "/proc/self/fd/" + std::to_string(descriptor);
    if (!SameFile(info, target.c_str())) target = resolvedPathOf(descriptor, path);
    if (target.empty()) return;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        buildCompletePath(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp", "docdistiller-XXXXXX");
    if (!HasNonAscii(pattern) && ::mkdtemp(&pattern[0]) != nullptr) {
      directory_ = pattern;
      std::string name = path.substr(path.rfind('/') + 1);
      if (HasNonAscii(name)) name = std::string("file.") + extension;
      const std::string link = buildCompletePath(directory_, name);
      if (::symlink(target.c_str(), link.c_str()) == 0) link_ = link;
    }
    // Without a link the converter gets the file's own name, while it still
    // leads to the open file.
    usable_ = !link_.empty() || !resolvedPathOf(descriptor, path).empty();
  }

  ~ConverterInput() {
    if (!link_.empty()) ::unlink(link_.c_str());
    if (!directory_.empty()) ::rmdir(directory_.c_str());
  }

  ConverterInput(const ConverterInput&) = delete;
  ConverterInput& operator=(const ConverterInput&) = delete;

  // False when no name leads to the open file (it was moved or replaced).
  bool usable() const { return usable_; }
  // The name to hand to the converter: the link, or the file's own name
  // when no link could be made.
  const std::string& path() const { return link_.empty() ? path_ : link_; }

  // The converter's error about the link, told about the file.
  void nameTheFile(std::string& error) const {
    if (!link_.empty()) xt::StringUtil::findandreplace(error, link_, path_);
  }

 private:
  const std::string& path_;
  std::string directory_;
  std::string link_;
  bool usable_ = false;
};

// The conversion of the file open on `descriptor`; `path` gives its kind and
// names it in errors.
int ConvertOpenFile(int descriptor, const std::string& path, std::string& text,
                    std::string& error) {
  error.clear();
  text.clear();
  struct stat info;
  if (descriptor < 0 || ::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
    error = kCantOpenInputFile;
    return -1;
  }
  const int kind = DocDistiller::getFileKind(path);
  if (kind == DocDistiller::KIND_TEXT || kind == DocDistiller::KIND_NOTES) {
    if (!readOpenFile(descriptor, text, static_cast<unsigned long>(info.st_size))) {
      text.clear();
      error = kCantOpenInputFile;
      return -1;
    }
    return 1;
  }

  const ConverterInput input(descriptor, info, path, getExtension(path.c_str()));
  if (!input.usable()) {
    error = kCantOpenInputFile;
    return -1;
  }
  text = kUtf8ByteOrderMark;
  MultiFormatFileConverter converter;
  const char* converted =
      converter.convertMultiFormatFile(input.path().c_str(), MaximumLength(info.st_size), error);
  input.nameTheFile(error);
  text.append(converted, converter.resultLength());
  if (text.size() == sizeof kUtf8ByteOrderMark - 1) return -1;
  xt::StringUtil::findandreplace(text, "\t", ". ");
  return text.size() >= kMinimumConvertedLength ? 0 : -1;
}

// The text of a conversion that gave `result`, read as text in the encoding
// of `usedEncodingId` (detected when it is ENCODING_AUTO), made UTF-8.
int ToUtf8(int result, std::string& text, std::string& error, int defaultEncodingId,
           int& usedEncodingId, LanguageIdentifier& identifier, ICUEncodingConv& converter) {
  if (result == 0) {
    usedEncodingId = ENCODING_UTF_8;
    return result;
  }
  if (usedEncodingId == ENCODING_AUTO) {
    usedEncodingId = ENCODING_UNKNOWN;
    int language = 0;
    identifier.getTextProperties(text, language, usedEncodingId, true);
  }
  // A declared encoding that is not supported must not wipe the text.
  if (usedEncodingId == ENCODING_UNKNOWN || usedEncodingId == ENCODING_UNSUPPORTED) {
    usedEncodingId = defaultEncodingId;
  }
  // A failure still tells the encoding it was taken for; what little text it
  // left (a byte-order mark and a few converted bytes) is not re-encoded.
  if (result < 0 || usedEncodingId == ENCODING_UTF_8) return result;
  const std::string name = EncodingName(usedEncodingId);
  if (name == "unknown" || name == "unsupported") {
    error = "Unsupported encoding id " + std::to_string(usedEncodingId);
    text.clear();
    return -1;
  }
  if (text.empty()) return result;
  if (text.size() > static_cast<size_t>(INT_MAX)) {
    error = "Input file too large to convert";
    text.clear();
    return -1;
  }
  std::unique_ptr<char[]> converted(
      converter.convertToUTF8(name.c_str(), text.data(), static_cast<int>(text.size()), 4));
  text = converted.get();
  return result;
}

}  // namespace

DocDistiller::DocDistiller() = default;

DocDistiller::~DocDistiller() = default;

int DocDistiller::getFileKind(const std::string& path) {
  const char* extension = getExtension(path.c_str());
  if (extension == nullptr || *extension == '\0') return KIND_TEXT;
  for (const ExtensionKind& entry : kExtensionKinds) {
    if (xt::StringUtil::equalsIgnoringCase(extension, entry.extension)) return entry.kind;
  }
  return KIND_TEXT;
}

bool DocDistiller::isRequiredJVM() const { return true; }

void DocDistiller::setJVMPath(const char* vmLibraryPath, const char* converterDirectory,
                              void* jniEnv) {
  MultiFormatFileConverter::setJVMPath(vmLibraryPath, converterDirectory, jniEnv);
}

int DocDistiller::filterFileInitialize() {
  MultiFormatFileConverter::init();
  return 0;
}

void DocDistiller::filterFileUninitialize(int) { MultiFormatFileConverter::release(); }

int DocDistiller::filterFile(const std::string& path, std::string& text, std::string& error) {
  // A file that cannot be opened is refused by ConvertOpenFile.
  const ScopedDescriptor file(openRegularFile(path));
  return ConvertOpenFile(file.get(), path, text, error);
}

int DocDistiller::filterFileToUTF8(const std::string& path, std::string& text, std::string& error,
                                   int encodingId, int defaultEncodingId, int& usedEncodingId) {
  const ScopedDescriptor file(openRegularFile(path));
  return filterOpenFileToUTF8(file.get(), path, text, error, encodingId, defaultEncodingId,
                              usedEncodingId);
}

int DocDistiller::filterOpenFileToUTF8(int descriptor, const std::string& path, std::string& text,
                                       std::string& error, int encodingId, int defaultEncodingId,
                                       int& usedEncodingId) {
  usedEncodingId = encodingId;
  const int result = ConvertOpenFile(descriptor, path, text, error);
  return ToUtf8(result, text, error, defaultEncodingId, usedEncodingId, languageIdentifier_,
                encodingConverter_);
}

int DocDistiller::filterFileToFile(const std::string& path, const std::string& outputPath,
                                   std::string& error) {
  std::string text;
  const int result = filterFile(path, text, error);
  return WriteConverted(result, text, outputPath, error);
}

int DocDistiller::filterFileToUTF8File(const std::string& path, const std::string& outputPath,
                                       std::string& error, int encodingId, int defaultEncodingId,
                                       int& usedEncodingId) {
  std::string text;
  const int result =
      filterFileToUTF8(path, text, error, encodingId, defaultEncodingId, usedEncodingId);
  return WriteConverted(result, text, outputPath, error);
}

}  // namespace PEMB
