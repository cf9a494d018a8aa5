/*
 * Builds the part-of-speech pattern trie from a resource and cuts runs of language-dictionary
 * terms into candidate terms. loadPatterns must run first: it takes the callback that warnings and
 * traces go to, then feeds each accepted pattern through addPoSPattern. That call expands every
 * 'm' and adds each expansion, closed by the end mark, to the matcher's trie. flush() traces the
 * run, then calls match() until the run is empty. Each match() goes through cutHead(), which asks
 * the matcher for the longest pattern at the head and turns that many terms into one candidate.
 */
#include "Extractor/src/dvmExtractComponent/PoSManager.h"

#include <algorithm>

#include "Extractor/src/dvmExtractComponent/LanguageDictionnaryManager.h"
#include "Extractor/src/dvmPrefComponent/MsgListExtractor.h"
#include "Extractor/src/dvmResource/IDvmResource.h"
#include "common/CMessage.h"
#include "common/ICallback.h"

namespace PEMB {

namespace {

const int kTraceCandidate = 1215;
const int kTraceRun = 1216;
const int kBadLine = 1211;
const int kPatternTooLong = 1213;

}  // namespace

void PoSManager::loadPatterns(IDvmResource& resource, LanguageDictionnaryManager& dictionary) {
  // Taken before any line is read, so that warnings about skipped lines already reach the
  // resource's callback.
  callback_ = resource.getProcessCallback();
  std::vector<std::string> lines;
  resource.getLanguageDynamicPatterns(lines);
  for (const std::string& line : lines) {
    if (!line.empty() && line[0] == '*') {
      // Five characters are needed for line[4] to exist: in "*x..y", 'x' is replaced by 'y'.
      if (line.size() >= 5) {
        dictionary.replacePoS(line[1], line[4]);
      } else {
        warnSkippedLine(kBadLine, "code replacement line too short", line);
      }
    } else if (isTooLong(line)) {
      warnSkippedLine(kPatternTooLong, nullptr, line);
    } else if (line.find(kPoSEndMark) != std::string::npos) {
      warnSkippedLine(kBadLine, "pattern line holds the end mark '0'", line);
    } else {
      // An empty line also lands here and adds only the end mark under the root, which find()
      // answers as an empty match.
      addPoSPattern(line);
    }
  }
  addPoSPattern(std::string(1, kPoSEntityCode));
  if (resource.getUnitermExtraction()) {
    addPoSPattern("u");
    addPoSPattern("n");
  }
  if (resource.getUpperCaseAlgorithm()) {
    for (const char* pattern : {"Z", "ZZ", "ZZZ", "ZZZZ"}) addPoSPattern(pattern);
  }
}

// Without a callback the warning is dropped. Otherwise, reason "r" and line "ab" give the code's
// message text followed by ", r: ab".
void PoSManager::warnSkippedLine(int code, const char* reason, const std::string& line) {
  if (callback_ == nullptr) return;
  std::string text = messageText(code);
  if (reason != nullptr) text += std::string(", ") + reason;
  text += ": " + line;
  callback_->reportMessage(CMessage(code, CMessage::MSG_WARNING, text, kMessageEncoding));
}

// Counts 'm' anywhere in the pattern: ten of them already expand into 2^10 = 1024 patterns.
bool PoSManager::isTooLong(const std::string& pattern) {
  return pattern.size() > kMaxPatternCodes ||
         static_cast<size_t>(std::count(pattern.begin(), pattern.end(), 'm')) > kMaxPatternChoices;
}

bool PoSManager::addPoSPattern(std::string pattern) {
  // The checks are repeated here because addPoSPattern is public and is also called without
  // loadPatterns.
  if (isTooLong(pattern) || pattern.find(kPoSEndMark) != std::string::npos) return false;
  std::vector<std::string> patterns{std::move(pattern)};
  developPattern(patterns, 0);
  std::vector<PartOfSpeech> codes;
  for (const std::string& expansion : patterns) {
    codes.clear();
    for (char code : expansion) codes.emplace_back(code);
    // Closing each expansion with the end mark lets a pattern that is a prefix of a longer one,
    // such as "n" under "nn", still be found as complete.
    codes.emplace_back(kPoSEndMark);
    matcher_.getRoot().add(matcher_, codes, 0);
  }
  return true;
}

void PoSManager::developPattern(std::vector<std::string>& patterns, size_t position) {
  // Runs over the positions of the first pattern only. Example "am": position 0 has no 'm', so the
  // list stays; position 1 gives "au", then "an".
  for (; !patterns.empty() && position < patterns.front().size(); ++position) {
    std::vector<std::string> developed;
    developed.reserve(patterns.size() * 2);
    for (const std::string& pattern : patterns) {
      if (position < pattern.size() && pattern[position] == 'm') {
        developed.push_back(pattern);
        developed.back()[position] = 'u';
        developed.push_back(pattern);
        developed.back()[position] = 'n';
      } else {
        developed.push_back(pattern);
      }
    }
    // When no pattern had 'm' at this position the copy holds the same strings, so the list is
    // kept.
    if (developed.size() > patterns.size()) patterns.swap(developed);
  }
}

bool PoSManager::tracing() const { return callback_ != nullptr && callback_->sendDetails; }

void PoSManager::match(PoSNode::Run& run, std::vector<DvmConcept>& candidates) {
  if (run.empty()) return;
  // A fresh candidate per call, so nothing of an earlier cut's form is reused here.
  PoSCandidate candidate;
  cutHead(run, candidate);
  candidates.emplace_back(candidate.form, candidate.typeId, candidate.inflected,
                          candidate.matchType);
}

void PoSManager::cutHead(PoSNode::Run& run, PoSCandidate& candidate) {
  const std::string codes = matcher_.match(run);
  const LanguageDictionnaryTerm& first = run.front();
  std::string& form = candidate.form;

  // A single 'Z' match counts only for a term that has the code 'u' or is forced. Any other
  // dictionary word covered only by the capital pattern stays an unknown word.
  if (codes.empty() ||
      (codes.size() == 1 && codes[0] == 'Z' && !first.hasPoS('u') && !first.isForced())) {
    // A term no pattern covers, or a dictionary word that only the bare
    // capital pattern covers, stands alone.
    form = first.getFormText();
    candidate.typeId = -1;
    candidate.inflected = false;
    candidate.matchType = MATCH_UNKNOWN_WORD;
    // Only when no pattern matched: a forced term keeps its own type and inflection, and a form
    // holding a blank becomes a term of type 0. In the 'Z' case the term always stays an unknown
    // word.
    if (codes.empty()) {
      if (first.isForced()) {
        candidate.typeId = first.getTypeId();
        candidate.inflected = first.isInflected();
        candidate.matchType = MATCH_INDEXED_TERM;
      } else if (form.find(' ') != std::string::npos) {
        candidate.typeId = 0;
        candidate.matchType = MATCH_INDEXED_TERM;
      }
    }
    // Exactly one term is consumed, so flush() always moves forward.
    run.pop_front();
    return;
  }

  const bool trace = tracing();
  std::string traceText;
  // The candidate may hold the previous cut, so every field is reset.
  form.clear();
  candidate.typeId = -1;
  candidate.inflected = false;
  candidate.matchType = MATCH_INDEXED_TERM;
  for (size_t i = 0; i < codes.size() && !run.empty(); ++i) {
    const LanguageDictionnaryTerm& term = run.front();
    if (!form.empty()) {
      // No blank after an apostrophe: "l'" then "avion" give "l'avion".
      if (form.back() != '\'') form += ' ';
      if (trace) traceText += '\t';
    }
    form += term.getFormText();
    if (trace) traceText += term.getFormText();
    // Only a one-term candidate takes the term's type and inflection; a longer one keeps -1 and
    // false.
    if (codes.size() == 1) {
      candidate.typeId = term.getTypeId();
      candidate.inflected = term.isInflected();
    }
    run.pop_front();
  }
  // Entity candidates keep their form as it is.
  if (codes.back() != kPoSEntityCode) {
    // A trailing apostrophe goes first, then a trailing "'s". "dogs'" gives "dogs", and "John's"
    // gives "John". A form of just "'s" is kept because of the size check.
    if (!form.empty() && form.back() == '\'') {
      form.pop_back();
      if (trace && !traceText.empty()) traceText.pop_back();
    }
    const size_t size = form.size();
    if (size >= 3 && form[size - 2] == '\'' && form[size - 1] == 's') {
      form.resize(size - 2);
      if (trace && traceText.size() >= 2) traceText.resize(traceText.size() - 2);
    }
  }
  if (trace) {
    // The text is the matched codes, a tab, then the terms' forms separated by tabs.
    callback_->reportMessage(CMessage(kTraceCandidate, CMessage::MSG_DETAIL,
                                      codes + '\t' + traceText, kMessageEncoding));
  }
}

void PoSManager::traceRun(const PoSNode::Run& run) {
  if (!tracing()) return;
  std::string text;
  for (const LanguageDictionnaryTerm& term : run) {
    // Each term is written as "form [codes] ".
    text += term.getFormText();
    text += " [";
    text += term.getPoSText();
    text += "] ";
  }
  callback_->reportMessage(CMessage(kTraceRun, CMessage::MSG_DETAIL, text, kMessageEncoding));
}

std::vector<DvmConcept> PoSManager::flush(PoSNode::Run& run) {
  // Traced before cutting, because cutting empties the run.
  traceRun(run);
  std::vector<DvmConcept> candidates;
  while (!run.empty()) match(run, candidates);
  return candidates;
}

}  // namespace PEMB
