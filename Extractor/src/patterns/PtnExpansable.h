// The texts of the text-link pattern language: macros (PEMB::Macro), patterns
// (PEMB::Pattern) cut into parts (PEMB::PatternPart), the output formats of a
// pattern (PEMB::PtnOutputFmt), and the word-list alternation that finds the
// words of word-list variables (factorizeRexobool).
//
// Input: 8-bit texts in the internal encoding, as the linguistic resource
// supplies them. Every text is rewritten once when it is made: each type or
// macro name of the matcher's rewrite tables that holds a blank or a hyphen
// becomes its underscored form, anywhere in the text. The expanded value
// replaces every "$name" token naming a macro by the macro's own expanded
// value, then reduces blanks and apostrophes; it is what the word-pattern
// engine (rexo/rexo.h) compiles.
//
// Ownership: a text keeps a plain reference to its PEMB::PtnMatcher, which
// supplies the rewrite and macro tables and outlives it. The parts of a
// pattern are shared by its copies and freed with the last of them; a part's
// back reference names the pattern that a set stores (PtnSet::addPattern).
//
// Thread-safety: none. Token lists and expanded values are computed on first
// use and stored, so even reading a text is not safe from two threads before
// set-up has expanded it.
//
// Limits and errors: nothing throws except std::bad_alloc. A "$name" naming
// no macro stays in the expanded text unchanged. A macro that refers to
// itself, directly or through others, is left unexpanded at the reference
// that closes the loop, with one warning (level 4) naming it.
#ifndef PEMB_EXTRACTOR_PTNEXPANSABLE_H_
#define PEMB_EXTRACTOR_PTNEXPANSABLE_H_

#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "Extractor/src/dvmResource/DvmVORNMLResourceIterators.h"

namespace PEMB {

class PtnMatcher;
class PtnSet;
class Pattern;

// Order of the name rewrite tables: longer strings first, equal lengths in
// byte order, so a longer name is rewritten before a name inside it.
struct cmpByStringLength {
  bool operator()(const std::string& a, const std::string& b) const {
    if (a.size() != b.size()) return a.size() > b.size();
    return a < b;
  }
};

class PtnExpansable {
 public:
  // Stores `text` with the matcher's macro-name, then type-name rewrites.
  PtnExpansable(PtnMatcher& matcher, const std::string& text);
  virtual ~PtnExpansable() = default;

  PtnMatcher& getPtnMatcher() const { return *matcher_; }
  const std::string& getValue() const { return value_; }
  // Macros expanded, blanks and apostrophes reduced; stored.
  const char* getExpansedValue();
  // The value cut over "*? <>.;,|/(){}\\\t\n", each delimiter a token.
  const std::vector<std::string>& getPatternList();
  // Adds the names written "$name" in the expanded value.
  void getVariableList(std::set<std::string>& names);

  // The expansion rule: blanks and apostrophes become one blank unless a
  // blank, an apostrophe, ')' or '|' follows; the last one stays.
  static std::string normalize(const std::string& text);

 protected:
  friend class PtnMatcher;
  // `expanding` holds the macros being expanded around this call.
  const std::string& expand(std::vector<const PtnExpansable*>& expanding);

  PtnMatcher* matcher_;
  std::string value_;
  std::string expanded_;
  std::vector<std::string> tokens_;
  bool tokenized_ = false;
};

class Macro : public PtnExpansable {
 public:
  Macro(PtnMatcher& matcher, const std::string& name, const std::string& value, int typeId);

  const std::string& getName() const { return name_; }
  int getTypeId() const { return typeId_; }
  void setTypeId(int typeId) { typeId_ = typeId; }
  bool isValid() const { return true; }
  // <macro name="name">value</macro>, nothing escaped.
  void toXml(std::ostream& out) const;

 private:
  std::string name_;
  int typeId_;
};

class PatternPart : public PtnExpansable {
 public:
  PatternPart(Pattern& pattern, const std::string& text);

  Pattern& getPattern() const { return *pattern_; }
  void setPattern(Pattern& pattern) { pattern_ = &pattern; }
  const std::string& getAssType() const { return assType_; }
  void setAssType(const std::string& type) { assType_ = type; }
  // False for a part whose text begins with '@'.
  bool isSubExpression() const { return value_.empty() || value_[0] != '@'; }

 private:
  Pattern* pattern_;
  std::string assType_;
};

class PtnOutputFmt {
 public:
  explicit PtnOutputFmt(const std::string& text) : format_(text) {}

  const std::string& getOutputFmt() const { return format_; }
  // Runs of characters other than tab and blank, and each tab or blank on
  // its own; stored.
  const std::vector<std::string>& getOutputFmtByTokens();

 private:
  std::string format_;
  std::vector<std::string> tokens_;
  bool tokenized_ = false;
};

class IPatternPartIterator {
 public:
  virtual ~IPatternPartIterator() {}
  virtual bool hasMore() = 0;
  virtual PatternPart* next() = 0;
};

class PatternPartIteratorImp : public IPatternPartIterator {
 public:
  explicit PatternPartIteratorImp(const std::vector<std::shared_ptr<PatternPart>>& parts)
      : parts_(parts) {}
  bool hasMore() override { return position_ < parts_.size(); }
  PatternPart* next() override { return parts_[position_++].get(); }

 private:
  const std::vector<std::shared_ptr<PatternPart>>& parts_;
  size_t position_ = 0;
};

class Pattern : public PtnExpansable {
 public:
  // Stores the value and cuts its rewritten text into parts: one per
  // top-level word and one per parenthesised group, a following "@..." or
  // "{...}" kept with it, a following "?" dropped.
  Pattern(int id, PtnMatcher& matcher, PtnSet& set, const std::string& name,
          const std::string& value);

  void addOutput(_E_OUTPUTFMT_TYPE kind, const std::string& text);
  std::vector<PtnOutputFmt>& getOutputFmts(_E_OUTPUTFMT_TYPE kind) { return formats_[kind & 1]; }
  // New iterator over the parts in text order; the caller deletes it.
  IPatternPartIterator* getPatternParts() const { return new PatternPartIteratorImp(parts_); }
  const std::vector<std::shared_ptr<PatternPart>>& getParts() const { return parts_; }

  const std::string& getName() const { return name_; }
  const std::string& getSetName() const;
  PtnSet& getSet() const { return *set_; }
  int getId() const { return id_; }
  // <pattern name=".." output1=".." ...>, the escaped value and expanded
  // value as children "original" and "expansed".
  void toXml(std::ostream& out);

 private:
  std::string name_;
  PtnSet* set_;
  int id_;
  std::vector<PtnOutputFmt> formats_[2];
  std::vector<std::shared_ptr<PatternPart>> parts_;
};

// ------------------------------------------------------------ word lists
// A character of the word-pattern engine's separator set (rexoblanks()).
bool isRexoSeparator(char c);
// Appends `term` with separators dropped, or made one blank between two
// words once `out` holds two characters.
void cleanTermForRexo(const std::string& term, std::string& out);
// The text before the first blank, and the text after it (empty without).
void splitRexobool(const std::string& entry, std::string& first, std::string& rest);
// One alternation of the words, entries sharing a first word on one branch:
// {"new york", "new york city", "paris"} gives
// "(new ((york (city)?)))|paris". Appends to `out`.
void factorizeRexobool(const std::multiset<std::string>& words, std::string& out);

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_PTNEXPANSABLE_H_
