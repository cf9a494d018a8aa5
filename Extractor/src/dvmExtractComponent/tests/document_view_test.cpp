// The views of a walked document: terms, lead terms, relations.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Extractor/src/dvmExtractComponent/DvmDocumentImp.h"
#include "Extractor/src/dvmExtractComponent/tests/dico_test_util.h"

namespace {

using namespace PEMB;
using pemb_test::DicoTest;
using pemb_test::kNext;

// "form=freq" of every view, sorted: the order follows concept addresses.
std::vector<std::string> Views(IDvmDocumentTermIterator* raw) {
  // Takes ownership of the iterator and deletes it when done.
  std::unique_ptr<IDvmDocumentTermIterator> it(raw);
  std::vector<std::string> views;
  while (it->hasMore()) {
    IDvmDocumentTerm* term = it->next();
    // Every view answers the same text for its value and for its form.
    EXPECT_EQ(term->getTermValue(), term->getTermForm());
    views.push_back(term->getTermForm() + "=" + std::to_string(term->getTermFreq()));
  }
  std::sort(views.begin(), views.end());
  return views;
}

// Alpha leads itself and beta, and lone has no lead; one segment counts alpha 2, beta 3 and lone
// 1, and the view reads that segment directly through its public fields.
class DocumentViewTest : public DicoTest {
 protected:
  void SetUp() override {
    Make();
    a = dico->addTerm("alpha", 5, kNext);
    b = dico->addTerm("beta", 6, kNext);
    lone = dico->addTerm("lone", 9, kNext);
    a->setLeadTerm(a, false, true);
    b->setLeadTerm(a, false, true);
    document.init(1, "", 0, "", "", 0);
    for (DvmConcept* c : {a, a, b, b, b, lone}) dico->incrementCounter(0, document, *c);
    document.endCurrentSegment();
    // The view is filled by hand from the closed segment: its address, its id and its term count.
    view.segment = document.getLastSegment();
    view.segmentId = view.segment->getId();
    view.nbTerms = view.segment->getNbTerms();
  }

