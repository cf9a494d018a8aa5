/*
 * Holds the text of macros and pattern parts and expands their $name references through the
 * matcher's macros. The constructor applies the matcher's macro-name and type-name rewrites.
 * getPatternList cuts the value into tokens once, and expand() walks those tokens, recursing into
 * each macro's own expansion and caching the normalised result. Pattern also cuts its value into
 * top-level parts, each a PatternPart of its own. The word-list helpers at the end turn sets of
 * multi-word terms into nested alternations.
 */
#include "Extractor/src/patterns/PtnExpansable.h"

#include <algorithm>
#include <bitset>
#include <cstring>

#include "Extractor/src/nonling/nonlingnorm.h"
#include "Extractor/src/patterns/PtnMatcher.h"
#include "Extractor/src/patterns/PtnSet.h"
#include "common/XMLCharData.h"
#include "rexo/rexo.h"

namespace PEMB {

namespace {

// Each of these characters is a token of its own; $ is not among them, so a $name reference stays
// one token up to the next delimiter.
const char kExpansionDelimiters[] = "*? <>.;,|/(){}\\\t\n";
const char kPartDelimiters[] = " ()?";

// Each maximal run of non-delimiters and each delimiter is a token.
void cutTokens(const std::string& text, const char* delimiters, std::vector<std::string>& out) {
  std::string word;
  for (char c : text) {
    // strchr also matches the string's terminating null, so without the '\0' test a NUL byte would
    // count as a delimiter. Example: "$a (b)" with " ()?" gives $a, blank, (, b and ).
    if (c != '\0' && std::strchr(delimiters, c) != nullptr) {
      if (!word.empty()) out.push_back(word);
      word.clear();
      out.push_back(std::string(1, c));
    } else {
      word.push_back(c);
    }
  }
  if (!word.empty()) out.push_back(word);
}

bool isBlankOrQuote(char c) { return c == ' ' || c == '\''; }

}  // namespace

// ------------------------------------------------------------ PtnExpansable

PtnExpansable::PtnExpansable(PtnMatcher& matcher, const std::string& text)
    : matcher_(&matcher), value_(text) {
  for (const auto& rewrite : matcher.getMacroNameRewrites()) {
    stringReplaceSubString(value_, rewrite.first, rewrite.second);
  }
  for (const auto& rewrite : matcher.getTypeNameRewrites()) {
    stringReplaceSubString(value_, rewrite.first, rewrite.second);
  }
}

// Each run of blanks and quotes becomes one blank, or nothing before ')' or '|'; a blank or quote
// at the very end stays as a blank. "a  'b |c'" gives "a b|c ".
std::string PtnExpansable::normalize(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (!isBlankOrQuote(c)) {
      out.push_back(c);
      continue;
    }
    if (i + 1 == text.size()) {
      out.push_back(' ');
      continue;
    }
    const char next = text[i + 1];
    if (!isBlankOrQuote(next) && next != ')' && next != '|') out.push_back(' ');
  }
  return out;
}

const std::vector<std::string>& PtnExpansable::getPatternList() {
  if (!tokenized_) {
    cutTokens(value_, kExpansionDelimiters, tokens_);
    tokenized_ = true;
  }
  return tokens_;
}

const std::string& PtnExpansable::expand(std::vector<const PtnExpansable*>& expanding) {
  // A result that normalises to empty is never taken as cached, so it is computed again on each
  // call.
  if (!expanded_.empty()) {
    expanded_ = normalize(expanded_);
    return expanded_;
  }
  // expanding holds only the chain now in progress: it is pushed here and popped after the loop. A
  // macro used twice side by side therefore expands both times, while A → B → A is caught at the
  // inner A, which stays as $A text with a warning.
  expanding.push_back(this);
  std::string text;
  for (const std::string& token : getPatternList()) {
    Macro* macro =
        token.size() > 1 && token[0] == '$' ? matcher_->findMacro(token.substr(1)) : nullptr;
    if (macro == nullptr) {
      text += token;
    } else if (std::find(expanding.begin(), expanding.end(), macro) != expanding.end()) {
      matcher_->warn("TLA macro \"" + macro->getName() +
                     "\" refers to itself; the reference is left unexpanded");
      text += token;
    } else {
      text += macro->expand(expanding);
    }
  }
  expanding.pop_back();
  expanded_ = normalize(text);
  return expanded_;
}

// The pointer is into expanded_, which each later call on this object reassigns.
const char* PtnExpansable::getExpansedValue() {
  std::vector<const PtnExpansable*> expanding;
  return expand(expanding).c_str();
}

// Collects the names, without the $, of the references left after expansion: unknown macros and
// self-references. Tokens are never empty, so token[0] is in range.
void PtnExpansable::getVariableList(std::set<std::string>& names) {
  std::vector<std::string> tokens;
  cutTokens(getExpansedValue(), kExpansionDelimiters, tokens);
  for (const std::string& token : tokens) {
    if (token[0] == '$') names.insert(token.substr(1));
  }
}

// ------------------------------------------------------------ Macro

Macro::Macro(PtnMatcher& matcher, const std::string& name, const std::string& value, int typeId)
    : PtnExpansable(matcher, value), name_(name), typeId_(typeId) {}

void Macro::toXml(std::ostream& out) const {
  out << "<macro name=\"" << name_ << "\">" << value_ << "</macro>";
}

// ------------------------------------------------------------ PatternPart

PatternPart::PatternPart(Pattern& pattern, const std::string& text)
    : PtnExpansable(pattern.getPtnMatcher(), text), pattern_(&pattern) {}

// ------------------------------------------------------------ PtnOutputFmt

