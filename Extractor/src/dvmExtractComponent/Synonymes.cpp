// The rule table of grouping and the substitution pass.
#include "Extractor/src/dvmExtractComponent/Synonymes.h"

#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Extractor/src/dvmExtractComponent/DvmConcept.h"
#include "Extractor/src/dvmExtractComponent/DvmDico.h"
#include "Extractor/src/dvmExtractComponent/IDvmExtract.h"
#include "Extractor/src/dvmResource/IDvmResource.h"

namespace PEMB {

// ------------------------------------------------------------ AppliedSyno

void AppliedSyno::add(const std::string& source, const std::string& target, int position) {
  DvmConcept concept(dictionary_, 0, target, 1);
  add(source, concept.getNbTokens(), position);
}

void AppliedSyno::add(const std::string& source, int tokens, int position) {
  if (tokens > 0) applied_.push_back(Application{source, position, tokens});
}

bool AppliedSyno::isAlreadyApplied(const std::string& source, int position) const {
  for (const Application& application : applied_) {
    if (position >= application.first && position - application.first < application.count &&
        application.source == source) {
      return true;
    }
  }
  return false;
}

// ------------------------------------------------------------ Synonymes

Synonymes::~Synonymes() { clean(); }

void Synonymes::init(DvmDico& dictionary) {
  clean();
  dictionary_ = &dictionary;
  table_ = new SynoTable(dictionary);
}

void Synonymes::clean() {
  delete table_;
  table_ = nullptr;
}

int Synonymes::addRule(const char* line) {
  if (table_ == nullptr || line == nullptr) return -1;
  return table_->addTerm(dictionary_->getProject().isHyphenSensitive(), line) < 0 ? -1 : 0;
}

void Synonymes::toString(std::ostream& out) const {
  if (table_ != nullptr) table_->toString(out, 0);
}

int Synonymes::subtitute(const std::string& form, std::string& out, AppliedSyno& applied,
                         bool* fullySubstituted, bool) {
  out.clear();
  if (table_ == nullptr) {
    out = form;
    return 0;
  }
  anchored_.assign("^ ");
  const bool escaped = appendEscapedDollarAtEnd(form, anchored_);
  anchored_ += " $";
  // Every work string of the pass is a tail of the anchored form, and the
  // words of a tail (delimiters being words of their own) are a tail of the
  // form's words, so the words are cut once and the pass walks them.
  work_.init(*dictionary_, 0, anchored_, 1);
  std::vector<DvmWord>& words = words_;
  words.clear();
  work_.createWordsList(words, true, true, false);
  int count = 0;
  int position = 0;
  SynoTable::WordIterator start = words.begin();
  while (start != words.end()) {
    SynoTable::WordIterator word = start;
    const SynoTable* rule = table_->find(work_, word, words.end());
    if (rule != nullptr && fullySubstituted != nullptr &&
        ((position == 0 && word == words.end()) || (position == 1 && rule->getTarget() == form))) {
      *fullySubstituted = true;
    }
    // The search also passes the blanks after a match; the last matched word
    // is the one before them. A rule that consumed no word would never
    // shorten the work.
    SynoTable::WordIterator lastMatched = word;
    while (lastMatched != start && isOnly(std::prev(lastMatched)->form(), ' ')) --lastMatched;
    if (word != start && isOnly(std::prev(word)->form(), ' ')) --word;
    if (rule != nullptr && lastMatched != start &&
        !applied.isAlreadyApplied(rule->getSource(), position) &&
        !isOnly(std::prev(lastMatched)->form(), '-')) {
      applied.add(rule->getSource(), rule->getTargetTokens(), position);
      ++count;
      if (isOnly(start->form(), ' ')) out += ' ';
      out += rule->getTarget();
      start = word;
      continue;
    }
    int n = 1;
    if (rule != nullptr) {
      for (char c : rule->getSource()) n += c == ' ' ? 1 : 0;
    }
    // Up to the n-th delimiter after the first character: a delimiter is a
    // one-character word, and the first word starts at that character.
    SynoTable::WordIterator cut = start;
    for (++cut; cut != words.end(); ++cut) {
      if ((isOnly(cut->form(), ' ') || isOnly(cut->form(), '\'')) && --n == 0) break;
    }
    if (cut != words.end()) ++cut;
    for (; start != cut; ++start) out += start->form();
    ++position;
  }
  if (out.compare(0, 2, "^ ") == 0) out.erase(0, 2);
  if (out.size() >= 2 && out.compare(out.size() - 2, 2, " $") == 0) out.erase(out.size() - 2);
  // The escape only kept the dollar from reading as the end anchor.
  if (escaped) unescapeDollarAtEnd(out);
  return count;
}

int Synonymes::loadNoLingEntities(DvmDico& dictionary) {
  IDvmProject& project = dictionary.getProject();
  if (!project.getResource()->getExtractNonLingEntities() || table_ == nullptr) return 0;
  std::unique_ptr<IDvmConceptIterator> concepts(dictionary.createConceptIterator(false));
  std::string normalised;
  while (concepts && concepts->hasMore()) {
    DvmConcept* concept = concepts->next();
    normalised.clear();
    concept->getNonLingNormalizedForm(normalised);
    if (normalised.empty()) continue;
    table_->addTerm(project.isHyphenSensitive(),
                    "!" + escapeDollarAtEnd(concept->getPreferedSurface()), normalised, true);
  }
  return 0;
}

}  // namespace PEMB
