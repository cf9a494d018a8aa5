#include "docdistiller/DocDistiller.h"

#include <fcntl.h>
#include <strings.h>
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

// A file read as text must exist and be readable: an empty text would pass
// for an empty document.
bool CanReadFile(const std::string& path) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return false;
  struct stat info;
  const bool readable = ::fstat(descriptor, &info) == 0 && !S_ISDIR(info.st_mode);
  ::close(descriptor);
  return readable;
}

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

// The Java VM turns file names into bytes in the encoding of the locale it
// started in: under the C locale a name with other than ASCII characters
// cannot be opened. Such a file goes to the converter as a link with an
// ASCII name, in a directory of its own that is removed afterwards; the
// converter's errors name the file itself.
class AsciiNamedLink {
 public:
  AsciiNamedLink(const std::string& path, const char* extension) : path_(path) {
    if (!HasNonAscii(path)) return;
    std::unique_ptr<char, decltype(&std::free)> target(::realpath(path.c_str(), nullptr),
                                                       &std::free);
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        buildCompletePath(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp", "docdistiller-XXXXXX");
    if (target == nullptr || HasNonAscii(pattern) || ::mkdtemp(&pattern[0]) == nullptr) return;
    directory_ = pattern;
    const std::string link = buildCompletePath(directory_, std::string("file.") + extension);
    if (::symlink(target.get(), link.c_str()) == 0) link_ = link;
  }

  ~AsciiNamedLink() {
    if (!link_.empty()) ::unlink(link_.c_str());
    if (!directory_.empty()) ::rmdir(directory_.c_str());
  }

  AsciiNamedLink(const AsciiNamedLink&) = delete;
  AsciiNamedLink& operator=(const AsciiNamedLink&) = delete;

  // The name to hand to the converter.
  const std::string& path() const { return link_.empty() ? path_ : link_; }

  // The converter's error about the link, told about the file.
  void nameTheFile(std::string& error) const {
    if (!link_.empty()) xt::StringUtil::findandreplace(error, link_, path_);
  }

 private:
  static bool HasNonAscii(const std::string& text) {
    for (unsigned char c : text) {
      if (c >= 0x80) return true;
    }
    return false;
  }

  const std::string& path_;
  std::string directory_;
  std::string link_;
};

}  // namespace

DocDistiller::DocDistiller() = default;

DocDistiller::~DocDistiller() = default;

int DocDistiller::getFileKind(const std::string& path) {
  const char* extension = getExtension(path.c_str());
  if (extension == nullptr || *extension == '\0') return KIND_TEXT;
  for (const ExtensionKind& entry : kExtensionKinds) {
    if (strcasecmp(extension, entry.extension) == 0) return entry.kind;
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
  error.clear();
  text.clear();
  const int kind = getFileKind(path);
  if (kind == KIND_TEXT || kind == KIND_NOTES) {
    if (!CanReadFile(path)) {
      error = kCantOpenInputFile;
      return -1;
    }
    readFile(path, text, 0, false);
    return 1;
  }

  const long size = fileSize(path.c_str());
  if (size < 0) {
    error = kCantOpenInputFile;
    return -1;
  }
  text = kUtf8ByteOrderMark;
  const AsciiNamedLink input(path, getExtension(path.c_str()));
  MultiFormatFileConverter converter;
  const char* converted =
      converter.convertMultiFormatFile(input.path().c_str(), MaximumLength(size), error);
  input.nameTheFile(error);
  text.append(converted, converter.resultLength());
  if (text.size() == sizeof kUtf8ByteOrderMark - 1) return -1;
  xt::StringUtil::findandreplace(text, "\t", ". ");
  return text.size() >= kMinimumConvertedLength ? 0 : -1;
}

int DocDistiller::filterFileToUTF8(const std::string& path, std::string& text, std::string& error,
                                   int encodingId, int defaultEncodingId, int& usedEncodingId) {
  usedEncodingId = encodingId;
  const int result = filterFile(path, text, error);
  if (result == 0) {
    usedEncodingId = ENCODING_UTF_8;
    return result;
  }
  if (usedEncodingId == ENCODING_AUTO) {
    usedEncodingId = ENCODING_UNKNOWN;
    int language = 0;
    languageIdentifier_.getTextProperties(text, language, usedEncodingId, true);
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
  std::unique_ptr<char[]> converted(encodingConverter_.convertToUTF8(
      name.c_str(), text.data(), static_cast<int>(text.size()), 4));
  text = converted.get();
  return result;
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
