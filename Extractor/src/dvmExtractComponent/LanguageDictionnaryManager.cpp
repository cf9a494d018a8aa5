/*
 * Keeps one language's dictionary in a character trie whose entries all come from the manager's
 * own pool. The constructor configures the trie and inserts the sentence and paragraph separators.
 * Terms then arrive from user lines, dictionary files and forced-term maps, and every path ends in
 * insert(). Whole-form lookups need the token delimiter set by the caller, and they decide whether
 * a file or forced term updates an entry or adds one. erase() empties the trie and the pool
 * together, so addSeparators() must run again before the next language is parsed.
 */
#include "Extractor/src/dvmExtractComponent/LanguageDictionnaryManager.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "Extractor/src/dvmExtractComponent/LanguageDictionnaryReader.h"
#include "Extractor/src/dvmExtractComponent/TokenDelimiter.h"
#include "Extractor/src/dvmPrefComponent/MsgListExtractor.h"
#include "common/CMessage.h"
#include "common/ICallback.h"

namespace PEMB {

namespace {

constexpr int kFileUnreadable = 1289;  // "Error reading file"
// findTerm looks with the first set; loadForcedTerms uses the second, which the header describes
// as every match type but 2.
const MatchTypeSet kAllTypes(1023);
const MatchTypeSet kAllButUnknownWord(1019);

struct Separator {
  const char* form;
  MATCH_TYPE type;
};

constexpr Separator kSeparators[] = {
    {"\r\n\r\n", MATCH_PARAGRAPH}, {"\r\r", MATCH_PARAGRAPH},  {"\n\n", MATCH_PARAGRAPH},
    {"\r\n", MATCH_SENTENCE_END},  {"\r", MATCH_SENTENCE_END}, {"\n", MATCH_SENTENCE_END},
    {"..", MATCH_SENTENCE_END},    {".", MATCH_SENTENCE_END},  {" - ", MATCH_SENTENCE_END},
    {":", MATCH_SENTENCE_END},     {";", MATCH_SENTENCE_END},  {"|", MATCH_SENTENCE_END},
};

// The text up to `separator` from `from` on, at most `limit` bytes of it;
// `from` moves past the separator, or to the end.
std::string takeField(const std::string& line, std::size_t& from, char separator,
                      std::size_t limit) {
  if (from >= line.size()) return std::string();
  // The separator '\0' means the rest of the line.
  std::size_t stop = separator == '\0' ? std::string::npos : line.find(separator, from);
  if (stop == std::string::npos) stop = line.size();
  std::string field = line.substr(from, std::min(stop - from, limit));
  from = stop + 1;
  return field;
}

}  // namespace

LanguageDictionnaryManager::LanguageDictionnaryManager() {
  trie_.setDepth(10);
  trie_.setExtractionStep(true);
  trie_.setHyphenSensitive(true);
  trie_.setConceptEndingQuoteTolerant(true);
  trie_.setWordEndingQuoteTolerant(false);
  // Ten node levels over whole words: most words of a text are answered
  // from the whole-form index instead.
  trie_.setPlainWordLookup(true);
  // The separators go in after the trie settings, so they are indexed under the same rules as
  // every later term.
  addSeparators();
}

void LanguageDictionnaryManager::addSeparators() {
  for (const Separator& separator : kSeparators) {
    // Each separator takes a fresh pool entry with empty codes before insert, which returns the
    // entry already held when the form is there.
    LanguageDictionnaryTerm* term = pool_.createLanguageDictionnaryTerm();
    term->init(separator.form, "");
    term->setMatchType(separator.type);
    insert(*term);
  }
}

LanguageDictionnaryTerm* LanguageDictionnaryManager::insert(LanguageDictionnaryTerm& term) {
  // Every entry of this trie is one of ours.
  return static_cast<LanguageDictionnaryTerm*>(trie_.addElem(term));
}

LanguageDictionnaryTerm* LanguageDictionnaryManager::createAndInsertTerm(std::string form,
                                                                         std::string pos) {
  // Tested before the pool allocation, so an empty form costs no entry.
  if (form.empty()) return nullptr;
  LanguageDictionnaryTerm* term = pool_.createLanguageDictionnaryTerm();
  term->init(form, pos);
  return insert(*term);
}

LanguageDictionnaryTerm* LanguageDictionnaryManager::addTerm(std::string& form, std::string& pos) {
  return createAndInsertTerm(form, pos);
}

LanguageDictionnaryTerm* LanguageDictionnaryManager::findWhole(const std::string& form,
                                                               const MatchTypeSet& set) const {
  if (delimiter_ == nullptr) return nullptr;
  MatchResult result;
  trie_.findElem(form.c_str(), result, set, *delimiter_);
  // A match that covers only part of the form, or an invalid one, counts as not found.
  if (!result.isValidMatch() || !result.isFullMatch()) return nullptr;
  return static_cast<LanguageDictionnaryTerm*>(result.getElem());
}

LanguageDictionnaryTerm* LanguageDictionnaryManager::createAndInsertTerm(
    LanguageDictionnaryTerm& term) {
  if (term.getFormText().empty()) return nullptr;
  LanguageDictionnaryTerm* found = findWhole(term.getFormText(), lookupSet_);
  // The exact comparison is needed because the whole-form lookup may find an entry that differs
  // only in letter case. Such an entry is left untouched, and the insert below then returns it.
  if (found != nullptr && found->getFormText() == term.getFormText()) {
    found->setForced(term.isForced());
    found->setInflected(term.isInflected());
    return found;
  }
  LanguageDictionnaryTerm* copy = pool_.createLanguageDictionnaryTerm();
  copy->init(term.getFormText(), "");
  // init is given empty codes, and then the codes are copied through the getPoS() reference so
  // that the copy has them unchanged.
  copy->getPoS() = term.getPoS();
  copy->setForced(term.isForced());
  copy->setInflected(term.isInflected());
  copy->setTypeId(term.getTypeId());
  return insert(*copy);
}

LanguageDictionnaryManager::ListLine LanguageDictionnaryManager::splitListLine(
    const std::string& line) {
  ListLine fields;
  std::size_t from = 0;
  fields.form = takeField(line, from, '\t', kListFormMaxBytes);
  fields.pos = takeField(line, from, '\t', kListFieldMaxBytes);
  fields.flag = takeField(line, from, '\0', kListFieldMaxBytes);
  return fields;
}

void LanguageDictionnaryManager::addTermList(std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    ListLine fields = splitListLine(line);
    // Lines with an empty form fall to the empty-form check and add nothing.
    createAndInsertTerm(std::move(fields.form), std::move(fields.pos));
  }
}

