/*
 * Cuts a text into a stream of items: dictionary matches, non-linguistic entities and single bytes
 * that nothing matched. hasMore() finds the next item and records it in the parser's state
 * (start_, position_, result_, entity_, byteItem_). next() then builds the item from that state,
 * so the two calls must alternate. The trie, delimiter and entity set are borrowed from the
 * manager and only read. Every term the parser creates comes from its own pool.
 */
#include "Extractor/src/dvmExtractComponent/LanguageDictionnaryParser.h"

#include <algorithm>
#include <vector>

#include "Extractor/src/dvmExtractComponent/LanguageDictionnaryManager.h"
#include "Extractor/src/dvmExtractComponent/TermMatcher.h"
#include "Extractor/src/dvmExtractComponent/TokenDelimiter.h"
#include "Extractor/src/nonling/NonLingEntity.h"
#include "common/LanguageEncoding.h"
#include "common/StringUtil.h"
#include "common/UAlphab.h"

namespace PEMB {

namespace {

// This code byte is prefixed to an entity's codes in the term that next() builds.
constexpr char kEntityCode = static_cast<char>(0xD1);

bool isBreakOrCharacter(MATCH_TYPE type) {
  // Items of these types are handed out as the dictionary entry itself, never as a copy.
  return type == MATCH_SENTENCE_END || type == MATCH_PARAGRAPH || type == MATCH_PUNCTUATION;
}

}  // namespace

LanguageDictionnaryParser::LanguageDictionnaryParser(const LanguageDictionnaryManager& dictionary,
                                                     int maxWordLength)
    : trie_(&dictionary.getTrie()),
      delimiter_(dictionary.getTokenDelimiter()),
      entities_(dictionary.getNonLingEntities()),
      maxWordLength_(maxWordLength),
      alphabet_(UAlphabFactory::getAlphab()) {}

LanguageDictionnaryTerm* LanguageDictionnaryParser::takeTerm(const std::string& form,
                                                             const std::string& pos) {
  LanguageDictionnaryTerm* term = pool_.createLanguageDictionnaryTerm();
  term->init(form, pos);
  return term;
}

bool LanguageDictionnaryParser::hasMore() {
  if (delimiter_ == nullptr) return false;
  do {
    start_ = position_;
    if (start_ == end_) return false;
    entity_ = nullptr;
    byteItem_ = false;
    // findElem moves position_ past the match. A blanks match is skipped by the loop, and the
    // search starts again from there.
    trie_->findElem(position_, end_, result_, set_, *delimiter_);
    if (!result_.isValidMatch()) {
      // Nothing taken: the first byte stands alone so that the walk goes on.
      position_ = start_ + 1;
      byteItem_ = true;
      break;
    }
  } while (result_.getMatchType() == MATCH_BLANKS);
  trie_->fetchAhead(ahead_, position_, end_);

  // A sentence or paragraph break is never tested for an entity.
  if (!byteItem_ &&
      (result_.getMatchType() == MATCH_SENTENCE_END || result_.getMatchType() == MATCH_PARAGRAPH)) {
    return true;
  }
  if (entities_ == nullptr) return true;
  // The entity search reads at most kMaxSearch bytes, or up to the end when less text is left.
  const iterator limit = end_ - start_ > static_cast<long>(CNonLingEntities::kMaxSearch)
                             ? start_ + static_cast<long>(CNonLingEntities::kMaxSearch)
                             : end_;
  entitySurface_.clear();
  CNonLingEntity* found = nullptr;
  if (entities_->find(start_, limit, entitySurface_, found) < 0 || found == nullptr ||
      entitySurface_.empty()) {
    // An entity of no text would hold the walk where it is: none.
    return true;
  }
  const auto covered = static_cast<std::size_t>(position_ - start_);
  const auto* element =
      static_cast<const LanguageDictionnaryTerm*>(byteItem_ ? nullptr : result_.getElem());
  // A forced entry whose match covers exactly the entity's text wins over the entity. Otherwise
  // the entity replaces the match, or the lone byte.
  if (element != nullptr && element->isForced() && covered == entitySurface_.size()) {
    return true;
  }
  entity_ = found;
  byteItem_ = false;
  // The walk resumes where the entity's text ends, clipped to the text. That may be before or
  // after where the dictionary match ended.
  const std::size_t taken =
      std::min(entitySurface_.size(), static_cast<std::size_t>(end_ - start_));
  position_ = start_ + static_cast<long>(taken);
  return true;
}

MatchedElem* LanguageDictionnaryParser::next() {
  if (entity_ != nullptr) {
    // The entity's written text, trimmed, is noted with the entity set beside its lower-cased
    // form. The term itself carries the lower-cased form.
    const std::string written = xt::StringUtil::trim(entitySurface_, " \t");
    scratch_ = written;
    alphabet_->sMajusEnMinus(scratch_);
    entities_->noteWritten(entity_->getTypeId(), scratch_, written);
    LanguageDictionnaryTerm* term =
        takeTerm(scratch_, std::string(1, kEntityCode) + entity_->getPoS());
    term->setTypeId(entity_->getTypeId());
    return term;
  }
  if (byteItem_) {
    scratch_.assign(1, *start_);
    codes_.clear();
    LanguageDictionnaryTerm* term = takeTerm(scratch_, codes_);
    term->setMatchType(MATCH_PUNCTUATION);
    return term;
  }
  const MATCH_TYPE type = result_.getMatchType();
  const std::string& surface = result_.getSurface();
  if (auto* entry = static_cast<LanguageDictionnaryTerm*>(result_.getElem())) {
    // The text's first byte is tested before the entry's codes: most words
    // are in lower case.
    const bool capital = type == MATCH_INDEXED_TERM && !surface.empty() &&
                         alphabet_->EstMajus(surface[0]) != 0 && !entry->isPoSReplaced() &&
                         !entry->hasPoS('s');
    const std::string& form = entry->getFormText();
    // The entry itself is handed out only when the text equals its form exactly and the form does
    // not end in '*'.
    if (!capital && (form.empty() || form.back() != '*') && surface == form) return entry;
    if (isBreakOrCharacter(type)) return entry;
    scratch_ = surface;
    alphabet_->sMajusEnMinus(scratch_);
    LanguageDictionnaryTerm* term = takeTerm(scratch_, entry->getPoS());
    term->setForced(entry->isForced());
    term->setTypeId(entry->getTypeId());
    if (capital) term->addPoS('Z');
    term->setMatchType(MATCH_INDEXED_TERM);
    return term;
  }
  std::string& form = scratch_;
  form = surface;
  codes_.clear();
  if (type == MATCH_UNKNOWN_WORD && !form.empty()) {
    // The capital is tested before lower-casing. An unknown "Paris" thus becomes "paris" with
    // codes "uZ".
    const bool capital = alphabet_->EstMajus(form[0]) != 0;
    alphabet_->sMajusEnMinus(form);
    const int language = delimiter_->getLanguage();
    if (alphabet_->EstAlpha(form[0]) == 0 || isStopWord(form)) {
      codes_ = "s";
    } else if ((language == LANG_GERMAN || language == LANG_DUTCH) && form.back() == '-') {
      codes_ = "z";
    } else {
      codes_ = capital ? "uZ" : "u";
    }
  }
  LanguageDictionnaryTerm* term = takeTerm(form, codes_);
  term->setMatchType(type);
  return term;
}

bool LanguageDictionnaryParser::isStopWord(const std::string& word) const {
  // A word longer than maxWordLength_ counts as a stop word even without a delimiter.
  if (static_cast<long>(word.size()) > static_cast<long>(maxWordLength_)) return true;
  if (delimiter_ == nullptr) return false;
  // Without a '-' the split gives the word itself: no list to build.
  if (word.find('-') == std::string::npos) return !word.empty() && isStopPart(word);
  std::vector<std::string> parts;
  // With hyphens, one stop part marks the whole word. If "of" is coded s, "state-of-art" is a stop
  // word.
  xt::StringUtil::tokenize(word, parts, "-");
  for (const std::string& text : parts) {
    if (isStopPart(text)) return true;
  }
  return false;
}

bool LanguageDictionnaryParser::isStopPart(const std::string& part) const {
  MatchResult found;
  trie_->findElem(part.c_str(), found, set_, *delimiter_);
  // Only an entry that matches the whole part and carries the code s makes the part a stop word.
  return found.isValidMatch() && found.isFullMatch() && found.getElem() != nullptr &&
         static_cast<const LanguageDictionnaryTerm*>(found.getElem())->hasPoS('s');
}

}  // namespace PEMB
