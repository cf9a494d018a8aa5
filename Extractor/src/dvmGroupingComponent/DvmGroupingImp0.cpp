/*
 * Runs term grouping over a dictionary through the word normaliser and, optionally, the fuzzy-key
 * maker. The constructor loads the substitution keywords, builds the word and normalised lists,
 * and reports the word count. It loads the fuzzy pairs when fuzzy grouping is on, then drops the
 * word list. doTermGrouping runs the steps in a fixed order, with progress at 0, 20, 30, 90 and
 * 100 and a cancellation check after each point from 20 on. It drops the normalised list and
 * clears normalizedListBuilt_, so the next grouping rebuilds it from the dictionary as it then is.
 * Japanese is skipped both at construction and in the grouping.
 */
#include "Extractor/src/dvmGroupingComponent/DvmGroupingImp0.h"

#include <memory>

#include "Extractor/src/dvmExtractComponent/DvmDico.h"
#include "Extractor/src/dvmExtractComponent/WordFuzzier.h"
#include "Extractor/src/dvmProjectComponent/IDvmProject.h"
#include "Extractor/src/dvmResource/IDvmResource.h"
#include "Extractor/src/normalisation/WordNormalizer.h"
#include "common/CException.h"
#include "common/DvorexProgressMsg.h"

namespace PEMB {

namespace {

const char kGroupingSourceFile[] = "../Extractor/src/dvmGroupingComponent/DvmGroupingImp0";
const int kGroupingStep = 5;  // message 1905, "GROUPING"

// Takes ownership of the iterator and deletes it, counting every concept by walking to the end.
int countConcepts(IDvmConceptIterator* raw) {
  std::unique_ptr<IDvmConceptIterator> concepts(raw);
  int count = 0;
  while (concepts->hasMore()) {
    concepts->next();
    ++count;
  }
  return count;
}

}  // namespace

// The second argument is ignored.
IDvmGrouping* DvmGroupingFactory::createDvmGrouping(DvmDico& dictionary, int) {
  return new DvmGroupingImp0(dictionary);
}

DvmGroupingImp0::DvmGroupingImp0(DvmDico& dictionary) : dictionary_(dictionary) {
  IDvmProject& project = dictionary_.getProject();
  IDvmResource& resource = *project.getResource();
  const eLang language = resource.getLanguage();
  // For Japanese nothing is built, and normalizedListBuilt_ stays false; doTermGrouping returns
  // early for this language too.
  if (language == LANG_JAPANESE) return;
  WordNormalizer& normalizer = *project.getWordNormalizer();
  std::vector<std::string> keywords;
  resource.getSubstKeywords(keywords);
  normalizer.loadsubskw(keywords);
  normalizer.initWordList(dictionary_, language);
  const int words = normalizer.initNormalizedList(dictionary_, language);
  // Marks the list as built so that the first doTermGrouping uses it instead of building it again.
  normalizedListBuilt_ = true;
  // The resource's callback may be null, in which case the word count is not reported.
  if (ICallback* callback = resource.getProcessCallback()) {
    callback->reportMessage(CMessage(0, CMessage::MSG_INFORMATION,
                                     "Grouping/Number of words: " + std::to_string(words),
                                     "windows-1252"));
  }
  std::vector<std::string> excluded;
  resource.getFuzzyExcludedTerms(excluded);
  if (resource.getFuzzyGrouping()) {
    WordFuzzier& fuzzier = *project.getWordFuzzier();
    fuzzier.setWordNormalizer(&normalizer, language);
    fuzzier.setMinChars(resource.getFuzzyGroupingMinChar());
    // The fuzzier has been handed this normaliser, and the word list is dropped only after the
    // pairs are loaded; the normalised list is kept for the first grouping.
    fuzzier.loadFuzzyPair(dictionary_, excluded);
  }
  normalizer.cleanWordList();
}

DvmGroupingImp0::~DvmGroupingImp0() = default;

// Repeats the constructor's list building without the keywords, the report or the fuzzy pairs.
int DvmGroupingImp0::buildNormalizedList() {
  IDvmProject& project = dictionary_.getProject();
  const eLang language = project.getResource()->getLanguage();
  WordNormalizer& normalizer = *project.getWordNormalizer();
  normalizer.initWordList(dictionary_, language);
  const int words = normalizer.initNormalizedList(dictionary_, language);
  normalizer.cleanWordList();
  normalizedListBuilt_ = true;
  return words;
}

void DvmGroupingImp0::sendProgress(ICallback& callback, int percentage) {
  callback.reportMessage(makeDvorexStepMessage(kGroupingStep, percentage, callback.language));
}

// Throws code 0 when cancellation is requested; `line` records the point of the check.
// Cancellation is therefore seen only between steps, never inside one.
void DvmGroupingImp0::checkCancel(ICallback& callback, int line) {
  if (callback.isCancelRequested()) {
    throw CException(0, _PEMBCommonErrorMsg[0], kGroupingSourceFile, line);
  }
}

void DvmGroupingImp0::doTermGrouping() {
  IDvmProject& project = dictionary_.getProject();
  ICallback& callback = project.getProcessCallback();
  IDvmResource& resource = *project.getResource();
  if (resource.getLanguage() == LANG_JAPANESE) return;
  // The previous grouping dropped the list; keys of this one must see the
  // dictionary as it is now.
  if (!normalizedListBuilt_) buildNormalizedList();

  sendProgress(callback, 0);
  // Filled by the synonym rules and read by the hyphen step and the key step.
  RuleTargetCounts counts;
  applySynoRules(counts);
  sendProgress(callback, 20);
  checkCancel(callback, __LINE__);
  noGroupingIfHyphen(counts);
  sendProgress(callback, 30);
  checkCancel(callback, __LINE__);
  groupTermWithKeys(counts, resource.getFuzzyGrouping());
  if (resource.getPersonGrouping()) groupUnkwownWithPerson();
  processIndirectLeadTerm();
  sendProgress(callback, 90);
  checkCancel(callback, __LINE__);
  createFollowtermsList();
  // Dropping the list and clearing the flag makes the next grouping rebuild the list from the
  // current dictionary.
  project.getWordNormalizer()->cleanNormalizedList();
  normalizedListBuilt_ = false;
  processDicoSup();
  sendProgress(callback, 100);
  checkCancel(callback, __LINE__);
  applyFrequencyThreshold();
}

// With a frequency below 2 nothing changes. With frequency 3, a concept whose non-forced lead has
// a grouped count of 2 is set aside, while a lead count of 3, a forced lead or no lead leaves it
// as it is.
void DvmGroupingImp0::applyFrequencyThreshold() {
  const int frequency = dictionary_.getProject().getResource()->getExtractFrequency();
  if (frequency < 2) return;
  std::unique_ptr<IDvmConceptIterator> concepts(dictionary_.createIndexedAndForcedTermIterator());
  while (concepts->hasMore()) {
    DvmConcept* concept = concepts->next();
    const DvmConcept* lead = concept->getTermLeader();
    if (lead != nullptr && !lead->isForcedTerm() && lead->getXtrGroupedCounter() < frequency) {
      concept->setMatchType(MATCH_SET_ASIDE_LEAD);
    }
  }
}

IDvmConceptIterator* DvmGroupingImp0::createConceptIterator(bool withExcluded) {
  return dictionary_.createConceptIterator(withExcluded);
}

DvmConcept* DvmGroupingImp0::findConceptByForm(const std::string& form) {
  return dictionary_.findConcept(form);
}

// A count of 0 means "not counted yet", so an empty dictionary is counted again on every call.
int DvmGroupingImp0::getNbIndexedTerms() {
  if (conceptCount_ == 0) conceptCount_ = countConcepts(dictionary_.createConceptIterator(false));
  return conceptCount_;
}

int DvmGroupingImp0::getNbIndexedAndForcedTerms() {
  if (indexedAndForcedCount_ == 0) {
    indexedAndForcedCount_ = countConcepts(dictionary_.createIndexedAndForcedTermIterator());
  }
  return indexedAndForcedCount_;
}

}  // namespace PEMB
