// Grouping by rule rather than by key: synonym rules, hyphen and apostrophe
// variants, indirect lead terms.
#include <memory>
#include <set>

#include "Extractor/src/dvmExtractComponent/DvmDico.h"
#include "Extractor/src/dvmGroupingComponent/DvmGroupingImp0.h"
#include "Extractor/src/dvmProjectComponent/IDvmProject.h"
#include "Extractor/src/dvmResource/IDvmResource.h"

namespace PEMB {

namespace {

// Bounds the rewriting passes of one concept. Reaching it sends warning 1304.
const int kMaxSynonymPasses = 11;

// The key under which a rewritten form leads: the form itself while the
// trie tells hyphens apart, else its sanitised form.
std::string leadKey(TermMatcher& trie, const std::string& form) {
  if (trie.isHyphenSensitive()) return form;
  std::string key;
  sanitizeTerm(form.c_str(), key, false, trie.isWordEndingQuoteTolerant());
  return key;
}

}  // namespace

// Rules and non-linguistic entities are loaded first. The term container is hyphen-sensitive for
// the whole pass. Each indexed or forced concept's preferred surface is rewritten until no rule
// applies or nothing changes. The concept then goes under a lead with the rewritten form, tried in
// this order: an existing concept, a lead already made in this pass with the same key, a promoted
// concept, or a new term. `counts` tallies how many concepts each result gathered; findCandidate2
// later uses it as the weight.
void DvmGroupingImp0::applySynoRules(RuleTargetCounts& counts) {
  IDvmProject& project = dictionary_.getProject();
  IDvmResource& resource = *project.getResource();
  TermMatcher& trie = dictionary_.getTermMatcher();
  synonyms_.init(dictionary_);
  synonyms_.loadNoLingEntities(dictionary_);
  synonyms_.loadresources(resource, project.getRootDir());
  dictionary_.setTermContainerHyphenSensitive(true);

  std::map<std::string, DvmConcept*> newLeads;
  {
    std::unique_ptr<IDvmConceptIterator> concepts(dictionary_.createIndexedAndForcedTermIterator());
    while (concepts->hasMore()) {
      DvmConcept* concept = concepts->next();
      const bool entity = concept->isNonLingEntity();
      std::string text = concept->getPreferedSurface();
      std::string result;
      bool substituted = false;
      int passes = 0;
      // Applied rules are tracked per concept, so one concept's rewrites do not carry over to the
      // next.
      AppliedSyno applied(dictionary_);
      // An entity with a normalised form takes it as the result directly. `substituted` then skips
      // the rule loop, and `passes` of 1 keeps the concept from being skipped at 195.
      if (entity) {
        std::string normal;
        concept->getNonLingNormalizedForm(normal);
        if (!normal.empty()) {
          text = result = normal;
          substituted = true;
          passes = 1;
        }
      }
      while (!substituted) {
        // A return below 1 means no rule applied. subtitute may also set `substituted`, which ends
        // the loop.
        if (synonyms_.subtitute(text, result, applied, &substituted, entity) < 1) break;
        ++passes;
        // Entities get a single pass. A rewrite that gives back its input is a fixed point.
        if (entity || result == text) break;
        // Rules that cycle, such as a to b and b to a, never reach a fixed point. They stop here
        // after eleven passes.
        if (passes == kMaxSynonymPasses) {
          if (ICallback* callback = resource.getProcessCallback()) {
            callback->reportMessage(CMessage(
                1304, CMessage::MSG_WARNING,
                "warning: potential recursive rules detected '" + text + "'", "windows-1252"));
          }
          break;
        }
        text = result;
      }
      // No rule applied, so the concept keeps its grouping.
      if (passes == 0) continue;

      if (substituted) concept->setIsFullySubstitued();
      ++counts[result];
      const std::string key = leadKey(trie, result);
      // When hyphens are not told apart and the concept's own form has the same sanitised key as
      // the result, the concept takes the rewritten spelling as its surface.
      if (!trie.isHyphenSensitive() && leadKey(trie, concept->getForm()) == key) {
        concept->setSurface(result);
      }
      // An existing concept with the result form leads itself and the concept. For an entity it
      // inherits the concept's type when its own type id is 1.
      if (DvmConcept* same = dictionary_.findConceptIndexAndSup(result)) {
        same->setSurface(result);
        if (entity && same->getTypeId() == 1) same->setTypeId(concept->getTypeId());
        concept->setLeadTerm(same, false, true);
        same->setLeadTerm(same, false, true);
        if (substituted) same->setIsFullySubstitued();
        continue;
      }
      // Keys come from leadKey, so results differing only in hyphens or quotes, when those are not
      // told apart, share one new lead.
      auto known = newLeads.find(key);
      if (known != newLeads.end()) {
        concept->setLeadTerm(known->second, false, true);
        continue;
      }
      // The type listed for the result in forcedTypes_, if any, replaces the concept's type.
      int typeId = concept->getTypeId();
      forcedTypes_.find(result.c_str(), typeId);
      DvmConcept* lead = dictionary_.findConceptAll(result);
      if (lead != nullptr) {
        lead->setTypeId(typeId);
        // A pseudo term promoted to forced term starts its counters again from zero.
        if (lead->getMatchType() == MATCH_PSEUDO_TERM) {
          lead->setXtrCounter(0);
          lead->setDocumentGroupedCounter(0);
          lead->setDocumentCounter(0);
        }
        lead->setMatchType(MATCH_FORCED_TERM);
      } else {
        const MATCH_TYPE kind =
            concept->getMatchType() == MATCH_PSEUDO_TERM ? MATCH_PSEUDO_TERM : MATCH_FORCED_TERM;
        lead = dictionary_.getConceptFactory().createTerm(kind, dictionary_, result, typeId);
      }
      lead->setLeadTerm(lead, false, true);
      if (substituted) lead->setIsFullySubstitued();
      newLeads.emplace(leadKey(trie, lead->getForm()), lead);
      concept->setLeadTerm(lead, false, true);
    }
  }
  // New leads enter the dictionary only after the concept iteration has ended. Pseudo terms go
  // into the pseudo-term store.
  for (auto& entry : newLeads) {
    DvmConcept* lead = entry.second;
    if (lead->getMatchType() == MATCH_PSEUDO_TERM) {
      dictionary_.addPseudoTerm(lead);
    } else {
      dictionary_.addNewTerm(*lead);
    }
  }
  // Hyphen sensitivity is turned off here whatever it was before 159.
  dictionary_.setTermContainerHyphenSensitive(false);
  synonyms_.clean();
}

// Builds a joined form for each alphabetic, non-url concept. It drops hyphens, an apostrophe
// before a space, "'s" and a final apostrophe. For example, "e-mail" gives "email" and "bank's
// loans" gives "bank loans". When something other than a final apostrophe was dropped and the
// joined form is an indexed or forced concept, both go under findCandidate's choice.
void DvmGroupingImp0::noGroupingIfHyphen(RuleTargetCounts& counts) {
  std::unique_ptr<IDvmConceptIterator> concepts(dictionary_.createConceptIterator(false));
  while (concepts->hasMore()) {
    DvmConcept* concept = concepts->next();
    if (!concept->isAlpha() || concept->getTypeName() == "url") continue;
    const std::string surface = concept->getPreferedSurface();
    std::string joined;
    bool changed = false;
    for (size_t i = 0; i < surface.size(); ++i) {
      const char c = surface[i];
      if (c == '-') {
        changed = true;
      } else if (c == '\'' && i + 1 < surface.size() && surface[i + 1] == ' ') {
        changed = true;
      } else if (c == '\'' && i + 1 < surface.size() && surface[i + 1] == 's') {
        changed = true;
        // Skips the "s", so "'s" vanishes as a whole.
        ++i;
      } else if (c == '\'' && i + 1 == surface.size()) {
        // A final apostrophe goes without making a variant.
      } else {
        joined += c;
      }
    }
    if (!changed) continue;
    DvmConcept* variant = dictionary_.findConceptIndexAndForced(joined);
    if (variant == nullptr) continue;
    DvmConcept* lead = findCandidate(counts, concept, variant);
    variant->setLeadTerm(lead, false, false);
    concept->setLeadTerm(lead, false, false);
  }
}

// Follows each concept's chain of lead-term texts to its end and puts the concept directly under
// the last concept reached. For example, with a led by b, b by c and c by itself, a goes under c:
// c's self-lead hits `visited` and stops the walk. A concept without lead text, or whose lead text
// names no concept, becomes its own lead.
void DvmGroupingImp0::processIndirectLeadTerm() {
  std::unique_ptr<IDvmConceptIterator> concepts(dictionary_.createIndexedAndForcedTermIterator());
  while (concepts->hasMore()) {
    DvmConcept* concept = concepts->next();
    DvmConcept* current = concept;
    std::set<const DvmConcept*> visited{concept};
    const char* text = concept->getLeadTerm();
    DvmConcept* next = text != nullptr ? dictionary_.findConceptIndexAndForced(text) : nullptr;
    while (next != nullptr) {
      if (!visited.insert(next).second) break;
      current = next;
      text = next->getLeadTerm();
      if (text == nullptr) break;
      // Only the first step also searches forced terms; later steps use findConceptIndex.
      next = dictionary_.findConceptIndex(text);
    }
    concept->setLeadTerm(current, true, true);
  }
}

}  // namespace PEMB
