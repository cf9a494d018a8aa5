#include "common/ICUEncodingConv.h"

#include <unicode/ucnv.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>

#include "common/StringUtil.h"

namespace PEMB {

namespace {

const char kFallbackEncoding[] = "windows-1252";
const char kBlank = ' ';

bool IsShiftJisName(const char* name) {
  return xt::StringUtil::equalsIgnoringCase(name, "shift-jis") ||
         xt::StringUtil::equalsIgnoringCase(name, "shift_jis");
}

// Each open has its own status: one failure must not leave the others unopened.
UConverter* Open(const char* name) {
  if (name == nullptr || *name == '\0') return nullptr;
  UErrorCode status = U_ZERO_ERROR;
  UConverter* converter = ucnv_open(name, &status);
  if (U_FAILURE(status)) {
    if (converter != nullptr) ucnv_close(converter);
    return nullptr;
  }
  return converter;
}

void SetBlankSubstitution(UConverter* converter) {
  if (converter == nullptr) return;
  UErrorCode status = U_ZERO_ERROR;
  ucnv_setSubstChars(converter, &kBlank, 1, &status);
}

char* EmptyText(size_t size) {
  char* out = new char[size < 1 ? 1 : size];
  out[0] = '\0';
  return out;
}

// Converts `length` bytes through ICU's pivot into a new buffer of at least
// `size` bytes. A buffer too small for the whole text is grown rather than
// cutting the text; any other ICU failure gives the empty text.
char* Convert(UConverter* target, UConverter* source, const char* text, int length, size_t size) {
  if (size < 1) size = 1;
  if (target == nullptr || source == nullptr || text == nullptr || length <= 0) {
    return EmptyText(size);
  }
  for (;;) {
    char* out = new char[size];
    char* outPtr = out;
    const char* inPtr = text;
    UErrorCode status = U_ZERO_ERROR;
    // One byte is kept back so the result is always terminated.
    ucnv_convertEx(target, source, &outPtr, out + size - 1, &inPtr, text + length, nullptr, nullptr,
                   nullptr, nullptr, /*reset=*/true, /*flush=*/true, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      delete[] out;
      size = size * 2 + 16;
      continue;
    }
    if (U_FAILURE(status)) outPtr = out;
    *outPtr = '\0';
    return out;
  }
}

// A converter opened for one call and closed when the call returns.
class CallConverter {
 public:
  explicit CallConverter(const char* name) : converter_(Open(name)) {}
  ~CallConverter() {
    if (converter_ != nullptr) ucnv_close(converter_);
  }
  CallConverter(const CallConverter&) = delete;
  CallConverter& operator=(const CallConverter&) = delete;
  UConverter* get() const { return converter_; }

 private:
  UConverter* converter_;
};

// The first line that is neither empty nor a comment; the fallback when there
// is none or the file cannot be read.
std::string ReadDefaultEncodingFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) return kFallbackEncoding;
  std::string line;
  while (std::getline(in, line)) {
    // A file written on another system may end its lines with CR LF or
    // carry trailing blanks; neither is part of the name.
    std::string name = xt::StringUtil::trim(line, " \t\r\n\f\v");
    if (name.empty() || name[0] == '#') continue;
    return name;
  }
  return kFallbackEncoding;
}

size_t BufferSize(int length, int factor) {
  if (length < 0 || factor < 0) return 1;
  return static_cast<size_t>(factor) * static_cast<size_t>(length) + 1;
}

}  // namespace

ICUEncodingConv::ICUEncodingConv() : ICUEncodingConv(getDefaultInternalEncoding()) {}

ICUEncodingConv::ICUEncodingConv(const std::string& internalName)
    : utf8_(nullptr), internal_(nullptr), sjis_(nullptr) {
  utf8_ = Open("utf-8");
  internal_ = Open(internalName.c_str());
  // A configured name ICU does not know must not leave the engine without its
  // internal encoding.
  if (internal_ == nullptr) internal_ = Open(kFallbackEncoding);
  sjis_ = Open("shift_jis");
  SetBlankSubstitution(internal_);
  SetBlankSubstitution(sjis_);
}

ICUEncodingConv::~ICUEncodingConv() {
  if (utf8_ != nullptr) ucnv_close(utf8_);
  if (internal_ != nullptr) ucnv_close(internal_);
  if (sjis_ != nullptr) ucnv_close(sjis_);
}

