// Entities recognised and normalised with real resources: the sample entity
// set as a native resource directory and as a text-model document, in
// English and in French.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Extractor/src/dvmResource/DvmNativeResource.h"
#include "Extractor/src/dvmResource/DvmVORNMLResource.h"
#include "Extractor/src/dvmResource/tests/vornml_resource_test_util.h"
#include "Extractor/src/nonling/NonLingEntity.h"
#include "Extractor/src/nonling/tests/EntitySampleResources.h"
#include "Extractor/src/nonling/tests/NonLingTestResources.h"
#include "testsupport/CodePage.h"
#include "testsupport/RecordingCallback.h"
#include "testsupport/TempDir.h"

namespace {

using PEMB::CNonLingEntities;
using PEMB::CNonLingEntity;

// One find as the test records it: the kind's name, the matched text, what normalize returned and
// the text normalize left. Equality covers all four fields, so one EXPECT_EQ checks a whole
// vector, and a wrong result code fails as surely as a wrong string.
struct Found {
  std::string kind;
  std::string surface;
  int result;  // of normalize
  std::string normal;
  bool operator==(const Found& o) const {
    return kind == o.kind && surface == o.surface && result == o.result && normal == o.normal;
  }
};

// Lets gtest print a Found in a failure message, for example {Date, "May 5, 2004", 0,
// "2004/05/05"}.
std::ostream& operator<<(std::ostream& out, const Found& f) {
  return out << "{" << f.kind << ", \"" << f.surface << "\", " << f.result << ", \"" << f.normal
             << "\"}";
}

// `find` at every token start (the text's start or after a blank), at most
// 128 characters a call, skipping what was found; each find is checked
// against the text form at the same place.
std::vector<Found> FindAll(CNonLingEntities& entities, const std::string& text) {
  std::vector<Found> found;
  for (std::size_t pos = 0; pos < text.size();) {
    // A position glued to the character before it is never a start. After a match the loop lands
    // just past it, so a match not followed by a blank makes the loop creep on one character at a
    // time.
    if (pos > 0 && text[pos - 1] != ' ') {
      ++pos;
      continue;
    }
    // The window ends kMaxSearch characters on or at the text's end. At pos 10 of a 300-character
    // text it ends at 10 + kMaxSearch.
    const std::size_t end = std::min(text.size(), pos + CNonLingEntities::kMaxSearch);
    CNonLingEntity* entity = nullptr;
    std::string matched;
    const int result = entities.find(text.cbegin() + pos, text.cbegin() + end, matched, entity);

    CNonLingEntity* textEntity = nullptr;
    std::string textMatched;
    // The text form gets the same window: text.c_str() + pos as the text, a start of 0 and a
    // length of end - pos. So both forms must give the same result and the same kind.
    EXPECT_EQ(result, entities.find(text.c_str() + pos, 0, end - pos, textMatched, textEntity))
        << "at " << pos;
    EXPECT_EQ(entity, textEntity) << "at " << pos;
    // A negative result means no kind matched here, and matched and entity are not used.
    if (result < 0) {
      ++pos;
      continue;
    }
    EXPECT_EQ(matched, textMatched);
    std::string normal;
    // Normalised by the type id of the kind that matched. A failing normaliser is kept as the
    // result, as the last French date shows with -1.
    const int normalized = entities.normalize(entity->getTypeId(), matched, normal);
    found.push_back({entity->getName(), matched, normalized, normal});
    pos += matched.size();
  }
  return found;
}

const char kEnglishText[] =
    "Visit http://www.example.com/info/ or call (555) 123-4567. On May 5, 2004 at 6:45 pm we "
    "paid 12,50 euros, a rise of 12,5 percent, for 2,5 kilograms of two hundred three apples at "
    "quarter to six.";

const std::vector<Found>& EnglishFinds() {
  // Built once, in the order the entities appear in kEnglishText, which is the order FindAll
  // returns them.
  static const std::vector<Found> finds = {
      {"url", "http://www.example.com/info/", 0, "www.example.com/info"},
      {"PhoneNumber", "(555) 123-4567", 0, "555-123-4567"},
      {"Date", "May 5, 2004", 0, "2004/05/05"},
      {"Time", "6:45 pm", 0, "06:45:00 p.m."},
      {"Currency", "12,50 euros", 0, "EUR12.5"},
      {"Percent", "12,5 percent", 0, "12.5%"},
      {"Weights-Measures", "2,5 kilograms", 0, "2.5kg"},
      {"Digit", "two hundred three", 0, "203"},
      {"Time", "quarter to six", 0, "05:45:00"},
  };
  return finds;
}

std::string FrenchText() {
  // Converted by ToCodePage, the same conversion FrenchFinds applies to its accented date, so the
  // bytes of the text and of the expected surface agree.
  return pemb_test::ToCodePage(
      u8"Appelez le 01 23 45 67 89 ou visitez www.exemple.fr le 5 mai 2004 \u00e0 10h30 : "
      u8"12,50 euros, 12,5 pour cent, 2,5 kilogrammes et vingt-deux pommes, le 3 f\u00e9vrier "
      u8"2005.");
}

std::vector<Found> FrenchFinds() {
  const std::string fevrier = pemb_test::ToCodePage(u8"3 f\u00e9vrier 2005");
  return {
      {"PhoneNumber", "01 23 45 67 89", 0, "01.23.45.67.89"},
      {"url", "www.exemple.fr", 0, "www.exemple.fr"},
      {"Date", "5 mai 2004", 0, "05/05/2004"},
      {"Time", "10h30", 0, "10:30:00"},
      {"Currency", "12,50 euros", 0, "12.5EUR"},
      {"Percent", "12,5 pour cent", 0, "12.5%"},
      {"Weights-Measures", "2,5 kilogrammes", 0, "2.5kg"},
      {"Digit", "vingt-deux", 0, "22"},
      // Found without regard to accents; the month lines know no accented name.
      {"Date", fevrier, -1, fevrier},
  };
}

// The sample set as a native resource directory.
class NativeSample {
 public:
  // Writes the entity list, the expressions and the normalisation lines into a scratch resource
  // for the given language.
  explicit NativeSample(PEMB::eLang language) : resource_(language) {
    resource_.file("NonLingEntitiesConf.txt", pemb_test::SampleNativeEntities())
        .file("RegExp.ini", pemb_test::SampleNativeRegExp())
        .file("nonlingnorm.ini", pemb_test::SampleNativeNormalizations());
  }
  PEMB::IDvmResource& get() { return resource_.get(); }
  pemb_test::RecordingCallback& callback() { return resource_.callback(); }

