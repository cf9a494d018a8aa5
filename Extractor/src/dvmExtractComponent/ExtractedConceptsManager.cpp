/*
 * Keeps the candidates in a linear-probing hash table. Each slot holds the hash, the form's offset
 * and length in the shared forms_ buffer, the form's first 32 bytes and the concept. A lookup
 * compares the hash, the length and the zero-padded head, then the rest of the form in forms_.
 * addMatch asks the dictionary first, then the table, then makes a concept through the
 * dictionary's factory and inserts it. The table at least doubles before more than half its slots
 * are used, so every probe ends at a free slot.
 */
#include "Extractor/src/dvmExtractComponent/ExtractedConceptsManager.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>

#include "Extractor/src/dvmExtractComponent/DvmDico.h"

namespace PEMB {

size_t ExtractedConceptsManager::hashOf(std::string_view form) {
  return std::hash<std::string_view>()(form);
}

namespace {

// Whether two heads of ExtractedConceptsManager's slot size are equal, read
// as whole words.
bool sameHead(const char* a, const char* b) {
  // Four 8-byte words are XORed and ORed with no early exit; memcpy reads them without any
  // alignment demand.
  uint64_t differ = 0;
  for (size_t at = 0; at < 32; at += sizeof(uint64_t)) {
    uint64_t x;
    uint64_t y;
    std::memcpy(&x, a + at, sizeof x);
    std::memcpy(&y, b + at, sizeof y);
    differ |= x ^ y;
  }
  return differ == 0;
}

}  // namespace

size_t ExtractedConceptsManager::slotOf(std::string_view form, size_t hash) const {
  static_assert(kInside == 32, "sameHead reads 32 bytes");
  // The form's head as a slot keeps it, zero-padded: a form of up to
  // kInside bytes is settled by the hash, the length and one compare of
  // whole words.
  char head[kInside] = {};
  // A form longer than 32 bytes puts only its first 32 here; the rest is compared against forms_
  // below.
  const size_t inside = std::min(form.size(), kInside);
  std::memcpy(head, form.data(), inside);
  // The mask works because the size is a power of two: with 1024 slots the mask is 1023, and hash
  // 5000 starts at slot 904.
  const size_t mask = slots_.size() - 1;
  for (size_t at = hash & mask;; at = (at + 1) & mask) {
    const Slot& slot = slots_[at];
    if (slot.offset == kFree) return at;
    // The cheap checks run first; any mismatch probes the next slot.
    if (slot.hash != hash || slot.length != form.size() || !sameHead(head, slot.inside)) continue;
    // The lengths are already equal, so slot.length == inside means the whole form fitted in the
    // head and sameHead settled it.
    if (slot.length == inside ||
        std::memcmp(form.data() + inside, forms_.data() + slot.offset + inside,
                    slot.length - inside) == 0) {
      return at;
    }
  }
}

DvmConcept* ExtractedConceptsManager::find(std::string_view form, size_t hash, size_t& at) const {
  // With no table yet, `at` stays untouched; insert grows the table before it uses `at`.
  if (slots_.empty()) return nullptr;
  at = slotOf(form, hash);
  return slots_[at].offset == kFree ? nullptr : slots_[at].concept;
}

DvmConcept* ExtractedConceptsManager::insert(std::string_view form, size_t hash, size_t at,
                                             DvmConcept* concept) {
  // Grows when one more entry would pass half the slots: 0 slots grow to 1024, and with 512 of
  // 1024 used, 2*513 = 1026 > 1024 grows to 2048. The old `at` is stale afterwards, hence the new
  // probe.
  if (2 * (used_ + 1) > slots_.size()) {
    grow();
    at = slotOf(form, hash);
  }
  Slot& slot = slots_[at];
  slot.hash = hash;
  // The offset is the buffer size before the append, which is where the form's bytes begin.
  slot.offset = forms_.size();
  slot.length = form.size();
  slot.concept = concept;
  // Free slots are made with a zeroed head, so copying only the first bytes keeps the zero padding
  // that sameHead relies on.
  std::memcpy(slot.inside, form.data(), std::min(form.size(), kInside));
  forms_.append(form.data(), form.size());
  ++used_;
  return concept;
}

void ExtractedConceptsManager::grow() {
  // The new array starts with every slot free; the swap leaves the previous slots in `old` for
  // rehashing.
  decltype(slots_) old(std::max<size_t>(1024, 2 * slots_.size()), Slot{0, kFree, 0, nullptr, {}});
  old.swap(slots_);
  const size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.offset == kFree) continue;
    size_t at = slot.hash & mask;
    while (slots_[at].offset != kFree) at = (at + 1) & mask;
    slots_[at] = slot;
  }
}

DvmConcept* ExtractedConceptsManager::addMatch(DvmDico& dictionary, const std::string& form,
                                               int typeId, bool inflected) {
  return addMatch(dictionary, form, hashOf(form), typeId, inflected);
}

DvmConcept* ExtractedConceptsManager::addMatch(DvmDico& dictionary, const std::string& form,
                                               size_t hash, int typeId, bool) {
  // The dictionary comes first, so a trie concept is returned even when the same form was
  // registered here.
  if (DvmConcept* known = dictionary.findConceptIndexAndSup(form)) return known;
  size_t at = 0;
  if (DvmConcept* registered = find(form, hash, at)) return registered;
  return insert(
      form, hash, at,
      dictionary.getConceptFactory().createTerm(
          typeId == 0 ? MATCH_EXCLUDED_TERM : MATCH_INDEXED_TERM, dictionary, form, typeId));
}

DvmConcept* ExtractedConceptsManager::add(const std::string& form, DvmConcept* concept) {
  const size_t hash = hashOf(form);
  size_t at = 0;
  if (DvmConcept* registered = find(form, hash, at)) return registered;
  return insert(form, hash, at, concept);
}

DvmConcept* ExtractedConceptsManager::findConceptByForm(const std::string& form) const {
  size_t at = 0;
  return find(form, hashOf(form), at);
}

void ExtractedConceptsManager::erase() {
  // Swapping with empty containers releases their memory, which clear() would keep.
  decltype(slots_)().swap(slots_);
  used_ = 0;
  std::string().swap(forms_);
}

std::vector<ExtractedConceptsManager::Entry> ExtractedConceptsManager::getConcepts() const {
  std::vector<Entry> entries;
  entries.reserve(used_);
  for (const Slot& slot : slots_) {
    if (slot.offset == kFree) continue;
    entries.emplace_back(std::string_view(forms_.data() + slot.offset, slot.length), slot.concept);
  }
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.first < b.first; });
  return entries;
}

}  // namespace PEMB