  DvmConcept* a = nullptr;
  DvmConcept* b = nullptr;
  DvmConcept* lone = nullptr;
  Document document;
  DvmDocumentImp view;
};

TEST_F(DocumentViewTest, TermsAndLeadTerms) {
  // Without leads, each concept is a view with its own count; with leads, beta's 3 joins alpha's 2
  // to give alpha=5, and lone, which has no lead, stands for itself.
  EXPECT_EQ(Views(view.createDocumentTermIterator(false)),
            (std::vector<std::string>{"alpha=2", "beta=3", "lone=1"}));
  EXPECT_EQ(Views(view.createDocumentTermIterator(true)),
            (std::vector<std::string>{"alpha=5", "lone=1"}));
  EXPECT_EQ(Views(view.getDocumentTermsIterator(true)),
            Views(view.createDocumentTermIterator(true)));
  // The term count is the number of concepts in the segment, 3, not the number of lead views, 2.
  EXPECT_EQ(view.getNbTerms(), 3u);
}

// Lead terms come one view per lead, their terms' counts summed, in the
// order of the leads' addresses.
TEST_F(DocumentViewTest, LeadTermsInAddressOrder) {
  // Gamma is led by delta, which leads itself, giving a second group of led terms, of type 7.
  DvmConcept* c = dico->addTerm("gamma", 7, kNext);
  DvmConcept* d = dico->addTerm("delta", 7, kNext);
  c->setLeadTerm(d, false, true);
  d->setLeadTerm(d, false, true);
  document.init(2, "", 0, "", "", 0);
  // Counts per lead: alpha 1 + beta 2 = 3, delta's gamma 2 + delta 1 = 3, and lone 1; they are
  // counted out of address order.
  for (DvmConcept* x : {c, lone, b, d, a, c, b}) dico->incrementCounter(0, document, *x);
  document.endCurrentSegment();
  view.segment = document.getLastSegment();
  std::vector<std::pair<DvmConcept*, int>> expected = {{a, 3}, {d, 3}, {lone, 1}};
  // Lead views come ordered by std::less on the leads' addresses, so the expectation is sorted the
  // same way.
  std::sort(expected.begin(), expected.end(), [](const auto& x, const auto& y) {
    return std::less<DvmConcept*>()(x.first, y.first);
  });
  std::unique_ptr<IDvmDocumentTermIterator> it(view.createDocumentTermIterator(true));
  for (const auto& lead : expected) {
    ASSERT_TRUE(it->hasMore());
    IDvmDocumentTerm* term = it->next();
    // A lead view's form is its lead's preferred surface.
    EXPECT_EQ(term->getTermForm(), lead.first->getPreferedSurface());
    EXPECT_EQ(term->getTermFreq(), lead.second) << term->getTermForm();
  }
  EXPECT_FALSE(it->hasMore());
}

// Where the concepts that stand for themselves (no lead, or their own)
// and the led ones fall among the segment's address-ordered counts, the
// lead view is each lead once with its concepts' counts summed.
TEST_F(DocumentViewTest, LeadTermsWhereverTheLedConceptsFall) {
  // Per concept, by address: its lead ('-' none, '=' itself, else the index
  // of its lead) and its occurrences.
  struct Case {
    const char* name;
    const char* leads;
    std::vector<int> occurrences;
  } const cases[] = {
      {"none led, no leads", "----", {1, 2, 1, 3}},
      {"none led, own leads", "====", {2, 1, 1, 1}},
      {"own and no leads mixed", "=-=-", {1, 1, 2, 2}},
      {"the first led by the last", "3--=", {2, 1, 1, 1}},
      {"the last led by the first", "=--0", {1, 1, 1, 4}},
      {"a led one in the middle", "-=1-", {1, 2, 3, 1}},
      {"all led by one", "22=2", {1, 2, 3, 4}},
      {"a concept not counted leads", "-3-=", {1, 1, 1, 0}},
  };
  // Numbers the forms across cases, so each case adds four new forms to the same dictionary
  // instead of reusing earlier ones.
  int made = 0;
  for (const Case& c : cases) {
    std::vector<DvmConcept*> concepts;
    for (int i = 0; i < 4; ++i) {
      concepts.push_back(dico->addTerm("term" + std::to_string(made++), 5, kNext));
    }
    // Sorted by address, so that a digit in leads names a concept in the order the segment keeps.
    std::sort(concepts.begin(), concepts.end(), std::less<DvmConcept*>());
    std::vector<std::pair<DvmConcept*, int>> expected;  // by lead address
    for (size_t i = 0; i < concepts.size(); ++i) {
      const char lead = c.leads[i];
      // For "3--=", concept 0 is led by concept 3 and concept 3 by itself, so their 2 and 1
      // occurrences make one entry of 3 under concept 3, beside two entries of 1.
      DvmConcept* leader = lead == '-' ? nullptr : lead == '=' ? concepts[i] : concepts[lead - '0'];
      if (leader != nullptr) concepts[i]->setLeadTerm(leader, false, true);
      DvmConcept* counted = leader != nullptr ? leader : concepts[i];
      // A concept with no occurrences adds nothing of its own; in "-3-=", concept 3 is still
      // expected, carrying the 1 occurrence of the concept it leads.
      if (c.occurrences[i] == 0) continue;
      auto at = std::find_if(expected.begin(), expected.end(),
                             [&](const auto& e) { return e.first == counted; });
      if (at == expected.end()) {
        expected.emplace_back(counted, 0);
        at = expected.end() - 1;
      }
      at->second += c.occurrences[i];
    }
    std::sort(expected.begin(), expected.end(), [](const auto& x, const auto& y) {
      return std::less<DvmConcept*>()(x.first, y.first);
    });
    Document walked;
    walked.init(3, "", 0, "", "", 0);
    // Counted from the highest address down, so the view's order cannot come from the counting
    // order.
    for (size_t i = concepts.size(); i-- > 0;) {
      for (int n = 0; n < c.occurrences[i]; ++n) dico->incrementCounter(0, walked, *concepts[i]);
    }
    walked.endCurrentSegment();
    DvmDocumentImp leadView;
    leadView.segment = walked.getLastSegment();
    std::unique_ptr<IDvmDocumentTermIterator> it(leadView.createDocumentTermIterator(true));
    for (const auto& lead : expected) {
      ASSERT_TRUE(it->hasMore()) << c.name;
      IDvmDocumentTerm* term = it->next();
      EXPECT_EQ(term->getTermForm(), lead.first->getPreferedSurface()) << c.name;
      EXPECT_EQ(term->getTermFreq(), lead.second) << c.name << ": " << term->getTermForm();
    }
    // No extra view remains: each lead comes exactly once.
    EXPECT_FALSE(it->hasMore()) << c.name;
  }
}

TEST_F(DocumentViewTest, TermFields) {
  std::unique_ptr<IDvmDocumentTermIterator> it(view.createDocumentTermIterator(false));
  while (it->hasMore()) {
    IDvmDocumentTerm* term = it->next();
    const std::string form = term->getTermForm();
    // The view's form finds the concept in the dictionary, whose id and type the view must answer.
    DvmConcept* concept = dico->findConcept(form);
    ASSERT_NE(concept, nullptr) << form;
    EXPECT_EQ(term->getTermId(), static_cast<int>(concept->getId())) << form;
    EXPECT_EQ(term->getTermTypeId(), concept->getTypeId()) << form;
    // A concept without lead term answers its own type id.
    const int leadType = form == "lone" ? 9 : 5;
    EXPECT_EQ(term->getLeadTermTypeId(), leadType) << form;
    // Without a lead, the lead id is 0; the others answer alpha's id.
    EXPECT_EQ(term->getLeadTermId(), form == "lone" ? 0 : static_cast<int>(a->getId())) << form;
  }
}

TEST_F(DocumentViewTest, ClearIndexResetsTheConceptNotTheView) {
  // Only lead views are walked here: alpha's and lone's.
  std::unique_ptr<IDvmDocumentTermIterator> it(view.createDocumentTermIterator(true));
  while (it->hasMore()) {
    IDvmDocumentTerm* term = it->next();
    const int freq = term->getTermFreq();
    EXPECT_GT(term->getXtrCounter(), 0);
    // clearIndex zeroes the concept's counter, while the view's frequency stays as it was.
    term->clearIndex();
    EXPECT_EQ(term->getXtrCounter(), 0);
    EXPECT_EQ(term->getTermFreq(), freq);
  }
  EXPECT_EQ(a->getXtrCounter(), 0);
  EXPECT_EQ(b->getXtrCounter(), 3) << "only the lead term's view was cleared";
}

TEST_F(DocumentViewTest, WithoutSegmentEverythingIsEmpty) {
  // A default view has no segment: id 0, no terms, and iterators that are empty at once.
  DvmDocumentImp empty;
  EXPECT_EQ(empty.getSegmentId(), 0);
  EXPECT_EQ(empty.getNbTerms(), 0u);
  for (bool lead : {false, true}) {
    std::unique_ptr<IDvmDocumentTermIterator> terms(empty.createDocumentTermIterator(lead));
    EXPECT_FALSE(terms->hasMore()) << lead;
  }
  std::unique_ptr<IDvmDocumentRelationsIterator> relations(empty.createDocumentRelationsIterator());
  EXPECT_FALSE(relations->hasMore());
  // The fixture's segment has concepts but no relation, so its relation iterator is empty too.
  std::unique_ptr<IDvmDocumentRelationsIterator> none(view.createDocumentRelationsIterator());
  EXPECT_FALSE(none->hasMore()) << "a segment without relations";
}

TEST_F(DocumentViewTest, Relations) {
  // Relation 7, counted twice in one segment, gives one view with frequency 2.
  DvmIndexedRelation relation(*dico, 7, "tt_alpha_beta", "pattern");
  std::string text, matching;
  Document withRelation;
  withRelation.init(2, "", 0, "", "", 0);
  dico->addSegment(withRelation);
  for (int i = 0; i < 2; ++i) {
    withRelation.addRelationInCurrentSegment(relation, nullptr, text, matching, "");
  }
  withRelation.endCurrentSegment();
  DvmDocumentImp relationView;
  relationView.segment = withRelation.getLastSegment();
  std::unique_ptr<IDvmDocumentRelationsIterator> it(relationView.createDocumentRelationsIterator());
  ASSERT_TRUE(it->hasMore());
  IDvmDocumentRelation* found = it->next();
  EXPECT_EQ(found->getRelationId(), 7);
  EXPECT_EQ(found->getRelationFreq(), 2);
  std::vector<std::pair<int, int>> pairs, expected;
  // The view's element pairs and strings match the ones the relation itself answers.
  found->getRelationElsPairs(pairs);
  relation.getElsPairs(expected);
  EXPECT_EQ(pairs, expected);
  EXPECT_EQ(found->getRelationEls(), relation.getElsString());
  EXPECT_EQ(found->getRelationElsPairsString(), relation.getElsPairsString());
  EXPECT_FALSE(it->hasMore());
}

}  // namespace
