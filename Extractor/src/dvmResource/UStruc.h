// PEMB::UStruc: the structured-document analyser.
//
// A structured document is a series of fields, each introduced at the start
// of a line (after a carriage return) by a key such as TITLE: or <TITLE>.
// `initialize` turns key definitions (lines of the resource's key list, e.g.
// "KEYWORDS:;Keyword2" or "<TITLE>:") into key records; `analyze` then
// rewrites a document text: keys and the text of fields whose key is not
// defined are blanked, separator fields are cleaned (phase 2) or removed and
// collected as items (phase 1), and the text is flattened into one line of
// single-spaced words. The static `getTypes` lists the type names that key
// definitions declare.
//
// Text is 8-bit text in the internal encoding; the byte 0xFF marks its end.
//
// Ownership: the analyser owns its key records and its items. An item refers
// to the key record it came from through a shared pointer, so items stay
// valid when `initialize` rebuilds the keys.
//
// Thread-safety: one thread at a time per object; `getTypes` keeps no state.
//
// Errors: nothing throws except std::bad_alloc. `analyze` reports failure by
// its result and then leaves the caller's text and length untouched.
#ifndef PEMB_EXTRACTOR_USTRUC_H_
#define PEMB_EXTRACTOR_USTRUC_H_

#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/Export.h"
#include "common/LanguageEncoding.h"

class UAlphab;

namespace PEMB {

// One key definition.
struct PEMB_EXPORT StructKey {
  // Key text before the first unescaped ':' ("<TITLE>" for "<TITLE>:").
  std::string tag;
  // "</" + tag without its first character for a tag ending with '>'.
  std::string endTag;
  // The character right after the ':'; '.' when there is none, and then the
  // key has no item separator.
  char separator = '.';
  // The number after the type name (a minimum frequency); 0 when absent or
  // 1000000 or more.
  int number = 0;
  // Type name (empty, a one-letter code or a name).
  std::string type;
  // Characters of the tag compared with a line start (one less for '>').
  int tagLength = 0;
};

// An item collected from separator fields.
struct PEMB_EXPORT structTermInfo {
  unsigned count = 0;
  // Null for items read from a term-info file.
  std::shared_ptr<const StructKey> key;
};

class PEMB_EXPORT UStruc {
 public:
  using ItemMap = std::map<std::string, structTermInfo>;

  UStruc();
  // Reads a term-info file ("text<TAB>c<TAB>count" or "text<TAB>count" per
  // line) into the items; a missing file leaves them empty.
  explicit UStruc(const std::string& path);

  // Replaces the keys by one record per definition (definitions without an
  // unescaped ':' or with an empty tag define none), sets language and
  // phase, and recomputes the tag end character and the separator flag. The
  // items stay. Returns 0.
  int initialize(eLang language, std::vector<std::string>& keyDefinitions, int phase,
                 const std::set<std::string>& knownTypeNames);
  // 1 removes the values of separator fields and collects them as items,
  // 2 cleans them; any other value neither.
  void setPhase(int phase) { phase_ = phase; }

  // Rewrites the text in `text`, which ends at its first 0xFF byte at or
  // before `textLength`; `capacity` is the size of the caller's buffer.
  // Returns true when the text was rewritten: the result and a 0xFF marker
  // then fill the start of the buffer and `*length` holds the result's
  // length. Returns false, writing nothing, when there are no keys, when the
  // split text outgrows 1.32 x textLength (+512 for short texts) less 12
  // bytes, when the result and its marker do not fit `capacity`, or when no
  // end marker lies inside the buffer.
  bool analyze(char* text, std::size_t* length, std::size_t textLength, std::size_t capacity);

  // Appends the type names declared by the definitions, in order (a name may
  // come more than once); trailing digits are dropped unless the name with
  // them is one of `knownTypeNames`.
  static void getTypes(std::vector<std::string>& keyDefinitions,
                       std::vector<std::string>& typeNames,
                       const std::set<std::string>& knownTypeNames);

  // ':' normally, '>' once a definition has '>' right before its ':'.
  int getTagEndChar() const { return tagEndChar_; }
  // -1 at the start of each analysis (and with no keys), 0 once a line of
  // the analysed text started with a defined key.
  int getFoundField() const { return foundField_; }
  bool hasSeparatorKeys() const { return separatorKeys_; }
  const std::vector<std::shared_ptr<const StructKey>>& getKeys() const { return keys_; }
  // Item text to its count and key; only grows.
  const ItemMap& getItems() const { return items_; }

 private:
  bool UStrucFiches(std::string& text, std::string& work, std::size_t workSize);
  void UStrucFichesSeparator(std::string& work);
  void UStrucFichesSeparatorSupPoint(std::string& work);
  void UStrucFSA(const char* item, std::size_t itemLength, std::size_t keyIndex);

  bool equalsIgnoringCase(const char* a, const char* b, std::size_t n) const;

  eLang language_;
  std::vector<std::shared_ptr<const StructKey>> keys_;
  int phase_;
  int tagEndChar_;
  bool separatorKeys_;
  ItemMap items_;
  const UAlphab* alphab_;
  int foundField_;
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_USTRUC_H_
