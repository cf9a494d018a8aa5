// Spot checks against real inflected forms: where a rule claims the real form
// of a word, the distribution's spell-checking dictionaries must accept it.
// A slip in a transcribed table shows up here; deliberate outputs of the
// rules are never checked. The dictionaries and the checker are installed by
// the test command; without them the test is skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Extractor/src/normalisation/tests/normalisation_test_util.h"
#include "common/PathUtil.h"
#include "testsupport/TempDir.h"

namespace {

using pemb_test::Inflect;
using pemb_test::ToCodePage;

const char kChecker[] = "/usr/bin/hunspell";
const char kDictionaries[] = "/usr/share/hunspell/";

// The words of `utf8Words` the dictionary accepts, through the checker's
// "print correct words" mode.
std::vector<std::string> Accepted(const std::string& dictionary,
                                  const std::vector<std::string>& utf8Words) {
  pemb_test::TempDir dir;
  std::string input;
  for (const std::string& w : utf8Words) input += w + "\n";
  const std::string in = dir.writeFile("words.txt", input);
  const std::string out = dir.file("accepted.txt");
  const std::string command = std::string(kChecker) + " -d " + kDictionaries + dictionary +
                              " -i utf-8 -G < " + in + " > " + out;
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::vector<std::string> accepted;
  std::istringstream lines(pemb_test::ReadWholeFile(out));
  for (std::string line; std::getline(lines, line);) accepted.push_back(line);
  return accepted;
}

class DictionaryFormsTest : public pemb_test::FlexionTest {};

TEST_F(DictionaryFormsTest, RealFormsClaimedByTheRules) {
  struct Case {
    PEMB::eLang language;
    const char* dictionary;
    const char* lemma;
    const char* form;  // a form the rules give and the language has
  } cases[] = {
      {PEMB::LANG_SPANISH, "es_ES", "profesor", "profesores"},
      {PEMB::LANG_SPANISH, "es_ES", "profesor", "profesora"},
      {PEMB::LANG_SPANISH, "es_ES", "camión", "camiones"},
      {PEMB::LANG_SPANISH, "es_ES", "lápiz", "lápices"},
      {PEMB::LANG_SPANISH, "es_ES", "inglés", "ingleses"},
      {PEMB::LANG_FRENCH, "fr_FR", "cheval", "chevaux"},
      {PEMB::LANG_FRENCH, "fr_FR", "journal", "journaux"},
      {PEMB::LANG_FRENCH, "fr_FR", "bateaux", "bateau"},
      {PEMB::LANG_FRENCH, "fr_FR", "petit", "petites"},
      {PEMB::LANG_FRENCH, "fr_FR", "acteur", "actrices"},
      {PEMB::LANG_FRENCH, "fr_FR", "oeil", "yeux"},
      {PEMB::LANG_DUTCH, "nl_NL", "kind", "kinderen"},
      {PEMB::LANG_DUTCH, "nl_NL", "duif", "duiven"},
      {PEMB::LANG_DUTCH, "nl_NL", "werf", "werven"},
      {PEMB::LANG_DUTCH, "nl_NL", "gans", "ganzen"},
      {PEMB::LANG_DUTCH, "nl_NL", "muis", "muizen"},
      {PEMB::LANG_DUTCH, "nl_NL", "groot", "grote"},
      {PEMB::LANG_DUTCH, "nl_NL", "dik", "dikke"},
      {PEMB::LANG_DUTCH, "nl_NL", "zwaar", "zware"},
      {PEMB::LANG_DUTCH, "nl_NL", "koning", "koningen"},
      {PEMB::LANG_DUTCH, "nl_NL", "auto", "auto's"},
      {PEMB::LANG_ITALIAN, "it_IT", "uomo", "uomini"},
      {PEMB::LANG_ITALIAN, "it_IT", "banco", "banchi"},
      {PEMB::LANG_ITALIAN, "it_IT", "lago", "laghi"},
      {PEMB::LANG_PORTUGUESE, "pt_PT", "animal", "animais"},
      {PEMB::LANG_PORTUGUESE, "pt_PT", "homem", "homens"},
      {PEMB::LANG_PORTUGUESE, "pt_PT", "flor", "flores"},
      {PEMB::LANG_PORTUGUESE, "pt_PT", "luz", "luzes"},
  };
  std::map<std::string, std::vector<std::string>> claimed;  // by dictionary
  for (const Case& c : cases) {
    const std::vector<std::string> forms = Inflect(c.language, c.lemma, 1);
    EXPECT_NE(std::find(forms.begin(), forms.end(), ToCodePage(c.form)), forms.end())
        << c.lemma << " does not give " << c.form;
    claimed[c.dictionary].push_back(c.form);
  }

  std::string missing;
  if (UIsExiste(kChecker) != 0) missing += std::string(" ") + kChecker;
  for (const auto& entry : claimed) {
    const std::string dic = kDictionaries + entry.first + ".dic";
    if (UIsExiste(dic) != 0) missing += " " + dic;
  }
  if (!missing.empty()) GTEST_SKIP() << "not installed:" << missing;
  for (const auto& [dictionary, words] : claimed) {
    const std::vector<std::string> accepted = Accepted(dictionary, words);
    for (const std::string& w : words) {
      EXPECT_NE(std::find(accepted.begin(), accepted.end(), w), accepted.end())
          << dictionary << " does not know " << w;
    }
  }
}

}  // namespace
