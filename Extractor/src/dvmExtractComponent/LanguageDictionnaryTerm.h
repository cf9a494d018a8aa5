// The entries of a language dictionary and the pool they come from.
//
// A PEMB::LanguageDictionnaryTerm is one word form of the language with its
// part-of-speech codes (single 8-bit characters: 'n', 'u', 's', 'z', 'Z',
// 0xD1 before an entity's codes, ...), a type id and the forced, inflected
// and codes-replaced flags; its match type says whether it is a word (6), a
// paragraph break (3) or a sentence break (4). The dictionary's trie stores
// such terms; the dictionary parser hands them out for the words of a text.
//
// Ownership: terms are made in blocks of 100 (a dictionary's: of 2 MB) by a
// PEMB::LanguageDictionnaryTermFactory, which owns them; they are never freed
// one by one: erase() frees every block, reset() every block but the first,
// whose terms are then handed out again. A term may also live on its own
// (the iterators' term, forced-term maps, the extraction walk's copies).
//
// Thread-safety: none; a pool belongs to one thread, a term may be read by
// any number of threads while nobody changes it.
//
// Errors: only std::bad_alloc.
#ifndef PEMB_EXTRACTOR_LANGUAGEDICTIONNARYTERM_H_
#define PEMB_EXTRACTOR_LANGUAGEDICTIONNARYTERM_H_

#include <cstddef>
#include <string>

#include "Extractor/src/dvmExtractComponent/BlockPool.h"
#include "Extractor/src/dvmExtractComponent/LargePages.h"
#include "Extractor/src/dvmExtractComponent/MatchedElem.h"

namespace PEMB {

// One part-of-speech code, as a pattern is added to the pattern trie.
class PartOfSpeech {
 public:
  PartOfSpeech() = default;
  explicit PartOfSpeech(char code) : code_(code) {}
  virtual ~PartOfSpeech() = default;
  PartOfSpeech(const PartOfSpeech&) = default;
  PartOfSpeech& operator=(const PartOfSpeech&) = default;

  char getCode() const { return code_; }

 private:
  char code_ = 0;
};

class LanguageDictionnaryTerm : public MatchedElem {
 public:
  // A term as init() leaves it.
  LanguageDictionnaryTerm() { init(); }
  // Match type 6, then init(form, pos).
  LanguageDictionnaryTerm(const std::string& form, const std::string& pos);

  const char* getForm() const override { return form_.c_str(); }

  using MatchedElem::init;
  // Match type 6, apostrophe-s flag set, empty form, no codes, flags clear,
  // type id -1.
  void init();
  // Form and one code per character of `pos`; flags clear, type id -1; the
  // match type stays.
  void init(const std::string& form, const std::string& pos);

  const std::string& getFormText() const { return form_; }
  void setForm(const std::string& form) { form_ = form; }

  // The codes, one character each, in order.
  const std::string& getPoS() const { return pos_; }
  std::string& getPoS() { return pos_; }
  const std::string& getPoSText() const { return pos_; }
  bool hasPoS(char code) const { return pos_.find(code) != std::string::npos; }
  void addPoS(char code) { pos_.push_back(code); }
  // One code per character of `pos`, replacing the codes held.
  void setPoS(const std::string& pos) { pos_ = pos; }

  bool isInflected() const { return inflected_ != 0; }
  void setInflected(bool on) { inflected_ = on ? 1 : 0; }
  bool isForced() const { return forced_ != 0; }
  void setForced(bool on) { forced_ = on ? 1 : 0; }
  int getTypeId() const { return typeId_; }
  void setTypeId(int typeId) { typeId_ = typeId; }
  // Set when replacePoS gave the entry its codes; the parser then takes it
  // as it takes a stop word.
  bool isPoSReplaced() const { return codesReplaced_ != 0; }
  void setPoSReplaced(bool on) { codesReplaced_ = on ? 1 : 0; }

 private:
  std::string form_;
  std::string pos_;
  unsigned char inflected_ = 0;
  unsigned char forced_ = 0;
  int typeId_ = -1;
  unsigned char codesReplaced_ = 0;
};

// A pool of terms in blocks of 100.
class LanguageDictionnaryTermFactory {
 public:
  static constexpr std::size_t kTermsPerBlock = 100;
  static constexpr std::size_t kTermsPerLargeBlock = kLargePage / sizeof(LanguageDictionnaryTerm);

  LanguageDictionnaryTermFactory() = default;
  // With `largePages`, blocks of about 2 MB on large pages (see BlockPool),
  // for a pool of many terms read at random, as a dictionary's entries are.
  explicit LanguageDictionnaryTermFactory(bool largePages)
      : pool_(largePages ? kTermsPerLargeBlock : kTermsPerBlock, largePages) {}
  virtual ~LanguageDictionnaryTermFactory() = default;
  LanguageDictionnaryTermFactory(const LanguageDictionnaryTermFactory&) = delete;
  LanguageDictionnaryTermFactory& operator=(const LanguageDictionnaryTermFactory&) = delete;

  // The next term of the current block (a new block when it is used up),
  // after init().
  LanguageDictionnaryTerm* createLanguageDictionnaryTerm();
  // Frees every block; terms handed out become invalid.
  void erase() { pool_.clear(); }
  // Frees every block but the first and hands the first one out again from
  // its start; nothing happens without a block.
  void reset() { pool_.rewind(); }

  std::size_t blockCount() const { return pool_.blockCount(); }

 private:
  BlockPool<LanguageDictionnaryTerm> pool_{kTermsPerBlock};
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_LANGUAGEDICTIONNARYTERM_H_
