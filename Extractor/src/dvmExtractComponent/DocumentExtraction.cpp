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

// Walks one text: terms between delimiters form a run, each run is cut into candidates at its
// delimiter, and the candidates are then looked up and counted either at once (text links) or with
// a lag. Only texts that reach the minimum open a progress slot; each of those ends its segment
// and closes its slot, and Japanese texts do so without any walk.
void Document::extractOneDoc(DvmDico& dictionary, ParseProgress& progress, int thread,
                             IDocumentProcessorItem& item, LanguageDictionnaryParser* parser,
                             PoSManager& patterns, int minChars, bool oneParseSolution,
                             bool textLinks) {
  // A null text reads as empty. It then passes the length check only with a minimum of zero, and
  // even then it is not walked, because the walk needs a text longer than the minimum.
  const std::string text = item.getText() != nullptr ? item.getText() : "";
  Sentence sentence;
  // Unsigned on purpose: a negative minimum stops every text.
  const size_t minimum = static_cast<size_t>(static_cast<long long>(minChars));
  if (text.size() < minimum) return;

  const size_t slot = progress.startDocument(thread, item.getOriginalSize(), text.size());

  const bool japanese = dictionary.getProject().getResource()->getLanguage() == LANG_JAPANESE;
  if (!japanese) {
    bool links = textLinks;
    // A text exactly as long as the minimum opens a progress slot but is not walked.
    if (text.size() > minimum && parser != nullptr) {
      // A failure in an earlier walk may have left candidates of its own.
      runEnds_.clear();
      // These three counters index into runEnds_ and candidates_, and all restart at zero.
      foundRuns_ = foundCandidates_ = countedCandidates_ = 0;
      std::list<LanguageDictionnaryTerm> run;
      int offset = 0;
      // Text links read each sentence's tokens as its runs end: no lag then.
      const bool lag = !links;
      // Finds and counts every run still pending, leaving runEnds_ empty.
      auto settle = [&] {
        settleCandidates(dictionary, oneParseSolution, links, sentence, offset);
      };
      // Terms are copied by value into the run, so the factory can be reset after each delimiter
      // without invalidating them.
      parser->getTermFactory().reset();
      parser->setText(text.begin(), text.end());
      try {
        while (parser->hasMore()) {
          MatchedElem* term = parser->next();
          const MATCH_TYPE kind = term->getMatchType();
          // Every match other than a delimiter joins the current run.
          if (kind != MATCH_PUNCTUATION && kind != MATCH_PARAGRAPH && kind != MATCH_SENTENCE_END) {
            run.push_back(*static_cast<LanguageDictionnaryTerm*>(term));
            continue;
          }
          // A delimiter after an empty run is skipped whole: it adds no punctuation token, runs no
          // pattern match, closes no segment, updates no progress and does not reset the factory.
          if (run.empty()) continue;
          cutCandidates(dictionary, run, patterns);
          if (!lag) {
            settle();
          } else if (runEnds_.size() - foundRuns_ > kLookupLag) {
            if (foundRuns_ != 0) countRun(dictionary, oneParseSolution, links, sentence, offset);
            findRun(dictionary);
          }
          // A paragraph settles every pending run before its segment is added, so the segment's
          // counts include the paragraph's last run.
          if (kind == MATCH_PARAGRAPH) {
            settle();
            dictionary.addSegment(*this);
          }
          // Punctuation joins the sentence as an untyped token. A sentence end or a paragraph runs
          // the patterns on the sentence built so far and then starts a new one.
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
        // A text that ends without a delimiter still has its last run cut.
        if (!run.empty()) {
          cutCandidates(dictionary, run, patterns);
          parser->getTermFactory().reset();
        }
        settle();
      } catch (...) {
        // What the runs before the failure made counts, as it would without
        // the lag.
        settle();
        throw;
      }
    }
    // A sentence still open at the end of the text is matched here.
    if (links && sentence.isValid()) dictionary.doPtnMatching(*this, sentence, thread);
  }
  // Reached by Japanese texts and by texts that were not walked as well.
  endCurrentSegment();
  if (oneParseSolution && dictionary.getMatchOutput().isInitialised()) {
    dictionary.getMatchOutput().endDoc(thread);
  }
  progress.endDocument(slot);
}

// Cuts and settles one run in a single call; the unnamed int is not read.
void Document::manageExtractedTerms(DvmDico& dictionary, std::list<LanguageDictionnaryTerm>& run,
                                    PoSManager& patterns, bool countInSegments, bool& textLinks,
                                    Sentence& sentence, int&, int& tokenOffset) {
  cutCandidates(dictionary, run, patterns);
  settleCandidates(dictionary, countInSegments, textLinks, sentence, tokenOffset);
}

// Appends the run's candidates to candidates_, starting at the end of the last cut run, and
// records the new end in runEnds_. Slots are reused, and a new one is added only when the vector
// is full. Example: with runEnds_ {2}, a run cut into three candidates fills slots 2 to 4 and
// pushes 5. Unknown words get no hash and no prefetch.
void Document::cutCandidates(DvmDico& dictionary, std::list<LanguageDictionnaryTerm>& run,
                             PoSManager& patterns) {
  const ExtractedConceptsManager& known = dictionary.getExtractedConcepts();
  patterns.traceRun(run);
  size_t cut = runEnds_.empty() ? 0 : runEnds_.back();
  for (; !run.empty(); ++cut) {
    if (cut == candidates_.size()) candidates_.emplace_back();
    PendingCandidate& candidate = candidates_[cut];
    patterns.cutHead(run, candidate.cut);
    if (candidate.cut.matchType != MATCH_UNKNOWN_WORD) {
      candidate.hash = ExtractedConceptsManager::hashOf(candidate.cut.form);
      known.prefetch(candidate.hash);
    }
  }
  runEnds_.push_back(cut);
}

// Looks up the candidates of the first run not yet found, resuming at foundCandidates_, so a
// lookup cut short by an exception continues where it stopped. Unknown words get a null concept,
// so a reused slot never keeps a stale pointer.
void Document::findRun(DvmDico& dictionary) {
  ExtractedConceptsManager& known = dictionary.getExtractedConcepts();
  const size_t end = runEnds_[foundRuns_];
  for (; foundCandidates_ < end; ++foundCandidates_) {
    PendingCandidate& candidate = candidates_[foundCandidates_];
    const PoSCandidate& cut = candidate.cut;
    candidate.concept = nullptr;
    if (cut.matchType == MATCH_UNKNOWN_WORD) continue;
    candidate.concept =
        known.addMatch(dictionary, cut.form, candidate.hash, cut.typeId, cut.inflected);
    if (candidate.concept != nullptr) candidate.concept->prefetchCounters();
  }
  ++foundRuns_;
}

// Counts the front run, which must already have been found. A type of -1 is forced first; a
// concept of type 0 is not counted but still becomes a sentence token.
void Document::countRun(DvmDico& dictionary, bool countInSegments, bool textLinks,
                        Sentence& sentence, int tokenOffset) {
  const size_t end = runEnds_.front();
  // Counted one by one, so that settling again after a failure counts none
  // twice.
  for (; countedCandidates_ < end; ++countedCandidates_) {
    const PoSCandidate& candidate = candidates_[countedCandidates_].cut;
    if (candidate.matchType == MATCH_UNKNOWN_WORD) {
      if (textLinks) {
        sentence.addToken(candidate.form.c_str(), tokenOffset, -1, nullptr);
        sentence.setValid();
      }
      continue;
    }
    DvmConcept* concept = candidates_[countedCandidates_].concept;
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
  // The later runs move to the front; the forms keep their room.
  const auto first = candidates_.begin();
  // Example: with runEnds_ {2,5}, slots 2 to 4 move to 0 to 2, runEnds_ becomes {3} and
  // foundCandidates_ drops by 2.
  std::rotate(first, first + static_cast<std::ptrdiff_t>(end),
              first + static_cast<std::ptrdiff_t>(runEnds_.back()));
  runEnds_.erase(runEnds_.begin());
  for (size_t& runEnd : runEnds_) runEnd -= end;
  --foundRuns_;
  foundCandidates_ -= end;
  countedCandidates_ = 0;
}

// Alternates lookup and counting until no run is pending; a run that was already found is counted
// without being looked up again.
void Document::settleCandidates(DvmDico& dictionary, bool countInSegments, bool textLinks,
                                Sentence& sentence, int tokenOffset) {
  while (!runEnds_.empty()) {
    if (foundRuns_ == 0) findRun(dictionary);
    countRun(dictionary, countInSegments, textLinks, sentence, tokenOffset);
  }
}

}  // namespace PEMB
