// PEMB::DvmGroupingImp0: the grouping component (the contract is
// IDvmGrouping.h), with the pieces of its key step: PEMB::TabCharFactory,
// the blocks that hold the keys' texts, and the choice of a lead term
// between two concepts (findCandidate, findCandidate2).
//
// Creation builds the word normaliser's lists from the dictionary (word list,
// normalised list, "Grouping/Number of words: N") and sets up the fuzzy-key
// maker with the excluded pairs. The normalised list is dropped after every
// grouping and built again at the start of the next, so every grouping keys
// the dictionary as it then is.
//
// Ownership: the dictionary, its project and resource are borrowed; the
// component owns its synonym rules and forced types.
//
// Thread-safety: none. The resource's thread count enters only the progress
// arithmetic.
//
// Errors: as IDvmGrouping.h; the steps raise nothing of their own besides
// cancellation (code 0) and the file errors.
#ifndef PEMB_EXTRACTOR_DVMGROUPINGIMP0_H_
#define PEMB_EXTRACTOR_DVMGROUPINGIMP0_H_

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "Extractor/src/dvmExtractComponent/DicoSup.h"
#include "Extractor/src/dvmExtractComponent/Synonymes.h"
#include "Extractor/src/dvmGroupingComponent/IDvmGrouping.h"

namespace PEMB {

class DvmConcept;
class ICallback;

// How many concepts the synonym rules rewrote to each text.
using RuleTargetCounts = std::map<std::string, int>;

// Character blocks of a fixed size into which texts are copied with their
// terminating zero; a text never straddles two blocks. Blocks are freed with
// the factory.
class TabCharFactory {
 public:
  explicit TabCharFactory(size_t blockSize) : blockSize_(blockSize) {}
  ~TabCharFactory();
  TabCharFactory(const TabCharFactory&) = delete;
  TabCharFactory& operator=(const TabCharFactory&) = delete;

  // A new current block, empty.
  void createTab();
  // The copy of `text`; a new block first when the used bytes plus the
  // text's length plus 1 reach the block size. A text of the block size or
  // longer gets a block of its own, sized for it.
  const char* copy(const std::string& text);
  size_t blockCount() const { return blocks_.size(); }
  size_t used() const { return used_; }

 private:
  std::vector<char*> blocks_;
  char* current_ = nullptr;
  size_t used_ = 0;
  size_t blockSize_;
};

// The lead of `a` (the current candidate) and `b`: a pseudo term loses to
// anything else, then a fully substituted concept wins (single-word first
// when both are), then findCandidate2.
DvmConcept* findCandidate(const RuleTargetCounts& counts, DvmConcept* a, DvmConcept* b);
// Tie-break: the higher rule-target count of the lead-term text, the higher
// extraction count, not inflected, the shorter form, the byte-wise smaller
// form; `a` on equal forms.
DvmConcept* findCandidate2(const RuleTargetCounts& counts, DvmConcept* a, DvmConcept* b);

class DvmGroupingImp0 : public IDvmGrouping {
 public:
  static constexpr size_t kKeyBlockSize = 100000;

  explicit DvmGroupingImp0(DvmDico& dictionary);
  ~DvmGroupingImp0() override;
  DvmGroupingImp0(const DvmGroupingImp0&) = delete;
  DvmGroupingImp0& operator=(const DvmGroupingImp0&) = delete;

  void addSynonymFile(const std::string&) override {}
  void addBornLeadTermFile(const std::string&) override {}
  void addSynonymRule(const std::string&) override {}
  void addBornLeadTerm(const std::string&, const std::string&) override {}
  void doTermGrouping() override;
  void save(const std::string& path) override;
  void writeToFile(const std::string& path) override;
  void load(const std::string& path) override;
  IDvmConceptIterator* createConceptIterator(bool withExcluded) override;
  DvmConcept* findConceptByForm(const std::string& form) override;
  DvmConcept* findConceptByPattern(const std::string&) override { return nullptr; }
  void initDico(DvmDico&) override {}
  void japaneseGrouping() {}

  // Counted once and kept; nothing in the engine calls them.
  int getNbIndexedTerms();
  int getNbIndexedAndForcedTerms();

  // ---------------------------------------------------------------- steps
  // In the order doTermGrouping runs them.
  void applySynoRules(RuleTargetCounts& counts);
  void noGroupingIfHyphen(RuleTargetCounts& counts);
  // Six keys per concept; the lists of two or more concepts get one lead.
  void groupTermWithKeys(RuleTargetCounts& counts, bool fuzzy);
  void groupUnkwownWithPerson();
  void processIndirectLeadTerm();
  void createFollowtermsList();
  void processDicoSup();
  // Match type 9 for the followers of a weak non-forced lead.
  void applyFrequencyThreshold();

  // The keys of one concept in the order they enter the key table.
  static void computeKeys(DvmConcept& concept, bool fuzzy, std::vector<std::string>& keys);

 private:
  void sendProgress(ICallback& callback, int percentage);
  void checkCancel(ICallback& callback, int line);
  // The word list and the normalised list from the dictionary; the word
  // list is dropped again. Returns the normalised list's word count.
  int buildNormalizedList();

  DvmDico& dictionary_;
  Synonymes synonyms_;
  GlobalCat forcedTypes_;
  std::map<signed char, long> typeTally_;
  int conceptCount_ = 0;
  int indexedAndForcedCount_ = 0;
  bool normalizedListBuilt_ = false;
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_DVMGROUPINGIMP0_H_
