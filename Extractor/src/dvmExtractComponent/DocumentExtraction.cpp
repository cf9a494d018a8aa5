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
  ExtractedConceptsManager& known = dictionary.getExtractedConcepts();
  // Each candidate's first slot is asked for as soon as the candidate is
  // cut: the memory answers while the rest of the run is cut.
  patterns.traceRun(run);
  size_t count = 0;
  while (!run.empty()) {
    if (count == candidates_.size()) {
      candidates_.emplace_back();
      candidateHashes_.emplace_back();
    }
    PoSCandidate& candidate = candidates_[count];
    patterns.cutHead(run, candidate);
    if (candidate.matchType != MATCH_UNKNOWN_WORD) {
      candidateHashes_[count] = ExtractedConceptsManager::hashOf(candidate.form);
      known.prefetch(candidateHashes_[count]);
    }
    ++count;
  }
  // The concepts of a block of candidates are all found (and asked for)
  // before the first is typed and counted. Finding makes no use of types
  // or counts, so the concepts and their order of making stay the same.
  constexpr size_t kBlock = 16;
  DvmConcept* concepts[kBlock];
  for (size_t begin = 0; begin < count; begin += kBlock) {
    const size_t end = std::min(count, begin + kBlock);
    for (size_t i = begin; i < end; ++i) {
      const PoSCandidate& candidate = candidates_[i];
      DvmConcept*& concept = concepts[i - begin];
      concept = nullptr;
      if (candidate.matchType == MATCH_UNKNOWN_WORD) continue;
      concept = known.addMatch(dictionary, candidate.form, candidateHashes_[i], candidate.typeId,
                               candidate.inflected);
      if (concept != nullptr) concept->prefetchCounters();
    }
    for (size_t i = begin; i < end; ++i) {
      const PoSCandidate& candidate = candidates_[i];
      if (candidate.matchType == MATCH_UNKNOWN_WORD) {
        if (textLinks) {
          sentence.addToken(candidate.form.c_str(), tokenOffset, -1, nullptr);
          sentence.setValid();
        }
        continue;
      }
      DvmConcept* concept = concepts[i - begin];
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
}

}  // namespace PEMB
