// PEMB::ExtractedConceptsManager: the candidates of an extraction run, one
// concept per form, kept apart from the dictionary's concept trie until the
// driver copies the accepted ones into it.
//
// Forms are 8-bit texts compared byte by byte; the map walks them in that
// order. A form the trie already holds (as an index, forced or suppressed
// concept) is never made a candidate: addMatch answers the trie's concept.
//
// Ownership: the concept dictionary owns the map; every concept belongs to
// the dictionary's pool, never to the map, so erase() forgets the candidates
// without freeing them.
//
// Thread-safety: none; the driver walks one document at a time.
//
// Limits: each form is kept twice, in byte order for the copy and hashed
// for lookups.
//
// Errors: only std::bad_alloc.
#ifndef PEMB_EXTRACTOR_EXTRACTEDCONCEPTSMANAGER_H_
#define PEMB_EXTRACTOR_EXTRACTEDCONCEPTSMANAGER_H_

#include <cstddef>
#include <map>
#include <string>
#include <unordered_map>

namespace PEMB {

class DvmConcept;
class DvmDico;

class ExtractedConceptsManager {
 public:
  using Map = std::map<std::string, DvmConcept*>;

  ExtractedConceptsManager() = default;
  virtual ~ExtractedConceptsManager() {}
  ExtractedConceptsManager(const ExtractedConceptsManager&) = delete;
  ExtractedConceptsManager& operator=(const ExtractedConceptsManager&) = delete;

  // The concept of `form`: the trie's (match types 5, 6, 7), else the
  // candidate made earlier, else a new pool concept of match type 5 (type
  // id 0) or 6 recorded under the form. `inflected` is not used.
  DvmConcept* addMatch(DvmDico& dictionary, const std::string& form, int typeId, bool inflected);
  // Registers `concept` under `form` unless the form is there; returns the
  // concept now registered under it.
  DvmConcept* add(const std::string& form, DvmConcept* concept);
  DvmConcept* findConceptByForm(const std::string& form) const;
  void erase() {
    concepts_.clear();
    index_.clear();
  }
  size_t size() const { return concepts_.size(); }
  // The candidates in byte order of their forms.
  const Map& getConcepts() const { return concepts_; }

 private:
  Map concepts_;
  // The same pairs for lookups: a walk asks for every candidate it meets.
  std::unordered_map<std::string, DvmConcept*> index_;
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_EXTRACTEDCONCEPTSMANAGER_H_
