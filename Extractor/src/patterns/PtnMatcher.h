// PEMB::PtnMatcher: the text-link pattern matcher of one concept dictionary.
//
// Set-up (initFromResource) reads the resource's types, text-link macros,
// variables and pattern sets, registers the input repository's pseudo terms
// with the dictionary, binds every "$name" of the patterns to a type, a
// variable, a macro or "SEP", and compiles each set (PEMB::PtnSet) together
// with one inner matcher that finds the words of word-list variables.
// Matching a sentence: prepareSentence (or prepareTakingTokens, which takes
// the sentence's tokens instead of copying them) turns typed concepts and
// runs of variable words into variable tokens; getMatches runs every set
// over the prepared sentence and maps each hit back to tokens and pattern
// parts (PEMB::PtnMatch).
//
// Ownership: the matcher owns its sets, variables, macros and the inner
// matcher; it borrows the resource and the dictionary of the set-up, which
// must outlive it. Hits refer to its patterns and parts.
//
// Thread-safety: set-up runs on one thread before any matching. A matching
// call uses only the compiled copies of its thread index (below the
// resource's thread count), but the first call compiles the inner matcher
// and type-name lookups extend the tag table, so calls on one matcher never
// overlap.
//
// Errors: initFromResource returns 0, -1 (a set refused: report on standard
// output, text in getLastError()) or -10 (too many sub-expressions); in
// check mode every refused pattern gets one information message and the
// result is 0. Undefined "$name"s get one warning each (level 4). A second
// set-up starts from empty tables. A set that is not compiled is never run
// (reported once on standard output). Nothing else throws except the
// resource's and dictionary's exceptions and std::bad_alloc.
#ifndef PEMB_EXTRACTOR_PTNMATCHER_H_
#define PEMB_EXTRACTOR_PTNMATCHER_H_

#include <functional>
#include <list>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Extractor/src/patterns/PtnExpansable.h"
#include "common/Inifile.h"
#include "rexo/rexo.h"

namespace PEMB {

class DvmDico;
class IDvmResource;
class PtnMatch;
class PtnSet;
class Sentence;
class SentenceForPtnmatching;
class Variable;

class IVariableIterator {
 public:
  virtual ~IVariableIterator() {}
  virtual bool hasMore() = 0;
  virtual Variable* next() = 0;
};

class PtnMatcher {
 public:
  using RewriteTable = std::map<std::string, std::string, cmpByStringLength>;

  PtnMatcher();
  ~PtnMatcher();
  PtnMatcher(const PtnMatcher&) = delete;
  PtnMatcher& operator=(const PtnMatcher&) = delete;

  // ---------------------------------------------------------------- set-up
  // The whole set-up; the result of init. `dictionary` may be null (no
  // pseudo terms are then loaded).
  int initFromResource(IDvmResource* resource, DvmDico* dictionary, bool checkMode);
  // Variable-word table, every set compiled (or checked), inner matcher.
  int init(bool checkMode);
  // A set "set 0" of one pattern; the inner matcher's only set.
  int createSimplePattern(IDvmResource* resource, const std::string& name,
                          const std::string& value);
  bool isInitialised() const { return initialised_; }
  // Set-up steps, also used alone: a type name with a blank or a hyphen
  // enters the rewrite and back tables; a macro enters the macro table (an
  // existing name stays) and, named with a blank or a hyphen, the rewrites.
  void addTypeName(const std::string& name);
  void addMacro(const std::string& name, const std::string& value, int typeId);
  // The text of the last refusal of a set, empty when none.
  const std::string& getLastError() const { return lastError_; }

  // ---------------------------------------------------------------- tables
  // A leading '$' is dropped; the macro's expanded value.
  bool isMacro(const std::string& name, std::string& out);
  // -1 when no such macro, 0 for no name.
  int getMacroTypeId(const std::string& name) const;
  bool isVariable(const std::string& name) const;
  // The macro of a name as supplied or in its underscored form; null.
  Macro* findMacro(const std::string& name);
  IVariableIterator* getVariables();
  int getPseudoTermType(const std::string& form) const;
  IDvmResource* getResource() const { return resource_; }
  DvmDico* getDicoIndex() const { return dictionary_; }
  Inifile& getIniFile() { return settings_; }
  const char* getSentenceDelimiter() const;
  const char* getTokenDelimiter() const;
  bool isCaseSensitive() const;
  static void toLower(std::string& text);

