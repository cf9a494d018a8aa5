// PEMB::PoSManager: the part-of-speech patterns of an extraction run and the
// cutting of a run of language-dictionary terms into candidate terms.
//
// Patterns: a pattern is a string of part-of-speech codes, one per word.
// The code 'm' stands for 'u' or 'n' and is expanded before the pattern
// enters the trie ("mm" gives "uu", "un", "nu", "nn", in that order). The
// run's patterns are the resource's pattern lines, the entity code 0xD1,
// "u" and "n" with uniterm extraction, and "Z" to "ZZZZ" with the upper-case
// algorithm (loadPatterns). A line that starts with '*' is no pattern but
// a code replacement in the language dictionary: '*', the code to replace,
// two characters not read, the code that replaces it.
//
// Matching: flush() cuts a run, from its head, into candidates: the longest
// pattern the head matches makes the next candidate of as many terms; a term
// no pattern covers stands alone (a forced term or a multi-word entry as a
// term, any other as a word that is no term, match type 2). The candidates
// are free-standing PEMB::DvmConcept values owned by the caller; cutHead()
// gives the same candidate as a plain PEMB::PoSCandidate, into storage the
// caller keeps from run to run.
//
// Traces: with a callback whose sendDetails is on, flush() sends the run
// (1216) and every candidate of patterns (1215) as detail messages; with it
// off, no trace is built.
//
// Ownership: the manager owns its trie; the callback is the caller's and
// must outlive the manager's use of it. erase() frees every node; the next
// loadPatterns() fills the trie again.
//
// Thread-safety: filled on one thread; flush() and match() only read the
// trie, but the manager sends traces to one callback, so walks sharing a
// manager must share a callback that accepts calls from them.
//
// Limits and bad lines: a pattern of more than kMaxPatternCodes codes or of
// more than kMaxPatternChoices codes 'm' (j of them add 2^j patterns), and a
// pattern holding the end mark '0', are refused: addPoSPattern() answers
// false; loadPatterns() skips the line with a warning (level 4), 1213 for a
// pattern too long, 1211 for the end mark and for a '*' line shorter than
// five characters, which names no two codes.
//
// Errors: allocation failures throw std::bad_alloc; nothing else throws.
#ifndef PEMB_EXTRACTOR_POSMANAGER_H_
#define PEMB_EXTRACTOR_POSMANAGER_H_

#include <cstddef>
#include <string>
#include <vector>

#include "Extractor/src/dvmExtractComponent/DvmConcept.h"
#include "Extractor/src/dvmExtractComponent/PoSCandidate.h"
#include "Extractor/src/dvmExtractComponent/PoSMatcher.h"

namespace PEMB {

class ICallback;
class IDvmResource;
class LanguageDictionnaryManager;

// The code of a non-linguistic entity, first of an entity term's codes.
constexpr char kPoSEntityCode = '\xD1';

class PoSManager {
 public:
  static constexpr size_t kMaxPatternCodes = 64;
  static constexpr size_t kMaxPatternChoices = 10;

  PoSManager() = default;
  PoSManager(const PoSManager&) = delete;
  PoSManager& operator=(const PoSManager&) = delete;

  void setCallback(ICallback* callback) { callback_ = callback; }
  ICallback* getCallback() const { return callback_; }

  // Takes the resource's callback and adds the run's patterns in this
  // order: the resource's pattern lines ('*' lines replace codes in
  // `dictionary`), 0xD1, "u" and "n" (uniterm extraction), "Z" to "ZZZZ"
  // (upper-case algorithm).
  void loadPatterns(IDvmResource& resource, LanguageDictionnaryManager& dictionary);

  // Expands the pattern and adds every expansion, closed by '0', to the
  // trie. False, adding nothing, for a pattern refused (Limits above).
  bool addPoSPattern(std::string pattern);

  // Replaces the list by its expansion of 'm' codes from `position` on:
  // each pattern with 'm' at a position becomes the pattern with 'u' there,
  // then the one with 'n'. The patterns are expected to share one length
  // (those of one pattern's expansion).
  static void developPattern(std::vector<std::string>& patterns, size_t position);

  // Takes one candidate off the head of the run (at least one term) and
  // appends it to `candidates`. An empty run adds nothing.
  void match(PoSNode::Run& run, std::vector<DvmConcept>& candidates);

  // Cuts the whole run into candidates, in text order; the run is empty
  // afterwards.
  std::vector<DvmConcept> flush(PoSNode::Run& run);

  // flush() in steps, for a caller that keeps its candidates' storage:
  // traceRun() sends the run's trace (1216) when traces are on, then each
  // cutHead() takes the next candidate off the head of the non-empty run
  // into `candidate` (its form's room is reused), as match() does.
  void traceRun(const PoSNode::Run& run);
  void cutHead(PoSNode::Run& run, PoSCandidate& candidate);

  // Forgets every pattern and frees every node.
  void erase() { matcher_.clear(); }

  PoSMatcher& getMatcher() { return matcher_; }

 private:
  bool tracing() const;
  static bool isTooLong(const std::string& pattern);
  void warnSkippedLine(int code, const char* reason, const std::string& line);

  ICallback* callback_ = nullptr;
  PoSMatcher matcher_;
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_POSMANAGER_H_
