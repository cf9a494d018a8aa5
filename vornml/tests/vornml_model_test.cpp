/*
 * Checks the in-memory VORNML document model without parsing anything. It covers the values a new
 * document and each element class start with, the encoding a document takes from the fixture's
 * configured default, and that copying a document shares its elements instead of duplicating them.
 * The DocumentTest cases run under ZefoFixture, whose setDefaultEncoding only shows in documents
 * constructed after the call. The ElementTest cases build elements directly and use no fixture.
 */
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <memory>

#include "testsupport/ZefoFixture.h"
#include "vornml/src/VORNML.h"
#include "vornml/src/VORNMLElements.h"

namespace {

using namespace PEMB;

// Empty: every case inherits ZefoFixture's setup and its zefo_ member.
class DocumentTest : public pemb_test::ZefoFixture {};

TEST_F(DocumentTest, NewDocumentDefaults) {
  VORNML doc;
  EXPECT_FALSE(doc.textModel);
  EXPECT_FALSE(doc.textScore);
  EXPECT_TRUE(doc.textServices.empty());
  EXPECT_TRUE(doc.typeContainers.empty());
  EXPECT_EQ(doc.lang, LANG_ENGLISH);
  EXPECT_EQ(doc.locale, LANG_ENGLISH);
  EXPECT_EQ(doc.sessionPort, -1);
  EXPECT_EQ(doc.statusPort, -1);
  EXPECT_EQ(doc.applicationName, "PEMB");
  EXPECT_EQ(doc.applicationVersion, "18.0");
  EXPECT_FALSE(doc.copyright.empty());
  EXPECT_EQ(doc.encoding, "windows-1252");
  EXPECT_FALSE(doc.idIndexBuilt);
  EXPECT_FALSE(doc.writeSessionPassword);
}

// The encoding is taken when the VORNML is constructed, so the default must be configured before
// the document is built.
TEST_F(DocumentTest, EncodingFollowsConfiguredInternalEncoding) {
  zefo_.setDefaultEncoding("windows-1250");
  VORNML doc;
  EXPECT_EQ(doc.encoding, "windows-1250");
}

// Copy construction and copy assignment keep the same shared_ptr elements, so the term reached
// through `assigned` is the very object built here.
TEST_F(DocumentTest, CopiesShareElements) {
  auto doc = std::make_unique<VORNML>();
  doc->textModel = boost::make_shared<TextModel_>();
  auto group = boost::make_shared<lexGroup_>();
  auto term = boost::make_shared<Term_>();
  term->form = "bank";
  group->elements.push_back(term);
  doc->textModel->lexGroups.push_back(group);

  VORNML copy(*doc);
  VORNML assigned;
  assigned = copy;
  // static_pointer_cast is enough because the only element pushed into the group is a Term_.
  auto reached = boost::static_pointer_cast<Term_>(assigned.textModel->lexGroups[0]->elements[0]);
  reached->form = "river bank";
  EXPECT_EQ(term->form, "river bank");

  // Destroying documents in any order keeps the XML library usable.
  doc.reset();
  // With the original gone, `copy` still holds the group and its one term through the shared
  // pointers.
  EXPECT_EQ(copy.textModel->lexGroups[0]->elements.size(), 1u);
}

TEST(ElementTest, Defaults) {
  Term_ term;
  // Counts start at 1, ids and typeId at -1, and idx and xtr start true.
  EXPECT_EQ(term.type, OBJECT_TERM);
  EXPECT_EQ(term.id, -1);
  EXPECT_EQ(term.occ, 1);
  EXPECT_EQ(term.nbD, 1);
  EXPECT_EQ(term.sn, 1);
  EXPECT_EQ(term.gOcc, 1);
  EXPECT_EQ(term.gNbD, 1);
  EXPECT_EQ(term.inf, -1);
  EXPECT_EQ(term.kwa, ANCHOR_NONE);
  EXPECT_EQ(term.leadTermId, -1);
  EXPECT_EQ(term.typeId, -1);
  EXPECT_TRUE(term.idx);
  EXPECT_TRUE(term.xtr);
  EXPECT_FALSE(term.used);

  Descriptor_ descriptor;
  EXPECT_EQ(descriptor.kind, OBJECT_CONCEPT);
  EXPECT_EQ(descriptor.weight, 1000);
  EXPECT_EQ(descriptor.occ, 1);
  EXPECT_EQ(descriptor.aStar, WILDCARD_NONE);
  EXPECT_EQ(descriptor.wStar, WILDCARD_NONE);

  DescriptorContainer_ container;
  EXPECT_EQ(container.scope, SCOPE_TU);
  EXPECT_EQ(container.op, BOOLOP_OR);
  EXPECT_TRUE(container.xtr);

  lexGroup_ group;
  EXPECT_EQ(group.elem, OBJECT_TERM);
  EXPECT_EQ(group.lang, LANG_ENGLISH);
  EXPECT_EQ(group.typeId, -1);

  Match_ match;
  EXPECT_EQ(match.matchedType, OBJECT_CATEGORY);
  EXPECT_EQ(match.matchedId, -1);

  // Each row pairs the type a default-constructed element reports with the ObjectType it must
  // carry; a new element class needs a new row here.
  const struct {
    ObjectType actual;
    ObjectType expected;
  } types[] = {
      {Concept_().type, OBJECT_CONCEPT},
      {Type_().type, OBJECT_TYPE},
      {TypeContainer_().type, OBJECT_TYPE_CONTAINER},
      {TermVector_().type, OBJECT_TERM_VECTOR},
      {ConceptVector_().type, OBJECT_CONCEPT_VECTOR},
      {Cluster_().type, OBJECT_CLUSTER},
      {Category_().type, OBJECT_CATEGORY},
      {Parameter_().type, OBJECT_PARAMETER},
      {ParameterContainer_().type, OBJECT_PARAMETER_CONTAINER},
      {defGroup_().type, OBJECT_DEFGROUP},
      {Def_().type, OBJECT_DEF},
      {Report_().type, OBJECT_REPORT},
      {TextService_().type, OBJECT_TEXT_SERVICE},
      {TextModel_().type, OBJECT_TEXT_MODEL},
      {TextScore_().type, OBJECT_TEXT_SCORE},
      {Index_().type, OBJECT_INDEX},
      {File_().type, OBJECT_FILE},
      {Document_().type, OBJECT_DOCUMENT},
      {Segment_().type, OBJECT_SEGMENT},
      {Match_().type, OBJECT_MATCH},
  };
  for (const auto& t : types) EXPECT_EQ(t.actual, t.expected);
}

// A numeric value is stored as its decimal text, sign included, as the single value; an empty text
// still yields one empty value, not an empty list.
TEST(ElementTest, ConstructorsWithArguments) {
  Parameter_ number("max", 42);
  EXPECT_EQ(number.name, "max");
  EXPECT_EQ(number.values, std::vector<std::string>{"42"});
  EXPECT_EQ(Parameter_("neg", -3).values, std::vector<std::string>{"-3"});
  EXPECT_EQ(Parameter_("mode", "").values, std::vector<std::string>{""});

  ParameterContainer_ container("DocumentSettings");
  EXPECT_EQ(container.name, "DocumentSettings");
  EXPECT_TRUE(container.kind.empty());
  EXPECT_TRUE(container.parameters.empty());

  TextService_ service("EXTRACTOR");
  EXPECT_EQ(service.name, "EXTRACTOR");
  EXPECT_TRUE(service.parameterContainers.empty() && service.typeContainers.empty() &&
              service.defGroups.empty() && service.lexGroups.empty() && service.reports.empty());

  // Besides the given type and id, a local reference starts with occurrence 1 and weight 1000, the
  // same weight a Descriptor_ starts with.
  LocalRefObject_ ref(OBJECT_TERM_VECTOR, 7);
  EXPECT_EQ(ref.type, OBJECT_TERM_VECTOR);
  EXPECT_EQ(ref.id, 7);
  EXPECT_EQ(ref.occ, 1);
  EXPECT_EQ(ref.weight, 1000);
}

}  // namespace
