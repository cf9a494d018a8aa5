/*
 * Keeps the extractor's concepts in a trie searched by form, together with an id map, pseudo-term
 * and pseudo-type maps, and the relations built from text-link matches. The constructor seeds
 * twelve built-in break forms. `initialise` must set up the pattern matcher before `doPtnMatching`
 * is called. For each sentence, `doPtnMatching` renders every hit's output formats and hands each
 * non-empty line to `addRelation`, which turns it into a relation key and counts it in the
 * document's current segment. Lookups first ask the trie's whole-form index and then fall back to
 * a full walk. Corpus files and buffers go to the project's document processor after an optional
 * reset of the concept counters.
 */
#include "Extractor/src/dvmExtractComponent/DvmDico.h"

#include <algorithm>
#include <list>
#include <memory>
#include <string_view>
#include <vector>

#include "Extractor/src/dvmDocumentProcessor/documentProcessor.h"
#include "Extractor/src/dvmExtractComponent/DicoIterators.h"
#include "Extractor/src/dvmExtractComponent/Document.h"
#include "Extractor/src/dvmPrefComponent/MsgListExtractor.h"
#include "Extractor/src/dvmProjectComponent/IDvmProject.h"
#include "Extractor/src/dvmResource/IDvmResource.h"
#include "Extractor/src/patterns/PtnMatch.h"
#include "Extractor/src/patterns/Sentence.h"
#include "common/CException.h"
#include "common/CMessage.h"
#include "common/ICallback.h"

