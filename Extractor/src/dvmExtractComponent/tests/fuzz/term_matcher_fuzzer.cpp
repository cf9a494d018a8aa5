// TermMatcher::findElem over arbitrary dictionaries and texts, walking the
// text as the extraction parser does. The first byte picks the matcher's
// settings, the second the language; the entries follow, one per line, up to
// the first NUL, and the text after it. Every result must lie inside the
// text and move the walk on, be the walk's own when the first characters
// would have decided it, and the iterators must visit every registered
// entry once in each direction.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <set>
#include <string>

#include "Extractor/src/dvmExtractComponent/ResourceTermManagers.h"
#include "Extractor/src/dvmExtractComponent/TermMatcher.h"
#include "Extractor/src/dvmExtractComponent/TokenDelimiter.h"

namespace {

class Term : public PEMB::MatchedElem {
 public:
  Term(std::string form, PEMB::MATCH_TYPE type) : PEMB::MatchedElem(type), form_(std::move(form)) {}
  const char* getForm() const override { return form_.c_str(); }

 private:
  std::string form_;
};

void check(bool condition) {
  if (!condition) std::abort();
}

size_t countEntries(PEMB::IMatchIterator* iterator) {
  std::unique_ptr<PEMB::IMatchIterator> owned(iterator);
  size_t count = 0;
  while (owned->hasMore()) ++count;
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  static const PEMB::eLang kLanguages[] = {
      PEMB::LANG_ALL,    PEMB::LANG_FRENCH, PEMB::LANG_ENGLISH, PEMB::LANG_ENGLISH_FRENCH,
      PEMB::LANG_GERMAN, PEMB::LANG_DUTCH,  PEMB::LANG_ITALIAN, PEMB::LANG_JAPANESE};
  const unsigned settings = data[0];
  const PEMB::eLang language = kLanguages[data[1] % 8];
  const char* begin = reinterpret_cast<const char*>(data + 2);
  const char* end = reinterpret_cast<const char*>(data + size);
  const char* nul = static_cast<const char*>(std::memchr(begin, 0, end - begin));
  const std::string entries(begin, nul != nullptr ? nul : end);
  const std::string text(nul != nullptr ? nul + 1 : end, end);

  PEMB::TermMatcher matcher(language);
  matcher.setHyphenSensitive(settings & 1);
  matcher.setConceptEndingQuoteTolerant(settings & 2);
  matcher.setWordEndingQuoteTolerant(settings & 4);
  matcher.setTradeMarkTolerant(settings & 8);
  matcher.setCaseSensitive(settings & 16);
  if (settings & 32) matcher.setDepth(1 + (settings >> 6));

  xt::CSpecialCharManagerProps props(language);
  xt::CNormalizationManager normaliser(&props);
  normaliser.initialize();
  PEMB::TokenDelimiter delimiter(language, "", nullptr, (settings & 128) ? &normaliser : nullptr);

  std::deque<Term> terms;
  std::set<PEMB::MatchedElem*> registered;
  size_t lineStart = 0;
  while (lineStart <= entries.size() && terms.size() < 200) {
    size_t lineEnd = entries.find('\n', lineStart);
    if (lineEnd == std::string::npos) lineEnd = entries.size();
    const std::string form = entries.substr(lineStart, lineEnd - lineStart);
    terms.emplace_back(form, static_cast<PEMB::MATCH_TYPE>(5 + form.size() % 5));
    registered.insert(matcher.addElem(terms.back()));
    lineStart = lineEnd + 1;
  }

  const PEMB::MatchTypeSet all(1023);
  std::string::const_iterator position = text.begin();
  while (position != text.end()) {
    check(delimiter.isDelimiter(text.begin(), position, text.end(), true) <= 4);
    PEMB::MatchResult result;
    const std::string::const_iterator from = position;
    matcher.findElem(position, text.end(), result, all, delimiter);
    PEMB::MatchResult walked;
    std::string::const_iterator walkedEnd = from;
    matcher.setFirstCharactersFilter(false);
    matcher.findElem(walkedEnd, text.end(), walked, all, delimiter);
    matcher.setFirstCharactersFilter(true);
    check(walked.isValidMatch() == result.isValidMatch() && walkedEnd == position &&
          walked.getElem() == result.getElem() && walked.getMatchType() == result.getMatchType());
    if (language == PEMB::LANG_JAPANESE) {
      // Whole texts only.
      check(!result.isValidMatch() || (result.isFullMatch() && result.getSurface() == text));
      break;
    }
    if (!result.isValidMatch()) {
      // A word token that would end on a blank is refused (a blank after an
      // apostrophe continues the word in some languages); step over a byte.
      position = from + 1;
      continue;
    }
    check(from < position && position <= text.end());
    check(result.getSurface() == std::string(from, position));
    check(result.getElem() == nullptr || registered.count(result.getElem()) == 1);
  }

  PEMB::MatchResult copied;
  matcher.findElem(text.c_str(), copied, PEMB::MatchTypeSet(0x3E0), delimiter);
  check(!copied.isValidMatch() || registered.count(copied.getElem()) == 1);

  check(countEntries(matcher.getMatchedElems()) == registered.size());
  check(countEntries(matcher.getMatchedElemsReverse()) == registered.size());
  return 0;
}
