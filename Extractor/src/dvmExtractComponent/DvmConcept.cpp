/*
 * Implements the concept entry: type names and codes resolved through the dictionary's project
 * resource, occurrence and document counters, the split of the form into words and their
 * normalised forms, and the lead chains and attached lists used for grouping. getWordsList builds
 * the words once, and getNbWords, getNbTokens, getNormalizedForm and getNormalizedLength all read
 * that list, passing each word through the project's word normaliser with the concept's type name.
 * Every operation bound to a dictionary goes through dictionary(), which throws for a
 * free-standing concept. setLeadTerm stores the root of a chain as the lead, and shortenLeadChain
 * and chainEnd walk a chain until they reach a concept that leads itself or has no lead.
 */
#include "Extractor/src/dvmExtractComponent/DvmConcept.h"

#include "Extractor/src/dvmExtractComponent/DicoIterators.h"
#include "Extractor/src/dvmExtractComponent/DvmDico.h"
#include "Extractor/src/dvmPrefComponent/MsgListExtractor.h"
#include "Extractor/src/dvmProjectComponent/IDvmProject.h"
#include "Extractor/src/dvmResource/IDvmResource.h"
#include "Extractor/src/normalisation/WordNormalizer.h"
#include "common/CException.h"
#include "common/Tokenizer.h"

namespace PEMB {

namespace {

// Type names that setLeadTerm compares by text.
const char kWeightsMeasures[] = "Weights-Measures";
const char kUnknown[] = "Unknown";

}  // namespace

// The normaliser is read from the project on every call; nothing is cached here.
WordNormalizer& normalizerOf(DvmDico& dictionary) {
  return *dictionary.getProject().getWordNormalizer();
}

eLang languageOf(DvmDico& dictionary) {
  return dictionary.getProject().getResource()->getLanguage();
}

// ------------------------------------------------------------ DvmWord

const std::string& DvmWord::computeNormalizedForm(DvmDico& dictionary, std::string& out, bool full,
                                                  const std::string& typeName, int) const {
  // The typeId argument is not read; the type reaches the full normaliser only through its name.
  if (full) {
    normalizerOf(dictionary).normalize(form_, out, languageOf(dictionary), typeName, true);
  } else {
    normalizerOf(dictionary).findInNormalizedList(languageOf(dictionary), form_, out);
  }
  return out;
}

// ------------------------------------------------------------ DvmConcept

DvmConcept::DvmConcept() = default;

// Leaves the concept in the same state as init applied to a default-made one.
DvmConcept::DvmConcept(DvmDico& dictionary, unsigned id, const std::string& form, int typeId) {
  init(dictionary, id, form, typeId);
}

DvmConcept::DvmConcept(const std::string& form, int typeId, bool inflected, MATCH_TYPE kind)
    : MatchedElem(kind), typeId_(typeId), form_(form), inflected_(inflected) {}

DvmConcept::~DvmConcept() = default;

// Initialising again leaves the counters, words, cached length, lead and attached terms as they
// were.
void DvmConcept::init(DvmDico& dictionary, unsigned id, const std::string& form, int typeId) {
  MatchedElem::init(MATCH_INDEXED_TERM);
  dictionary_ = &dictionary;
  id_ = id;
  form_ = form;
  setHasAposS(true);
  typeId_ = typeId;
}

DvmDico& DvmConcept::dictionary() const {
  if (dictionary_ == nullptr) {
    throw CException(1211,
                     messageText(1211) + ": the concept \"" + form_ + "\" belongs to no dictionary",
                     __FILE__, __LINE__);
  }
  return *dictionary_;
}

// Ids from kFirstPseudoTypeId up are tried against the dictionary's pseudo types first, and fall
// back to the resource when no pseudo type matches.
std::string DvmConcept::getTypeName() const {
  DvmDico& dico = dictionary();
  if (typeId_ >= kFirstPseudoTypeId) {
    if (const DvmPseudoType* pseudo = dico.findPseudoType(typeId_)) return pseudo->getName();
  }
  return dico.getProject().getResource()->getTypeName(typeId_);
}

std::string DvmConcept::getTypeCode() const {
  return dictionary().getProject().getResource()->getTypeCode(typeId_);
}

// The matcher is told beforehand only when the form really changes, but afterwards in every case,
// because the quote flag is set again. The cached normalised length is also kept.
void DvmConcept::setSurface(const std::string& form) {
  TermMatcher* matcher = dictionary_ != nullptr ? &dictionary_->getTermMatcher() : nullptr;
  if (matcher != nullptr && form != form_) matcher->formChanging(*this);
  form_ = form;
  setHasAposS(true);
  // The trie's leaves read copies of the form and of the quote flag.
  if (matcher != nullptr) matcher->formChanged(*this);
}

// Bytes are read as unsigned, so letters outside ASCII never count.
bool DvmConcept::isAlpha() const {
  for (unsigned char c : form_) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  }
  return false;
}