std::string ICUEncodingConv::getDefaultInternalEncoding() {
  const char* root = std::getenv("ZEFO");
  if (root == nullptr) return kFallbackEncoding;
  return ReadDefaultEncodingFile(std::string(root) + PEMBSERVER_DIR + ENCODING_PATH);
}

std::string ICUEncodingConv::keptInternalEncoding() {
  const char* root = std::getenv("ZEFO");
  if (root == nullptr) return kFallbackEncoding;
  static std::mutex mutex;
  // Never destroyed: a message may still be built while the process exits.
  static auto* names = new std::map<std::string, std::string, std::less<>>();
  const std::string_view key(root);
  {
    std::lock_guard<std::mutex> lock(mutex);
    auto found = names->find(key);
    if (found != names->end()) return found->second;
  }
  std::string name = getDefaultInternalEncoding();
  std::lock_guard<std::mutex> lock(mutex);
  // Two threads that both missed read the same file; the first answer stays.
  return names->emplace(key, std::move(name)).first->second;
}

char* ICUEncodingConv::convertToUTF8(const char* encoding, const char* text, int length,
                                     int factor) {
  const size_t size = BufferSize(length, factor);
  if (encoding == nullptr) return EmptyText(size);
  if (xt::StringUtil::equalsIgnoringCase(encoding, kFallbackEncoding))
    return Convert(utf8_, internal_, text, length, size);
  if (IsShiftJisName(encoding)) return Convert(utf8_, sjis_, text, length, size);
  CallConverter source(encoding);
  return Convert(utf8_, source.get(), text, length, size);
}

char* ICUEncodingConv::convertFromUTF8(const char* encoding, const char* text, int length,
                                       int factor) {
  const size_t size = BufferSize(length, factor);
  if (encoding == nullptr) return EmptyText(size);
  if (xt::StringUtil::equalsIgnoringCase(encoding, kFallbackEncoding))
    return Convert(internal_, utf8_, text, length, size);
  if (IsShiftJisName(encoding)) return Convert(sjis_, utf8_, text, length, size);
  CallConverter target(encoding);
  return Convert(target.get(), utf8_, text, length, size);
}

char* ICUEncodingConv::convertToSJIS(const char* encoding, const char* text, int length,
                                     int factor) {
  const size_t size = BufferSize(length, factor);
  if (encoding == nullptr) return EmptyText(size);
  if (xt::StringUtil::equalsIgnoringCase(encoding, "utf-8"))
    return Convert(sjis_, utf8_, text, length, size);
  CallConverter source(encoding);
  return Convert(sjis_, source.get(), text, length, size);
}

char* ICUEncodingConv::convertFromSJIS(const char* encoding, const char* text, int length,
                                       int factor) {
  const size_t size = BufferSize(length, factor);
  if (encoding == nullptr) return EmptyText(size);
  if (xt::StringUtil::equalsIgnoringCase(encoding, "utf-8"))
    return Convert(utf8_, sjis_, text, length, size);
  CallConverter target(encoding);
  return Convert(target.get(), sjis_, text, length, size);
}

char* ICUEncodingConv::utf8ToWindows1252(const char* text, int length) {
  return Convert(internal_, utf8_, text, length, BufferSize(length, 1));
}

char* ICUEncodingConv::convertToWindows1252(const char* encoding, const char* text, int length) {
  const size_t size = BufferSize(length, 1);
  if (encoding == nullptr) return EmptyText(size);
  CallConverter source(encoding);
  return Convert(internal_, source.get(), text, length, size);
}

std::string ConvertTextToUtf8(const std::string& text, const char* encoding) {
  // Messages are built at every progress point: each thread keeps one set of
  // converters, opened anew only when ZEFO names another internal encoding.
  thread_local std::unique_ptr<ICUEncodingConv> converter;
  thread_local std::string converterInternal;
  std::string internal = ICUEncodingConv::keptInternalEncoding();
  if (converter == nullptr || internal != converterInternal) {
    converter.reset(new ICUEncodingConv(internal));
    converterInternal = std::move(internal);
  }
  std::unique_ptr<char[]> converted(
      converter->convertToUTF8(encoding, text.data(), static_cast<int>(text.size()), 4));
  return std::string(converted.get());
}

}  // namespace PEMB
