// Write -> read -> write: a fixture holding every element kind, in the
// writer's own form, reads back into a document that writes the very same
// text, in each 8-bit encoding able to hold its texts.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <string>

#include "testsupport/TempDir.h"
#include "testsupport/ZefoFixture.h"
#include "vornml/src/VORNML.h"

namespace {

using namespace PEMB;

class RoundTripTest : public pemb_test::ZefoFixture, public ::testing::WithParamInterface<int> {};

TEST_P(RoundTripTest, EveryElementReadsBackToTheSameText) {
  const std::string fixture = pemb_test::ReadWholeFile(
      pemb_test::SourcePath("vornml/tests/fixtures/reader/every_element.xml"));
  ASSERT_FALSE(fixture.empty());

  VORNML first;
  first.parseFromString(fixture, GetParam());
  std::string written;
  first.writeToString(written);
  // Equal to the fixture: nothing the writer emits is lost on reading.
  EXPECT_EQ(written, fixture);

  VORNML second;
  second.parseFromString(written, GetParam());
  std::string rewritten;
  second.writeToString(rewritten);
  EXPECT_EQ(rewritten, written);
}

// windows-1252 (the default), utf-8 and windows-1250 all hold the fixture's
// letters.
INSTANTIATE_TEST_SUITE_P(Encodings, RoundTripTest, ::testing::Values(238, 229, 236));

// White space that XML readers normalise (tabs and line ends in attribute
// values, carriage returns in content) is written so that it comes back.
TEST(RoundTripWhiteSpace, AttributeAndContentWhiteSpaceSurvives) {
  VORNML doc;
  doc.textModel = boost::make_shared<TextModel_>();
  auto group = boost::make_shared<lexGroup_>();
  auto term = boost::make_shared<Term_>();
  term->form = "a\tb\nc\r\nd";
  group->elements.push_back(term);
  doc.textModel->lexGroups.push_back(group);
  doc.textModel->index = boost::make_shared<Index_>();
  auto file = boost::make_shared<File_>();
  auto document = boost::make_shared<Document_>();
  document->text = "line one\r\nline two\rend\t.";
  file->docs.push_back(document);
  doc.textModel->index->files.push_back(file);

  std::string written;
  doc.writeToString(written);
  VORNML back;
  back.parseFromString(written, 238);
  auto readTerm =
      boost::dynamic_pointer_cast<Term_>(back.textModel->lexGroups.at(0)->elements.at(0));
  ASSERT_TRUE(readTerm);
  EXPECT_EQ(readTerm->form, term->form);
  EXPECT_EQ(back.textModel->index->files.at(0)->docs.at(0)->text, document->text);
  std::string rewritten;
  back.writeToString(rewritten);
  EXPECT_EQ(rewritten, written);
}

}  // namespace
