// The text cleanser: turns one document's text into plain text in the
// engine's internal 8-bit encoding.
//
// Depending on the run it keeps only the contents of managed tags (document
// types 2 to 4), only the elements of managed keys (document type 1), or
// strips mark-up, leaving line breaks where the mark-up ended a block; then it
// converts UTF-8 and ISO 8859-2 text to the internal encoding (through ICU,
// PEMB::ICUEncodingConv; UTF-8 that is plain ASCII is kept as it is when the
// internal encoding writes ASCII unchanged) and replaces character references.
//
// References: a named reference and a numeric one of 256 or more become the
// byte of their character in the run's internal code page, or "&" and the
// name when that code page has none; numeric ones of 1 to 255 are that byte.
// In text left in UTF-8 (after a failed conversion) a reference becomes its
// character's UTF-8 bytes.
//
// Ownership: the callback is borrowed and must outlive the cleanser; the
// cleanser owns its converter. Thread-safety: one thread at a time per
// cleanser (the converter keeps state). Errors: a managed tag or key that does
// not close, or a text that keeps nothing under them, gives -1 with the text
// unchanged ("Can't find end of tag: %s" on standard output for the first); a
// failed conversion sends message 1191 (level 3) and leaves the text
// unconverted. Malformed mark-up is otherwise left as text. Only std::bad_alloc
// is thrown.
#ifndef PEMB_EXTRACTOR_TEXTCLEANSER_H_
#define PEMB_EXTRACTOR_TEXTCLEANSER_H_

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace PEMB {

class ICallback;
class ICUEncodingConv;

struct NamedEntity {
  int value;
  const char* name;
};

enum {
  STRIP_TAGS_COUNT = 4,
  WESTERN_EUROPE_SPECIFIC_TAGS_COUNT = 17,
  NAMED_ENTITIES_COUNT = 155,
  // Rows from here on hold windows-1250 bytes; the rows before, windows-1252.
  NAMED_ENTITIES_FIRST_LATIN2_ROW = 103,
};

// Blocks removed with their contents.
extern const char* const STRIP_TAGS_AND_BETWEEN_TAGS[STRIP_TAGS_COUNT];
// Tags that end a block; their start selects the replacement.
extern const char* const western_europe_specific_tags[WESTERN_EUROPE_SPECIFIC_TAGS_COUNT];
// Around kept contents: before (none), after, an opening tag inside, a
// closing tag inside.
extern const char* const western_europe_managed_tag_replace[4];
extern const NamedEntity xt_named_entities[NAMED_ENTITIES_COUNT];

class ITextCleanser {
 public:
  virtual ~ITextCleanser() {}
};

class TextCleanserImp : public ITextCleanser {
 public:
  explicit TextCleanserImp(ICallback& callback);
  ~TextCleanserImp() override;
  TextCleanserImp(const TextCleanserImp&) = delete;
  TextCleanserImp& operator=(const TextCleanserImp&) = delete;

  // The run's internal encoding id: 238, or 213 in Japanese runs.
  void setConversionEncoding(int encodingId) { conversionEncoding_ = encodingId; }
  // "<div class=a>" keeps the contents of every <div class=a ...> ... </div>;
  // tags beginning with "<?xml" are ignored. A tag already present is kept.
  void addManagedTag(const std::string& tag);
  // "<FROM>" keeps every <FROM>...</FROM> element; keys not beginning with
  // '<' only switch the cleanser to key mode.
  void addManagedKey(const std::string& key);

  // Cleans in place; 0, or -1 when managed tags or keys find nothing to keep.
  // `encodingId` is the document's; `language` and `isHtml` are not used.
  int clean(std::string& text, int language, int encodingId, bool isHtml);
  // Reads the file into `text` and cleans it; -1 when it reads empty.
  int clean(const std::string& fileName, std::string& text, int language, int encodingId);

  // The steps of clean, each in place.
  void stripTags(std::string& text, int language, int encodingId);
  int keepManagedTags(std::string& text, std::map<std::string, std::string>& tags, int language,
                      int encodingId);
  int keepManagedKeys(std::string& text, std::map<std::string, std::string>& keys, int language);
  // `encodingId` 229 says the text is UTF-8; any other, the internal encoding.
  void replaceHTMLEntities(std::string& text, int encodingId);
  // The five XML escapes, decoded once.
  static void replaceXMLSpecialCharacters(std::string& text);

  const std::map<std::string, std::string>& getManagedTags() const { return managedTags_; }
  const std::map<std::string, std::string>& getManagedKeys() const { return managedKeys_; }

 private:
  // What a reference of `value` (0 for named ones) or of table row `row`
  // becomes; false when it has no character in the output encoding.
  bool decodeReference(const std::string& name, bool utf8, std::string& out);
  bool codePointBytes(long codePoint, bool utf8, std::string& out);
  // The single internal byte of a UTF-8 character; false when there is none.
  bool internalByte(const std::string& utf8Character, bool isBlank, std::string& out);

  int conversionEncoding_ = 238;
  std::map<std::string, std::string> managedTags_;
  std::map<std::string, std::string> managedKeys_;
  bool hasKeys_ = false;
  ICallback& callback_;
  std::unique_ptr<ICUEncodingConv> converter_;
  std::unordered_map<std::string, int> entityRows_;
  // Per table row, and per byte value for numeric references of 1 to 255: the
  // UTF-8 form (empty when the code page has no character there), and per
  // row the internal byte (empty when there is none).
  std::vector<std::string> rowUtf8_;
  std::vector<std::string> rowInternal_;
  std::vector<std::string> byteUtf8_;
  // The converter writes every ASCII character but NUL as that same byte.
  bool asciiKept_ = false;
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_TEXTCLEANSER_H_
