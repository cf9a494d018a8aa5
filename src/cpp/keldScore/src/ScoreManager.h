// Scoring one indexed document against the compiled category model, and the
// views of the result.
//
// PEMB::ScoreManager builds the model from a text model once (VornmlInterface.h)
// and, for every document, marks the model's terms, types and text-link
// sequences that the document's lead terms and relations hold, evaluates
// every rule, credits the weight of each true rule to the categories that
// own it (the category it was written for and its ancestors) and gives each
// matched category a confidence: weight x (1000 / (term total + relation
// total) + 1000), or weight x 1000 when that total is 0, a weight of 0
// counting as 1, held within the int range.
//
// Ownership: the manager owns the model and one matched-categories iterator
// that every Score rewinds and returns; the matched categories and their
// contributor lists are views on the manager's state, valid until the next
// Score. The document the manager was made from is the caller's and
// outlives it.
//
// Cost: a document costs its own terms and relations plus one pass over the
// rules (RuleEvaluator, Expressions.h); the reset before it clears only what
// the steps below set for the last document (they note each object they
// mark), not the whole model. The model's objects are never removed while
// the manager lives: it keeps plain pointers to them. The sequences, and
// which of them each category owns, are read when the model is built
// (scoring makes terms and types, never sequences); what each rule credits
// (its categories and containers) is read then, and again when the rule
// list changes size.
//
// Depth: building, scoring and freeing the model use stacks on the heap
// (VornmlInterface.h, Expressions.h), so a host may score on a thread with a
// small stack, whatever the length of a rule or the nesting of a model.
//
// Errors: a model whose categories nest too deep is refused
// (VornmlInterface.h). A boost::bad_lexical_cast that escapes scoring becomes
// PEMB::CException 1 with the cast's four-line text; other exceptions pass
// unchanged.
//
// Thread-safety: none.
#ifndef PEMB_KELDSCORE_SCOREMANAGER_H_
#define PEMB_KELDSCORE_SCOREMANAGER_H_

#include <boost/lexical_cast.hpp>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Extractor/src/dvmExtractComponent/IDvmDocument.h"
#include "common/CException.h"
#include "common/ICallback.h"
#include "src/cpp/keldScore/src/Expressions.h"
#include "src/cpp/keldScore/src/ModelScorer.h"
#include "src/cpp/keldScore/src/VornmlClasses.h"
#include "src/cpp/keldScore/src/VornmlInterface.h"
#include "vornml/src/VORNML.h"

namespace PEMB {

class KeldContributor : public IContributor {
 public:
  KeldContributor() : contributor_(nullptr) {}
  void Point(IContributor* contributor) { contributor_ = contributor; }
  int getObjectType() const override { return contributor_->getObjectType(); }
  int getId() const override { return contributor_->getId(); }
  const std::string& getForm() const override { return contributor_->getForm(); }
  float getContribution() const override { return contributor_->getContribution(); }
  int getType() const override { return contributor_->getType(); }
  int getOccurrences() const override { return contributor_->getOccurrences(); }

 private:
  IContributor* contributor_;
};

class KeldContributorsIterator : public IContributorsIterator {
 public:
  explicit KeldContributorsIterator(kscore::Category* category)
      : position_(0), category_(category) {}
  // Walks the category's list up to its current end.
  bool hasMore() override;
  IContributor* next() override;

 private:
  size_t position_;
  kscore::Category* category_;
  KeldContributor contributor_;
};

class KeldMatchedCategory : public IMatchedCategory {
 public:
  KeldMatchedCategory() : category_(nullptr) {}
  void Point(kscore::Category* category) { category_ = category; }
  int getCategoryId() override;
  const std::string& getCategoryName() override;
  const std::string& getCategoryPath() override;
  int getConfidence() override;
  const std::string& getCode() override;
  IContributorsIterator* createContributorsIterator() override;
  bool isMatchedByOwnDescriptors() override;

 private:
  kscore::Category* category_;
};

class KeldMatchedCategoriesIterator : public IMatchedCategoriesIterator {
 public:
  explicit KeldMatchedCategoriesIterator(std::vector<kscore::Category*>& categories)
      : categories_(categories), position_(0) {}
  void Rewind() { position_ = 0; }
  bool hasMore() override;
  IMatchedCategory* next() override;

 private:
  std::vector<kscore::Category*>& categories_;
  size_t position_;
  KeldMatchedCategory category_;
};

class ScoreManager {
 public:
  // Builds the model from the document; `callback`, when given, receives
  // the warnings of the build and outlives the manager.
  explicit ScoreManager(VORNML& document, ICallback* callback = nullptr);
  ~ScoreManager();
  ScoreManager(const ScoreManager&) = delete;
  ScoreManager& operator=(const ScoreManager&) = delete;

