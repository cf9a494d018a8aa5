// The key step of grouping and the choice of a lead term.
#include <cstring>
#include <iterator>
#include <memory>

#include "Extractor/src/dvmExtractComponent/DvmDico.h"
#include "Extractor/src/dvmGroupingComponent/DvmGroupingImp0.h"
#include "Extractor/src/dvmProjectComponent/IDvmProject.h"
#include "Extractor/src/dvmResource/IDvmResource.h"
#include "common/DvorexProgressMsg.h"

namespace PEMB {

namespace {

// Compares by content, so a key text held as a pointer finds the entry whatever its address.
struct KeyLess {
  bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

using KeyTable = std::map<const char*, std::vector<DvmConcept*>, KeyLess>;

// It is added after filling. emplace leaves an existing entry with this key untouched.
const char kEmptySentinel[] = "0_ empty";

// The weight is the rule-result count of the concept's leader's lead-term text. It is 0 when there
// is no leader, no lead text, or no entry in `counts`.
int weightOf(const RuleTargetCounts& counts, const DvmConcept* concept) {
  const DvmConcept* lead = concept->getTermLeader();
  if (lead == nullptr) return 0;
  const char* text = lead->getLeadTerm();
  if (text == nullptr) return 0;
  auto found = counts.find(text);
  return found == counts.end() ? 0 : found->second;
}

}  // namespace

// ------------------------------------------------------------ key blocks

TabCharFactory::~TabCharFactory() {
  // Oversize blocks sit in `blocks_` too, so all are freed here and no earlier. Handed-out
  // pointers stay valid for the factory's lifetime.
  for (char* block : blocks_) delete[] block;
}

void TabCharFactory::createTab() {
  blocks_.push_back(new char[blockSize_]);
  current_ = blocks_.back();
  used_ = 0;
}

// `size` counts the terminating NUL. With blockSize_ 16, a 15-character text (size 16) gets its
// own block. With 10 bytes used, a 5-character text (size 6) reaches 16 and opens a new block, so
// a block's last byte is never filled.
const char* TabCharFactory::copy(const std::string& text) {
  const size_t size = text.size() + 1;
  if (size >= blockSize_) {
    // Too long for any block: one of its own, and the current block stays.
    char* own = new char[size];
    blocks_.push_back(own);
    std::memcpy(own, text.c_str(), size);
    return own;
  }
  if (current_ == nullptr || used_ + size >= blockSize_) createTab();
  char* at = current_ + used_;
  std::memcpy(at, text.c_str(), size);
  used_ += size;
  return at;
}

// ------------------------------------------------------------ lead choice

DvmConcept* findCandidate(const RuleTargetCounts& counts, DvmConcept* a, DvmConcept* b) {
  // When both are pseudo terms, `a` is kept. Otherwise a fully substituted concept wins, and
  // between two of them a single one wins. Remaining ties go to findCandidate2.
  if (b->getMatchType() == MATCH_PSEUDO_TERM) return a;
  if (a->getMatchType() == MATCH_PSEUDO_TERM) return b;
  const bool aSubstituted = a->isFullySubstitued();
  const bool bSubstituted = b->isFullySubstitued();
  if (aSubstituted && bSubstituted) {
    const bool aSingle = a->isSingle();
    const bool bSingle = b->isSingle();
    if (aSingle && !bSingle) return a;
    if (bSingle && !aSingle) return b;
    return findCandidate2(counts, a, b);
  }
  if (aSubstituted) return a;
  if (bSubstituted) return b;
  return findCandidate2(counts, a, b);
}

// Tie-breakers, in order: higher rule weight, higher extraction count, not inflected, shorter
// length, then the smaller preferred surface by strcmp. With "data" and "date" equal on all else,
// "data" wins, and equal surfaces keep `a`.
DvmConcept* findCandidate2(const RuleTargetCounts& counts, DvmConcept* a, DvmConcept* b) {
  const int aWeight = weightOf(counts, a);
  const int bWeight = weightOf(counts, b);
  if (aWeight != bWeight) return aWeight > bWeight ? a : b;
  if (a->getXtrCounter() != b->getXtrCounter()) {
    return a->getXtrCounter() > b->getXtrCounter() ? a : b;
  }
  if (a->isInflectedTerm() != b->isInflectedTerm()) return a->isInflectedTerm() ? b : a;
  const long aLength = static_cast<long>(a->getLength());
  const long bLength = static_cast<long>(b->getLength());
  if (aLength != bLength) return aLength < bLength ? a : b;
  return std::strcmp(a->getPreferedSurface(), b->getPreferedSurface()) <= 0 ? a : b;
}

// ------------------------------------------------------------ key step

void DvmGroupingImp0::computeKeys(DvmConcept& concept, bool fuzzy, std::vector<std::string>& keys) {
  // Each key kind has its own digit prefix, so kinds never collide. "1_" is used only when fuzzy,
  // "0_" is the plain key, "2_"/"3_" are glued with full normalisation and "4_"/"5_" without. That
  // gives five keys, six when fuzzy. The second key of each glued pair is recomputed only when the
  // first reported an empty part; otherwise it repeats the first text.
  keys.clear();
  if (fuzzy) keys.push_back("1_" + concept.getKey(true));
  keys.push_back("0_" + concept.getKey(false));
  for (bool fullNormal : {true, false}) {
    std::string glued;
    const bool someEmpty = concept.computeStickedKey(glued, fuzzy, false, fullNormal);
    keys.push_back((fullNormal ? "2_" : "4_") + glued);
    if (someEmpty) concept.computeStickedKey(glued, fuzzy, true, fullNormal);
    keys.push_back((fullNormal ? "3_" : "5_") + glued);
  }
}

// Each concept files itself under all its keys. Every key list of two or more concepts is then
// folded pairwise through findCandidate, and its members are put under the winner. A concept in
// several lists gets setLeadTerm once per list, in key order.
void DvmGroupingImp0::groupTermWithKeys(RuleTargetCounts& counts, bool fuzzy) {
  // `blocks` is declared before `table`, so the key texts the table points to outlive it.
  TabCharFactory blocks(kKeyBlockSize);
  blocks.createTab();
  IDvmProject& project = dictionary_.getProject();
  ICallback& callback = project.getProcessCallback();
  // Counted at every grouping: the dictionary may have grown since the last.
  conceptCount_ = 0;
  const int count = getNbIndexedTerms();

  KeyTable table;
  std::vector<std::string> keys;
  {
    std::unique_ptr<IDvmConceptIterator> concepts(dictionary_.createConceptIterator(false));
    int lastPercentage = -1;
    for (int i = 0; i < count && concepts->hasMore(); ++i) {
      // Progress runs from 30 up to below 90. With count 2, i = 1 gives 30 + 60*1/2 = 60. The
      // 64-bit product keeps 60*i from overflowing.
      const int percentage = 30 + static_cast<int>(60LL * i / count);
      if (percentage > lastPercentage) {
        sendProgress(callback, percentage);
        lastPercentage = percentage;
      }
      DvmConcept* concept = concepts->next();
      computeKeys(*concept, fuzzy, keys);
      for (const std::string& key : keys) {
        // The lookup uses the reused string's buffer. Only a new key is copied into a block, since
        // that buffer changes at the next key.
        auto found = table.find(key.c_str());
        if (found != table.end()) {
          found->second.push_back(concept);
        } else {
          table.emplace(blocks.copy(key), std::vector<DvmConcept*>{concept});
        }
      }
    }
  }
  table.emplace(kEmptySentinel, std::vector<DvmConcept*>());

  // The first key (normally the sentinel, or the empty plain key before it)
  // groups nothing.
  for (auto entry = std::next(table.begin()); entry != table.end(); ++entry) {
    std::vector<DvmConcept*>& list = entry->second;
    if (list.size() < 2) continue;
    DvmConcept* candidate = list.front();
    // The fold runs in insertion order, candidate against each next member.
    for (size_t i = 1; i < list.size(); ++i) candidate = findCandidate(counts, candidate, list[i]);
    for (DvmConcept* concept : list) concept->setLeadTerm(candidate, false, false);
  }
}

}  // namespace PEMB
