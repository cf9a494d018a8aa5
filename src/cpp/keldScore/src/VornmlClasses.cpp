/*
 * Implements the model's objects. Rules read their term sets lazily, categories are expanded to
 * their ancestors when attached, and chains of sub-rules are freed without recursion. A matched
 * category collects its contributors from the matched rules, concepts and sequences it owns. Each
 * manager gets an object by id and makes it on first request, so repeated requests for one id
 * return the same shared object.
 */
#include "src/cpp/keldScore/src/VornmlClasses.h"

#include <utility>
#include <vector>

#include "src/cpp/keldScore/src/Expressions.h"

namespace PEMB {
namespace kscore {

// Comparing ids rather than pointers makes sets list terms in id order and treat two term objects
// with the same id as one.
bool TermIdLess::operator()(const TermPtr& a, const TermPtr& b) const { return a->id < b->id; }

// Any set already made is discarded, so the next read rebuilds it from the new range alone.
void RuleTerms::Assign(const boost::shared_ptr<const std::vector<TermPtr>>& named, size_t first,
                       size_t end) {
  set_.clear();
  named_ = named;
  first_ = first;
  end_ = end;
}

// The first read, including the one inside insert, copies the range into the set and then drops
// the shared list. Every later read and insert then works on the set only.
TermSet& RuleTerms::Made() const {
  if (named_) {
    for (size_t i = first_; i < end_; ++i) set_.insert((*named_)[i]);
    named_.reset();
  }
  return set_;
}

namespace {

// Follows parent pointers upward. For C under B under A, it appends C, B, A. A second call appends
// the chain again, since nothing here removes duplicates.
void AppendWithAncestors(Category* category, std::vector<Category*>& out) {
  for (Category* c = category; c != nullptr; c = c->parent) out.push_back(c);
}

}  // namespace

Term::Term(int termId, const std::string& termForm)
    : id(termId),
      matched(false),
      type(0),
      occurrences(0),
      occurrencesForRelevance(0),
      form(termForm) {}

void Term::AddCategory(Category* category) { AppendWithAncestors(category, categories); }
void Term::AddDescriptorContainer(DescriptorContainer* container) {
  containers.push_back(container);
}

Type::Type(int typeId) : id(typeId), matched(false), occurrences(0), count(0) {}

void Type::AddCategory(Category* category) { AppendWithAncestors(category, categories); }
void Type::AddDescriptorContainer(DescriptorContainer* container) {
  containers.push_back(container);
}

Concept::Concept(int conceptId) : id(conceptId), matched(false) {}

Rule::Rule(int ruleId) : matched(false), weight(0), id(ruleId) {}

Rule::~Rule() {
  // Nested containers give chains of sub-rules as deep as the nesting.
  std::vector<RulePtr> doomed;
  // Only sub-rules held by this list alone are taken, so sub-rules shared elsewhere stay with
  // their other owners.
  auto take = [&doomed](std::vector<RulePtr>& rules) {
    for (RulePtr& rule : rules) {
      if (rule && rule.use_count() == 1) doomed.push_back(std::move(rule));
    }
  };
  take(subRules);
  // Each taken rule gives up its own sole-owned sub-rules before it is destroyed. Its destructor
  // then meets only null entries, which take skips, so the stack depth stays at one whatever the
  // nesting.
  while (!doomed.empty()) {
    RulePtr rule = std::move(doomed.back());
    doomed.pop_back();
    take(rule->subRules);
  }
}

void Rule::AddCategory(Category* category) { AppendWithAncestors(category, categories); }
void Rule::AddDescriptorContainer(DescriptorContainer* container) {
  containers.push_back(container);
}
void Rule::AddRule(const RulePtr& subRule) { subRules.push_back(subRule); }

DescriptorContainer::DescriptorContainer(int containerId)
    : id(containerId), matched(false), category(nullptr) {}

Category::Category(int categoryId)
    : id(categoryId), matched(false), weight(0), confidence(0), parent(nullptr) {}

void Category::AddMatchedRuleTerms() {
  // The terms of every matched rule are appended, so a term named by two matched rules appears
  // twice.
  for (const RulePtr& rule : rules) {
    if (!rule->matched) continue;
    contributors.insert(contributors.end(), rule->terms.begin(), rule->terms.end());
  }
}

void Category::AddMatchedConceptTerms() {
  for (const ConceptPtr& concept : concepts) {
    if (!concept->matched) continue;
    contributors.insert(contributors.end(), concept->terms.begin(), concept->terms.end());
  }
}

void Category::AddMatchedRelationTerms() {
  for (const SequencePtr& sequence : sequences) {
    if (!sequence->matched) continue;
    contributors.insert(contributors.end(), sequence->terms.begin(), sequence->terms.end());
  }
}

void Category::AddMatchedConcepts() {
  for (const ConceptPtr& concept : concepts) {
    if (concept->matched) contributors.push_back(concept);
  }
}

void Category::AddMatchedRelations() {
  for (const SequencePtr& sequence : sequences) {
    if (sequence->matched) contributors.push_back(sequence);
  }
}

void Category::AddMatchedRules() {
  // Each matched rule is followed by its matched sub-rules, so a rule always precedes its
  // descendants.
  for (const RulePtr& rule : rules) {
    if (!rule->matched) continue;
    contributors.push_back(rule);
    AddMatchedSubRules(*rule);
  }
}

void Category::AddMatchedSubRules(const Rule& rule) {
  // Depth first in order, with a stack: nested containers may run deep.
  std::vector<std::pair<const Rule*, size_t>> pending{{&rule, 0}};
  // Each stack entry pairs a rule with the index of its next sub-rule. For R with matched
  // sub-rules A and B, where A holds a matched A1, the order is A, A1, B. An unmatched sub-rule
  // hides its whole subtree.
  while (!pending.empty()) {
    const Rule& outer = *pending.back().first;
    // Reads the index and advances the stored one in a single step, so a pushed child leaves its
    // parent resuming at the next sibling.
    const size_t next = pending.back().second++;
    if (next == outer.subRules.size()) {
      pending.pop_back();
      continue;
    }
    const RulePtr& sub = outer.subRules[next];
    if (!sub->matched) continue;
    contributors.push_back(sub);
    pending.push_back({sub.get(), 0});
  }
}

// ------------------------------------------------------------ managers

TermPtr TermManager::GetTerm(int id, const std::string& form) {
  // For a new id, operator[] inserts an empty entry, which the next line fills.
  TermPtr& term = terms[id];
  if (!term) term.reset(new Term(id, form));
  return term;
}

TermPtr TermManager::GetTerm(int id) { return GetTerm(id, "empty form"); }

TypePtr TypeManager::GetType(int id) {
  TypePtr& type = types[id];
  if (!type) type.reset(new Type(id));
  return type;
}

ConceptPtr ConceptManager::GetConcept(int id) {
  ConceptPtr& concept = concepts[id];
  if (!concept) concept.reset(new Concept(id));
  return concept;
}

CategoryPtr CategoryManager::GetCategory(int id) {
  CategoryPtr& category = categories[id];
  if (!category) category.reset(new Category(id));
  return category;
}

DescriptorContainerPtr DescriptorContainerManager::GetDescriptorContainer(int id) {
  DescriptorContainerPtr& container = containers[id];
  if (!container) container.reset(new DescriptorContainer(id));
  return container;
}

}  // namespace kscore
}  // namespace PEMB
