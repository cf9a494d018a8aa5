// librexo27: a regular-expression engine whose letters are whole words.
//
// A pattern set is 8-bit text in the caller's internal encoding. Its lines up
// to the first line that begins with a quote are sub-expressions (at most
// 1024), each a regular expression over words; from that line on come clause
// tokens, separated by hyphens and line ends. A token beginning with '"' is an
// unordered clause (its sub-expressions match one after the other in any
// order), any other an ordered clause (in the order listed); "'1 2'[7]" is the
// ordered clause of sub-expressions 1 then 2 with the value 7. Consecutive
// matches of a clause may lie up to RexoHandle::maxGap (3) words apart.
// Without clause lines the set has the one clause "'1'".
//
// Ownership: the caller owns the RexoHandle (zero-filled before rexocomp) and
// every RexoResult; the library owns what the handle points to. A handle made
// by rexodup shares the read-only automata of its source, so duplicates are
// freed with rexodupfree before the source is freed with rexofree. Both free
// functions clear the words they free, so a handle may be freed again.
//
// Thread-safety: rexocomp may run on several threads at once for different
// handles. A handle is used by one thread at a time; give every further
// thread its own duplicate (rexodup) and match on each in parallel.
//
// Limits (a pattern set beyond them is refused, never expanded): repeat
// counts {m,n} up to 1000 and scores [n] up to 2147483647 (beyond: an invalid
// token at the offending digit); per sub-expression at most 100000 NFA and
// 20000 DFA states and groups nested 200 deep, at most 400000 DFA states per
// set (beyond: REXO_TOO_COMPLEX). Matching explores at most 20000 search
// nodes from one start word; only pathological unordered clauses reach that.
//
// Errors: no function throws. rexocomp reports a bad pattern set by a result
// below 1 (see the REXO_* codes) and one line on standard error; on success it
// writes the pattern count and compile time on standard output.
#ifndef PEMB_REXO_REXO_H_
#define PEMB_REXO_REXO_H_

#include <cstdint>
#include <vector>

#include "common/Export.h"

namespace PEMB {
class ICallback;
}

namespace REXO {

class CDictionary;
class CWordReader;
class CDFAList;
struct CRegExpCursor;
class CClauseDFA;
class CShuffleCursor;
class CComboCursor;

// One word of a match: [begin, end) in the text and the element number (the
// top-level step of the sub-expression's line) of the pattern element that
// consumed it.
struct CTriple {
  const unsigned char* begin;
  const unsigned char* end;
  int32_t tag;
};

}  // namespace REXO

// One sub-expression match: its words in text order, from the first byte of
// the first word to the byte after the last.
struct tmatchedWords {
  std::vector<REXO::CTriple> triples;
  const unsigned char* begin;
  const unsigned char* end;
};

// The hit of rexoexec; meaningful only after a positive result.
struct RexoResult {
  int64_t clause;                    // 1-based position of the winning clause token
  int64_t value;                     // its [value], 0 when it has none
  int64_t score;                     // summed [n] scores of the states entered on the winning path
  uint64_t count;                    // sub-expression matches on the winning path, >= 1
  std::vector<tmatchedWords> words;  // exactly `count` entries, in match order
};

// Ten 64-bit words. The caller zero-fills it and sets `flags`; the rest is
// the library's.
struct RexoHandle {
  int32_t maxGap;  // words allowed between two matches of one clause (3)
  int32_t reserved0;
  // Folding of pattern words and text: 1 exact, 2 lower case, 4 accents
  // removed, 6 both; rexocomp turns any other value into 2.
  uint64_t flags;
  uint32_t clauseCount;
  uint32_t reserved1;
  REXO::CDictionary* dictionary;              // shared with duplicates
  REXO::CWordReader* wordReader;              // per handle
  REXO::CDFAList* dfas;                       // shared with duplicates
  std::vector<REXO::CRegExpCursor>* cursors;  // per handle
  REXO::CClauseDFA* clauseDfa;                // shared with duplicates
  REXO::CShuffleCursor* unordered;            // per handle
  REXO::CComboCursor* combo;                  // per handle
};
static_assert(sizeof(RexoHandle) == 80, "RexoHandle is ten 64-bit words");

// Results of rexocomp below 1. 0: empty text, or no sub-expression line.
// -k for k >= 1 other than 10: the first invalid sub-expression stopped
// parsing at the token at offset k of its line. An invalid token at offset 0
// or 10 would read as 0 or -10, so those two offsets have codes of their own,
// below -(1 << 30) where no offset reaches.
enum {
  REXO_TOO_MANY_SUBEXPRESSIONS = -10,
  REXO_INVALID_AT_OFFSET_0 = -(1 << 30),
  REXO_INVALID_AT_OFFSET_10 = -(1 << 30) - 10,
  REXO_BAD_CLAUSE = -(1 << 30) - 1,   // a clause token that cannot be read
  REXO_TOO_COMPLEX = -(1 << 30) - 2,  // an automaton or the text beyond the limits
  REXO_FAILED = -(1 << 30) - 3,       // out of memory, or the callback threw
};

// The error offset a rexocomp result stands for, or -1 when it is not an
// invalid sub-expression.
inline int rexoInvalidOffset(int result) {
  if (result == REXO_INVALID_AT_OFFSET_0) return 0;
  if (result == REXO_INVALID_AT_OFFSET_10) return 10;
  if (result < 0 && result > REXO_INVALID_AT_OFFSET_0 && result != REXO_TOO_MANY_SUBEXPRESSIONS)
    return -result;
  return -1;
}

extern "C" {

// Compiles a zero-terminated pattern set into the handle. `callback` (may be
// null) receives progress message 1912 at 0, while the sub-expressions are
// built, and at 100 percent. Returns the clause count (>= 1) or a result
// below 1 (above); on any result below 1 but the empty text's, the handle is
// left freed.
PEMB_EXPORT int rexocomp(RexoHandle* handle, const char* patterns, PEMB::ICallback* callback);

// Finds the first word of [begin, end) from which a clause matches and fills
// `result` with the lowest-numbered clause completed from there. Returns that
// clause number, or 0 when nothing matches.
PEMB_EXPORT int rexoexec(RexoHandle* handle, const unsigned char* begin, const unsigned char* end,
                         RexoResult* result);

// Makes `target` (whatever it held) a handle for the pattern set compiled in
// `source`, with matching state of its own. Returns the clause count (0 when
// `source` holds no compiled set).
PEMB_EXPORT int rexodup(const RexoHandle* source, RexoHandle* target);

// Frees what rexodup gave a handle.
PEMB_EXPORT void rexodupfree(RexoHandle* handle);

// Frees everything a compiled handle holds, shared parts included.
PEMB_EXPORT void rexofree(RexoHandle* handle);

// The 30 separator characters: blank , ? ; . : ! " ' ` ( ) tab CR VT FF LF
// < > [ ] { } \ / - + @ * |
PEMB_EXPORT const char* rexoblanks();

}  // extern "C"

#endif  // PEMB_REXO_REXO_H_
