#include "vornml/src/VORNMLOutput.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <xercesc/framework/XMLFormatter.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XML256TableTranscoder.hpp>
#include <xercesc/util/XML88591Transcoder.hpp>
#include <xercesc/util/XMLASCIITranscoder.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLUCS4Transcoder.hpp>
#include <xercesc/util/XMLUTF16Transcoder.hpp>
#include <xercesc/util/XMLUTF8Transcoder.hpp>

#include "common/CException.h"
#include "common/StringUtil.h"

namespace PEMB {

using xercesc::XMLException;
using xercesc::XMLFormatter;
using xercesc::XMLPlatformUtils;
using xercesc::XMLTransService;

namespace {

const XMLSize_t kBlockSize = 16384;
// No encoding yields more than two UTF-16 units per byte, so a chunk of this
// size never overflows a block: the transcoder's offsets stay in bounds and
// nothing is held back inside it between calls.
const std::size_t kChunkBytes = kBlockSize / 2;
// The longest byte sequence of one character in the supported encodings.
const std::size_t kMaxCharBytes = 4;
const XMLCh kReplacement = 0xFFFD;

const char kSourceFile[] = "src/VORNMLOutput";
const int kSourceLine = 53;

std::string messageOf(const XMLException& e) { return xt::StringUtil::to_string(e.getMessage()); }

// xerces-c's own transcoders keep nothing between calls.
bool isStateless(xercesc::XMLTranscoder* transcoder) {
  return dynamic_cast<xercesc::XML256TableTranscoder*>(transcoder) != nullptr ||
         dynamic_cast<xercesc::XMLUTF8Transcoder*>(transcoder) != nullptr ||
         dynamic_cast<xercesc::XML88591Transcoder*>(transcoder) != nullptr ||
         dynamic_cast<xercesc::XMLASCIITranscoder*>(transcoder) != nullptr ||
         dynamic_cast<xercesc::XMLUTF16Transcoder*>(transcoder) != nullptr ||
         dynamic_cast<xercesc::XMLUCS4Transcoder*>(transcoder) != nullptr;
}

// Whether a lone line feed decodes to U+000A, so it can end a text.
bool readsLineFeed(xercesc::XMLTranscoder* transcoder) {
  static const XMLByte kLineFeed = '\n';
  XMLCh units[8];
  unsigned char sizes[8];
  XMLSize_t eaten = 0;
  try {
    const XMLSize_t produced = transcoder->transcodeFrom(&kLineFeed, 1, units, 8, eaten, sizes);
    return produced == 1 && eaten == 1 && units[0] == '\n';
  } catch (const XMLException&) {
    return false;
  }
}

// Appends what the formatter writes to the output's bytes, so the formatter
// and the byte table write one sequence.
template <typename Bytes>
class BytesTarget : public xercesc::XMLFormatTarget {
 public:
  explicit BytesTarget(Bytes& out) : out_(out) {}
  void writeChars(const XMLByte* const toWrite, const XMLSize_t count,
                  XMLFormatter* const) override {
    out_.append(reinterpret_cast<const char*>(toWrite), count);
  }

