// PEMB::Setelems and its three list kinds: the stop words, ending rules and
// prefixes the word normaliser keeps per language.
//
// A list maps an entry to its replacements. An entry is given as one string:
// the text before the first blank is the entry, the rest its replacement (the
// empty replacement when there is no blank). Giving an entry again appends the
// new replacement, so "es e" then "es" gives the entry "es" with the
// replacements "e" and then nothing. Entries are 8-bit text compared byte by
// byte; the built-in strings are at most 63 bytes, longer ones are taken
// whole.
//
// Ownership: a list owns copies of everything given to it.
//
// Thread-safety: const operations may run on several threads at once; adding
// needs the list to itself. Suffixes::getlgmax caches its answer on the first
// call that finds an entry, so entries added after that are not counted.
//
// Errors: nothing throws except std::bad_alloc.
#ifndef PEMB_EXTRACTOR_NORMALISATION_SETELEMS_H_
#define PEMB_EXTRACTOR_NORMALISATION_SETELEMS_H_

#include <cstdint>
#include <list>
#include <map>
#include <string>

namespace PEMB {

class Setelems {
 public:
  using Entries = std::map<std::string, std::list<std::string>>;

  Setelems() = default;
  Setelems(const Setelems&) = default;
  Setelems& operator=(const Setelems&) = default;
  virtual ~Setelems() = default;

  // Adds one given string (entry, blank, replacement); null is ignored.
  void add(const char* given);
  void add(const std::string& given);
  // Adds each string of a list ended by a null pointer; nothing when `first`
  // is null or empty.
  void addmulti(const char* first, ...);

  bool exist(const std::string& entry) const;
  // Also copies the entry's replacements, in the order added, into
  // `replacements` (left alone when the entry is missing).
  bool exist(const std::string& entry, std::list<std::string>& replacements) const;

  // Adds every entry of `other` that is not here yet, with its replacements;
  // entries already here keep theirs.
  void copy(const Setelems& other);

  // Every entry in byte order, for inspection.
  const Entries& entries() const { return entries_; }

 private:
  Entries entries_;
};

// Ending rules.
class Suffixes : public Setelems {
 public:
  // The byte length of the longest entry; 0 for an empty list.
  std::uint64_t getlgmax() const;

 private:
  mutable std::uint64_t lgmax_ = 0;
};

class Prefixes : public Suffixes {};

class Emptywords : public Setelems {};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_NORMALISATION_SETELEMS_H_
