/*
 * Builds and searches a trie of synonym rules, each node holding at most one rule and its children
 * in an open-addressed hash table that doubles to stay at most half full. The line form of addTerm
 * parses a rule and adds it, with its companion rules, through the source form. The source form
 * cuts the cleaned source into words and walks or creates one child per word, keying plain words
 * by normalised form and recording pattern words in the node they hang from. find walks that path
 * from a node over a concept's words and backtracks so the deepest node with a rule wins.
 */
#include "Extractor/src/dvmExtractComponent/SynoTable.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Extractor/src/dvmExtractComponent/DvmConcept.h"
#include "Extractor/src/dvmExtractComponent/DvmDico.h"
#include "Extractor/src/dvmResource/IDvmResource.h"
#include "Extractor/src/normalisation/WordNormalizer.h"
#include "common/StringUtil.h"

namespace PEMB {

namespace {

// Runs of characters other than blank and apostrophe, and each apostrophe.
std::vector<std::string> ruleWords(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (c == ' ' || c == '\'') {
      if (!word.empty()) words.push_back(word);
      word.clear();
      // An apostrophe ends the current word and becomes a word of its own: "o'neil" gives "o",
      // "'", "neil".
      if (c == '\'') words.emplace_back(1, c);
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

bool isInfixPattern(const std::string& word) {
  // "**" qualifies; a lone "*" does not, and addTerm treats it as a prefix pattern.
  return word.size() >= 2 && word.front() == '*' && word.back() == '*';
}

// Whether some blank-separated word of `target` is one of `source`.
bool sharesAWord(const std::string& source, const std::string& target) {
  std::vector<std::string> sourceWords;
  std::vector<std::string> targetWords;
  xt::StringUtil::tokenize(source, sourceWords, " ");
  xt::StringUtil::tokenize(target, targetWords, " ");
  for (const std::string& word : targetWords) {
    for (const std::string& other : sourceWords) {
      if (word == other) return true;
    }
  }
  return false;
}

}  // namespace

SynoTable::SynoTable(DvmDico& dictionary) : dictionary_(dictionary) {}

SynoTable::SynoTable(DvmDico& dictionary, const std::string& key)
    : key_(key), dictionary_(dictionary) {}

SynoTable::~SynoTable() {
  // Each child deletes its own children in turn; free slots hold null, and deleting null does
  // nothing.
  for (const ChildSlot& slot : children_) delete slot.node;
}

SynoTable* SynoTable::lookup(const std::string& key, std::size_t hash) const {
  // With no children the vector may be empty, and size() - 1 would wrap around.
  if (childCount_ == 0) return nullptr;
  const std::size_t mask = children_.size() - 1;
  // At most half the slots are taken, so the probe meets a free one.
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const ChildSlot& slot = children_[i];
    if (slot.node == nullptr) return nullptr;
    // The stored hash is compared first, so most mismatched slots skip the string comparison.
    if (slot.hash == hash && slot.node->key_ == key) return slot.node;
  }
}

void SynoTable::place(std::size_t hash, SynoTable* node) {
  const std::size_t mask = children_.size() - 1;
  std::size_t i = hash & mask;
  while (children_[i].node != nullptr) i = (i + 1) & mask;
  children_[i] = ChildSlot{hash, node};
}

SynoTable* SynoTable::child(const std::string& key) {
  const std::size_t hash = std::hash<std::string>()(key);
  if (SynoTable* found = lookup(key, hash)) return found;
  // Held in a unique_ptr so that a bad_alloc while the slots grow frees the new node.
  std::unique_ptr<SynoTable> node(new SynoTable(dictionary_, key));
  // Grows before the count would pass half the slots: from 0 slots to 4, and with 4 slots and 2
  // children a third child doubles them to 8.
  if (2 * (childCount_ + 1) > children_.size()) {
    std::vector<ChildSlot> old(std::max<std::size_t>(4, 2 * children_.size()),
                               ChildSlot{0, nullptr});
    // After the swap, children_ is the larger, empty table, and each old node is re-placed with
    // its stored hash, without hashing its key again.
    old.swap(children_);
    for (const ChildSlot& slot : old) {
      if (slot.node != nullptr) place(slot.hash, slot.node);
    }
  }
  place(hash, node.get());
  ++childCount_;
  // The slot now owns the node, which the destructor frees.
  return node.release();
}

const SynoTable* SynoTable::findChild(const std::string& key) const {
  return lookup(key, std::hash<std::string>()(key));
}

std::string SynoTable::normalisedKey(const std::string& word) const {
  IDvmProject& project = dictionary_.getProject();
  std::string out;
  project.getWordNormalizer()->findInNormalizedList(project.getResource()->getLanguage(), word,
                                                    out);
  return out.empty() ? word : out;
}

int SynoTable::addTerm(bool hyphenSensitive, const std::string& source, const std::string& target,
                       bool rawKeys, bool) {
  std::string clean;
  // Hyphens are kept only when hyphen-sensitive, and possessives are never dropped here; the words
  // come from the cleaned text, while source_ keeps the raw source.
  sanitizeTerm(source.c_str(), clean, hyphenSensitive, false);
  int counted = 0;
  SynoTable* node = this;
  for (const std::string& word : ruleWords(clean)) {
    std::string key;
    if (rawKeys) {
      key = word;
    } else if (word[0] == '!') {
      key = word.substr(1);
      ++counted;
    } else if (isInfixPattern(word)) {
      key = word;
      node->infixPatterns_.insert(word);
      ++counted;
    } else if (word.back() == '*') {
      key = word;
      node->prefixPatterns_.insert(word);
      ++counted;
    } else if (word[0] != '*') {
      key = normalisedKey(word);
    } else {
      // What is left are words that begin with '*' but do not end with it: the suffix patterns.
      key = word;
      node->suffixPatterns_.insert(word);
      ++counted;
    }
    node = node->child(key);
  }
  node->source_ = source;
  node->target_ = target;
  // Resets the cached token count, since a replaced rule may bring a different target.
  node->targetTokens_ = -1;
  return counted;
}

int SynoTable::addTerm(bool hyphenSensitive, const std::string& line) {
  std::string source;
  std::string target;
  if (parseSynoField(line, source, target) != 0) return -1;
  int result;
  // A "!" target is also mapped from its literal self, then used without the bang as the main
  // rule's target.
  if (target[0] == '!') {
    target.erase(0, 1);
    addTerm(hyphenSensitive, "!" + target, target, false);
    result = addTerm(hyphenSensitive, source, target, false);
  } else {
    // When the target repeats a source word and has more words, the target is also added mapping
    // to itself, so a form that already holds it matches it as a whole.
    if (sharesAWord(source, target)) {
      DvmConcept sourceConcept(dictionary_, 0, source, 1);
      DvmConcept targetConcept(dictionary_, 0, target, 1);
      if (sourceConcept.getNbWords() < targetConcept.getNbWords()) {
        addTerm(hyphenSensitive, target, target, false);
      }
    }
    result = addTerm(hyphenSensitive, source, target, false);
  }
  // The bang goes on the first word only, making it literal: "colour" also gets "!colour" with the
  // same target. Companion counts are dropped, and the main rule's count is returned.
  if (source[0] != '!') addTerm(hyphenSensitive, "!" + source, target, false);
  return result;
}

const SynoTable* SynoTable::find(const DvmConcept& concept, WordIterator& word,
                                 const WordIterator& end) const {
  while (word != end && isOnly(word->form(), ' ')) ++word;
  // Past the last word, or at a node without children, this node is the answer only if a rule ends
  // here.
  if (word == end || childCount_ == 0) return source_.empty() ? nullptr : this;
  const std::string& form = word->form();
  const SynoTable* next = findChild(form);
  // The sets are walked in reverse order, so "bio*" is tried before "b*"; the first matching
  // pattern stops the pattern search, and other candidates are never retried.
  for (auto it = prefixPatterns_.rbegin(); next == nullptr && it != prefixPatterns_.rend(); ++it) {
    if (prefixPatternMatches(*it, form)) next = findChild(*it);
  }
  for (auto it = suffixPatterns_.rbegin(); next == nullptr && it != suffixPatterns_.rend(); ++it) {
    if (suffixPatternMatches(*it, form)) next = findChild(*it);
  }
  for (auto it = infixPatterns_.rbegin(); next == nullptr && it != infixPatterns_.rend(); ++it) {
    if (infixPatternMatches(*it, form)) next = findChild(*it);
  }
  // The normalised lookup comes last and is skipped for the anchors, which match only exactly; key
  // != form avoids repeating the exact lookup.
  if (next == nullptr && !isOnly(form, '$') && !isOnly(form, '^')) {
    const std::string key = normalisedKey(form);
    if (key != form) next = findChild(key);
  }
  if (next != nullptr) {
    const WordIterator here = word;
    ++word;
    const SynoTable* rule = next->find(concept, word, end);
    if (rule != nullptr) return rule;
    // A deeper search with no rule restores word, so this node's own rule, if any, wins: the
    // longest rule along the one path taken.
    word = here;
  }
  return source_.empty() ? nullptr : this;
}

int SynoTable::getTargetTokens() const {
  // A value of -1 means not yet counted; the cache is mutable so that a const node can fill it.
  if (targetTokens_ < 0) {
    DvmConcept concept(dictionary_, 0, target_, 1);
    targetTokens_ = concept.getNbTokens();
  }
  return targetTokens_;
}

void SynoTable::getCompatiblePrefix(const std::string& word, std::vector<std::string>& out) const {
  for (const std::string& pattern : prefixPatterns_) {
    if (prefixPatternMatches(pattern, word)) out.push_back(pattern);
  }
}

void SynoTable::getCompatibleSuffix(const std::string& word, std::vector<std::string>& out) const {
  for (const std::string& pattern : suffixPatterns_) {
    if (suffixPatternMatches(pattern, word)) out.push_back(pattern);
  }
}

void SynoTable::getCompatiblePrefixAndSuffix(const std::string& word,
                                             std::vector<std::string>& out) const {
  for (const std::string& pattern : infixPatterns_) {
    if (infixPatternMatches(pattern, word)) out.push_back(pattern);
  }
}

void SynoTable::toString(std::ostream& out, int depth) const {
  // A negative depth indents nothing.
  const std::string tabs(depth > 0 ? static_cast<std::size_t>(depth) : 0, '\t');
  if (!source_.empty()) out << tabs << "->" << source_ << "/" << target_ << "\n";
  std::vector<const SynoTable*> sorted;
  sorted.reserve(childCount_);
  for (const ChildSlot& slot : children_) {
    if (slot.node != nullptr) sorted.push_back(slot.node);
  }
  // Slot order follows the hashes, so children are sorted by key to give a stable listing.
  std::sort(sorted.begin(), sorted.end(),
            [](const SynoTable* a, const SynoTable* b) { return a->key_ < b->key_; });
  for (const SynoTable* node : sorted) {
    out << tabs << node->key_ << "\n";
    node->toString(out, depth + 1);
  }
}

}  // namespace PEMB