 private:
  Bytes& out_;
};

// Whether every byte alone decodes to one UTF-16 unit that is no surrogate,
// without state kept between bytes. Probed on a transcoder of its own so a
// stateful encoding leaves no state in the writer's.
bool decodesByteByByte(const std::string& encoding) {
  XMLTransService::Codes code = XMLTransService::Ok;
  std::unique_ptr<xercesc::XMLTranscoder> probe(
      XMLPlatformUtils::fgTransService->makeNewTranscoderFor(encoding.c_str(), code, 64));
  if (!probe) return false;
  XMLCh units[8];
  unsigned char sizes[8];
  for (int b = 0; b < 256; ++b) {
    const XMLByte byte = static_cast<XMLByte>(b);
    XMLSize_t eaten = 0;
    XMLSize_t produced = 0;
    try {
      produced = probe->transcodeFrom(&byte, 1, units, 8, eaten, sizes);
    } catch (const XMLException&) {
      return false;
    }
    if (produced != 1 || eaten != 1 || (units[0] >= 0xD800 && units[0] <= 0xDFFF)) return false;
  }
  return true;
}

// Writes the forms of the bytes at `out`, which has room for one whole entry
// per byte; returns the new end. Kept here so the writing paths inline it.
template <typename Entry>
inline char* writeForms(const Entry* table, const unsigned char* changed, const char* bytes,
                        std::size_t length, char* out) {
  // Each entry is copied whole and the end moved by its size: no branch per
  // byte. The caller leaves room for the widest entry after the last.
  const std::size_t widest = sizeof table[0].bytes;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
  const unsigned char* const end = p + length;
  // Blocks of eight bytes that are all written as themselves are copied as
  // they are.
  while (end - p >= 8) {
    if ((changed[p[0]] | changed[p[1]] | changed[p[2]] | changed[p[3]] | changed[p[4]] |
         changed[p[5]] | changed[p[6]] | changed[p[7]]) == 0) {
      std::memcpy(out, p, 8);
      out += 8;
      p += 8;
      continue;
    }
    for (const unsigned char* const block = p + 8; p < block; ++p) {
      const Entry& entry = table[*p];
      std::memcpy(out, entry.bytes, widest);
      out += entry.size;
    }
  }
  for (; p < end; ++p) {
    const Entry& entry = table[*p];
    std::memcpy(out, entry.bytes, widest);
    out += entry.size;
  }
  return out;
}

bool isHighSurrogate(XMLCh u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLowSurrogate(XMLCh u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

VORNMLOutput::VORNMLOutput(const std::string& encoding) : units_(kBlockSize), sizes_(kBlockSize) {
  try {
    XMLPlatformUtils::Initialize();
  } catch (const XMLException& e) {
    throw CException(106, messageOf(e), kSourceFile, kSourceLine);
  }
  try {
    target.reset(new BytesTarget<Bytes>(bytes_));
    formatter.reset(new XMLFormatter("UTF-8", "1.0", target.get(), XMLFormatter::NoEscapes,
                                     XMLFormatter::UnRep_Fail));
    XMLTransService::Codes code = XMLTransService::Ok;
    transcoder.reset(
        XMLPlatformUtils::fgTransService->makeNewTranscoderFor(encoding.c_str(), code, kBlockSize));
    if (!transcoder) {
      throw CException(106, "The writer cannot transcode from the encoding \"" + encoding + "\"",
                       kSourceFile, kSourceLine);
    }
    flushAfterText_ = !isStateless(transcoder.get()) && readsLineFeed(transcoder.get());
    formTable_ = byteFormsOf(encoding);
    if (!formTable_->forms.empty()) {
      forms_ = formTable_->forms.data();
      changed_ = formTable_->changed.data();
    }
  } catch (...) {
    // Members must go before the platform they were allocated from.
    formatter.reset();
    target.reset();
    transcoder.reset();
    XMLPlatformUtils::Terminate();
    try {
      throw;
    } catch (const XMLException& e) {
      throw CException(106, messageOf(e), kSourceFile, kSourceLine);
    }
  }
}

VORNMLOutput::~VORNMLOutput() {
  formatter.reset();
  target.reset();
  transcoder.reset();
  XMLPlatformUtils::Terminate();
}

std::shared_ptr<const VORNMLOutput::ByteForms> VORNMLOutput::byteFormsOf(
    const std::string& encoding) {
  // Building takes tens of microseconds, as much as writing a small document.
  static std::mutex guard;
  static std::map<std::string, std::shared_ptr<const ByteForms>> made;
  const std::lock_guard<std::mutex> lock(guard);
  std::shared_ptr<const ByteForms>& forms = made[encoding];
  if (!forms) {
    forms = std::make_shared<const ByteForms>(decodesByteByByte(encoding) ? buildByteForms()
                                                                          : ByteForms());
  }
  return forms;
}

VORNMLOutput::ByteForms VORNMLOutput::buildByteForms() {
  const auto emit = [this](Form form, const char* bytes, std::size_t length) {
    bytes_.clear();
    if (form == kPlain) {
      format(bytes, length, false);
    } else {
      formatEscaped(bytes, length, form == kAttribute);
    }
  };
  std::vector<ByteForm> forms(kForms * 256);
  for (int form = 0; form < kForms; ++form) {
    for (int b = 0; b < 256; ++b) {
      const char byte = static_cast<char>(b);
      emit(static_cast<Form>(form), &byte, 1);
      if (bytes_.size() > sizeof forms[0].bytes) return ByteForms();
      ByteForm& entry = forms[form * 256 + b];
      entry.size = static_cast<unsigned char>(bytes_.size());
      std::memcpy(entry.bytes, bytes_.data(), bytes_.size());
    }
  }
  // The table stands for the slow path only if the bytes of a fragment keep
  // to themselves; every byte in both orders checks that.
  std::string all(256, '\0');
  for (int b = 0; b < 256; ++b) all[b] = static_cast<char>(b);
  const std::string reversed(all.rbegin(), all.rend());
  const std::string* const texts[] = {&all, &reversed};
  for (int form = 0; form < kForms; ++form) {
    for (const std::string* text : texts) {
      std::string joined;
      for (char c : *text) {
        const ByteForm& entry = forms[form * 256 + static_cast<unsigned char>(c)];
        joined.append(entry.bytes, entry.size);
      }
      emit(static_cast<Form>(form), text->data(), text->size());
      if (joined.compare(0, std::string::npos, bytes_.data(), bytes_.size()) != 0) {
        bytes_.clear();
        return ByteForms();
      }
    }
  }
  bytes_.clear();
  ByteForms made;
  made.changed.resize(forms.size());
  for (std::size_t i = 0; i < forms.size(); ++i) {
    made.changed[i] = forms[i].size != 1 || forms[i].bytes[0] != static_cast<char>(i % 256);
  }
  made.forms.swap(forms);
  return made;
}

void VORNMLOutput::appendForms(Form form, const char* bytes, std::size_t length) {
  char* const start = bytes_.room(length * sizeof(ByteForm));
  bytes_.commit(static_cast<std::size_t>(
      writeForms(forms_ + form * 256, changed_ + form * 256, bytes, length, start) - start));
}

void VORNMLOutput::Bytes::grow(std::size_t extra) {
  const std::size_t capacity = std::max(capacity_ * 2, size_ + extra + 1 + 1024);
  std::unique_ptr<char[]> data(new char[capacity]);
  if (size_ > 0) std::memcpy(data.get(), data_.get(), size_);
  data_.swap(data);
  capacity_ = capacity;
}

bool VORNMLOutput::closeElement() {
  if (openElements_ > 0) --openElements_;
  if (holdWhole_) {
    if (bytes_.size() > kDrainBytes) {
      held_.push_back(std::move(bytes_));
      bytes_ = Bytes();
      bytes_.reserve(2 * kDrainBytes);  // a block grows in place
    }
    return false;
  }
  return openElements_ == 0 || bytes_.size() > kDrainBytes;
}

void VORNMLOutput::takeWhole(std::string& text) {
  std::size_t total = bytes_.size();
  for (const Bytes& block : held_) total += block.size();
  text.clear();
  text.reserve(total);
  for (const Bytes& block : held_) text.append(block.data(), block.size());
  text.append(bytes_.data() != nullptr ? bytes_.data() : "", bytes_.size());
  held_.clear();
  bytes_.clear();
}

void VORNMLOutput::appendUnits(const XMLCh* units, std::size_t count) {
  reserveUnits(count);
  std::copy(units, units + count, units_.data() + unitCount_);
  unitCount_ += count;
}

void VORNMLOutput::reserveUnits(std::size_t extra) {
  if (units_.size() < unitCount_ + extra) {
    units_.resize(std::max(units_.size() * 2, unitCount_ + extra));
  }
}

std::size_t VORNMLOutput::decodeOne(const char* bytes, std::size_t length) {
  const std::size_t longest = std::min(length, kMaxCharBytes);
  for (std::size_t count = 1; count <= longest; ++count) {
    XMLSize_t eaten = 0;
    XMLSize_t produced = 0;
    try {
      produced = transcoder->transcodeFrom(reinterpret_cast<const XMLByte*>(bytes), count, scratch_,
                                           kScratchUnits, eaten, sizes_.data());
    } catch (const XMLException&) {
      break;  // more bytes only make an invalid sequence longer
    }
    if (eaten > 0) {
      appendUnits(scratch_, produced);
      return eaten;
    }
  }
  appendUnits(&kReplacement, 1);
  return 1;
}

void VORNMLOutput::flushTranscoder() {
  // A line feed ends any partial sequence and resets shift states; its own
  // unit is dropped again.
  static const XMLByte kLineFeed = '\n';
  if (!flushAfterText_) return;
  XMLSize_t eaten = 0;
  XMLSize_t produced = 0;
  try {
    produced =
        transcoder->transcodeFrom(&kLineFeed, 1, scratch_, kScratchUnits, eaten, sizes_.data());
  } catch (const XMLException&) {
    return;
  }
  if (produced > 0 && scratch_[produced - 1] == '\n') --produced;
  appendUnits(scratch_, produced);
}

std::size_t VORNMLOutput::decode(const char* bytes, std::size_t length) {
  unitCount_ = 0;
  if (length == 0) return 0;
  std::size_t pos = 0;
  // After a transcoder threw (and so hid how far it got), characters are
  // decoded one by one up to the end of that chunk.
  std::size_t singleUntil = 0;
  while (pos < length) {
    if (pos < singleUntil) {
      pos += decodeOne(bytes + pos, length - pos);
      continue;
    }
    const std::size_t chunk = std::min(length - pos, kChunkBytes);
    reserveUnits(chunk * 2);
    XMLSize_t eaten = 0;
    XMLSize_t produced = 0;
    try {
      produced =
          transcoder->transcodeFrom(reinterpret_cast<const XMLByte*>(bytes + pos), chunk,
                                    units_.data() + unitCount_, chunk * 2, eaten, sizes_.data());
    } catch (const XMLException&) {
      singleUntil = pos + chunk;
      continue;
    }
    unitCount_ += produced;
    pos += eaten > 0 ? eaten : decodeOne(bytes + pos, length - pos);
  }
  flushTranscoder();

  // XML 1.0 cannot carry the control characters other than tab, line feed
  // and carriage return (U+001A among them, the transcoder's mark for an
  // unmapped byte), U+FFFE, U+FFFF or a lone surrogate: a reader would reject
  // the whole document.
  XMLCh* units = units_.data();
  const std::size_t count = unitCount_;
  for (std::size_t i = 0; i < count; ++i) {
    const XMLCh u = units[i];
    if (u >= 0x20 && u < 0xD800) continue;
    if (u < 0x20) {
      if (u != '\t' && u != '\n' && u != '\r') units[i] = kReplacement;
    } else if (u == 0xFFFE || u == 0xFFFF) {
      units[i] = kReplacement;
    } else if (isHighSurrogate(u)) {
      if (i + 1 < count && isLowSurrogate(units[i + 1])) {
        ++i;
      } else {
        units[i] = kReplacement;
      }
    } else if (isLowSurrogate(u)) {
      units[i] = kReplacement;
    }
  }
  return count;
}

XMLCh* VORNMLOutput::transcode(const std::string& text) {
  const std::size_t count = decode(text.data(), text.size());
  XMLCh* result = new XMLCh[count + 1];
  std::copy(units_.data(), units_.data() + count, result);
  result[count] = 0;
  return result;
}

void VORNMLOutput::format(const char* bytes, std::size_t length, bool escape) {
  const std::size_t count = decode(bytes, length);
  if (count == 0) return;
  try {
    formatter->formatBuf(units_.data(), count,
                         escape ? XMLFormatter::StdEscapes : XMLFormatter::NoEscapes,
                         XMLFormatter::DefaultUnRep);
  } catch (const XMLException& e) {
    // Not expected: every decoded unit has a UTF-8 form.
    throw CException(106, messageOf(e), kSourceFile, __LINE__);
  }
}

void VORNMLOutput::formatEscaped(const char* bytes, std::size_t length, bool attribute) {
  const std::size_t count = decode(bytes, length);
  static const XMLCh kTab[] = {u'&', u'#', u'9', u';'};
  static const XMLCh kLineFeed[] = {u'&', u'#', u'1', u'0', u';'};
  static const XMLCh kReturn[] = {u'&', u'#', u'1', u'3', u';'};
  try {
    std::size_t start = 0;
    for (std::size_t i = 0; i <= count; ++i) {
      const XMLCh u = i < count ? units_[i] : 0;
      if (i < count && u != '\r' && (!attribute || (u != '\t' && u != '\n'))) continue;
      if (i > start) {
        formatter->formatBuf(units_.data() + start, i - start, XMLFormatter::StdEscapes,
                             XMLFormatter::DefaultUnRep);
      }
      if (u == '\t') formatter->formatBuf(kTab, 4, XMLFormatter::NoEscapes);
      if (u == '\n') formatter->formatBuf(kLineFeed, 5, XMLFormatter::NoEscapes);
      if (u == '\r') formatter->formatBuf(kReturn, 5, XMLFormatter::NoEscapes);
      start = i + 1;
    }
  } catch (const XMLException& e) {
    throw CException(106, messageOf(e), kSourceFile, __LINE__);
  }
}

void VORNMLOutput::writeStringToFormatter(const std::string& text, bool escape) {
  if (!escape && forms_ != nullptr) {
    appendForms(kPlain, text.data(), text.size());
    return;
  }
  format(text.data(), text.size(), escape);
}

void VORNMLOutput::writeWStringToFormatter(const std::wstring& text, bool escape) {
  writeStringToFormatter(xt::StringUtil::to_string(text), escape);
}

VORNMLOutput& VORNMLOutput::S(const std::string& text) {
  writeStringToFormatter(text, false);
  return *this;
}

VORNMLOutput& VORNMLOutput::S(const std::wstring& text) {
  writeWStringToFormatter(text, false);
  return *this;
}

VORNMLOutput& VORNMLOutput::S(int value) { return S(xt::StringUtil::itos(value)); }

VORNMLOutput& VORNMLOutput::S(const char* text, std::size_t length) {
  if (forms_ == nullptr) {
    format(text, length, false);
  } else {
    appendForms(kPlain, text, length);
  }
  return *this;
}

VORNMLOutput& VORNMLOutput::E(const std::string& text) {
  if (forms_ == nullptr) {
    formatEscaped(text.data(), text.size(), false);
  } else {
    appendForms(kContent, text.data(), text.size());
  }
  return *this;
}

VORNMLOutput& VORNMLOutput::E(const std::wstring& text) {
  return E(xt::StringUtil::to_string(text));
}

void VORNMLOutput::AVP(const std::string& name, const std::string& value, bool escape, bool force) {
  if (escape) {
    AVP(name.data(), name.size(), value.data(), value.size(), force);
    return;
  }
  if (!force && value.empty()) return;
  std::string head;
  head.reserve(name.size() + 3);
  head += ' ';
  head += name;
  head += "=\"";
  writeStringToFormatter(head, false);
  writeStringToFormatter(value, false);
  closeAttribute();
}

void VORNMLOutput::AVP(const char* name, std::size_t nameLength, const char* value,
                       std::size_t length, bool force) {
  if (!force && length == 0) return;
  if (forms_ != nullptr) {
    // Byte by byte from the table: the head may go in pieces, and the whole
    // pair is written into room made once.
    char* const start = bytes_.room((nameLength + 3 + length) * sizeof(ByteForm) + 1);
    const ByteForm* plain = forms_ + kPlain * 256;
    const unsigned char* plainChanged = changed_ + kPlain * 256;
    char* out = writeForms(plain, plainChanged, " ", 1, start);
    out = writeForms(plain, plainChanged, name, nameLength, out);
    out = writeForms(plain, plainChanged, "=\"", 2, out);
    out = writeForms(forms_ + kAttribute * 256, changed_ + kAttribute * 256, value, length, out);
    *out++ = '"';
    bytes_.commit(static_cast<std::size_t>(out - start));
    return;
  }
  std::string head;
  head.reserve(nameLength + 3);
  head += ' ';
  head.append(name, nameLength);
  head += "=\"";
  format(head.data(), head.size(), false);
  formatEscaped(value, length, true);
  closeAttribute();
}

void VORNMLOutput::AVP(const std::string& name, const std::wstring& value, bool escape,
                       bool force) {
  AVP(name, xt::StringUtil::to_string(value), escape, force);
}

void VORNMLOutput::closeAttribute() {
  if (forms_ != nullptr) {
    bytes_.push_back('"');
    return;
  }
  // Markup of the format itself, not text of the document's encoding.
  static const XMLCh kQuote[] = {u'"'};
  formatter->formatBuf(kQuote, 1, XMLFormatter::NoEscapes, XMLFormatter::DefaultUnRep);
}

void VORNMLOutput::AVP(const std::string& name, int value) {
  AVP(name, xt::StringUtil::itos(value), false, true);
}

const char* VORNMLOutput::getBuffer() { return bytes_.c_str(); }

std::size_t VORNMLOutput::getBufferLength() const { return bytes_.size(); }

void VORNMLOutput::getBufferAsString(std::string& text) {
  text.assign(getBuffer(), getBufferLength());
}

void VORNMLOutput::getBufferAsString(std::wstring& text) {
  text = xt::StringUtil::to_wstring(std::string(getBuffer(), getBufferLength()));
}

void VORNMLOutput::resetBuffer() { bytes_.clear(); }

}  // namespace PEMB
