// Helpers of the normalisation tests: words, terms and forms written as UTF-8
// and compared as bytes of the code page under test.
#ifndef PEMB_EXTRACTOR_NORMALISATION_TESTS_NORMALISATION_TEST_UTIL_H_
#define PEMB_EXTRACTOR_NORMALISATION_TESTS_NORMALISATION_TEST_UTIL_H_

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "Extractor/src/normalisation/Flexion.h"
#include "Extractor/src/normalisation/WordNormalizer.h"
#include "testsupport/CodePage.h"
#include "testsupport/ZefoFixture.h"

namespace pemb_test {

// One term, its setting and the forms expected in order.
struct FlexionCase {
  const char* term;
  int inflection;
  std::vector<const char*> forms;
};

inline std::vector<std::string> Cp1252(const std::vector<const char*>& utf8) {
  std::vector<std::string> bytes;
  for (const char* s : utf8) bytes.push_back(ToCodePage(s));
  return bytes;
}

// The forms of a UTF-8 term; the returned count must equal the forms' size.
inline std::vector<std::string> Inflect(PEMB::eLang language, const char* term, int inflection) {
  std::vector<std::string> forms{"left over"};
  const long count = PEMB::flexGenerate(language, ToCodePage(term), forms, inflection);
  EXPECT_EQ(count, static_cast<long>(forms.size())) << term;
  return forms;
}

inline void ExpectForms(PEMB::eLang language, std::initializer_list<FlexionCase> cases) {
  for (const FlexionCase& c : cases) {
    EXPECT_EQ(Inflect(language, c.term, c.inflection), Cp1252(c.forms))
        << "term \"" << c.term << "\" with setting " << c.inflection;
  }
}

// The alphabet's vowel test decides some forms; pin windows-1252.
class FlexionTest : public ZefoFixture {
 protected:
  void SetUp() override { zefo_.setDefaultEncoding("windows-1252"); }
};

// One accent-poor form.
struct TopoorCase {
  const char* name;
  int language;
  const char* text;
  const char* expected;
};

inline void ExpectTopoor(const char* encoding, std::initializer_list<TopoorCase> cases) {
  for (const TopoorCase& c : cases) {
    std::string text = ToCodePage(c.text, encoding);
    PEMB::WordNormalizer::topoor(static_cast<PEMB::eLang>(c.language), text);
    EXPECT_EQ(text, ToCodePage(c.expected, encoding)) << c.name;
  }
}

}  // namespace pemb_test

#endif  // PEMB_EXTRACTOR_NORMALISATION_TESTS_NORMALISATION_TEST_UTIL_H_