bool LanguageDictionnaryManager::loadDictionaryFromFile(std::string path, bool compiled,
                                                        ICallback* callback) {
  LanguageDictionnaryReader reader(path);
  // The iterator is owned here and freed on every return. Each term it yields is copied or merged
  // by createAndInsertTerm, so nothing keeps a pointer to the reader's terms.
  std::unique_ptr<ILanguageDictionnaryTermIterator> terms(
      reader.createLanguageDictionnaryTermIterator(compiled));
  if (!terms->isReadable()) {
    if (callback != nullptr) {
      callback->reportMessage(CMessage(kFileUnreadable, CMessage::MSG_WARNING,
                                       messageText(kFileUnreadable) + ": " + path, "windows-1252"));
    }
    return false;
  }
  while (terms->hasMore()) createAndInsertTerm(*terms->next());
  return true;
}

void LanguageDictionnaryManager::loadForcedTerms(
    std::map<std::string, LanguageDictionnaryTerm>& terms) {
  for (auto& entry : terms) {
    LanguageDictionnaryTerm& term = entry.second;
    // Unlike createAndInsertTerm there is no exact-form check: any entry that the whole-form
    // lookup finds, even one differing in letter case, is forced and retyped.
    LanguageDictionnaryTerm* found = findWhole(term.getFormText(), kAllButUnknownWord);
    if (found != nullptr) {
      found->setForced(true);
      found->setTypeId(term.getTypeId());
    } else {
      // The copy path repeats the lookup in the indexed-term set only, and then adds the term.
      createAndInsertTerm(term);
    }
  }
}

void LanguageDictionnaryManager::replacePoS(char from, char to) {
  std::unique_ptr<IMatchIterator> entries(trie_.getMatchedElems(lookupSet_));
  while (entries->hasMore()) {
    auto* term = static_cast<LanguageDictionnaryTerm*>(entries->next());
    if (!term->hasPoS(from)) continue;
    // All the entry's codes are replaced by the single one. The flag then exempts the entry from
    // the parser's capital rule.
    term->setPoS(std::string(1, to));
    term->setPoSReplaced(true);
  }
}

LanguageDictionnaryTerm* LanguageDictionnaryManager::findTerm(const std::string& form) const {
  // Separators can be found here too, since the set covers every match type.
  return findWhole(form, kAllTypes);
}

void LanguageDictionnaryManager::erase() {
  // The trie is emptied before the pool is freed, so it holds no pointers to freed entries. The
  // separators go as well, and addSeparators() puts them back.
  trie_.erase();
  pool_.erase();
}

}  // namespace PEMB
