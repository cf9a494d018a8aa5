// The extraction walk of one document: runs of language-dictionary terms
// cut by the part-of-speech patterns into candidate concepts.
#include <algorithm>
#include <vector>

#include "Extractor/src/dvmDocumentProcessor/DocumentProcessorItem.h"
#include "Extractor/src/dvmDocumentProcessor/ParseProgress.h"
#include "Extractor/src/dvmExtractComponent/Document.h"
#include "Extractor/src/dvmExtractComponent/DvmConcept.h"
#include "Extractor/src/dvmExtractComponent/DvmDico.h"
#include "Extractor/src/dvmExtractComponent/LanguageDictionnaryParser.h"
#include "Extractor/src/dvmExtractComponent/PoSManager.h"
#include "Extractor/src/dvmProjectComponent/IDvmProject.h"
#include "Extractor/src/dvmResource/IDvmResource.h"
#include "Extractor/src/patterns/Sentence.h"

namespace PEMB {

void Document::extractOneDoc(DvmDico& dictionary, ParseProgress& progress, int thread,
                             IDocumentProcessorItem& item, LanguageDictionnaryParser* parser,
                             PoSManager& patterns, int minChars, bool oneParseSolution,
                             bool textLinks) {
  const std::string text = item.getText() != nullptr ? item.getText() : "";
  Sentence sentence;
  // Unsigned on purpose: a negative minimum stops every text.
  const size_t minimum = static_cast<size_t>(static_cast<long long>(minChars));
  if (text.size() < minimum) return;

  const size_t slot = progress.startDocument(thread, item.getOriginalSize(), text.size());

  const bool japanese = dictionary.getProject().getResource()->getLanguage() == LANG_JAPANESE;
  if (!japanese) {
    bool links = textLinks;
    if (text.size() > minimum && parser != nullptr) {
      std::list<LanguageDictionnaryTerm> run;
      int reserved = 0;
      int offset = 0;
      parser->getTermFactory().reset();
      parser->setText(text.begin(), text.end());
      while (parser->hasMore()) {
        MatchedElem* term = parser->next();
        const MATCH_TYPE kind = term->getMatchType();
        if (kind != MATCH_PUNCTUATION && kind != MATCH_PARAGRAPH && kind != MATCH_SENTENCE_END) {
          run.push_back(*static_cast<LanguageDictionnaryTerm*>(term));
          continue;
        }
        if (run.empty()) continue;
        manageExtractedTerms(dictionary, run, patterns, oneParseSolution, links, sentence, reserved,
                             offset);
        if (kind == MATCH_PARAGRAPH) dictionary.addSegment(*this);
        if (links && sentence.isValid()) {
          if (kind == MATCH_PUNCTUATION) {
            sentence.addToken(term->getForm(), 0, -1, nullptr);
          } else {
            dictionary.doPtnMatching(*this, sentence, thread);
            sentence.init();
          }
        }
        progress.updateProgress(
            static_cast<unsigned long>(parser->getPosition() - parser->getBegin()));
        parser->getTermFactory().reset();
      }
      progress.updateProgress(
          static_cast<unsigned long>(parser->getPosition() - parser->getBegin()));
      if (!run.empty()) {
        manageExtractedTerms(dictionary, run, patterns, oneParseSolution, links, sentence, reserved,
                             offset);
        parser->getTermFactory().reset();
      }
    }
    if (links && sentence.isValid()) dictionary.doPtnMatching(*this, sentence, thread);
  }
  endCurrentSegment();
  if (oneParseSolution && dictionary.getMatchOutput().isInitialised()) {
    dictionary.getMatchOutput().endDoc(thread);
  }
  progress.endDocument(slot);
}

void Document::manageExtractedTerms(DvmDico& dictionary, std::list<LanguageDictionnaryTerm>& run,
                                    PoSManager& patterns, bool countInSegments, bool& textLinks,
                                    Sentence& sentence, int&, int& tokenOffset) {
  std::vector<DvmConcept> candidates = patterns.flush(run);
  ExtractedConceptsManager& known = dictionary.getExtractedConcepts();
  // The lookups of the run's first candidates then find their first slots
  // on the way.
  constexpr size_t kPrefetched = 32;
  size_t hashes[kPrefetched];
  const size_t prefetched = std::min(candidates.size(), kPrefetched);
  for (size_t i = 0; i < prefetched; ++i) {
    if (candidates[i].getMatchType() == MATCH_UNKNOWN_WORD) continue;
    hashes[i] = ExtractedConceptsManager::hashOf(candidates[i].getForm());
    known.prefetch(hashes[i]);
  }
  std::string& form = candidateForm_;
  for (size_t i = 0; i < candidates.size(); ++i) {
    DvmConcept& candidate = candidates[i];
    if (candidate.getMatchType() == MATCH_UNKNOWN_WORD) {
      if (textLinks) {
        sentence.addToken(candidate.getForm(), tokenOffset, -1, nullptr);
        sentence.setValid();
      }
      continue;
    }
    form.assign(candidate.getForm());
    const size_t hash = i < prefetched ? hashes[i] : ExtractedConceptsManager::hashOf(form);
    DvmConcept* concept =
        known.addMatch(dictionary, form, hash, candidate.getTypeId(), candidate.isInflectedTerm());
    if (concept == nullptr) continue;  // an empty form makes no concept
    if (concept->getTypeId() == -1) dictionary.forceTypeConcept(concept);
    if (concept->getTypeId() != 0) {
      if (countInSegments) {
        dictionary.incrementCounterWithoutGrpDoc(*this, *concept);
      } else {
        concept->incrementXtrCounter(1);
      }
    }
    if (textLinks) {
      sentence.addToken(concept->getForm(), tokenOffset, concept->getTypeId(), nullptr);
      sentence.setValid();
    }
  }
}

}  // namespace PEMB
