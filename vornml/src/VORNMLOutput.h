// PEMB::VORNMLOutput: the text-model writer's UTF-8 output buffer.
//
// Made for one write of one document: it transcodes each fragment of the
// document's 8-bit text (in the encoding given at construction) to UTF-16
// with an xerces-c transcoder and formats it as UTF-8, escaped or not, into
// its buffer. The print helpers of PEMB::VORNMLUtil move the buffer's bytes
// to the destination stream after every fragment; the element writer moves
// them when its outermost element closes or the buffer has grown large.
//
// When the encoding turns every byte into one character on its own (the
// single-byte encodings), the UTF-8 form of each byte, plain and escaped, is
// taken once from the path above and fragments are written from that table;
// the bytes are the same.
//
// A byte sequence the encoding cannot decode is written as U+FFFD and the
// rest of the fragment follows; so is every character XML 1.0 cannot carry:
// the control characters other than tab, line feed and carriage return (the
// U+001A that the transcoder puts for an unmapped byte included), U+FFFE,
// U+FFFF and lone surrogates.
//
// Ownership: the output owns its buffer, formatter and transcoder. It calls
// xercesc::XMLPlatformUtils::Initialize when made and Terminate when
// destroyed, so outputs and documents may be made and destroyed in any order.
//
// Thread-safety: one thread at a time per output; separate outputs are
// independent.
//
// Errors: the constructor throws PEMB::CException 106 when xerces-c cannot be
// initialised, the formatter cannot be made, or no transcoder exists for the
// encoding. The other operations throw only std::bad_alloc.
#ifndef PEMB_VORNML_VORNMLOUTPUT_H_
#define PEMB_VORNML_VORNMLOUTPUT_H_

#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include <xercesc/util/XercesDefs.hpp>

#include "common/Export.h"

XERCES_CPP_NAMESPACE_BEGIN
class XMLFormatTarget;
class XMLFormatter;
class XMLTranscoder;
XERCES_CPP_NAMESPACE_END

namespace PEMB {

class PEMB_EXPORT VORNMLOutput {
 public:
  explicit VORNMLOutput(const std::string& encoding);
  ~VORNMLOutput();
  VORNMLOutput(const VORNMLOutput&) = delete;
  VORNMLOutput& operator=(const VORNMLOutput&) = delete;

  // A new NUL-terminated UTF-16 array of `text`; the caller delete[]s it.
  XMLCh* transcode(const std::string& text);

  // Append without escaping. Wide texts are narrowed
  // (xt::StringUtil::to_string) and read in the output's encoding.
  VORNMLOutput& S(const std::string& text);
  VORNMLOutput& S(const std::wstring& text);
  VORNMLOutput& S(int value);
  VORNMLOutput& S(const char* text, std::size_t length);
  VORNMLOutput& operator<<(const std::string& text) { return S(text); }
  VORNMLOutput& operator<<(const std::wstring& text) { return S(text); }
  VORNMLOutput& operator<<(int value) { return S(value); }

  // Append with "&", "<", ">", '"' and "'" escaped.
  VORNMLOutput& E(const std::string& text);
  VORNMLOutput& E(const std::wstring& text);

  void writeStringToFormatter(const std::string& text, bool escape);
  void writeWStringToFormatter(const std::wstring& text, bool escape);

  // ` name="value"`; nothing when the value is empty and `force` is clear.
  void AVP(const std::string& name, const std::string& value, bool escape, bool force);
  void AVP(const std::string& name, const std::wstring& value, bool escape, bool force);
  // Always written.
  void AVP(const std::string& name, int value);
  // As AVP with escaping, without making a std::string of either part.
  void AVP(const char* name, std::size_t nameLength, const char* value, std::size_t length,
           bool force);

  // Nesting of the elements being written: their bytes stay in the buffer
  // until closeElement says to move them, when the outermost open element
  // has closed or the buffer holds more than kDrainBytes.
  void openElement() { ++openElements_; }
  bool closeElement();
  static const std::size_t kDrainBytes = 1 << 16;

  // Holding the whole text (the document's writeToString): closeElement
  // never asks for a move, full buffers are set aside instead, and
  // takeWhole joins them once. The print helpers must not be used then.
  void holdWhole() { holdWhole_ = true; }
  bool holdsWhole() const { return holdWhole_; }
  // `text` becomes everything written; the output is empty after.
  void takeWhole(std::string& text);
  // Bytes as they are, not transcoded.
  void appendRaw(const char* bytes, std::size_t length) { bytes_.append(bytes, length); }

