// PEMB::Variable: a text-link variable, the class of words or concepts a
// pattern names as "$" and the variable's name.
//
// Its words (in order of addition, duplicates kept) are the word sequences
// the matcher merges into one variable token of that name; its tag type is
// the concept type whose terms become variable tokens of that name (-1:
// none). The matcher builds the variables once, at set-up, and keeps them.
//
// PEMB::ITermIterator walks a variable's words; getTerms() makes a
// PEMB::TermIteratorImp that the caller deletes. The iterator reads the
// variable's word list in place: the variable must outlive it, and words
// added meanwhile are seen.
//
// Thread-safety: none while words are added; afterwards any number of
// threads may read. Errors: nothing throws except std::bad_alloc.
#ifndef PEMB_EXTRACTOR_PATTERNS_VARIABLE_H_
#define PEMB_EXTRACTOR_PATTERNS_VARIABLE_H_

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

class Tokenizer;

namespace PEMB {

class ITermIterator {
 public:
  virtual ~ITermIterator() {}
  virtual bool hasMore() = 0;
  // The word at the position, then moves on; only while hasMore().
  virtual const char* next() = 0;
};

class TermIteratorImp : public ITermIterator {
 public:
  explicit TermIteratorImp(const std::vector<std::string>& words) : words_(words) {}
  bool hasMore() override { return at_ < words_.size(); }
  const char* next() override { return words_[at_++].c_str(); }

 private:
  const std::vector<std::string>& words_;
  std::size_t at_ = 0;
};

class Variable {
 public:
  explicit Variable(const char* name);

  // Appends every non-empty piece of `text` between "|" characters; 0, or
  // the tokenizer's negative result when it cannot take the text.
  int addWords(const char* text);
  // Appends every word token the tokenizer still yields; delimiter tokens
  // are skipped. Returns 0.
  int addWords(Tokenizer& tokenizer);

  void setTagType(int tagType) { tagType_ = tagType; }
  bool hasTagType() const { return tagType_ != -1; }
  int getTagType() const { return tagType_; }

  const char* getName() const { return name_.c_str(); }
  // Returns the new name's text.
  const char* setName(const char* name);

  // A new iterator at the first word; the caller deletes it.
  TermIteratorImp* getTerms() const { return new TermIteratorImp(words_); }

  // <variable name="name"><word>w</word>...</variable>: the name as it is,
  // each word as XML character data; no line breaks.
  void toXml(std::ostream& out) const;

 private:
  std::string name_;
  std::vector<std::string> words_;
  int tagType_ = -1;
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_PATTERNS_VARIABLE_H_