namespace PEMB {

namespace {

// These sets choose which match types a lookup or an iterator sees: `kIndexed` is used by
// `findConceptIndex`, `kExcludedIndexedForced` by the add paths and by `findConceptIndexAndSup`,
// `kAll` by `findConceptAll`, and `kExcluded` by `findConceptSup` and `createSupTermIterator`.
const MatchTypeSet kIndexed(64);
const MatchTypeSet kExcludedIndexedForced(224);
const MatchTypeSet kAll(1023);
const MatchTypeSet kExcluded(32);

struct BuiltIn {
  const char* form;
  MATCH_TYPE kind;
};

// In id order: 1 to 12.
const BuiltIn kBuiltIns[] = {
    {"\r\n\r\n", MATCH_PARAGRAPH}, {"\r\r", MATCH_PARAGRAPH},  {"\n\n", MATCH_PARAGRAPH},
    {"\r\n", MATCH_SENTENCE_END},  {"\r", MATCH_SENTENCE_END}, {"\n", MATCH_SENTENCE_END},
    {"..", MATCH_SENTENCE_END},    {".", MATCH_SENTENCE_END},  {" - ", MATCH_SENTENCE_END},
    {":", MATCH_SENTENCE_END},     {";", MATCH_SENTENCE_END},  {"|", MATCH_SENTENCE_END},
};

}  // namespace

// ------------------------------------------------------------ DvmConceptFactory

DvmConceptFactory::~DvmConceptFactory() = default;

DvmConcept* DvmConceptFactory::createTerm(MATCH_TYPE kind, DvmDico& dictionary,
                                          const std::string& form, int typeId, unsigned id) {
  // `kNextId` means "take the counter". An explicit id at or past the counter, and below `kNextId
  // - 1`, moves the counter: with the counter at 5, an explicit id of 9 sets it to 10, so the next
  // automatic id is 10. A lower explicit id leaves the counter alone.
  if (id == kNextId) {
    id = nextId_++;
  } else if (id >= nextId_ && id < kNextId - 1) {
    // An explicit id moves the counter past it: an automatic id equal to a
    // model's id would make two concepts answer to one id.
    nextId_ = id + 1;
  }
  // Concepts come from the factory's pool and are initialised in place before their match type is
  // set.
  DvmConcept* concept = concepts_.take();
  concept->init(dictionary, id, form, typeId);
  concept->setMatchType(kind);
  return concept;
}

// This overload always takes the next automatic id.
DvmConcept* DvmConceptFactory::createTerm(MATCH_TYPE kind, DvmDico& dictionary,
                                          const std::string& form, int typeId) {
  return createTerm(kind, dictionary, form, typeId, kNextId);
}

// ------------------------------------------------------------ DvmDico

DvmDico::DvmDico(IDvmProject& project)
    : project_(project), trie_(project.getResource()->getLanguage()) {
  for (const BuiltIn& builtIn : kBuiltIns) {
    // The built-ins are added in table order, each with an automatic id and type -1.
    addNewTerm(*pool_.createTerm(builtIn.kind, *this, builtIn.form, -1));
  }
  trie_.setConceptEndingQuoteTolerant(true);
}

// The dictionary owns the relations created in `addRelation` and both term typers handed to
// `setTermTyper`, so it deletes them here.
DvmDico::~DvmDico() {
  for (auto& relation : relations_) delete relation.second;
  relations_.clear();
  pseudoTermsByKey_.clear();
  delete termTypers_[0];
  delete termTypers_[1];
}

void DvmDico::initialise() {
  // A second call does nothing. The flag is set only after success, so a throw leaves it unset and
  // a later call tries again.
  if (initialised_) return;
  IDvmResource& resource = *project_.getResource();
  // Matching is set up only when the resource has text links on and the language is not Japanese;
  // otherwise the matcher stays unset and `doPtnMatching` throws.
  if (resource.getLanguage() != LANG_JAPANESE && resource.getTextLink()) {
    const int result = matcher_.initFromResource(&resource, this, false);
    // A result of -10 is reported as error 1116; any other negative result is reported as 1115
    // together with the matcher's last error.
    if (result == -10) throw CException(1116, messageText(1116), __FILE__, __LINE__);
    if (result < 0) {
      throw CException(1115, messageText(1115) + ": " + matcher_.getLastError(), __FILE__,
                       __LINE__);
    }
    if (!resource.getTextLinkOutputMode().empty()) openMatchOutput(resource);
  }
  initialised_ = true;
}

void DvmDico::openMatchOutput(IDvmResource& resource) {
  const std::string path =
      MatchOutputPath(project_.getOutputRepositoryDir(), resource.getTextLinkOutputFile());
  // If the file cannot be opened, only a warning is reported and the run goes on with no match
  // output.
  if (matchOutput_.init(resource.getTextLinkOutputMode().c_str(), path.c_str(),
                        resource.getTextLinkHitOnly(), "windows-1252") != 0) {
    project_.getProcessCallback().reportMessage(CMessage(0, CMessage::MSG_WARNING,
                                                         "the text-link match output file \"" +
                                                             path +
                                                             "\" cannot be opened: no match "
                                                             "output is written",
                                                         "windows-1252"));
  }
}

bool DvmDico::checkTLARules() {
  IDvmResource& resource = *project_.getResource();
  // The matcher's result is ignored, and the function always returns true.
  if (resource.getTextLink()) matcher_.initFromResource(&resource, this, true);
  return true;
}

void DvmDico::doPtnMatching(Document& doc, Sentence& sentence, int threadIndex) {
  // Before the set-up (initialise with text links on) matching would find
  // nothing and say nothing.
  if (matcher_.getResource() == nullptr) {
    throw CException(1003, messageText(1003) + ": text-link sentence matching is not set up",
                     __FILE__, __LINE__);
  }
  // One per thread, refilled for every sentence: its pool keeps the tokens
  // and their texts.
  thread_local SentenceForPtnmatching matching;
  matching.init();
  // The walk refills the sentence next: its tokens are taken, not copied.
  matcher_.prepareTakingTokens(sentence, matching, threadIndex);
  std::list<PtnMatch> hits;
  const int found = matcher_.getMatches(matching, hits, threadIndex);
  // The match output is written before the count check, so sentences with no hits are written too.
  if (matchOutput_.isInitialised()) {
    std::string docId;
    matchOutput_.outputMatches(threadIndex, matcher_, static_cast<int>(sentence.getId()), matching,
                               hits, doc.getCurrentDocIdForOutput(docId).c_str(),
                               doc.getCurrentSegmentId());
  }
  // Relations are built only when at least one match was found.
  if (found <= 0) return;
  std::string sentenceText = matching.getText();
  std::string matchingText = matching.getTextForPtnmatching(false);
  std::string line;
  std::string plainLine;
  // Each output format of a hit's pattern gives one line, and empty lines are skipped.
  for (PtnMatch& hit : hits) {
    for (PtnOutputFmt& format : hit.getPattern()->getOutputFmts(E_OUTPUTFMT_OUTPUT)) {
      hit.getOutput(format, line, PTNMATCH_FMT_LEADTERM, false);
      // Rendering reads and changes nothing: the plain line is made only
      // where it is handed on.
      if (!line.empty()) {
        hit.getOutput(format, plainLine, PTNMATCH_FMT_ORIG, false);
        addRelation(doc, line, &hit, sentenceText, matchingText, &sentence, plainLine);
      }
    }
  }
}

void DvmDico::addRelation(Document& doc, const std::string& line, PtnMatch* match,
                          std::string& sentenceText, std::string& matchingText, Sentence* sentence,
                          std::string& plainLine) {
  // The line is cut as a tokenizer on tabs cuts it (each tab a token, each
  // run of other bytes one), and every fourth token is a slot. Called for
  // every hit: the slots are views of the line, and the rooms are kept.
  thread_local std::vector<std::string_view> slots;
  thread_local std::string key;
  slots.clear();
  int n = 0;
  // For example, "A\tB\tC" splits into tokens A, tab, B, tab, C, giving the slots A and C;
  // "A\t\tB" splits into A, tab, tab, B, giving only A. The views point into `line` and are valid
  // only during this call.
  for (size_t at = 0; at < line.size(); ++n) {
    const size_t end = line[at] == '\t' ? at + 1 : std::min(line.find('\t', at), line.size());
    if (n % 4 == 0) slots.push_back(std::string_view(line).substr(at, end - at));
    at = end;
  }
  // The key is "tt" followed by "_" and each slot with its spaces turned to underscores: slots
  // "New York" and "Null" give "tt_New_York_Null" with `lastNonNull` at 1.
  key.assign("tt");
  int lastNonNull = 0;
  for (size_t i = 0; i < slots.size(); ++i) {
    key += '_';
    const size_t from = key.size();
    key += slots[i];
    std::replace(key.begin() + static_cast<std::ptrdiff_t>(from), key.end(), ' ', '_');
    if (slots[i] != "Null") lastNonNull = static_cast<int>(i) + 1;
  }
  // Only a line with exactly six "Null" slots is dropped by this test.
  if (key == "tt_Null_Null_Null_Null_Null_Null") return;
  std::string value;
  for (const std::string_view slot : slots) {
    // An empty slot or a tab slot drops the line, and so does a slot that names a concept of type
    // 0.
    if (slot.empty() || slot == "\t") return;
    value.assign(slot);
    DvmConcept* concept = findConcept(value);
    if (concept != nullptr && concept->getTypeId() == 0) return;
  }
  // A document gets its first segment here if it has none yet.
  if (doc.getNbSegments() == 0) addSegment(doc);
  // The slot is a reference into `relations_`, so storing a new relation here files it under the
  // key. Each key gets one relation, numbered from the relation counter and named after the
  // pattern, or after the key when there is no match.
  DvmIndexedRelation*& relation = relationSlot(key);
  if (relation == nullptr) {
    relation = new DvmIndexedRelation(*this, relationCounter_++, key,
                                      match != nullptr ? match->getPattern()->getName() : key);
  }
  relation->incrementCounter(doc.getDocId());
  relation->createEls(line, sentence, doc.getDocId(), plainLine, lastNonNull);
  doc.addRelationInCurrentSegment(*relation, match, sentenceText, matchingText, line);
}

DvmIndexedRelation*& DvmDico::relationSlot(const std::string& key) {
  // `relationIndex_` maps each key to the pointer slot stored in `relations_`. It is rebuilt when
  // it is marked stale or when its size no longer equals that of `relations_`.
  if (relationIndexStale_ || relationIndex_.size() != relations_.size()) {
    relationIndex_.clear();
    for (auto& entry : relations_) relationIndex_.emplace(entry.first, &entry.second);
    relationIndexStale_ = false;
  }
  auto found = relationIndex_.find(key);
  if (found != relationIndex_.end()) return *found->second;
  // A new key is entered with a null relation and indexed at once, so the two sizes stay equal.
  auto made = relations_.emplace(key, nullptr).first;
  relationIndex_.emplace(made->first, &made->second);
  return made->second;
}

// ------------------------------------------------------------ corpus

IDocumentProcessor& DvmDico::documentProcessor() { return *project_.getDocumentProcessor(); }

void DvmDico::resetCounters(bool keepCounters) {
  // Unless counters are kept, every concept reached by the non-excluded iterator has its counts
  // cleared.
  if (!keepCounters) clearIndex();
}

// Every `addFile` overload ends in the six-argument form, which ignores its string, flag and
// callback parameters.
int DvmDico::addFile(std::string& path, EXTRACT_CORPUS_TYPE kind, bool, bool keepCounters) {
  return addFile(path, kind, project_.getProcessCallback(), keepCounters);
}

int DvmDico::addFile(std::string& path, ICallback& callback, bool keepCounters) {
  return addFile(path, EXTRACT_CORPUS_DIRECTORY_OR_FILE, callback, keepCounters);
}

int DvmDico::addFile(std::string& path, std::string& other, bool flag, ICallback& callback,
                     bool keepCounters) {
  return addFile(path, EXTRACT_CORPUS_DIRECTORY_OR_FILE, other, flag, callback, keepCounters);
}

int DvmDico::addFile(std::string& path, EXTRACT_CORPUS_TYPE kind, ICallback& callback,
                     bool keepCounters) {
  std::string other;
  return addFile(path, kind, other, false, callback, keepCounters);
}

int DvmDico::addFile(std::string& path, EXTRACT_CORPUS_TYPE kind, std::string&, bool, ICallback&,
                     bool keepCounters) {
  // Counters are reset even when the path is empty, in which case 0 is returned without contacting
  // the processor.
  resetCounters(keepCounters);
  if (path.empty()) return 0;
  return documentProcessor().addCorpusPath(path.c_str(), static_cast<CORPUS_TYPE>(kind), false, 0);
}

int DvmDico::addBuffer(const std::string& text, bool, bool keepCounters, bool flag) {
  return addBuffer(text, project_.getProcessCallback(), keepCounters, flag);
}

int DvmDico::addBuffer(const std::string& text, ICallback&, bool keepCounters, bool flag) {
  // An empty text also resets the counters and returns 0.
  resetCounters(keepCounters);
  if (text.empty()) return 0;
  // The text up to its first zero byte.
  return documentProcessor().addCorpusString(std::string(text.c_str()).c_str(), keepCounters, flag);
}

// ------------------------------------------------------------ run state

void DvmDico::clear() {
  // Empties the trie and the extracted-concept list, whereas `clearIndex` only resets each
  // concept's counts.
  trie_.erase();
  extractedConcepts_.erase();
}

void DvmDico::clearIndex() {
  // Each `create*Iterator` call returns a new object that the caller must delete; the `unique_ptr`
  // does that here.
  std::unique_ptr<IDvmConceptIterator> concepts(createConceptIterator(false));
  while (concepts->hasMore()) concepts->next()->clear();
}

void DvmDico::clearGrouping() {
  std::unique_ptr<IDvmConceptIterator> concepts(createConceptIterator(false));
  while (concepts->hasMore()) concepts->next()->clearGrouping();
}

bool DvmDico::isNonLingEntity(int typeId) { return project_.isNonLingEntity(typeId); }

std::string DvmDico::getNonLingNormalizedForm(const std::string& form, int typeId,
                                              std::string& out) {
  return project_.getNonLingNormalizedForm(form, typeId, out);
}

bool DvmDico::isFuzzy() { return project_.getResource()->getFuzzyGrouping(); }

int DvmDico::getPermutLevel() { return project_.getResource()->getNumberOfPlainPermutedWords(); }

// ------------------------------------------------------------ lookups

DvmConcept* DvmDico::findConcept(const std::string& form, const MatchTypeSet& set) {
  // An empty form finds nothing.
  if (form.empty()) return nullptr;
  // Most forms need no walk: the trie's index gives the walk's answer.
  MatchedElem* entry = nullptr;
  if (trie_.findWholeForm(form, set, entry)) return static_cast<DvmConcept*>(entry);
  // The form is looked up in place: no copy for the result to keep.
  MatchResult result;
  std::string::const_iterator position = form.begin();
  trie_.findElem(position, form.end(), result, set, *project_.getTokenDelimiter());
  // Only a valid match that covers the whole form counts. For example, if the trie holds "New
  // York" but not "New York City", looking up "New York City" gives a partial match and returns
  // null.
  if (!result.isValidMatch() || !result.isFullMatch()) return nullptr;
  return static_cast<DvmConcept*>(result.getElem());
}

DvmConcept* DvmDico::findConcept(const std::string& form) {
  return findConcept(form, kIndexedAndForced);
}

// Unlike the overloads above, this one falls back to `extractedConcepts_` both when the index
// yields a null entry and when the walk finds no full match.
DvmConcept* DvmDico::findConcept(const std::string& form, bool caseSensitive) {
  if (form.empty()) return nullptr;
  MatchedElem* entry = nullptr;
  if (trie_.findWholeForm(form, kIndexedAndForced, entry)) {
    return entry != nullptr ? static_cast<DvmConcept*>(entry)
                            : extractedConcepts_.findConceptByForm(form);
  }
  MatchResult result;
  std::string::const_iterator position = form.begin();
  trie_.findElem(position, form.end(), result, kIndexedAndForced, *project_.getTokenDelimiter(),
                 caseSensitive);
  if (result.isValidMatch() && result.isFullMatch()) {
    return static_cast<DvmConcept*>(result.getElem());
  }
  return extractedConcepts_.findConceptByForm(form);
}

// These wrappers differ only in the match-type set they search.
DvmConcept* DvmDico::findConceptIndex(const std::string& form) {
  return findConcept(form, kIndexed);
}
DvmConcept* DvmDico::findConceptIndexAndForced(const std::string& form) {
  return findConcept(form, kIndexedAndForced);
}
DvmConcept* DvmDico::findConceptIndexAndSup(const std::string& form) {
  return findConcept(form, kExcludedIndexedForced);
}
DvmConcept* DvmDico::findConceptAll(const std::string& form) { return findConcept(form, kAll); }
DvmConcept* DvmDico::findConceptSup(const std::string& form) {
  return findConcept(form, kExcluded);
}

// The caller's iterators are passed straight to the trie walk, with the project's token delimiter.
void DvmDico::findMatch(std::string::const_iterator& begin, std::string::const_iterator& end,
                        MatchResult& result, const MatchTypeSet& set) {
  trie_.findElem(begin, end, result, set, *project_.getTokenDelimiter());
}

// ------------------------------------------------------------ iterators

IDvmConceptIterator* DvmDico::createConceptIterator(bool withExcluded) {
  return new DvmConceptIteratorImp(trie_, withExcluded ? kExcludedIndexedForced : kIndexedAndForced,
                                   false);
}
IDvmConceptIterator* DvmDico::createConceptIterator(const MatchTypeSet& set, bool reverse) {
  return new DvmConceptIteratorImp(trie_, set, reverse);
}
IDvmConceptIterator* DvmDico::createSupTermIterator() {
  return new DvmConceptIteratorImp(trie_, kExcluded, false);
}
IDvmConceptIterator* DvmDico::createIndexedAndSupTermIterator() {
  return new DvmConceptIteratorImp(trie_, MatchTypeSet(96), false);
}
IDvmConceptIterator* DvmDico::createExtractedAndSupTermIterator() {
  return new DvmConceptIteratorImp(trie_, kExcludedIndexedForced, false);
}
IDvmConceptIterator* DvmDico::createIndexedAndForcedTermIterator() {
  return new DvmConceptIteratorImp(trie_, MatchTypeSet(448), false);
}
IDvmConceptIterator* DvmDico::createLeadTermIterator() {
  return new DvmLeadTermIteratorImp(trie_, false);
}
// This builds the same iterator as `createLeadTermIterator`.
IDvmConceptIterator* DvmDico::createLeadTermNormalOrderIterator() {
  return new DvmLeadTermIteratorImp(trie_, false);
}
IDvmConceptIterator* DvmDico::createLeadTermReverseOrderIterator() {
  return new DvmLeadTermIteratorImp(trie_, true);
}
IDvmConceptIterator* DvmDico::createLeadTermByTypeIterator() {
  return new DvmLeadTermByTypeIteratorImp(trie_);
}
IDvmIndexedRelationsIterator* DvmDico::createIndexedRelationsIterator() {
  return new DvmIndexedRelationsIteratorImp(relations_);
}
IDvmPseudoTermsIterator* DvmDico::createPseudoTermsIterator() {
  return new DvmPseudoTermsIteratorImp(pseudoTermsByKey_);
}
IDvmPseudoTypesIterator* DvmDico::createPseudoTypesIterator() {
  return new DvmPseudoTypesIteratorImp(pseudoTypesByName_);
}

// ------------------------------------------------------------ adding

DvmConcept* DvmDico::addNewTerm(DvmConcept& concept) {
  // A form that starts with a NUL byte is rejected. Otherwise the trie's return value is passed
  // back, and the passed concept's id is registered.
  if (concept.getForm()[0] == '\0') return nullptr;
  DvmConcept* entry = static_cast<DvmConcept*>(trie_.addElem(concept));
  addId(concept);
  return entry;
}

void DvmDico::addId(DvmConcept& concept) {
  // The first concept of an id keeps it.
  conceptsById_.insertIfAbsent(static_cast<int>(concept.getId()), &concept);
}

DvmConcept* DvmDico::addTerm(const std::string& form, int typeId, unsigned id) {
  if (form.empty()) return nullptr;
  // Type 0 makes the term excluded; any other type makes it indexed.
  const MATCH_TYPE kind = typeId == 0 ? MATCH_EXCLUDED_TERM : MATCH_INDEXED_TERM;
  DvmConcept* result = findConcept(form, kExcludedIndexedForced);
  if (result != nullptr) {
    // An existing concept takes the new type unless the type is -1 or 1, and its own id is kept:
    // the `id` argument is used only for new terms.
    if (typeId != -1 && typeId != 1) result->setTypeId(typeId);
  } else {
    // A form that starts with a NUL byte is empty to the trie.
    result = addNewTerm(*pool_.createTerm(kind, *this, form, typeId, id));
    if (result == nullptr) return nullptr;
  }
  // The match type is overwritten except on sentence-end built-ins. The paragraph built-ins do
  // change, so `addTerm("\n\n", 0)` makes that one excluded.
  if (result->getMatchType() != MATCH_SENTENCE_END) result->setMatchType(kind);
  return result;
}

DvmConcept* DvmDico::addTerm(DvmConcept& concept) {
  if (concept.getForm()[0] == '\0') return nullptr;
  DvmConcept* found = findConcept(concept.getForm(), kExcludedIndexedForced);
  // For an existing form the type follows the same rule as above, but the match type is left
  // unchanged. The passed concept's id is registered to the passed concept itself unless that id
  // is already taken.
  if (found == nullptr) return addNewTerm(concept);
  if (concept.getTypeId() != 1 && concept.getTypeId() != -1) found->setTypeId(concept.getTypeId());
  addId(concept);
  return found;
}

DvmConcept* DvmDico::addPseudoTerm(const std::string& form, int typeId, unsigned id) {
  DvmConcept* concept = pool_.createTerm(MATCH_PSEUDO_TERM, *this, form, typeId, id);
  addPseudoTerm(concept);
  return concept;
}

void DvmDico::addPseudoTerm(DvmConcept* concept) {
  // With a single parse solution the pseudo-term joins the trie as an ordinary term; otherwise it
  // is made its own lead term.
  if (project_.getResource()->isOneParseSolution()) {
    addTerm(*concept);
  } else {
    concept->setLeadTerm(concept, false, false);
  }
  pseudoTermsByKey_.emplace(concept->getForm(), concept);
  pseudoTermsById_.emplace(static_cast<int>(concept->getId()), concept);
}

DvmConcept* DvmDico::findPseudoTermByKey(const std::string& key) const {
  auto found = pseudoTermsByKey_.find(key);
  return found == pseudoTermsByKey_.end() ? nullptr : found->second;
}

DvmConcept* DvmDico::findPseudoTermById(int id) const {
  auto found = pseudoTermsById_.find(id);
  return found == pseudoTermsById_.end() ? nullptr : found->second;
}

void DvmDico::addSegment(Document& document) {
  document.endCurrentSegment();
  // The current segment is closed before a new one is added, and segment numbers count up from the
  // dictionary's counter.
  document.addSegment(new IndexedSegment(document, ++segmentCounter_));
}

// The first argument is ignored.
void DvmDico::incrementCounter(int, Document& document, DvmConcept& concept) {
  incrementCounterWithoutGrpDoc(document, concept);
}

void DvmDico::incrementCounterWithoutGrpDoc(Document& document, DvmConcept& concept) {
  if (document.getNbSegments() == 0) addSegment(document);
  concept.incrementCounter(static_cast<unsigned>(document.getDocId()));
  document.addConceptInCurrentSegment(concept);
}

DvmConcept* DvmDico::getConceptById(int id) const {
  // The id map is searched before the pseudo-terms.
  if (DvmConcept* found = conceptsById_.find(id)) return found;
  return findPseudoTermById(id);
}

const DvmPseudoType* DvmDico::findPseudoType(int id) const {
  auto found = pseudoTypesById_.find(id);
  return found == pseudoTypesById_.end() ? nullptr : &found->second;
}

void DvmDico::forceTypeConcept(DvmConcept* concept) {
  // Only untyped concepts (type -1) are typed here. The typers are tried in slot order and the
  // first type found wins; if none matches, the concept gets type 1.
  if (concept->getTypeId() != -1) return;
  for (CTermTyper* typer : termTypers_) {
    if (typer == nullptr) continue;
    if (CType* type = typer->type(concept->getPreferedSurface())) {
      concept->setTypeId(type->getId());
      break;
    }
  }
  if (concept->getTypeId() == -1) concept->setTypeId(1);
}

void DvmDico::setTermTyper(int slot, CTermTyper* typer) {
  // Only the slot's lowest bit counts, so slots 2 and 0 are the same. The typer held before is
  // deleted unless it is the same object, because the dictionary owns its typers.
  CTermTyper*& held = termTypers_[slot & 1];
  if (held != typer) delete held;
  held = typer;
}

}  // namespace PEMB
