#include "src/cpp/keldScore/src/ScoreManager.h"

#include <algorithm>
#include <typeinfo>

#include "common/CException.h"

namespace PEMB {

using kscore::AddSaturated;
using kscore::CategoryPtr;

CException LexicalCastError(const boost::bad_lexical_cast& error) {
  const std::string text = std::string("lexical_cast error converting \n") + "from [" +
                           error.source_type().name() + "]\n" + "to   [" +
                           error.target_type().name() + "]\n" +
                           "lexical_cast message : " + error.what() + "\n";
  return CException(1, text, "src/cpp/keldScore/src/ScoreManager", 305);
}

int ConfidenceOf(int weight, int64_t total) {
  const int64_t factor = total != 0 ? 1000 / total + 1000 : 1000;
  return AddSaturated(0, static_cast<int64_t>(weight == 0 ? 1 : weight) * factor);
}

// ------------------------------------------------------------ result views

bool KeldContributorsIterator::hasMore() { return position_ < category_->contributors.size(); }

IContributor* KeldContributorsIterator::next() {
  contributor_.Point(category_->contributors[position_++].get());
  return &contributor_;
}

int KeldMatchedCategory::getCategoryId() { return category_->id; }
const std::string& KeldMatchedCategory::getCategoryName() { return category_->name; }
const std::string& KeldMatchedCategory::getCategoryPath() { return category_->path; }
int KeldMatchedCategory::getConfidence() { return category_->confidence; }
const std::string& KeldMatchedCategory::getCode() { return category_->code; }

IContributorsIterator* KeldMatchedCategory::createContributorsIterator() {
  category_->AddMatchedRuleTerms();
  category_->AddMatchedConceptTerms();
  category_->AddMatchedRelationTerms();
  category_->AddMatchedConcepts();
  category_->AddMatchedRelations();
  category_->AddMatchedRules();
  return new KeldContributorsIterator(category_);
}

bool KeldMatchedCategory::isMatchedByOwnDescriptors() {
  return category_->container ? category_->container->matched : false;
}

bool KeldMatchedCategoriesIterator::hasMore() { return position_ < categories_.size(); }

IMatchedCategory* KeldMatchedCategoriesIterator::next() {
  category_.Point(categories_[position_++].get());
  return &category_;
}

// ------------------------------------------------------------ manager

ScoreManager::ScoreManager(VORNML& document, ICallback* callback)
    : document_(document),
      searchAllContributors_(true),
      iterator_(nullptr),
      termCount_(0),
      termTotal_(0),
      relationCount_(0),
      relationTotal_(0) {
  kscore::CodedRules rules(document_, terms_, types_, sequences_, rules_, categories_, containers_,
                           callback);
  kscore::VornmlTerms(document_, terms_).Extract();
  kscore::VornmlTypes(document_, terms_, types_).Extract();
  kscore::VornmlConcepts(document_, terms_, concepts_).Extract();
  kscore::VornmlSequences().Extract();
  kscore::VornmlCategories(document_, categories_, containers_, terms_, types_, concepts_)
      .Extract();
  // A rule naming an id beyond int fails its conversion while the rules are
  // compiled, as it would while scoring: the same exception either way.
  try {
    rules.GetRules();
  } catch (const boost::bad_lexical_cast& error) {
    throw LexicalCastError(error);
  }
  iterator_ = new KeldMatchedCategoriesIterator(matchedCategories_);
}

ScoreManager::~ScoreManager() { delete iterator_; }

IMatchedCategoriesIterator* ScoreManager::Score(IDvmDocumentTermIterator& terms,
                                                IDvmDocumentRelationsIterator& relations) {
  Reset();
  try {
    ScoreTerms(terms);
    if (termCount_ > 0) {
      ScoreRelations(relations);
      // Each matched category once; by id, so results read the same every run.
      std::sort(matchedCategories_.begin(), matchedCategories_.end(),
                [](const CategoryPtr& a, const CategoryPtr& b) { return a->id < b->id; });
      matchedCategories_.erase(std::unique(matchedCategories_.begin(), matchedCategories_.end()),
                               matchedCategories_.end());
    }
  } catch (const boost::bad_lexical_cast& error) {
    throw LexicalCastError(error);
  }
  iterator_->Rewind();
  return iterator_;
}

void ScoreManager::Reset() {
  matchedCategories_.clear();
  for (const kscore::RulePtr& rule : rules_.rules) {
    rule->weight = 0;
    rule->matched = false;
  }
  for (const auto& entry : types_.types) {
    entry.second->matched = false;
    entry.second->occurrences = 0;
  }
  for (const auto& entry : sequences_.sequences) entry.second->matched = false;
  for (const kscore::TermPtr& term : matchedTerms_) {
    term->matched = false;
    term->occurrences = 0;
  }
  matchedTerms_.clear();
  categories_.Reset();
  containers_.Reset();
}

void ScoreManager::MatchTerm(const IDvmDocumentTerm& documentTerm) {
  kscore::TermPtr term = terms_.GetTerm(documentTerm.getTermId());
  term->matched = true;
  term->occurrences = AddSaturated(term->occurrences, documentTerm.getTermFreq());
  term->occurrencesForRelevance = AddSaturated(term->occurrencesForRelevance, 1);
  matchedTerms_.insert(term);
}

void ScoreManager::MatchType(const IDvmDocumentTerm& documentTerm) {
  kscore::TypePtr type = types_.GetType(documentTerm.getTermTypeId());
  type->matched = true;
  type->occurrences = AddSaturated(type->occurrences, documentTerm.getTermFreq());
  type->count = AddSaturated(type->count, 1);
}

void ScoreManager::ScoreTerms(IDvmDocumentTermIterator& terms) {
  termCount_ = 0;
  termTotal_ = 0;
  while (terms.hasMore()) {
    IDvmDocumentTerm* term = terms.next();
    ++termCount_;
    termTotal_ = AddSaturated(termTotal_, term->getTermFreq());
    MatchTerm(*term);
    MatchType(*term);
    term->clearIndex();
  }
}

void ScoreManager::Match(const IDvmDocumentTerm& term) {
  termTotal_ = AddSaturated(termTotal_, term.getTermFreq());
  MatchTerm(term);
  MatchType(term);
}

void ScoreManager::ScoreRelations(IDvmDocumentRelationsIterator& relations) {
  relationCount_ = 0;
  relationTotal_ = 0;
  while (relations.hasMore()) {
    ++relationCount_;
    MatchRelation(*relations.next());
  }
  MatchRules();

  const int64_t total = static_cast<int64_t>(termTotal_) + relationTotal_;
  for (const CategoryPtr& category : matchedCategories_) {
    if (category->weight == 0) category->weight = 1;
    category->confidence = ConfidenceOf(category->weight, total);
  }

  for (const CategoryPtr& category : categories_.Categories(!searchAllContributors_)) {
    for (const kscore::SequencePtr& sequence : category->sequences) {
      if (!sequence->matched) continue;
      matchedCategories_.push_back(category);
      category->matched = true;
    }
  }
}

void ScoreManager::MatchRelation(const IDvmDocumentRelation& relation) {
  kscore::Slots slots;
  relation.getRelationElsPairs(slots);
  relationTotal_ = AddSaturated(relationTotal_, relation.getRelationFreq());
  for (const auto& entry : sequences_.sequences) {
    if (!entry.second->matched) entry.second->Match(slots);
  }
}

void ScoreManager::MatchRules() {
  for (const kscore::RulePtr& rule : rules_.rules) {
    rule->matched = rule->expression->Evaluate(rule->weight);
  }
  for (const kscore::RulePtr& rule : rules_.rules) {
    if (!rule->matched) continue;
    for (kscore::Category* category : rule->categories) {
      matchedCategories_.push_back(category->shared_from_this());
      category->weight = AddSaturated(category->weight, rule->weight);
      category->matched = true;
    }
    for (kscore::DescriptorContainer* container : rule->containers) container->matched = true;
  }
}

}  // namespace PEMB
