// Lookups over a windows-1250 installation: case folding follows that code
// page's letters.
#include <gtest/gtest.h>

#include <string>

#include "Extractor/src/dvmExtractComponent/TermMatcher.h"
#include "Extractor/src/dvmExtractComponent/TokenDelimiter.h"
#include "Extractor/src/dvmExtractComponent/tests/test_term.h"
#include "common/UAlphab.h"
#include "testsupport/CodePage.h"
#include "testsupport/ZefoFixture.h"

namespace {

class TermMatcherCp1250Test : public pemb_test::ZefoFixture {
 protected:
  void SetUp() override {
    zefo_.setDefaultEncoding("windows-1250");
    // The folding checked below depends on this code page's letters, so the test stops here if the
    // internal encoding did not switch.
    ASSERT_EQ(UAlphabFactory::getAlphab()->getInternalEncoding(), UAlphab::kWindows1250);
  }
};

TEST_F(TermMatcherCp1250Test, CaseFoldingOfTheCodePage) {
  // Literals in the source are turned into windows-1250 bytes before use, and surfaces are turned
  // back before they are compared.
  const std::string form = pemb_test::ToCodePage("łódź", "windows-1250");
  pemb_test::TestTerm city(form, PEMB::MATCH_INDEXED_TERM);
  pemb_test::TestTerm longer(pemb_test::ToCodePage("świętokrzyskie", "windows-1250"),
                             PEMB::MATCH_INDEXED_TERM);
  PEMB::TermMatcher matcher(PEMB::LANG_ALL);
  matcher.addElem(city);
  matcher.addElem(longer);
  PEMB::TokenDelimiter delimiter(PEMB::LANG_ALL, "", nullptr, nullptr);

  struct Case {
    const char* name;
    const char* text;
    const char* surface;  // "-" for no match
  };
  // Upper-case text must match lower-case entries both in the trie's nodes and, for the longer
  // form, in a leaf. In "łódźą" another letter follows the entry, so the entry does not end at a
  // word boundary and nothing matches.
  const Case cases[] = {
      {"upper case in the nodes", "ŁÓDŹ jest", "ŁÓDŹ"},
      {"upper case in a leaf", "ŚWIĘTOKRZYSKIE góry", "ŚWIĘTOKRZYSKIE"},
      {"a letter continues the word", "łódźą", "-"},
  };
  for (const Case& c : cases) {
    const std::string text = pemb_test::ToCodePage(c.text, "windows-1250");
    PEMB::MatchResult result;
    PEMB::TermMatcher::iterator position = text.begin();
    // The mask 64 selects only the kind of indexed entries, so a fallback word token cannot stand
    // in for a failed match.
    matcher.findElem(position, text.end(), result, PEMB::MatchTypeSet(64), delimiter);
    const std::string surface =
        result.isValidMatch() ? pemb_test::FromCodePage(result.getSurface(), "windows-1250") : "-";
    EXPECT_EQ(surface, c.surface) << c.name;
  }
}

}  // namespace