  const RewriteTable& getMacroNameRewrites() const { return macroRewrites_; }
  const RewriteTable& getTypeNameRewrites() const { return typeRewrites_; }
  const std::map<std::string, PtnSet*>& getSets() const { return sets_; }
  const std::map<std::string, Variable*>& getVariableTable() const { return variables_; }
  const std::map<int, std::string>& getTagTable() const { return tags_; }
  PtnMatcher* getVariableWordMatcher() const { return wordMatcher_; }
  // A warning (level 4) to the resource's callback; nothing without one.
  void warn(const std::string& text) const;

  // ---------------------------------------------------------------- matching
  // Fills `out`; its number of tokens.
  unsigned prepareSentence(Sentence& sentence, SentenceForPtnmatching& out, int thread);
  // The same, taking the tokens of `sentence` (which must all come from its
  // own pool) instead of copying them: it is left empty (its id, name and
  // valid flag stay) and fills again from another pool.
  unsigned prepareTakingTokens(Sentence& sentence, SentenceForPtnmatching& out, int thread);
  // Appends the hits of every set; the size of `hits`.
  int getMatches(SentenceForPtnmatching& sentence, std::list<PtnMatch>& hits, int thread);
  void computeMatchParts(PatternPart* part, SentenceForPtnmatching& sentence, const char* text,
                         const char* begin, const char* end, PtnMatch& hit);
  const char* getVariableFromTag(int tag);
  bool isInVariable(const std::string& text, std::string& name) const;
  void toXml(std::ostream& out);
  // Whether any set is compiled and can be run.
  bool hasCompiledSet() const;

 private:
  void clear();
  // getVariableFromTag with the name's length.
  const std::string* variableOfTag(int tag);
  // prepareSentence, or prepareTakingTokens when `take`.
  unsigned prepare(Sentence& sentence, SentenceForPtnmatching& out, int thread, bool take);
  // The macro of a name, as findMacro, without copying the name.
  Macro* lookUpMacro(std::string_view name);
  // Runs every compiled set over the sentence's matching text and calls
  // onHit(pattern, first rank, last rank, record, text) for each hit.
  template <class OnHit>
  void runSets(SentenceForPtnmatching& sentence, int thread, OnHit onHit);
  // The token ranks [first, last] of each hit of the word-list sets: all
  // the inner matcher's hits are used for.
  void findWordRuns(SentenceForPtnmatching& sentence, std::vector<std::pair<int, int>>& runs,
                    int thread);
  // The parts of a hit from the element numbers of its first record.
  void addParts(const RexoResult& record, SentenceForPtnmatching& sentence, const char* text,
                PtnMatch& hit);

  // Cleaned word to its variable; the first variable of a word keeps it.
  std::unordered_map<std::string, Variable*> wordTable_;
  RewriteTable macroRewrites_;
  RewriteTable typeRewrites_;
  // Underscored macro name to the name as supplied.
  std::map<std::string, std::string, std::less<>> macroBack_;
  std::map<std::string, std::string> typeBack_;
  std::map<std::string, PtnSet*> sets_;
  IDvmResource* resource_ = nullptr;
  DvmDico* dictionary_ = nullptr;
  bool initialised_ = false;
  bool initTried_ = false;
  Inifile settings_;
  std::map<std::string, Variable*> variables_;
  std::map<std::string, Macro, std::less<>> macros_;
  std::map<int, std::string> tags_;
  // The names of tags_ found so far, by tag below kCachedTags.
  static constexpr size_t kCachedTags = 4096;
  std::vector<const std::string*> tagNames_;
  PtnMatcher* wordMatcher_ = nullptr;
  std::map<std::string, int> pseudoTermTypes_;
  std::string lastError_;
  // Sets already reported as not compiled.
  std::set<const PtnSet*> reportedUncompiled_;
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_PTNMATCHER_H_
