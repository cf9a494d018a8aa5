#include "Extractor/src/dvmExtractComponent/PoSManager.h"

#include <algorithm>

#include "Extractor/src/dvmExtractComponent/LanguageDictionnaryManager.h"
#include "Extractor/src/dvmPrefComponent/MsgListExtractor.h"
#include "Extractor/src/dvmResource/IDvmResource.h"
#include "common/CMessage.h"
#include "common/ICallback.h"

namespace PEMB {

namespace {

const char kInternalEncoding[] = "windows-1252";
const int kTraceCandidate = 1215;
const int kTraceRun = 1216;
const int kBadLine = 1211;
const int kPatternTooLong = 1213;
const size_t kFirstCandidates = 6;

bool endsWith(const std::string& text, const char* tail, size_t length) {
  return text.size() >= length && text.compare(text.size() - length, length, tail) == 0;
}

}  // namespace

void PoSManager::loadPatterns(IDvmResource& resource, LanguageDictionnaryManager& dictionary) {
  callback_ = resource.getProcessCallback();
  std::vector<std::string> lines;
  resource.getLanguageDynamicPatterns(lines);
  for (const std::string& line : lines) {
    if (!line.empty() && line[0] == '*') {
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

void PoSManager::warnSkippedLine(int code, const char* reason, const std::string& line) {
  if (callback_ == nullptr) return;
  std::string text = messageText(code);
  if (reason != nullptr) text += std::string(", ") + reason;
  text += ": " + line;
  callback_->reportMessage(CMessage(code, CMessage::MSG_WARNING, text, kInternalEncoding));
}

bool PoSManager::isTooLong(const std::string& pattern) {
  return pattern.size() > kMaxPatternCodes ||
         static_cast<size_t>(std::count(pattern.begin(), pattern.end(), 'm')) > kMaxPatternChoices;
}

bool PoSManager::addPoSPattern(std::string pattern) {
  if (isTooLong(pattern) || pattern.find(kPoSEndMark) != std::string::npos) return false;
  std::vector<std::string> patterns{std::move(pattern)};
  developPattern(patterns, 0);
  std::vector<PartOfSpeech> codes;
  for (const std::string& expansion : patterns) {
    codes.clear();
    for (char code : expansion) codes.emplace_back(code);
    codes.emplace_back(kPoSEndMark);
    matcher_.getRoot().add(matcher_, codes, 0);
  }
  return true;
}

void PoSManager::developPattern(std::vector<std::string>& patterns, size_t position) {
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
    if (developed.size() > patterns.size()) patterns.swap(developed);
  }
}

bool PoSManager::tracing() const { return callback_ != nullptr && callback_->sendDetails; }

void PoSManager::match(PoSNode::Run& run, std::vector<DvmConcept>& candidates) {
  if (run.empty()) return;
  const std::string codes = matcher_.match(run);
  const LanguageDictionnaryTerm& first = run.front();

  if (codes.empty() || (codes == "Z" && !first.hasPoS('u') && !first.isForced())) {
    // A term no pattern covers, or a dictionary word that only the bare
    // capital pattern covers, stands alone.
    const std::string& form = first.getFormText();
    if (!codes.empty()) {
      candidates.emplace_back(form, -1, false, MATCH_UNKNOWN_WORD);
    } else if (first.isForced()) {
      candidates.emplace_back(form, first.getTypeId(), first.isInflected(), MATCH_INDEXED_TERM);
    } else if (form.find(' ') != std::string::npos) {
      candidates.emplace_back(form, 0, false, MATCH_INDEXED_TERM);
    } else {
      candidates.emplace_back(form, -1, false, MATCH_UNKNOWN_WORD);
    }
    run.pop_front();
    return;
  }

  const bool trace = tracing();
  std::string form;
  std::string traceText;
  int typeId = -1;
  bool inflected = false;
  for (size_t i = 0; i < codes.size() && !run.empty(); ++i) {
    const LanguageDictionnaryTerm& term = run.front();
    if (!form.empty()) {
      if (form.back() != '\'') form += ' ';
      if (trace) traceText += '\t';
    }
    form += term.getFormText();
    if (trace) traceText += term.getFormText();
    if (codes.size() == 1) {
      typeId = term.getTypeId();
      inflected = term.isInflected();
    }
    run.pop_front();
  }
  if (codes.back() != kPoSEntityCode) {
    if (!form.empty() && form.back() == '\'') {
      form.pop_back();
      if (trace && !traceText.empty()) traceText.pop_back();
    }
    if (form.size() >= 3 && endsWith(form, "'s", 2)) {
      form.resize(form.size() - 2);
      if (trace && traceText.size() >= 2) traceText.resize(traceText.size() - 2);
    }
  }
  if (trace) {
    callback_->reportMessage(CMessage(kTraceCandidate, CMessage::MSG_DETAIL,
                                      codes + '\t' + traceText, kInternalEncoding));
  }
  candidates.emplace_back(form, typeId, inflected, MATCH_INDEXED_TERM);
}

std::vector<DvmConcept> PoSManager::flush(PoSNode::Run& run) {
  if (tracing()) {
    std::string text;
    for (const LanguageDictionnaryTerm& term : run) {
      text += term.getFormText();
      text += " [";
      text += term.getPoSText();
      text += "] ";
    }
    if (tracing()) {
      callback_->reportMessage(CMessage(kTraceRun, CMessage::MSG_DETAIL, text, kInternalEncoding));
    }
  }
  std::vector<DvmConcept> candidates;
  // At most one candidate per term; a first block of a few candidates stays
  // small enough for the allocator's per-thread cache, a longer cut grows it.
  candidates.reserve(std::min(run.size(), kFirstCandidates));
  while (!run.empty()) match(run, candidates);
  return candidates;
}

}  // namespace PEMB
