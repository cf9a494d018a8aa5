/*
 * Builds a scoring model from a VORNML document at construction and scores one document at a time
 * against it. The constructor extracts terms, types, concepts, sequences and categories into the
 * managers and compiles the rules. It also indexes terms and types by id and precomputes the
 * category and container slots each rule credits. Score first undoes the previous document's marks
 * through the matched* lists. It then matches terms and types, matches relations against
 * sequences, evaluates the rules, sums rule weights into categories and sets their confidence. The
 * result is one reused iterator over matchedCategories_.
 */
#include "src/cpp/keldScore/src/ScoreManager.h"

#include <algorithm>
#include <typeinfo>

#include "common/CException.h"

namespace PEMB {

using kscore::AddSaturated;

// Wraps a boost conversion failure in a CException whose text names the source and target types by
// type_info::name, whose spelling the implementation decides.
CException LexicalCastError(const boost::bad_lexical_cast& error) {
  const std::string text = std::string("lexical_cast error converting \n") + "from [" +
                           error.source_type().name() + "]\n" + "to   [" +
                           error.target_type().name() + "]\n" +
                           "lexical_cast message : " + error.what() + "\n";
  return CException(1, text, "src/cpp/keldScore/src/ScoreManager", 305);
}

// The factor is 1000 plus the integer 1000/total, so short documents raise confidence: weight 3
// with total 200 gives 3 × 1005 = 3015. Any total above 1000 leaves the factor at 1000. A zero
// weight counts as 1, and a zero total uses 1000.
int ConfidenceOf(int weight, int64_t total) {
  const int64_t factor = total != 0 ? 1000 / total + 1000 : 1000;
  return AddSaturated(0, static_cast<int64_t>(weight == 0 ? 1 : weight) * factor);
}

// ------------------------------------------------------------ result views

bool KeldContributorsIterator::hasMore() { return position_ < category_->contributors.size(); }

IContributor* KeldContributorsIterator::next() {
  // One contributor view is reused, so the returned pointer shows only the latest contributor.
  contributor_.Point(category_->contributors[position_++].get());
  return &contributor_;
}

int KeldMatchedCategory::getCategoryId() { return category_->id; }
const std::string& KeldMatchedCategory::getCategoryName() { return category_->name; }
const std::string& KeldMatchedCategory::getCategoryPath() { return category_->path; }
int KeldMatchedCategory::getConfidence() { return category_->confidence; }
const std::string& KeldMatchedCategory::getCode() { return category_->code; }

IContributorsIterator* KeldMatchedCategory::createContributorsIterator() {
  // Fills the category's contributors before the iterator reads them, in this order: rule terms,
  // concept terms, relation terms, concepts, relations, rules. The caller owns the iterator, and
  // ClearMarks empties those contributors at the next Score.
  category_->AddMatchedRuleTerms();
  category_->AddMatchedConceptTerms();
  category_->AddMatchedRelationTerms();
  category_->AddMatchedConcepts();
  category_->AddMatchedRelations();
  category_->AddMatchedRules();
  return new KeldContributorsIterator(category_);
}

// A category without a container counts as not matched by its own descriptors.
bool KeldMatchedCategory::isMatchedByOwnDescriptors() {
  return category_->container ? category_->container->matched : false;
}

bool KeldMatchedCategoriesIterator::hasMore() { return position_ < categories_.size(); }

IMatchedCategory* KeldMatchedCategoriesIterator::next() {
  // One category view is reused, so the pointer returned is valid only until the next call.
  category_.Point(categories_[position_++]);
  return &category_;
}

// ------------------------------------------------------------ manager

template <typename Object>
template <typename Map>
void ScoreManager::IdTable<Object>::Build(const Map& objects) {
  // Slots for ids up to a few times the number of objects, which covers a
  // model numbered from 1; a model of scattered ids uses the hash.
  const size_t bound = std::min<size_t>(objects.size() * 4 + 1024, size_t{1} << 20);
  // With 500 objects the bound is 3024: id 10 goes to a slot, while id 5000 or a negative id goes
  // to others_. slots_ grows only to the largest small id plus one.
  for (const auto& entry : objects) {
    const size_t id = static_cast<size_t>(entry.first);
    if (entry.first >= 0 && id < bound) {
      if (slots_.size() <= id) slots_.resize(id + 1);
      slots_[id] = entry.second.get();
    } else {
      others_.emplace(entry.first, entry.second.get());
    }
  }
}

// An id inside slots_ uses its slot, filling an empty one from make(). Any other id, even a small
// one beyond the slots built, goes through others_, again calling make() on a miss. Only the raw
// pointer of what make() returns is stored.
template <typename Object>
template <typename Make>
Object& ScoreManager::IdTable<Object>::Find(int id, Make make) {
  if (id >= 0 && static_cast<size_t>(id) < slots_.size()) {
    Object*& slot = slots_[static_cast<size_t>(id)];
    if (slot == nullptr) slot = make().get();
    return *slot;
  }
  auto found = others_.find(id);
  if (found == others_.end()) found = others_.emplace(id, make().get()).first;
  return *found->second;
}

namespace {

bool ById(const kscore::Category* a, const kscore::Category* b) { return a->id < b->id; }

}  // namespace

ScoreManager::ScoreManager(VORNML& document, ICallback* callback)
    : document_(document),
      pass_(0),
      rulesEvaluated_(false),
      rulesStale_(false),
      iterator_(nullptr),
      termCount_(0),
      termTotal_(0),
      relationCount_(0),
      relationTotal_(0) {
  // The rules object is made first but compiled only after every Extract below, so the managers it
  // reads are already filled.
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
  termsById_.Build(terms_.terms);
  typesById_.Build(types_.types);
  // Scoring adds terms and types to the model, never sequences.
  for (const auto& entry : sequences_.sequences) sequenceList_.push_back(entry.second.get());
  // Each (category, sequence) pair is kept so that categories matched only by text links can be
  // found after the rules.
  for (const auto& entry : categories_.categories) {
    for (const kscore::SequencePtr& sequence : entry.second->sequences) {
      categorySequences_.push_back({entry.second.get(), sequence.get()});
    }
  }
  BuildCredits();
  // The one iterator lives as long as the manager and reads matchedCategories_ directly.
  iterator_ = new KeldMatchedCategoriesIterator(matchedCategories_);
}

void ScoreManager::BuildCredits() {
  credits_.clear();
  creditedCategories_.clear();
  creditedContainers_.clear();
  categorySlots_.clear();
  containerSlots_.clear();
  std::unordered_map<const void*, int> slots;  // category or container: its slot
  // Categories and containers share one map keyed by address. A new object gets the next index of
  // its table, and an object met again keeps its first slot.
  const auto slotOf = [&slots](auto& table, auto* object) {
    const auto made = slots.emplace(object, static_cast<int>(table.size()));
    if (made.second) table.push_back(object);
    return made.first->second;
  };
  // Every model category gets a slot first, in the map's order; a category reached only through a
  // rule gets a later slot.
  for (const auto& entry : categories_.categories) slotOf(categorySlots_, entry.second.get());
  credits_.reserve(rules_.rules.size());
  for (const kscore::RulePtr& rule : rules_.rules) {
    Credits credits;
    credits.firstCategory = creditedCategories_.size();
    // A rule crediting categories A and B, with slots 0 and 1, appends 0 and 1 to
    // creditedCategories_, and its range is [0, 2).
    for (kscore::Category* category : rule->categories) {
      creditedCategories_.push_back(slotOf(categorySlots_, category));
    }
    credits.endCategory = creditedCategories_.size();
    credits.firstContainer = creditedContainers_.size();
    for (kscore::DescriptorContainer* container : rule->containers) {
      creditedContainers_.push_back(slotOf(containerSlots_, container));
    }
    credits.endContainer = creditedContainers_.size();
    credits_.push_back(credits);
  }
  // pass_ starts at 0, so the first MatchRules runs as pass 1 and finds no slot already touched.
  categoryPass_.assign(categorySlots_.size(), 0);
  categorySums_.assign(categorySlots_.size(), 0);
  containerPass_.assign(containerSlots_.size(), 0);
  pass_ = 0;
}

ScoreManager::~ScoreManager() { delete iterator_; }

IMatchedCategoriesIterator* ScoreManager::Score(IDvmDocumentTermIterator& terms,
                                                IDvmDocumentRelationsIterator& relations) {
  // The rules keep the last document's answers until MatchRules overwrites
  // them: one pass over the rules instead of two.
  ClearMarks();
  // Rules are stale only if an earlier document evaluated them; MatchRules overwrites them and
  // clears the flag.
  rulesStale_ = rulesEvaluated_;
  try {
    ScoreTerms(terms);
    // A document without terms clears the rule results and reads no relations, so no category
    // comes out.
    if (termCount_ == 0) {
      ClearRules();
    } else {
      ScoreRelations(relations);
      // Each matched category once; by id, so results read the same every run.
      // MatchRules lists them in that order already.
      if (!std::is_sorted(matchedCategories_.begin(), matchedCategories_.end(), ById)) {
        std::sort(matchedCategories_.begin(), matchedCategories_.end(), ById);
      }
    }
  } catch (const boost::bad_lexical_cast& error) {
    throw LexicalCastError(error);
  }
  // Rewinding lets every Score hand back the same iterator from the first matched category.
  iterator_->Rewind();
  return iterator_;
}

void ScoreManager::Reset() {
  ClearMarks();
  ClearRules();
}

void ScoreManager::ClearRules() {
  // Rules are walked only when a pass has set them; otherwise they already hold zero.
  if (rulesEvaluated_) {
    for (const kscore::RulePtr& rule : rules_.rules) {
      rule->weight = 0;
      rule->matched = false;
    }
  }
  rulesEvaluated_ = false;
  rulesStale_ = false;
}

void ScoreManager::ClearMarks() {
  // Only the objects listed as matched are undone, so clearing costs the last document's matches
  // rather than the whole model.
  for (kscore::Category* category : matchedCategories_) {
    category->matched = false;
    category->weight = 0;
    category->confidence = 0;
    category->contributors.clear();
  }
  matchedCategories_.clear();
  for (kscore::Type* type : matchedTypes_) {
    type->matched = false;
    type->occurrences = 0;
  }
  matchedTypes_.clear();
  for (kscore::Sequence* sequence : matchedSequences_) sequence->matched = false;
  matchedSequences_.clear();
  for (kscore::Term* term : matchedTerms_) {
    term->matched = false;
    term->occurrences = 0;
  }
  matchedTerms_.clear();
  for (kscore::DescriptorContainer* container : matchedContainers_) container->matched = false;
  matchedContainers_.clear();
}

void ScoreManager::MatchTerm(const IDvmDocumentTerm& documentTerm) {
  const int id = documentTerm.getTermId();
  kscore::Term& term = termsById_.Find(id, [&] { return terms_.GetTerm(id); });
  term.matched = true;
  // A term id met twice in one document adds both frequencies and is listed twice; ClearMarks
  // resets it either way.
  term.occurrences = AddSaturated(term.occurrences, documentTerm.getTermFreq());
  term.occurrencesForRelevance = AddSaturated(term.occurrencesForRelevance, 1);
  matchedTerms_.push_back(&term);
}

void ScoreManager::MatchType(const IDvmDocumentTerm& documentTerm) {
  const int id = documentTerm.getTermTypeId();
  kscore::Type& type = typesById_.Find(id, [&] { return types_.GetType(id); });
  type.matched = true;
  type.occurrences = AddSaturated(type.occurrences, documentTerm.getTermFreq());
  type.count = AddSaturated(type.count, 1);
  matchedTypes_.push_back(&type);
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

// Unlike ScoreTerms, this adds one term without counting it in termCount_ and without clearing its
// index.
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
  // Relations run first because the rules read which sequences they matched.
  MatchRules();

  // The sum is taken in 64 bits so that two large totals cannot overflow an int.
  const int64_t total = static_cast<int64_t>(termTotal_) + relationTotal_;
  for (kscore::Category* category : matchedCategories_) {
    if (category->weight == 0) category->weight = 1;
    category->confidence = ConfidenceOf(category->weight, total);
  }

  // A category that only its text links matched comes without confidence;
  // whether only unmatched categories are searched or all, the same ones
  // come out.
  for (const auto& entry : categorySequences_) {
    // These categories are added after the confidence loop, so this pass gives them none, and a
    // category already matched by rules is left alone.
    kscore::Category* category = entry.first;
    if (!entry.second->matched || category->matched) continue;
    matchedCategories_.push_back(category);
    category->matched = true;
  }
}

void ScoreManager::MatchRelation(const IDvmDocumentRelation& relation) {
  // slots_ is one buffer reused for every relation and refilled each time.
  slots_.clear();
  relation.getRelationElsPairs(slots_);
  relationTotal_ = AddSaturated(relationTotal_, relation.getRelationFreq());
  for (kscore::Sequence* sequence : sequenceList_) {
    // A matched sequence is skipped, so it is listed once however many relations fit it.
    if (sequence->matched || !sequence->Match(slots_)) continue;
    matchedSequences_.push_back(sequence);
  }
}

void ScoreManager::MatchRules() {
  const std::vector<kscore::RulePtr>& rules = rules_.rules;
  // The credits are rebuilt when the number of rules differs from the number they were built for.
  if (credits_.size() != rules.size()) BuildCredits();
  // pass_ numbers the passes, so the pass arrays need no clearing: a slot belongs to this pass
  // when its entry equals pass_. When the counter wraps to zero both arrays are zeroed and
  // counting restarts at 1.
  if (++pass_ == 0) {
    std::fill(categoryPass_.begin(), categoryPass_.end(), 0);
    std::fill(containerPass_.begin(), containerPass_.end(), 0);
    pass_ = 1;
  }
  reachedCategories_.clear();
  evaluator_.Evaluate(rules);
  for (size_t r = 0; r < rules.size(); ++r) {
    kscore::Rule& rule = *rules[r];
    // A rule that Apply rejects credits nothing this pass.
    if (!evaluator_.Apply(r, rule, rulesStale_)) continue;
    const Credits& credits = credits_[r];
    for (size_t i = credits.firstCategory; i < credits.endCategory; ++i) {
      const int slot = creditedCategories_[i];
      // At its first touch in a pass, a category's sum starts from its current weight; every
      // crediting rule then adds its weight.
      if (categoryPass_[slot] != pass_) {
        categoryPass_[slot] = pass_;
        categorySums_[slot] = categorySlots_[slot]->weight;
        reachedCategories_.push_back(slot);
      }
      categorySums_[slot] = AddSaturated(categorySums_[slot], rule.weight);
    }
    for (size_t i = credits.firstContainer; i < credits.endContainer; ++i) {
      const int slot = creditedContainers_[i];
      // A container is credited at most once per pass and listed once for ClearMarks.
      if (containerPass_[slot] == pass_) continue;
      containerPass_[slot] = pass_;
      kscore::DescriptorContainer* container = containerSlots_[slot];
      if (container->matched) continue;
      container->matched = true;
      matchedContainers_.push_back(container);
    }
  }
  // In slot order, which is id order: a walk of every slot when many were
  // reached, else a sort of those.
  if (reachedCategories_.size() * 16 > categorySlots_.size()) {
    reachedCategories_.clear();
    for (size_t slot = 0; slot < categorySlots_.size(); ++slot) {
      if (categoryPass_[slot] == pass_) reachedCategories_.push_back(static_cast<int>(slot));
    }
  } else {
    std::sort(reachedCategories_.begin(), reachedCategories_.end());
  }
  for (int slot : reachedCategories_) {
    kscore::Category* category = categorySlots_[slot];
    // The summed weight is written even for an already matched category, but only a newly matched
    // one is listed.
    category->weight = categorySums_[slot];
    if (category->matched) continue;
    category->matched = true;
    matchedCategories_.push_back(category);
  }
  rulesEvaluated_ = true;
  rulesStale_ = false;
}

}  // namespace PEMB