const std::vector<std::string>& PtnOutputFmt::getOutputFmtByTokens() {
  if (!tokenized_) {
    cutTokens(format_, "\t ", tokens_);
    tokenized_ = true;
  }
  return tokens_;
}

// ------------------------------------------------------------ Pattern

Pattern::Pattern(int id, PtnMatcher& matcher, PtnSet& set, const std::string& name,
                 const std::string& value)
    : PtnExpansable(matcher, value), name_(name), set_(&set), id_(id) {
  // Cut after the name rewrites, so that a type name with a blank is one
  // part, lined up with the one element it compiles to.
  std::vector<std::string> tokens;
  // Tokens between parentheses join one part, and any ? inside them is dropped. At depth zero a
  // blank separates parts, a ? right after a part is dropped, and a following token starting with
  // @ or { is glued on. "a (b c)? d" gives the parts a, (b c) and d.
  cutTokens(value_, kPartDelimiters, tokens);
  int depth = 0;
  std::string part;
  size_t i = 0;
  while (i < tokens.size()) {
    const std::string& token = tokens[i++];
    if (token == "(") ++depth;
    if (token == ")") --depth;
    if (depth != 0) {
      if (token != "?") part += token;
      continue;
    }
    part += token;
    if (part == " ") {
      part.clear();
      continue;
    }
    if (i < tokens.size()) {
      const std::string& next = tokens[i];
      if (next == "?") {
        ++i;
      } else if (next[0] == '@' || next[0] == '{') {
        part += next;
        ++i;
      }
    }
    parts_.push_back(std::make_shared<PatternPart>(*this, part));
    part.clear();
  }
}

void Pattern::addOutput(_E_OUTPUTFMT_TYPE kind, const std::string& text) {
  // The low bit of kind picks which of the two format lists gets the text.
  formats_[kind & 1].emplace_back(text);
}

const std::string& Pattern::getSetName() const { return set_->getName(); }

void Pattern::toXml(std::ostream& out) {
  std::string escaped;
  out << "<pattern name=\"" << name_ << "\"";
  int n = 0;
  // Only output-kind formats are written, numbered from output1.
  for (const PtnOutputFmt& format : formats_[E_OUTPUTFMT_OUTPUT]) {
    DV::XML::toCharData(escaped, format.getOutputFmt().c_str(), 0);
    out << " output" << ++n << "=\"" << escaped << "\"";
  }
  out << ">\n";
  DV::XML::toCharData(escaped, value_.c_str(), 0);
  out << "<original>" << escaped << "</original>\n";
  DV::XML::toCharData(escaped, getExpansedValue(), 0);
  out << "<expansed>" << escaped << "</expansed></pattern>\n";
}

// ------------------------------------------------------------ word lists

bool isRexoSeparator(char c) {
  // Asked for every character of every merged word: one lookup table.
  static const std::bitset<256> separators = [] {
    std::bitset<256> set;
    for (const char* blank = rexoblanks(); *blank != '\0'; ++blank) {
      set.set(static_cast<unsigned char>(*blank));
    }
    return set;
  }();
  return separators[static_cast<unsigned char>(c)];
}

// Appends to out without clearing it. A separator becomes one blank only when out already holds
// two or more characters and the next character is not a separator. So runs collapse to one blank,
// trailing runs vanish, and after a one-character start the words run together.
void cleanTermForRexo(const std::string& term, std::string& out) {
  for (size_t i = 0; i < term.size(); ++i) {
    const char c = term[i];
    if (!isRexoSeparator(c)) {
      out.push_back(c);
    } else if (out.size() >= 2 && i + 1 < term.size() && !isRexoSeparator(term[i + 1])) {
      out.push_back(' ');
    }
  }
}

// With no blank, the whole entry is first and rest is empty.
void splitRexobool(const std::string& entry, std::string& first, std::string& rest) {
  const size_t blank = entry.find(' ');
  if (blank == std::string::npos) {
    first = entry;
    rest.clear();
  } else {
    first = entry.substr(0, blank);
    rest = entry.substr(blank + 1);
  }
}

namespace {

// A group with no remainders writes just its first word. Otherwise the remainders are factorised
// in turn, and ? marks them optional when the first word also came alone.
void writeGroup(const std::string& first, const std::multiset<std::string>& rests, bool optional,
                std::string& out) {
  std::string inner;
  factorizeRexobool(rests, inner);
  if (!out.empty()) out += "|";
  if (inner.empty()) {
    out += first;
  } else {
    out += "(" + first + " (" + inner + ")";
    if (optional) out += "?";
    out += ")";
  }
}

}  // namespace

// Consecutive entries with the same first word form one group, which the next change of first word
// closes. a, a b, a c and d give (a (b|c)?)|d; a given twice gives just a. A single word without a
// blank is assigned to out, not appended.
void factorizeRexobool(const std::multiset<std::string>& words, std::string& out) {
  if (words.empty()) return;
  if (words.size() == 1 && words.begin()->find(' ') == std::string::npos) {
    out = *words.begin();
    return;
  }
  std::string groupFirst;
  std::multiset<std::string> rests;
  bool optional = false;
  bool pending = false;
  std::string first;
  std::string rest;
  for (const std::string& entry : words) {
    splitRexobool(entry, first, rest);
    if (pending && first != groupFirst) {
      writeGroup(groupFirst, rests, optional, out);
      rests.clear();
      optional = false;
    }
    groupFirst = first;
    pending = true;
    if (rest.empty()) {
      optional = true;
    } else {
      rests.insert(rest);
    }
  }
  if (pending) writeGroup(groupFirst, rests, optional, out);
}

}  // namespace PEMB