  // Scores one document; the result lists each matched category once.
  IMatchedCategoriesIterator* Score(IDvmDocumentTermIterator& terms,
                                    IDvmDocumentRelationsIterator& relations);

  // The steps of Score. Reset clears what the other steps set since the
  // last Reset; flags set by hand on the model stay as they are.
  void Reset();
  void MatchTerm(const IDvmDocumentTerm& term);
  void MatchType(const IDvmDocumentTerm& term);
  void ScoreRelations(IDvmDocumentRelationsIterator& relations);
  void MatchRelation(const IDvmDocumentRelation& relation);
  void MatchRules();
  // The term loop of Score on its own; Match without counting the term.
  void ScoreTerms(IDvmDocumentTermIterator& terms);
  void Match(const IDvmDocumentTerm& term);

  // The model, for tests and the benchmark.
  kscore::TermManager& Terms() { return terms_; }
  kscore::TypeManager& Types() { return types_; }
  kscore::CategoryManager& Categories() { return categories_; }
  kscore::RuleManager& Rules() { return rules_; }
  kscore::SequenceManager& Sequences() { return sequences_; }

 private:
  // Reset in two: the rules, and everything else.
  void ClearRules();
  void ClearMarks();
  // Slots every rule's categories and containers (below).
  void BuildCredits();

  VORNML& document_;
  kscore::TypeManager types_;
  kscore::TermManager terms_;
  kscore::ConceptManager concepts_;
  kscore::SequenceManager sequences_;
  kscore::CategoryManager categories_;
  kscore::DescriptorContainerManager containers_;
  kscore::RuleManager rules_;
  kscore::RuleEvaluator evaluator_;
  // Model objects found by id without a walk of their map: ids from 0 to a
  // bound that the model's own ids set by slot, the others by hash; an
  // object made while scoring joins them.
  template <typename Object>
  class IdTable {
   public:
    template <typename Map>
    void Build(const Map& objects);
    // `make()` gives the model's object of that id, made when missing.
    template <typename Make>
    Object& Find(int id, Make make);

   private:
    std::vector<Object*> slots_;
    std::unordered_map<int, Object*> others_;
  };
  IdTable<kscore::Term> termsById_;
  IdTable<kscore::Type> typesById_;
  // Every sequence, and each category's own sequences in category id order.
  std::vector<kscore::Sequence*> sequenceList_;
  std::vector<std::pair<kscore::Category*, kscore::Sequence*>> categorySequences_;
  // What the steps marked since the last Reset; terms and types may repeat.
  std::vector<kscore::Category*> matchedCategories_;  // each once
  std::vector<kscore::Term*> matchedTerms_;
  std::vector<kscore::Type*> matchedTypes_;
  std::vector<kscore::Sequence*> matchedSequences_;
  std::vector<kscore::DescriptorContainer*> matchedContainers_;
  // Each rule's categories and containers as slots of dense tables, so that
  // crediting a true rule reads each model object once per document, not
  // once per rule; categories take slots in id order. Built with the model
  // and again when the rule list changes size.
  struct Credits {
    size_t firstCategory, endCategory, firstContainer, endContainer;
  };
  std::vector<Credits> credits_;  // one per rule, in list order
  std::vector<int> creditedCategories_;
  std::vector<int> creditedContainers_;
  std::vector<kscore::Category*> categorySlots_;
  std::vector<kscore::DescriptorContainer*> containerSlots_;
  // Per slot: the MatchRules that last reached it, and the category's sum.
  std::vector<uint32_t> categoryPass_;
  std::vector<uint32_t> containerPass_;
  std::vector<int> categorySums_;
  std::vector<int> reachedCategories_;
  uint32_t pass_;
  bool rulesEvaluated_;  // since the last ClearRules
  bool rulesStale_;      // the rules hold an earlier document's answers
  kscore::Slots slots_;  // of the relation being matched
  KeldMatchedCategoriesIterator* iterator_;
  int termCount_;
  int termTotal_;
  int relationCount_;
  int relationTotal_;
};

// The confidence of a category of that weight (0 counting as 1) in a
// document whose term and relation totals add up to `total`.
int ConfidenceOf(int weight, int64_t total);

// The exception that a failed id conversion of scoring becomes.
CException LexicalCastError(const boost::bad_lexical_cast& error);

}  // namespace PEMB

#endif  // PEMB_KELDSCORE_SCOREMANAGER_H_
