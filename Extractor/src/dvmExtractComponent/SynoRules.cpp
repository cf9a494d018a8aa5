// Rule-line parsing, term cleaning and pattern words of the synonym table;
// nothing here needs the dictionary.
#include <algorithm>
#include <string>

#include "Extractor/src/dvmExtractComponent/SynoTable.h"

namespace PEMB {

namespace {

// Strips leading and trailing blanks (0x20 only, not TABs); an empty or all-blank string ends up
// empty.
void trimBlanks(std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) {
    text.clear();
    return;
  }
  text.erase(0, first);
  text.erase(text.find_last_not_of(' ') + 1);
}

}  // namespace

int parseSynoField(const std::string& line, std::string& source, std::string& target) {
  const std::size_t tab = line.find('\t');
  if (tab == std::string::npos) return -1;
  source = line.substr(0, tab);
  target = line.substr(tab + 1);
  // Leading blanks go first so that a source such as " *x" is still refused by the next check;
  // std::min keeps erase in range when the source is all blanks.
  source.erase(0, std::min(source.find_first_not_of(' '), source.size()));
  if (!source.empty() && (source[0] == '*' || source[0] == '-')) return -1;
  trimBlanks(source);
  trimBlanks(target);
  if (source.empty() || target.empty()) return -1;
  if (source == "^" || source == "$" || target == "^" || target == "$" || target == "!") return -1;
  if (target.find('\t') != std::string::npos) return -1;
  return 0;
}

bool sanitizeTerm(const char* term, std::string& out, bool keepHyphens, bool dropPossessives) {
  out.clear();
  if (term == nullptr) return false;
  if (term[0] == '-') {
    out = term;
    return false;
  }
  bool changed = false;
  for (std::size_t i = 0; term[i] != '\0'; ++i) {
    const char c = term[i];
    if (c == '\'' && dropPossessives) {
      // "john's car" gives "john car": ++i skips the s. Reading term[i + 2] stays in bounds
      // because term[i + 1] is 's', not the terminator.
      if (term[i + 1] == 's' && (term[i + 2] == '\0' || term[i + 2] == ' ')) {
        ++i;
        changed = true;
        continue;
      }
      if (term[i + 1] == ' ') {
        changed = true;
        continue;
      }
    }
    // "e-mail" gives "e mail"; a hyphen met while out is still empty is kept.
    if (c == '-' && !keepHyphens && !out.empty()) {
      out += ' ';
      changed = true;
      continue;
    }
    out += c;
  }
  return changed;
}

std::string escapeDollarAtEnd(const std::string& form) {
  std::string out;
  appendEscapedDollarAtEnd(form, out);
  return out;
}

bool appendEscapedDollarAtEnd(const std::string& form, std::string& out) {
  const std::size_t n = form.size();
  // "US $" becomes "US \$"; a lone "$" has no blank before it and stays as it is.
  if (n >= 2 && form[n - 1] == '$' && form[n - 2] == ' ') {
    out.append(form, 0, n - 1).append("\\$");
    return true;
  }
  out += form;
  return false;
}

void unescapeDollarAtEnd(std::string& form) {
  const std::size_t n = form.size();
  if (n >= 3 && form.compare(n - 3, 3, " \\$") == 0) form.erase(n - 2, 1);
}

bool prefixPatternMatches(const std::string& pattern, const std::string& word) {
  // The pattern must be non-empty; "bio*" has stem 3 and matches "biology" on its first three
  // characters.
  const std::size_t stem = pattern.size() - 1;
  return word.size() >= stem && word.compare(0, stem, pattern, 0, stem) == 0;
}

bool suffixPatternMatches(const std::string& pattern, const std::string& word) {
  const std::size_t stem = pattern.size() - 1;
  // For "*ing" the stem starts at pattern offset 1 and is compared with the last three characters
  // of the word.
  return word.size() >= stem && word.compare(word.size() - stem, stem, pattern, 1, stem) == 0;
}

bool infixPatternMatches(const std::string& pattern, const std::string& word) {
  // "**" leaves an empty needle, which find locates at 0, so it matches every word.
  return word.find(pattern.substr(1, pattern.size() - 2)) != std::string::npos;
}

}  // namespace PEMB
