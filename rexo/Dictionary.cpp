#include "rexo/Dictionary.h"

#include <algorithm>

namespace REXO {

namespace {

// A pattern set's words never come near these; they only keep a hostile one
// from taking the memory of the process.
constexpr size_t kMaxStates = size_t(1) << 22;
constexpr size_t kMaxDenseEntries = size_t(1) << 25;

}  // namespace

CDictionary::CDictionary() {
  // Entry 0 is never a state.
  edges_.emplace_back();
  accepting_.push_back(0);
  values_.emplace_back();
}

uint32_t CDictionary::createState() {
  edges_.emplace_back();
  accepting_.push_back(0);
  values_.emplace_back();
  return static_cast<uint32_t>(accepting_.size() - 1);
}

// For const and non-const edge lists alike.
template <class Edges>
static auto edgeAt(Edges& list, unsigned char byte) {
  return std::lower_bound(
      list.begin(), list.end(), byte,
      [](const std::pair<unsigned char, uint32_t>& e, unsigned char b) { return e.first < b; });
}

uint32_t CDictionary::sparseSuccessor(uint32_t state, unsigned char byte) const {
  const auto& list = edges_[state];
  auto it = edgeAt(list, byte);
  return (it != list.end() && it->first == byte) ? it->second : 0;
}

void CDictionary::setSuccessor(uint32_t state, unsigned char byte, uint32_t target) {
  auto& list = edges_[state];
  auto it = edgeAt(list, byte);
  if (it != list.end() && it->first == byte) {
    it->second = target;
  } else {
    list.insert(it, {byte, target});
  }
}

uint32_t CDictionary::successor(uint32_t state, unsigned char byte) const {
  if (state == 0) return 0;
  if (finished_) return step(state, classOf_[byte]);
  uint32_t next = sparseSuccessor(state, byte);
  if (next == 0 && catchAll_ != 0) next = sparseSuccessor(catchAll_, byte);
  return next;
}

std::pair<bool, CMyPair> GetTag(const CDictionary& dictionary, const unsigned char* begin,
                                const unsigned char* end) {
  uint32_t state = dictionary.startState();
  if (state == 0) return {false, CMyPair()};
  for (const unsigned char* p = begin; p < end; ++p) {
    state = dictionary.successor(state, *p);
    if (state == 0) return {false, CMyPair()};
  }
  if (!dictionary.accepting(state)) return {false, CMyPair()};
  return {true, dictionary.value(state)};
}

CMyPair CDictionary::enterWord(const unsigned char* begin, const unsigned char* end) {
  std::pair<bool, CMyPair> known = GetTag(*this, begin, end);
  if (known.first) return known.second;
  if (stateCount() + static_cast<size_t>(end - begin) + 3 > kMaxStates) return CMyPair();
  if (start_ == 0) start_ = createState();
  uint32_t state = start_;
  for (const unsigned char* p = begin; p < end; ++p) {
    uint32_t next = sparseSuccessor(state, *p);
    if (next == 0) {
      next = createState();
      setSuccessor(state, *p, next);
    }
    state = next;
  }
  CMyPair value;
  value.first = ++wordCount_;
  value.second = static_cast<int32_t>(end - begin) - 1;  // without the trailing blank
  accepting_[state] = 1;
  values_[state] = value;
  return value;
}

bool CDictionary::finish() {
  if (finished_) return true;
  if (start_ == 0) start_ = createState();
  // Separators before a word are passed over.
  setSuccessor(start_, ' ', start_);
  const uint32_t unlisted = createState();
  accepting_[unlisted] = 1;
  catchAll_ = createState();
  setSuccessor(catchAll_, ' ', unlisted);

  // Bytes that label no edge share class 0; the catch-all state loops on them.
  bool used[256] = {};
  used[static_cast<unsigned char>(' ')] = true;
  for (const auto& list : edges_) {
    for (const auto& e : list) used[e.first] = true;
  }
  classCount_ = 1;
  for (int b = 0; b < 256; ++b) classOf_[b] = used[b] ? static_cast<uint16_t>(classCount_++) : 0;

  const size_t states = accepting_.size();
  // Row offsets stay below the accepting mark.
  static_assert(kMaxDenseEntries < kAcceptingEntry, "row offsets must not reach the mark");
  if (states * classCount_ > kMaxDenseEntries) return false;
  dense_.assign(states * classCount_, 0);
  auto entryOf = [this](uint32_t target) {
    return accepting_[target] != 0 ? (target | kAcceptingEntry) : target * classCount_;
  };
  for (size_t s = 1; s < states; ++s) {
    uint32_t* row = &dense_[s * classCount_];
    // Where a state has no successor, the catch-all state's applies: any byte
    // but the blank keeps reading an unlisted word, the blank ends it.
    for (uint32_t c = 0; c < classCount_; ++c) row[c] = entryOf(catchAll_);
    row[classOf_[static_cast<unsigned char>(' ')]] = entryOf(unlisted);
    for (const auto& e : edges_[s]) row[classOf_[e.first]] = entryOf(e.second);
  }
  edges_.clear();
  edges_.shrink_to_fit();
  finished_ = true;
  return true;
}

CWordReader::CWordReader(int flags, const CDictionary* dictionary)
    : mapping_(flags, rexo_blanks), dictionary_(dictionary), start_(dictionary->startState()) {
  for (int b = 0; b < 256; ++b)
    classOfRaw_[b] = dictionary->byteClass(mapping_(static_cast<unsigned char>(b)));
  blankClass_ = dictionary->byteClass(mapping_(' '));
}

CWordIterator::CWordIterator(const CWordReader& reader, const unsigned char* begin,
                             const unsigned char* end)
    : reader_(reader),
      dictionary_(*reader.dictionary()),
      position_(begin),
      end_(end),
      words_(own_) {}

CWordIterator::CWordIterator(const CWordReader& reader, const unsigned char* begin,
                             const unsigned char* end, std::vector<Word>& storage)
    : reader_(reader),
      dictionary_(*reader.dictionary()),
      position_(begin),
      end_(end),
      words_(storage) {
  words_.clear();
}

bool CWordIterator::readNext() {
  if (atEnd_) return false;
  auto emit = [&](uint32_t state, const unsigned char* p) {
    const CMyPair& v = dictionary_.value(state);
    // Filled in place: a word built aside and copied in would be read back
    // whole right after its fields were stored.
    Word& word = words_.emplace_back();
    word.number = v.first;
    word.begin = v.first != 0 ? p - v.second : nullptr;
    word.end = p;
    position_ = p;
  };
  // Only the blank's class leads into an accepting state (the dictionary
  // enters every word with one, and an unlisted word ends on one), and a
  // word ends there: the walk never steps on from such a state. The test is
  // on the byte's class, known before the step's load.
  const uint16_t blank = reader_.blankClass();
  uint32_t row = dictionary_.rowOf(reader_.startState());
  for (const unsigned char* p = position_; p < end_; ++p) {
    const uint16_t byteClass = reader_.classOfRaw(*p);
    const uint32_t next = dictionary_.entry(row, byteClass);
    if (byteClass == blank && (next & CDictionary::kAcceptingEntry) != 0) {
      emit(next & ~CDictionary::kAcceptingEntry, p);
      return true;
    }
    row = next;
  }
  // The end of the text ends a word as a blank would; the next read would
  // find the end marker.
  atEnd_ = true;
  const uint32_t last = dictionary_.entry(row, blank);
  if ((last & CDictionary::kAcceptingEntry) == 0) return false;
  emit(last & ~CDictionary::kAcceptingEntry, end_);
  return true;
}

}  // namespace REXO