  // The UTF-8 bytes appended since the last reset. getBuffer is
  // NUL-terminated and valid until the next append or reset.
  const char* getBuffer();
  std::size_t getBufferLength() const;
  void getBufferAsString(std::string& text);
  void getBufferAsString(std::wstring& text);
  void resetBuffer();

 private:
  // Width of the scratch array of single characters.
  static const std::size_t kScratchUnits = 8;

  // What one byte becomes: plain (S), escaped in element content (E),
  // escaped in an attribute value (AVP).
  enum Form { kPlain, kContent, kAttribute, kForms };
  struct ByteForm {
    unsigned char size;
    char bytes[7];
  };
  struct ByteForms {
    std::vector<ByteForm> forms;
    std::vector<unsigned char> changed;  // 1 where a byte is not written as itself
  };
  // The table of the output's encoding: kForms * 256 entries, or none when
  // the encoding is not a byte map. Made once per encoding and process.
  std::shared_ptr<const ByteForms> byteFormsOf(const std::string& encoding);
  ByteForms buildByteForms();
  void appendForms(Form form, const char* bytes, std::size_t length);

  // Fills units_ with the UTF-16 form of the bytes, substituting what cannot
  // be decoded; returns the number of units (no terminator counted).
  std::size_t decode(const char* bytes, std::size_t length);
  void appendUnits(const XMLCh* units, std::size_t count);
  void reserveUnits(std::size_t extra);
  // Decodes one character at bytes[0]; appends its units or U+FFFD; returns
  // the bytes used (at least 1).
  std::size_t decodeOne(const char* bytes, std::size_t length);
  // Ends a fragment: makes a stateful transcoder give up its pending bytes.
  void flushTranscoder();
  void format(const char* bytes, std::size_t length, bool escape);
  // As format with escaping, and the white space that a reader would not
  // give back written as character references: tab, line feed and carriage
  // return in an attribute value (read as blanks), carriage return in
  // element content (read as a line feed).
  void formatEscaped(const char* bytes, std::size_t length, bool attribute);
  void closeAttribute();

  // A growing byte array with room kept for a terminator; appendForms
  // writes into its spare room directly.
  class Bytes {
   public:
    void clear() { size_ = 0; }
    std::size_t size() const { return size_; }
    const char* data() const { return data_.get(); }
    const char* c_str() {
      *room(0) = '\0';
      return data_.get();
    }
    // At least `extra` writable bytes (and one more) after the end.
    char* room(std::size_t extra) {
      if (capacity_ - size_ <= extra) grow(extra);
      return data_.get() + size_;
    }
    void commit(std::size_t count) { size_ += count; }
    void reserve(std::size_t capacity) {
      if (capacity_ < capacity) grow(capacity - size_);
    }
    void append(const char* bytes, std::size_t count) {
      std::memcpy(room(count), bytes, count);
      size_ += count;
    }
    void push_back(char c) {
      *room(1) = c;
      ++size_;
    }

   private:
    void grow(std::size_t extra);
    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
  };
  Bytes bytes_;              // the UTF-8 output since the last reset
  std::vector<Bytes> held_;  // full buffers set aside while holding the whole text
  bool holdWhole_ = false;
  std::unique_ptr<xercesc::XMLFormatTarget> target;
  std::unique_ptr<xercesc::XMLFormatter> formatter;
  std::unique_ptr<xercesc::XMLTranscoder> transcoder;

  std::vector<XMLCh> units_;  // the decoded fragment: unitCount_ units
  std::size_t unitCount_ = 0;
  XMLCh scratch_[kScratchUnits];
  std::vector<unsigned char> sizes_;
  // The transcoder may keep state between calls, and a line feed (read as
  // U+000A) ends it.
  bool flushAfterText_ = false;
  std::shared_ptr<const ByteForms> formTable_;
  const ByteForm* forms_ = nullptr;  // formTable_'s entries, null without
  const unsigned char* changed_ = nullptr;
  int openElements_ = 0;
};

}  // namespace PEMB

#endif  // PEMB_VORNML_VORNMLOUTPUT_H_
