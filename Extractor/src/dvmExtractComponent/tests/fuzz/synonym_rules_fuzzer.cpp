// Synonym rule lines and compiled type-term images from arbitrary bytes. The
// first byte chooses: even, the rest is rule lines, one per line, given to
// the line parser, the term cleaner and the two line-keeping loaders; odd,
// the rest is a type-term image. Accepted rules must have the shape the
// parser promises, and every term read must fit the record limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "Extractor/src/dvmExtractComponent/Synonymes.h"
#include "Extractor/src/dvmExtractComponent/TypeTermFile.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

void fuzzRuleLines(const std::string& text) {
  PEMB::SynonymesForced forced;
  PEMB::SynonymesTarget targets;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    std::string source, target;
    if (PEMB::parseSynoField(line, source, target) == 0) {
      check(!source.empty() && !target.empty());
      check(source.front() != ' ' && source.back() != ' ' && source.front() != '*' &&
            source.front() != '-');
      check(target.find('\t') == std::string::npos);
      std::string clean;
      PEMB::sanitizeTerm(source.c_str(), clean, false, true);
      check(clean.size() <= source.size());
      std::string escaped = PEMB::escapeDollarAtEnd(target);
      if (escaped != target) {
        PEMB::unescapeDollarAtEnd(escaped);
        check(escaped == target);
      }
    }
    // Lines end at a NUL here, as the loaders read them.
    forced.addRule(line.c_str());
    targets.addRule(line.c_str());
    start = end + 1;
  }
  check(forced.getForcedSynonyms().size() % 2 == 0);
}

void fuzzTypeTerms(const std::string& image) {
  std::set<std::string> terms;
  PEMB::readTypeTermImage(image.data(), image.size(), terms);
  for (const std::string& term : terms) {
    check(term.size() <= static_cast<std::size_t>(PEMB::kTypeTermMaxBytes));
    check(term.find('\0') == std::string::npos);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  if ((data[0] & 1) == 0) {
    fuzzRuleLines(rest);
  } else {
    fuzzTypeTerms(rest);
  }
  return 0;
}
