/*
 * Compiles a text-link pattern set. Patterns are kept in a map by order key. init drops each
 * pattern whose expanded value cannot stand as one line, joins the rest into one expression
 * followed by numbered clauses, compiles it into thread 0's handle and duplicates that handle for
 * every further thread. In check mode each pattern is compiled alone in a scratch handle, only so
 * that refusals can be reported through the resource's callback. A position index over the map,
 * rebuilt after the map changes, lets matching find a pattern from the engine's clause number.
 */
#include "Extractor/src/patterns/PtnSet.h"

#include <algorithm>
#include <cstring>
#include <iostream>

#include "Extractor/src/dvmResource/IDvmResource.h"
#include "common/CMessage.h"
#include "common/ICallback.h"
#include "common/XMLCharData.h"

namespace PEMB {

namespace {

constexpr uint64_t kLowerCase = 2;

// Walks the set's map in key order and hands out pointers to the stored patterns themselves, not
// copies.
class PatternIteratorImp : public IPatternIterator {
 public:
  explicit PatternIteratorImp(std::map<std::string, Pattern>& patterns)
      : position_(patterns.begin()), end_(patterns.end()) {}
  bool hasMore() override { return position_ != end_; }
  Pattern* next() override { return &(position_++)->second; }

 private:
  std::map<std::string, Pattern>::iterator position_;
  std::map<std::string, Pattern>::iterator end_;
};

// With no resource there is no callback, and every warning and check report in init is then
// skipped.
ICallback* callbackOf(IDvmResource* resource) {
  return resource != nullptr ? resource->getProcessCallback() : nullptr;
}

// What the engine's refusals other than a position stand for.
const char* refusalText(int result) {
  switch (result) {
    case REXO_BAD_CLAUSE:
      return "a clause token that cannot be read";
    case REXO_TOO_COMPLEX:
      return "an automaton or the text beyond the limits";
    case REXO_FAILED:
      return "out of memory, or the callback threw";
    case REXO_TOO_MANY_SUBEXPRESSIONS:
      return "more than 1024 sub-expressions";
    default:
      return "no sub-expression";
  }
}

// Why an expanded pattern cannot be one line of the expression, or null.
const char* lineFault(const std::string& expanded) {
  // A line break would split one pattern into two expression lines and shift every later clause
  // number. The checks run in order, so a text of blanks only is caught before expanded[0] is
  // read.
  if (expanded.find_first_not_of(" \t\r") == std::string::npos) return "is empty";
  if (expanded.find('\n') != std::string::npos) return "holds a line break";
  if (expanded[0] == '"' || expanded[0] == '\'') return "begins with a quote";
  return nullptr;
}

}  // namespace

PtnSet::PtnSet(int id, const std::string& name, int threadCount)
    : name_(name), id_(id), threadCount_(threadCount) {
  if (threadCount > 0) {
    // Handles are zeroed so that freeHandles, run by init and by the destructor, can release one
    // that was never compiled.
    handles_.resize(static_cast<size_t>(threadCount));
    for (RexoHandle& handle : handles_) std::memset(static_cast<void*>(&handle), 0, sizeof handle);
  }
}

PtnSet::~PtnSet() { freeHandles(); }

void PtnSet::freeHandles() {
  // Both free functions clear what they free, so a refused or never
  // compiled handle is released safely too.
  for (size_t i = 1; i < handles_.size(); ++i) rexodupfree(&handles_[i]);
  // The duplicates go first, then thread 0's handle, from which they were made.
  if (!handles_.empty()) rexofree(&handles_[0]);
}

bool PtnSet::addPattern(const std::string& orderKey, const Pattern& pattern) {
  // emplace leaves the map unchanged when the key is taken, so the first pattern stored under a
  // key stays.
  auto inserted = patterns_.emplace(orderKey, pattern);
  if (!inserted.second) return false;
  orderStale_ = true;
  Pattern& stored = inserted.first->second;
  // The parts are pointed at the copy inside the map, whose node keeps its address, not at the
  // caller's pattern.
  for (const auto& part : stored.getParts()) part->setPattern(stored);
  return true;
}

RexoHandle* PtnSet::getRexoExp(int thread) {
  if (thread < 0 || static_cast<size_t>(thread) >= handles_.size()) return nullptr;
  return &handles_[static_cast<size_t>(thread)];
}

void PtnSet::refreshOrder() {
  // order_ holds pointers into map nodes. Insertions leave them valid, but an erase does not,
  // which is why init and addPattern both mark the index stale.
  if (!orderStale_) return;
  order_.clear();
  for (auto& entry : patterns_) order_.push_back(&entry.second);
  orderStale_ = false;
}

Pattern* PtnSet::getPattern(int k) {
  refreshOrder();
  if (k < 0 || static_cast<size_t>(k) >= order_.size()) return nullptr;
  return order_[static_cast<size_t>(k)];
}

IPatternIterator* PtnSet::getPatterns() { return new PatternIteratorImp(patterns_); }

void PtnSet::getVariableList(std::set<std::string>& names) {
  for (auto& entry : patterns_) entry.second.getVariableList(names);
}

std::string PtnSet::excerpt(const std::string& text, int p) {
  // The excerpt starts 100 characters before p, or at 0. When that start lies past the end of the
  // text, the excerpt is empty.
  const size_t start = static_cast<size_t>(std::max(0, p - 100));
  if (start >= text.size()) return std::string();
  return text.substr(start, static_cast<size_t>(p) + 100);
}

std::string PtnSet::caretPrefix(const std::string& text, int p) {
  // The prefix ends just before p. For p = 250 it is characters 150 to 249; for p = 30 it is
  // characters 0 to 29. A caret written after it therefore sits under character p of the excerpt.
  const size_t start = static_cast<size_t>(std::max(0, p - 100));
  if (start >= text.size()) return std::string();
  return text.substr(start, static_cast<size_t>(std::min(p, 100)));
}

int PtnSet::init(IDvmResource* resource, bool checkMode) {
  ICallback* callback = callbackOf(resource);
  // A set compiled before would leak its automata under a new compilation.
  freeHandles();
  compiled_ = false;
  expression_.clear();
  error_.clear();
  for (auto it = patterns_.begin(); it != patterns_.end();) {
    const std::string expanded = it->second.getExpansedValue();
    if (const char* fault = lineFault(expanded)) {
      if (callback != nullptr) {
        callback->reportMessage(CMessage(0, CMessage::MSG_WARNING,
                                         "TLA pattern \"" + it->second.getName() + "\" of set \"" +
                                             name_ + "\" " + fault +
                                             " once expanded; it is left out",
                                         "windows-1252"));
      }
      // erase returns the next entry, so the loop goes on without skipping one. The pattern leaves
      // the set itself, not only the expression, so positions and clause numbers stay in step.
      it = patterns_.erase(it);
      orderStale_ = true;
      continue;
    }
    if (checkMode) {
      RexoHandle scratch;
      std::memset(static_cast<void*>(&scratch), 0, sizeof scratch);
      scratch.flags = kLowerCase;
      const int result = rexocomp(&scratch, expanded.c_str(), nullptr);
      // The scratch handle is freed at once, because check mode only reports and keeps nothing
      // compiled.
      rexofree(&scratch);
      if (result < 1 && callback != nullptr) {
        // A negative offset marks a refusal without a position. The report then points at char 0
        // and adds the refusal's text.
        const int p = std::max(0, rexoInvalidOffset(result));
        std::string text = "TLA PATTERN:\nRule Order: " + it->first +
                           "\nValue: " + it->second.getValue() + "\nEXPANSED VALUE:\n" + expanded +
                           "\nSTATUS: ERROR\nError at char " + std::to_string(p) + "\n";
        if (rexoInvalidOffset(result) < 0) text += std::string(refusalText(result)) + "\n";
        text += "Expression: " + excerpt(expanded, p) +
                "\nWhere:      " + caretPrefix(expanded, p) + "^\n";
        callback->reportMessage(CMessage(0, CMessage::MSG_INFORMATION, text, "windows-1252"));
      }
    }
    expression_ += expanded;
    expression_ += "\n";
    ++it;
  }
  // Matching looks patterns up by position: the index is built here, at
  // set-up, not by the first lookup.
  refreshOrder();
  if (checkMode) return 0;
  // The clause lines come after every pattern line and are numbered from 1, so with three patterns
  // the expression ends in the lines '1', '2' and '3'.
  for (size_t k = 1; k <= patterns_.size(); ++k) expression_ += "'" + std::to_string(k) + "'\n";
  if (threadCount_ <= 0) {
    compiled_ = true;
    return 0;
  }
  for (size_t i = 0; i < handles_.size(); ++i) {
    handles_[i].flags = kLowerCase;
    // Only thread 0 is compiled, with the callback; the other handles copy its automaton, so a
    // refusal can come from either call.
    const int result = i == 0 ? rexocomp(&handles_[0], expression_.c_str(), callback)
                              : rexodup(&handles_[0], &handles_[i]);
    // This refusal gets no console report, unlike those below.
    if (result == REXO_TOO_MANY_SUBEXPRESSIONS) {
      error_ = refusalText(result);
      freeHandles();
      return -10;
    }
    if (result < 1) {
      const int offset = rexoInvalidOffset(result);
      const int p = std::max(0, offset);
      error_ = offset >= 0 ? "matching error in expression at char " + std::to_string(p)
                           : std::string(refusalText(result));
      std::cout << "Matching error in expression at char: " << p << "\n";
      if (offset < 0) std::cout << "Refused: " << refusalText(result) << "\n";
      std::cout << "Expression: " << excerpt(expression_, p) << "\n";
      // The twelve spaces match the width of "Expression: ", and min(p, 100) is the position of p
      // inside the excerpt, so the caret lands under the refused character.
      std::cout << std::string(12 + static_cast<size_t>(std::min(p, 100)), ' ') << "^\n";
      std::cout.flush();
      // Thread 0's handle and any duplicates made so far are freed, so a refused set holds no
      // automaton and stays uncompiled.
      freeHandles();
      return -1;
    }
  }
  compiled_ = true;
  return 0;
}

void PtnSet::toXml(std::ostream& out) {
  out << "<set name=\"" << name_ << "\">\n<patterns>";
  for (auto& entry : patterns_) entry.second.toXml(out);
  std::string escaped;
  DV::XML::toCharData(escaped, expression_.c_str(), 0);
  out << "</patterns><boolquery>" << escaped << "</boolquery></set>\n";
}

}  // namespace PEMB
