// PEMB::DicoSup and PEMB::GlobalCat: the two small term lists of grouping.
//
// DicoSup keeps the excluded terms of a run (the resource's list of terms to
// exclude from extraction, without the two patterns "*'s" and "*-") in the
// order given. GlobalCat maps terms to type values read from lines
// "term,letter": the value is the letter's code as a signed byte, the first
// line for a term wins.
//
// Ownership: both own their copies; iterators read them in place, are the
// caller's to delete and must not outlive their list or see it change.
//
// Thread-safety: none. Errors: none; malformed lines add nothing.
#ifndef PEMB_EXTRACTOR_DICOSUP_H_
#define PEMB_EXTRACTOR_DICOSUP_H_

#include <map>
#include <string>
#include <vector>

#include "common/ICallback.h"

namespace PEMB {

class SynoTable;

class DicoSupIterator {
 public:
  explicit DicoSupIterator(const std::vector<std::string>& entries) : entries_(entries) {}
  bool hasMore() const { return position_ < entries_.size(); }
  const std::string& next() { return entries_[position_++]; }

 private:
  const std::vector<std::string>& entries_;
  size_t position_ = 0;
};

class DicoSup {
 public:
  // Appends every entry but "*'s" and "*-"; the callback is not used. 0.
  int init(std::vector<std::string>& entries, ICallback* callback);
  // Adds every entry as a rule mapping it to itself (hyphen-sensitive) and
  // appends to `rejected` each entry whose rule holds no literal or pattern
  // word.
  void loadForMatching(std::vector<std::string>& rejected, SynoTable& table) const;
  DicoSupIterator* createDicoSupIterator() const { return new DicoSupIterator(entries_); }
  const std::vector<std::string>& entries() const { return entries_; }

 private:
  std::vector<std::string> entries_;
};

class GlobalCatIterator {
 public:
  explicit GlobalCatIterator(const std::map<std::string, int>& map)
      : map_(map), position_(map.begin()) {}
  bool hasMore() const { return position_ != map_.end(); }
  const char* getTerm() const { return position_->first.c_str(); }
  int getTypeId() const { return position_->second; }
  void next() { ++position_; }

 private:
  const std::map<std::string, int>& map_;
  std::map<std::string, int>::const_iterator position_;
};

class GlobalCat {
 public:
  // Reads "term,letter" lines (the last ',' separates); 0.
  int init(const std::vector<std::string>& lines);
  // True with `type` set when the term is known; otherwise `type` unchanged.
  bool find(const char* term, int& type) const;
  GlobalCatIterator* createGlobalCatIterator() const { return new GlobalCatIterator(types_); }

 private:
  std::map<std::string, int> types_;
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_DICOSUP_H_
