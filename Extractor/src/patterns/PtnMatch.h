// PEMB::PtnMatch: one hit of a text-link pattern in a prepared sentence, with
// the tokens each part of the pattern covered (PEMB::PtnMatchPart), and the
// rendering of a pattern's output format for the hit (getOutput).
//
// Input: token ranks of the sentence prepared for matching; output formats
// whose tokens are literal text, tabs between fields, and references "$n"
// (the text of the n-th part, or of the part whose association type is the
// rest of the token) and "#n" (its type).
//
// Rendering gives exactly twelve tab-separated fields, six term/type pairs,
// "Null" and "Null" filling the pairs the format does not give; fields are
// read by position, so an empty field keeps its place. A reference to a
// part that matched nothing, with nothing before it in its field, makes the
// rendering empty. Terms the concept dictionary knows are typed by it (and,
// in the lead-term form, written as their lead term); other terms are
// lower-cased and typed by the matcher's pseudo terms.
//
// Ownership: a hit refers to its pattern and pattern parts, which the
// matcher owns and which outlive it; the texts of its parts are copies.
//
// Thread-safety: none; a hit is used by the thread that made it. Errors:
// none thrown except std::bad_alloc.
#ifndef PEMB_EXTRACTOR_PTNMATCH_H_
#define PEMB_EXTRACTOR_PTNMATCH_H_

#include <list>
#include <string>

namespace PEMB {

class Pattern;
class PatternPart;
class PtnOutputFmt;
class Sentence;

enum PTNMATCH_FMT : int {
  PTNMATCH_FMT_ORIG = 0,      // the tokens as written
  PTNMATCH_FMT_LEADTERM = 1,  // each word as its lead term
};

class PtnMatchedToken {
 public:
  PtnMatchedToken(unsigned first, unsigned last)
      : first_(static_cast<int>(first)), last_(static_cast<int>(last)) {}
  virtual ~PtnMatchedToken() = default;

  int firstRank() const { return first_; }
  int lastRank() const { return last_; }
  void setLastRank(int last) { last_ = last; }

 private:
  int first_;
  int last_;
};

class PtnMatchPart : public PtnMatchedToken {
 public:
  PtnMatchPart(PatternPart& part, unsigned first, unsigned last, const std::string& writtenText,
               const std::string& leadTermText, int matchedType);

  PatternPart& getPatternPart() const { return *part_; }
  const std::string& getAssType() const;
  int getMatchedType() const { return matchedType_; }
  const std::string& getMatchedText(PTNMATCH_FMT form) const {
    return form == PTNMATCH_FMT_LEADTERM ? leadTermText_ : writtenText_;
  }
  void setMatchedOrigText(const std::string& text) { writtenText_ = text; }
  void setMatchedLeadTerm(const std::string& text) { leadTermText_ = text; }
  void setMatchedType(int type) { matchedType_ = type; }

 private:
  PatternPart* part_;
  std::string writtenText_;
  std::string leadTermText_;
  int matchedType_;
};

class PtnMatch : public PtnMatchedToken {
 public:
  PtnMatch(Pattern& pattern, unsigned first, unsigned last);

  Pattern* getPattern() const { return pattern_; }
  const std::list<PtnMatchPart>& getParts() const { return parts_; }
  // Records the tokens of ranks [first, last] (-1 and -1: nothing matched)
  // as the next part of the hit.
  void addMatchPart(PatternPart* part, int first, int last, Sentence& sentence);
  // Renders `format` into `out` (see above) and returns it; `typeNames`
  // writes types by name instead of by id.
  std::string& getOutput(PtnOutputFmt& format, std::string& out, PTNMATCH_FMT form, bool typeNames);

 private:
  Pattern* pattern_;
  std::list<PtnMatchPart> parts_;
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_PTNMATCH_H_