bool DvmConcept::isNonLingEntity() const { return dictionary().isNonLingEntity(typeId_); }

const std::string& DvmConcept::getNonLingNormalizedForm(std::string& out) const {
  dictionary().getNonLingNormalizedForm(form_, typeId_, out);
  return out;
}

// Only a change of document number counts, so repeats are caught only when they are consecutive:
// documents 3, 3, 4, 3 add 3. The grouped counter is checked on every call against its own last
// document.
void DvmConcept::incrementDocCounter(unsigned document) {
  if (document != lastDocument_) {
    ++documentCounter_;
    lastDocument_ = document;
  }
  incrementGrpDocCounter(document);
}

void DvmConcept::incrementGrpDocCounter(unsigned document) {
  if (document != lastGroupedDocument_) {
    ++groupedDocumentCounter_;
    lastGroupedDocument_ = document;
  }
}

// Goes one level deep: each attached term adds only its own counter, not the counters of its own
// attached terms.
int DvmConcept::getXtrGroupedCounter() const {
  int total = xtrCounter_;
  for (const DvmConcept* term : attached_) total += term->xtrCounter_;
  return total;
}

bool DvmConcept::isDateEntity() const { return isNonLingEntity() && getTypeName() == "Date"; }

// Example: "New-York/NY" with the hyphen rule on, the apostrophe rule off and no date uses the
// delimiters " -/", giving "New", "-", "York", "/", "NY".
void DvmConcept::createWordsList(std::vector<DvmWord>& words, bool apostrophe, bool keepAll,
                                 bool hyphen) const {
  std::string delimiters = " ";
  // The entity test is made once, and only when a rule needs it, so a
  // free-standing concept can be cut with the apostrophe rule alone.
  int date = -1;
  auto isDate = [&]() {
    if (date < 0) date = isDateEntity() ? 1 : 0;
    return date == 1;
  };
  if (hyphen && !isDate()) delimiters += '-';
  if (apostrophe) {
    delimiters += '\'';
  } else if (!isDate()) {
    delimiters += '/';
  }
  Tokenizer tokenizer(form_, delimiters.c_str());
  std::string token;
  while (tokenizer.getNextToken(token) != Token::TOK_EOF) {
    if (!keepAll && token == " ") continue;
    words.emplace_back(token, typeId_);
  }
}

// The hyphen rule is on and the apostrophe rule off, so a non-date form also splits at '/'; both
// date tests need a dictionary.
std::vector<DvmWord>& DvmConcept::getWordsList() {
  if (words_.empty()) createWordsList(words_, false, false, true);
  return words_;
}

// Uses the list form (full off), as getNormalizedForm does.
int DvmConcept::getNbWords() {
  DvmDico& dico = dictionary();
  const std::string typeName = getTypeName();
  int count = 0;
  std::string normal;
  for (const DvmWord& word : getWordsList()) {
    if (!word.computeNormalizedForm(dico, normal, false, typeName, typeId_).empty()) ++count;
  }
  return count;
}

int DvmConcept::getNbTokens() {
  int count = 0;
  for (const DvmWord& word : getWordsList()) {
    if (word.form() != "-" && word.form() != "/") ++count;
  }
  return count;
}

