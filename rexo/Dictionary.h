// The word dictionary of a compiled pattern set, and the reader that cuts a
// text into its words.
//
// CDictionary is a byte automaton: every word of every sub-expression is
// entered as the path of its folded bytes followed by one blank, whose end
// state is accepting and holds the word's number (1, 2, ... in order of first
// appearance in the pattern set) and length. finish() adds a catch-all state
// through which any other run of bytes up to a blank reads as one unlisted
// word (number 0), and freezes the automaton into a dense table over byte
// classes, so reading a text costs one table step per byte. An entry of that
// table holds where its target's row begins, so that a step is one add and
// one load, or, for an accepting target (which a read never steps from), the
// target's number marked by kAcceptingEntry.
//
// CWordReader holds a handle's text folding next to the frozen dictionary,
// and the handle's matching storage; CWordIterator reads the words of one
// text with it, on demand.
//
// Ownership: a handle owns its dictionary; duplicates only read it. After
// finish() a dictionary is read-only and may be read from any thread; a
// CWordIterator belongs to one call of one thread. Nothing throws but
// std::bad_alloc.
#ifndef PEMB_REXO_DICTIONARY_H_
#define PEMB_REXO_DICTIONARY_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "rexo/CharMapping.h"

namespace REXO {

struct CMatchScratch;  // Matching.h
CMatchScratch* newMatchScratch();
void deleteMatchScratch(CMatchScratch* scratch);

// Value of an accepting dictionary state: word number and length in bytes
// (without the trailing blank); both 0 for the unlisted word.
struct CMyPair {
  int32_t first = 0;
  int32_t second = 0;
};

class CDictionary {
 public:
  CDictionary();

  // Looks a folded word (its trailing blank included) up; when it is new,
  // gives it the next word number and enters its path. Returns its value.
  // Fails (first = 0) only when the dictionary would pass its size limit.
  CMyPair enterWord(const unsigned char* begin, const unsigned char* end);

  // Adds the blank loop on the start state and the catch-all states, and
  // freezes the automaton. False when the frozen table would be too large.
  bool finish();

  uint32_t startState() const { return start_; }
  int32_t wordCount() const { return wordCount_; }
  size_t stateCount() const { return accepting_.size() - 1; }

  bool accepting(uint32_t state) const { return accepting_[state] != 0; }
  const CMyPair& value(uint32_t state) const { return values_[state]; }

  // The successor of a state on a folded byte, falling back on the catch-all
  // state's successor once there is one; 0 when there is none.
  uint32_t successor(uint32_t state, unsigned char byte) const;

  // Frozen form: byte classes and the dense successor table.
  uint16_t byteClass(unsigned char folded) const { return classOf_[folded]; }
  uint32_t step(uint32_t state, uint16_t byteClass) const {
    return stateOfEntry(entry(rowOf(state), byteClass));
  }

  // The frozen table read row by row: the row of a state, the entry of a
  // row and byte class, and the state an entry leads to.
  static constexpr uint32_t kAcceptingEntry = uint32_t(1) << 31;
  uint32_t rowOf(uint32_t state) const { return state * classCount_; }
  uint32_t entry(uint32_t row, uint16_t byteClass) const { return dense_[row + byteClass]; }
  uint32_t stateOfEntry(uint32_t entry) const {
    return (entry & kAcceptingEntry) != 0 ? entry & ~kAcceptingEntry : entry / classCount_;
  }

 private:
  // Appends a state without value, successors or acceptance; returns its
  // number (never 0).
  uint32_t createState();
  uint32_t sparseSuccessor(uint32_t state, unsigned char byte) const;
  void setSuccessor(uint32_t state, unsigned char byte, uint32_t target);

  // Before finish(): sorted (byte, target) lists.
  std::vector<std::vector<std::pair<unsigned char, uint32_t>>> edges_;
  std::vector<uint8_t> accepting_;
  std::vector<CMyPair> values_;
  uint32_t start_ = 0;
  uint32_t catchAll_ = 0;
  int32_t wordCount_ = 0;
  bool finished_ = false;

  uint16_t classOf_[256] = {};
  uint32_t classCount_ = 0;
  // Row-major, classCount_ entries per state; see kAcceptingEntry.
  std::vector<uint32_t> dense_;
};

// (found, value) of the folded bytes [begin, end): found when the walk from
// the start state ends in an accepting state. (false, 0, 0) before the first
// word is entered.
std::pair<bool, CMyPair> GetTag(const CDictionary& dictionary, const unsigned char* begin,
                                const unsigned char* end);

// A handle's way of reading text: its folding, the dictionary and its start.
class CWordReader {
 public:
  CWordReader(int flags, const CDictionary* dictionary);

  const CDictionary* dictionary() const { return dictionary_; }
  uint32_t startState() const { return start_; }
  // Byte of the text to dictionary byte class, folding included.
  uint16_t classOfRaw(unsigned char byte) const { return classOfRaw_[byte]; }
  uint16_t blankClass() const { return blankClass_; }

  // The storage matching reuses from one call to the next (never what it
  // holds: the caller may rewrite the text between calls). Made on first
  // use; used by the handle's one thread at a time.
  CMatchScratch& scratch() const {
    if (!scratch_) scratch_.reset(newMatchScratch());
    return *scratch_;
  }

 private:
  mutable std::unique_ptr<CMatchScratch, void (*)(CMatchScratch*)> scratch_{nullptr,
                                                                            &deleteMatchScratch};
  CCharMapping mapping_;
  const CDictionary* dictionary_;
  uint32_t start_;
  uint16_t classOfRaw_[256];
  uint16_t blankClass_;
};

// The words of one text, read as they are asked for. Word k (from 0) has a
// number (0 unlisted), the byte that ended it, and, when listed, its first
// byte; beyond the last word lies the end marker (number -1).
class CWordIterator {
 public:
  struct Word {
    int32_t number;
    const unsigned char* begin;  // first byte of a listed word; null when unlisted
    const unsigned char* end;    // the byte that ended the word
  };

  CWordIterator(const CWordReader& reader, const unsigned char* begin, const unsigned char* end);
  // Reads into `storage` (emptied first) instead of storage of its own.
  CWordIterator(const CWordReader& reader, const unsigned char* begin, const unsigned char* end,
                std::vector<Word>& storage);
  CWordIterator(const CWordIterator&) = delete;
  CWordIterator& operator=(const CWordIterator&) = delete;

  // True when word k exists (reading up to it as needed).
  bool has(size_t k) {
    while (k >= words_.size()) {
      if (!readNext()) return false;
    }
    return true;
  }
  const Word& operator[](size_t k) const { return words_[k]; }

 private:
  bool readNext();

  const CWordReader& reader_;
  const CDictionary& dictionary_;
  const unsigned char* position_;
  const unsigned char* end_;
  bool atEnd_ = false;
  std::vector<Word> own_;
  std::vector<Word>& words_;
};

}  // namespace REXO

#endif  // PEMB_REXO_DICTIONARY_H_