 private:
  pemb_test::ScratchNativeResource resource_;
};

// The sample set as a text-model document.
class TextModelSample {
 public:
  // Loads the text-model document for the language into resource_, with no default resources
  // behind it.
  explicit TextModelSample(const std::string& language) : resource_(callback_) {
    pemb_test::SetUpFromBufferWithoutDefault(resource_, pemb_test::SampleTextModel(language));
  }
  PEMB::IDvmResource& get() { return resource_; }
  pemb_test::RecordingCallback& callback() { return callback_; }

 private:
  // Declared before resource_ so that it is built first. Members are built in declaration order,
  // and resource_ takes it by reference in its constructor.
  pemb_test::RecordingCallback callback_;
  PEMB::DvmVORNMLResource resource_;
};

template <typename Sample>
void ExpectFinds(Sample& sample, const std::string& text, const std::vector<Found>& expected) {
  CNonLingEntities entities(sample.get());
  // initialize reads the kinds and their expressions from the resource, and it comes before any
  // find.
  entities.initialize();
  EXPECT_EQ(expected, FindAll(entities, text));
  // Every expression compiled and every kind had expressions.
  EXPECT_TRUE(sample.callback().messages().empty() ||
              (!sample.callback().hasMessageId(1299) && !sample.callback().hasMessageId(1302) &&
               !sample.callback().hasMessageId(1300)));
}

TEST(EndToEnd, NativeEnglish) {
  NativeSample sample(PEMB::LANG_ENGLISH);
  ExpectFinds(sample, kEnglishText, EnglishFinds());
}

TEST(EndToEnd, NativeFrench) {
  NativeSample sample(PEMB::LANG_FRENCH);
  ExpectFinds(sample, FrenchText(), FrenchFinds());
}

TEST(EndToEnd, TextModelEnglish) {
  TextModelSample sample("en");
  ExpectFinds(sample, kEnglishText, EnglishFinds());
}

TEST(EndToEnd, TextModelFrench) {
  TextModelSample sample("fr");
  ExpectFinds(sample, FrenchText(), FrenchFinds());
}

TEST(EndToEnd, WholeTextFindAndTypes) {
  NativeSample sample(PEMB::LANG_ENGLISH);
  CNonLingEntities entities(sample.get());
  entities.initialize();
  CNonLingEntity* entity = nullptr;
  // The whole-text form answers 1 when the entire string is an entity, and it sets the kind it
  // found.
  EXPECT_EQ(1, entities.find(std::string("May 5, 2004"), entity));
  ASSERT_NE(nullptr, entity);
  EXPECT_EQ("Date", entity->getName());
  EXPECT_TRUE(entities.isNormalizedNonLingEntity(entity->getTypeId()));
  EXPECT_EQ("Date", entities.getName(entity->getTypeId()));
  CNonLingEntity* none = nullptr;
  // Trailing words make the whole text no entity: the answer is 0 and the kind pointer stays null.
  EXPECT_EQ(0, entities.find(std::string("May 5, 2004 and more"), none));
  EXPECT_EQ(nullptr, none);
}

}  // namespace
