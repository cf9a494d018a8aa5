// PEMB::ExtractedConceptsManager: the candidates of an extraction run, one
// concept per form, kept apart from the dictionary's concept trie until the
// driver copies the accepted ones into it.
//
// Forms are 8-bit texts compared byte by byte. A form the trie already holds
// (as an index, forced or suppressed concept) is never made a candidate:
// addMatch answers the trie's concept.
//
// Ownership: the concept dictionary owns the map; every concept belongs to
// the dictionary's pool, never to the map, so erase() forgets the candidates
// without freeing them. The map keeps its own copy of each form: a
// concept's form may change later (the candidate copy, the grouping rules)
// while it stays registered under the form it was added with.
//
// Thread-safety: none; the driver walks one document at a time.
//
// Limits: the forms lie one after another in one buffer and the lookups go
// through one open-addressing array of 64-byte slots (hash, the form's place
// and first 32 bytes, concept), at most half of them used, on large pages
// once it takes 2 MB (see LargePages.h); a walk asks for
// every candidate it meets, and neither adding nor looking up allocates per
// form. The byte order of the forms is made only when asked (getConcepts).
//
// Errors: only std::bad_alloc.
#ifndef PEMB_EXTRACTOR_EXTRACTEDCONCEPTSMANAGER_H_
#define PEMB_EXTRACTOR_EXTRACTEDCONCEPTSMANAGER_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Extractor/src/dvmExtractComponent/LargePages.h"
#include "common/Prefetch.h"

namespace PEMB {

class DvmConcept;
class DvmDico;

class ExtractedConceptsManager {
 public:
  // A form as registered and its concept.
  using Entry = std::pair<std::string_view, DvmConcept*>;

  ExtractedConceptsManager() = default;
  virtual ~ExtractedConceptsManager() {}
  ExtractedConceptsManager(const ExtractedConceptsManager&) = delete;
  ExtractedConceptsManager& operator=(const ExtractedConceptsManager&) = delete;

  // The concept of `form`: the trie's (match types 5, 6, 7), else the
  // candidate made earlier, else a new pool concept of match type 5 (type
  // id 0) or 6 recorded under the form. `inflected` is not used.
  DvmConcept* addMatch(DvmDico& dictionary, const std::string& form, int typeId, bool inflected);
  // The same with the form's hashOf.
  DvmConcept* addMatch(DvmDico& dictionary, const std::string& form, size_t hash, int typeId,
                       bool inflected);
  // Registers `concept` under `form` unless the form is there; returns the
  // concept now registered under it.
  DvmConcept* add(const std::string& form, DvmConcept* concept);
  DvmConcept* findConceptByForm(const std::string& form) const;
  // The hash of `form` the lookups use.
  static size_t hashOf(std::string_view form);
  // Asks the memory for the slot a lookup of the form of hash `hash` reads
  // first, so that it has come when the lookup runs (the extraction walk
  // looks a run's candidates up two runs after cutting them). Changes
  // nothing.
  void prefetch(size_t hash) const {
    if (used_ != 0) prefetchForRead(&slots_[hash & (slots_.size() - 1)]);
  }
  void erase();
  size_t size() const { return used_; }
  // The candidates in byte order of their forms (unsigned bytes, a form
  // before its extensions); the forms are valid until the next add or erase.
  std::vector<Entry> getConcepts() const;

 private:
  static constexpr size_t kFree = static_cast<size_t>(-1);
  // Bytes of a form kept in its slot: a lookup of a form that short reads
  // no other memory before the concept.
  static constexpr size_t kInside = 32;
  struct alignas(64) Slot {
    size_t hash;
    size_t offset;  // of the form in forms_; kFree: the slot is free
    size_t length;
    DvmConcept* concept;
    char inside[kInside];  // the form's first bytes, then zeros
  };

  // The slot holding `form`, or the free slot where it would go; the array
  // must have a free slot.
  size_t slotOf(std::string_view form, size_t hash) const;
  // The concept registered under `form` (of hash `hash`), else null with
  // `at` the free slot where it would go (left alone while there are no
  // slots).
  DvmConcept* find(std::string_view form, size_t hash, size_t& at) const;
  // Registers `concept` under `form`, known to be missing, whose lookup
  // ended at free slot `at`.
  DvmConcept* insert(std::string_view form, size_t hash, size_t at, DvmConcept* concept);
  void grow();

  // A power of two in size, or empty.
  std::vector<Slot, LargePageAllocator<Slot>> slots_;
  size_t used_ = 0;
  std::string forms_;
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_EXTRACTEDCONCEPTSMANAGER_H_