const std::string& DvmConcept::getNormalizedForm(std::string& out) {
  DvmDico& dico = dictionary();
  const std::string typeName = getTypeName();
  out.clear();
  std::string normal;
  for (const DvmWord& word : getWordsList()) {
    if (word.computeNormalizedForm(dico, normal, false, typeName, typeId_).empty()) continue;
    if (!out.empty()) out += ' ';
    out += normal;
  }
  return out;
}

// Example: the full forms "new" and "york" give 3 + 3 + 1 blank = 7. Zero means not yet computed,
// so a concept whose forms are all empty is computed again on every call.
int DvmConcept::getNormalizedLength() {
  if (normalizedLength_ != 0) return normalizedLength_;
  DvmDico& dico = dictionary();
  const std::string typeName = getTypeName();
  int length = 0;
  int forms = 0;
  std::string normal;
  for (const DvmWord& word : getWordsList()) {
    if (word.computeNormalizedForm(dico, normal, true, typeName, typeId_).empty()) continue;
    length += static_cast<int>(normal.size());
    ++forms;
  }
  normalizedLength_ = length + (forms > 1 ? forms - 1 : 0);
  return normalizedLength_;
}

// The checks run in order: type agreement, then the Weights-Measures rule, then the substitution
// guard. The lead may be this concept itself: with no lead yet, the root is this concept and it
// becomes its own leader.
void DvmConcept::setLeadTerm(DvmConcept* lead, bool force, bool skipTypeCheck) {
  const std::string leadType = lead->getTypeName();
  const std::string ownType = getTypeName();
  if (!skipTypeCheck && leadType != ownType && leadType != kUnknown && ownType != kUnknown) {
    return;
  }
  if (leadType == kWeightsMeasures && ownType != kWeightsMeasures) return;
  if (!force && lead_ != nullptr && fullySubstituted_) return;
  DvmConcept* root = lead;
  while (root->lead_ != nullptr && root->lead_ != root) root = root->lead_;
  lead_ = root;
  if (typeId_ == 1) typeId_ = root->typeId_;
}

namespace {

// The concept ending the lead chain, null when a concept without lead ends it.
template <typename Concept>
Concept* chainEnd(Concept* concept) {
  while (concept != nullptr && !concept->isTermLeader()) concept = concept->getTermLeader();
  return concept;
}

}  // namespace

// Example: for A→B→C where C leads itself, A and B both point at C afterwards. A chain that ends
// in a concept without a lead is left untouched.
void DvmConcept::shortenLeadChain() {
  DvmConcept* end = chainEnd(this);
  if (end == nullptr) return;
  for (DvmConcept* concept = this; concept != end;) {
    DvmConcept* next = concept->lead_;
    concept->lead_ = end;
    concept = next;
  }
}

const char* DvmConcept::longLeadTerm() const {
  const DvmConcept* end = chainEnd(this);
  return end ? end->getForm() : nullptr;
}

unsigned DvmConcept::getLeadTermId() const {
  const DvmConcept* end = chainEnd(this);
  return end ? end->getId() : 0;
}

// Duplicates are not checked, so a term added twice counts twice in getXtrGroupedCounter.
void DvmConcept::addAttachedTerm(DvmConcept* concept) {
  hasAttachedList_ = true;
  attached_.push_back(concept);
}

bool DvmConcept::isAttachedTerm(const DvmConcept* concept) const {
  for (const DvmConcept* term : attached_) {
    if (term == concept) return true;
  }
  return false;
}

// Before the first addAttachedTerm the iterator gets null; after clearGrouping it gets the empty
// list, because the flag stays set.
IDvmConceptIterator* DvmConcept::getAttachedTerms() const {
  return new IAttachedTermsIteratorImp(hasAttachedList_ ? &attached_ : nullptr);
}

// The forced, substituted and list flags and all counters are kept.
void DvmConcept::clearGrouping() {
  lead_ = nullptr;
  attached_.clear();
}

}  // namespace PEMB
