// The late steps of grouping: persons named by their surname, the follow
// terms of each lead, and the groups of excluded terms.
#include <memory>

#include "Extractor/src/dvmExtractComponent/DvmDico.h"
#include "Extractor/src/dvmExtractComponent/SynoTable.h"
#include "Extractor/src/dvmGroupingComponent/DvmGroupingImp0.h"
#include "Extractor/src/dvmProjectComponent/IDvmProject.h"
#include "Extractor/src/dvmResource/IDvmResource.h"
#include "Extractor/src/normalisation/WordNormalizer.h"
#include "common/StringUtil.h"

namespace PEMB {

// Indexed and forced terms are read in two passes. The first maps each "Person" or "Name" concept
// of two or more words by its normalised last word. The second looks up each one-word "Unknown"
// concept, normalised the same way, in that map. The person with the highest extraction count
// wins. A tie is settled only when one of the two has the other as lead, by id, and then the lead
// is kept. For example, "Smith" with "John Smith" (4) and "Anna Smith" (4), neither leading the
// other, is left alone; with "Anna Smith" at 5 it goes under "Anna Smith".
void DvmGroupingImp0::groupUnkwownWithPerson() {
  const eLang language = dictionary_.getProject().getResource()->getLanguage();
  std::multimap<std::string, DvmConcept*> persons;
  std::vector<DvmWord> words;
  {
    std::unique_ptr<IDvmConceptIterator> concepts(dictionary_.createIndexedAndForcedTermIterator());
    while (concepts->hasMore()) {
      DvmConcept* person = concepts->next();
      const std::string type = person->getTypeName();
      if (type != "Person" && type != "Name") continue;
      words.clear();
      person->createWordsList(words, false, false, false);
      // A one-word person has no separate surname, so it never enters the map.
      if (words.size() < 2) continue;
      std::string surname = words.back().form();
      // Both passes run topoor with the same language, so surname and unknown word compare in one
      // normalised form.
      WordNormalizer::topoor(language, surname);
      persons.emplace(surname, person);
    }
  }
  std::unique_ptr<IDvmConceptIterator> concepts(dictionary_.createIndexedAndForcedTermIterator());
  while (concepts->hasMore()) {
    DvmConcept* unknown = concepts->next();
    if (unknown->getTypeName() != "Unknown") continue;
    words.clear();
    unknown->createWordsList(words, false, false, false);
    if (words.size() != 1) continue;
    std::string word = words.front().form();
    WordNormalizer::topoor(language, word);
    auto range = persons.equal_range(word);
    if (range.first == range.second) continue;
    DvmConcept* choice = range.first->second;
    bool clear = true;
    // The map key is the same for every entry in the range, so only counts and lead ids decide.
    // `clear` reflects the last comparison that reset or tested it.
    for (auto match = std::next(range.first); match != range.second; ++match) {
      DvmConcept* other = match->second;
      if (other->getXtrCounter() > choice->getXtrCounter()) {
        choice = other;
        clear = true;
      } else if (other->getXtrCounter() == choice->getXtrCounter()) {
        if (choice->getLeadTermId() == other->getId()) {
          choice = other;
          clear = true;
        } else {
          clear = other->getLeadTermId() == choice->getId();
        }
      }
    }
    // An unknown whose tie stays unsettled keeps whatever lead it had.
    if (clear) unknown->setLeadTerm(choice, false, false);
  }
}

// Each indexed or forced concept whose lead has a non-zero type is attached to that lead as a
// follower, unless it is a lead itself or already attached. Its extraction count, leads included,
// is added to typeTally_ under the lead's type id.
void DvmGroupingImp0::createFollowtermsList() {
  std::unique_ptr<IDvmConceptIterator> concepts(dictionary_.createIndexedAndForcedTermIterator());
  while (concepts->hasMore()) {
    DvmConcept* concept = concepts->next();
    DvmConcept* lead = concept->getTermLeader();
    if (lead == nullptr || lead->getTypeId() == 0) continue;
    // A grouping run again without clearing would attach the follower twice
    // and count its occurrences twice in the lead's grouped count.
    if (!concept->isTermLeader() && !lead->isAttachedTerm(concept)) lead->addAttachedTerm(concept);
    if (concept->getXtrCounter() != 0) {
      typeTally_[static_cast<signed char>(lead->getTypeId())] += concept->getXtrCounter();
    }
  }
}

// The excluded-term list comes from the resource. If the list fails to initialise, nothing
// changes. Otherwise each lead term's words are matched against the table the list loaded. On a
// match starting at any word, the lead and all its attached followers become excluded terms with
// type 0 and count 0. Plain terms the list gave back are then added as type-0 concepts when they
// are not yet in the dictionary.
void DvmGroupingImp0::processDicoSup() {
  std::vector<std::string> excluded;
  dictionary_.getProject().getResource()->getExtractExcludedTerms(excluded);
  DicoSup list;
  if (list.init(excluded, nullptr) < 0) return;
  SynoTable table(dictionary_);
  std::vector<std::string> plainTerms;
  list.loadForMatching(plainTerms, table);

  std::vector<DvmWord> words;
  {
    std::unique_ptr<IDvmConceptIterator> leads(dictionary_.createLeadTermNormalOrderIterator());
    while (leads->hasMore()) {
      DvmConcept* lead = leads->next();
      // A throw-away concept with the lowercased form supplies the words, so matching ignores the
      // lead's case.
      DvmConcept lowered(xt::StringUtil::tolower(std::string(lead->getForm())), 0, false,
                         MATCH_INDEXED_TERM);
      words.clear();
      lowered.createWordsList(words, true, false, false);
      bool matched = false;
      for (auto start = words.begin(); !matched && start != words.end(); ++start) {
        // find is handed a copy, so the outer loop still moves one word at a time.
        auto word = start;
        matched = table.find(*lead, word, words.end()) != nullptr;
      }
      if (!matched) continue;
      // Followers are changed through the lead's attached list, then the lead itself. An excluded
      // group thus keeps no count anywhere.
      std::unique_ptr<IDvmConceptIterator> attached(lead->getAttachedTerms());
      while (attached->hasMore()) {
        DvmConcept* follower = attached->next();
        follower->setMatchType(MATCH_EXCLUDED_TERM);
        follower->setTypeId(0);
        follower->setXtrCounter(0);
      }
      lead->setMatchType(MATCH_EXCLUDED_TERM);
      lead->setTypeId(0);
      lead->setXtrCounter(0);
    }
  }
  for (const std::string& term : plainTerms) {
    if (dictionary_.findConcept(term) == nullptr) {
      dictionary_.addTerm(term, 0, DvmConceptFactory::kNextId);
    }
  }
}

}  // namespace PEMB
