/*
 * Holds the text-link tables built from a linguistic resource and runs the compiled pattern sets
 * over prepared sentences. These tables are the type-name and macro-name rewrites, the macros, the
 * variables with their words and tags, the sets, and the pseudo-term types. initFromResource fills
 * them in a fixed order; init then sets up each set and, when variables have words, builds an
 * inner matcher whose single pattern is the alternation of all those words. Matching takes two
 * steps: prepare copies or takes a sentence's tokens, marks tagged tokens as variables and merges
 * the word runs the inner matcher finds into single variable tokens; getMatches then runs every
 * set and records, for each hit, the tokens each pattern part covered.
 */
#include "Extractor/src/patterns/PtnMatcher.h"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <memory>

#include "Extractor/src/dvmExtractComponent/DvmDico.h"
#include "Extractor/src/dvmExtractComponent/IDvmRepository.h"
#include "Extractor/src/dvmProjectComponent/IDvmProject.h"
#include "Extractor/src/dvmResource/IDvmResource.h"
#include "Extractor/src/patterns/PtnMatch.h"
#include "Extractor/src/patterns/PtnSet.h"
#include "Extractor/src/patterns/Sentence.h"
#include "Extractor/src/patterns/Variable.h"
#include "common/CMessage.h"
#include "common/ICallback.h"
#include "common/StringUtil.h"
#include "common/XMLCharData.h"

namespace PEMB {

namespace {

// Blanks and hyphens become underscores, so "New York" gives "New_York".
std::string underscored(const std::string& name) {
  std::string out = name;
  for (char& c : out) {
    if (c == ' ' || c == '-') c = '_';
  }
  return out;
}

// Only one leading '$' is dropped. The result views the caller's string, which must outlive it.
std::string_view withoutDollar(std::string_view name) {
  if (!name.empty() && name[0] == '$') name.remove_prefix(1);
  return name;
}

}  // namespace

PtnMatcher::PtnMatcher() = default;

PtnMatcher::~PtnMatcher() { clear(); }

// The sets, the inner matcher and the variables are owned and deleted here. Both flags are reset,
// so the next run of the sets sets up again lazily.
void PtnMatcher::clear() {
  for (auto& set : sets_) delete set.second;
  sets_.clear();
  delete wordMatcher_;
  wordMatcher_ = nullptr;
  wordTable_.clear();
  for (auto& variable : variables_) delete variable.second;
  variables_.clear();
  macroRewrites_.clear();
  typeRewrites_.clear();
  macroBack_.clear();
  typeBack_.clear();
  macros_.clear();
  tags_.clear();
  tagNames_.clear();
  pseudoTermTypes_.clear();
  reportedUncompiled_.clear();
  lastError_.clear();
  initialised_ = false;
  initTried_ = false;
}

void PtnMatcher::addTypeName(const std::string& name) {
  const std::string rewritten = underscored(name);
  if (rewritten == name) return;
  typeRewrites_.emplace(name, rewritten);
  typeBack_.emplace(rewritten, name);
}

// The macro's text is rewritten while it is built, using the rewrite tables as they stand at that
// moment. That is why type names must be added first; this macro's own underscored form is entered
// only afterwards.
void PtnMatcher::addMacro(const std::string& name, const std::string& value, int typeId) {
  macros_.emplace(name, Macro(*this, name, value, typeId));
  const std::string rewritten = underscored(name);
  if (rewritten != name) {
    macroRewrites_.emplace(name, rewritten);
    macroBack_.emplace(rewritten, name);
  }
}

Macro* PtnMatcher::findMacro(const std::string& name) { return lookUpMacro(name); }

// Returns null when neither the name nor its underscored form is known.
Macro* PtnMatcher::lookUpMacro(std::string_view name) {
  auto it = macros_.find(name);
  if (it != macros_.end()) return &it->second;
  // References are rewritten to the underscored name; the table keeps the
  // name as supplied.
  auto back = macroBack_.find(name);
  if (back == macroBack_.end()) return nullptr;
  it = macros_.find(back->second);
  return it != macros_.end() ? &it->second : nullptr;
}

// Gives the macro's fully expanded value. Names are looked up alike with or without a leading "$",
// and an empty name or a "$" alone is no macro.
bool PtnMatcher::isMacro(const std::string& name, std::string& out) {
  const std::string_view key = withoutDollar(name);
  if (key.empty()) return false;
  Macro* macro = lookUpMacro(key);
  if (macro == nullptr) return false;
  out = macro->getExpansedValue();
  return true;
}

// Returns 0 for an empty name, -1 for a name that is no macro, and the macro's type otherwise.
int PtnMatcher::getMacroTypeId(const std::string& name) const {
  // Asked for every part of every hit: the name is not copied.
  const std::string_view key = withoutDollar(name);
  if (key.empty()) return 0;
  Macro* macro = const_cast<PtnMatcher*>(this)->lookUpMacro(key);
  return macro != nullptr ? macro->getTypeId() : -1;
}

bool PtnMatcher::isVariable(const std::string& name) const {
  return variables_.count(std::string(withoutDollar(name))) != 0;
}

// The lookup is an exact match on the form; PtnMatch lower-cases terms before asking.
int PtnMatcher::getPseudoTermType(const std::string& form) const {
  auto it = pseudoTermTypes_.find(form);
  return it != pseudoTermTypes_.end() ? it->second : -1;
}

const char* PtnMatcher::getSentenceDelimiter() const {
  return settings_.getValueString("general", "sentenceDelimiter");
}

const char* PtnMatcher::getTokenDelimiter() const {
  return settings_.getValueString("general", "tokenDelimiter");
}

// Only the first character counts: a value starting with O, Y, o or y means case-sensitive, and no
// setting at all means not case-sensitive.
bool PtnMatcher::isCaseSensitive() const {
  const char* value = settings_.getValueString("general", "caseSensitive");
  if (value == nullptr) return false;
  return *value == 'O' || *value == 'Y' || *value == 'o' || *value == 'y';
}

void PtnMatcher::toLower(std::string& text) { xt::StringUtil::tolower(text); }

// The warning is dropped when there is no resource or when the resource has no process callback.
void PtnMatcher::warn(const std::string& text) const {
  ICallback* callback = resource_ != nullptr ? resource_->getProcessCallback() : nullptr;
  if (callback != nullptr) {
    callback->reportMessage(CMessage(0, CMessage::MSG_WARNING, text, "windows-1252"));
  }
}

// Builds a one-pattern set named "set 0", with set and pattern id 0, replacing any set of that
// name. The set gets as many threads as the resource, or one thread without a resource. It always
// returns 0 and sets nothing up; runSets does that on first use.
int PtnMatcher::createSimplePattern(IDvmResource* resource, const std::string& name,
                                    const std::string& value) {
  const int threads = resource != nullptr ? resource->getNbThreads() : 1;
  PtnSet* set = new PtnSet(0, "set 0", threads);
  Pattern pattern(0, *this, *set, name, value);
  set->addPattern(name, pattern);
  auto inserted = sets_.emplace("set 0", set);
  if (!inserted.second) {
    delete inserted.first->second;
    inserted.first->second = set;
  }
  return 0;
}

// ------------------------------------------------------------ set-up

namespace {

// Walks the variable map in key order; it must not be used after the map changes.
class VariableIteratorImp : public IVariableIterator {
 public:
  explicit VariableIteratorImp(const std::map<std::string, Variable*>& variables)
      : position_(variables.begin()), end_(variables.end()) {}
  bool hasMore() override { return position_ != end_; }
  Variable* next() override { return (position_++)->second; }

 private:
  std::map<std::string, Variable*>::const_iterator position_;
  std::map<std::string, Variable*>::const_iterator end_;
};

// Wraps an iterator made by the resource so it is deleted at the end of its scope. A null iterator
// gives an empty pointer, which the if-initialisers below skip.
template <class Iterator>
std::unique_ptr<Iterator> owned(Iterator* iterator) {
  return std::unique_ptr<Iterator>(iterator);
}

}  // namespace

// Returns a new iterator, which the caller deletes.
IVariableIterator* PtnMatcher::getVariables() { return new VariableIteratorImp(variables_); }

int PtnMatcher::initFromResource(IDvmResource* resource, DvmDico* dictionary, bool checkMode) {
  // A second set-up starts afresh: tables added to the first would keep
  // patterns and variables the resource no longer holds.
  clear();
  resource_ = resource;
  dictionary_ = dictionary;
  // Without a resource, only init runs, over the empty tables that clear() left.
  if (resource == nullptr) return init(checkMode);
  // Type names are looked up below; the table is filled once per resource.
  resource->initTypeInfo();

  // Type names come first because every macro and pattern text is rewritten once, when it is
  // built, with the rewrite tables present at that moment.
  if (auto types = owned(resource->createTypeIterator())) {
    while (types->hasMore()) addTypeName(types->next()->getName());
  }

  // Macros come before sets for the same reason: the macro-name rewrites must exist when pattern
  // texts are built.
  if (auto macros = owned(resource->createTlaMacrosIterator())) {
    while (macros->hasMore()) {
      IDvmResourceTlaMacro* item = macros->next();
      addMacro(item->getName(), item->getValue(), item->getTypeId());
    }
  }

  if (auto items = owned(resource->createTlaVariablesIterator())) {
    while (items->hasMore()) {
      IDvmResourceTlaVariable* item = items->next();
      std::unique_ptr<Variable> variable(new Variable(item->getName().c_str()));
      if (auto words = owned(item->createListWordsIterator())) {
        while (words->hasMore()) variable->addWords(words->next().c_str());
      }
      // A variable named like a type that holds a blank or a hyphen is keyed by the underscored
      // form, as pattern texts write it.
      auto rewrite = typeRewrites_.find(item->getName());
      const std::string key = rewrite != typeRewrites_.end() ? rewrite->second : item->getName();
      // Ids of -1 are skipped. The last remaining id becomes the variable's tag type, and each id
      // maps to this key unless an earlier variable already took it.
      if (auto ids = owned(item->createListTypesIterator())) {
        while (ids->hasMore()) {
          const int id = ids->next();
          if (id == -1) continue;
          variable->setTagType(id);
          tags_.emplace(id, key);
        }
      }
      // A later variable with the same key is deleted and the first one stays; the tag entries it
      // made above remain.
      if (variables_.emplace(key, variable.get()).second) variable.release();
    }
  }

  // Pattern ids run from 1 across all sets in resource order, while set ids count from 1 over new
  // sets only.
  if (auto items = owned(resource->createTlaSetsIterator())) {
    int patternId = 1;
    int setId = 1;
    PtnSet* current = nullptr;
    // A new set is entered once it has patterns; a known one is there.
    auto enter = [this](PtnSet*& set) {
      if (set != nullptr && sets_.count(set->getName()) == 0) {
        if (set->getNbPatterns() > 0) {
          sets_.emplace(set->getName(), set);
        } else {
          delete set;
        }
      }
      set = nullptr;
    };
    while (items->hasMore()) {
      IDvmResourceTlaSet* item = items->next();
      const std::string name = item->getName();
      enter(current);
      // An item whose name is already known keeps adding to that set, so items that share a name
      // feed one set.
      auto known = sets_.find(name);
      current = known != sets_.end() ? known->second
                                     : new PtnSet(setId++, name, resource->getNbThreads());
      auto patterns = owned(item->createTlaPatternsIterator());
      while (patterns && patterns->hasMore()) {
        IDvmResourceTlaPattern* entry = patterns->next();
        Pattern pattern(patternId++, *this, *current, entry->getName(), entry->getValue());
        // Outputs are added before the pattern is handed to the set, which keeps its own pattern.
        if (auto outputs = owned(entry->createTlaPatternOutputsIterator())) {
          while (outputs->hasMore()) pattern.addOutput(E_OUTPUTFMT_OUTPUT, outputs->next());
        }
        if (auto outputs = owned(entry->createTlaPatternOutputDicsIterator())) {
          while (outputs->hasMore()) pattern.addOutput(E_OUTPUTFMT_OUTPUTDIC, outputs->next());
        }
        current->addPattern(entry->getOrderName(), pattern);
      }
    }
    enter(current);
  }

  // Every "$name" used by the sets' patterns is checked against types, variables and macros. A
  // type of that name, found by its supplied name through the back table, gets a variable if none
  // exists and ties its id to the name. A variable with a tag type ties that type instead. Any
  // other name that is no macro, except "SEP", draws a warning.
  std::set<std::string> names;
  for (auto& set : sets_) set.second->getVariableList(names);
  for (const std::string& name : names) {
    auto back = typeBack_.find(name);
    const std::string typeName = back != typeBack_.end() ? back->second : name;
    const int typeId = resource->getUniqTypeIdByName(typeName);
    auto variable = variables_.find(name);
    std::string expansion;
    if (typeId != -1) {
      if (variable == variables_.end()) {
        Variable* made = new Variable(name.c_str());
        made->setTagType(typeId);
        variables_.emplace(name, made);
      }
      tags_.emplace(typeId, name);
    } else if (variable != variables_.end() && variable->second->getTagType() != -1) {
      tags_.emplace(variable->second->getTagType(), name);
    } else if (!isMacro(name, expansion) && name != "SEP") {
      warn("TLA macro/variable \"" + name + "\" is not defined");
    }
  }

  // When no variable has a tag, every type of the resource that has an id is named by its own type
  // name.
  if (tags_.empty()) {
    if (auto types = owned(resource->createTypeIterator())) {
      while (types->hasMore()) {
        IDvmResourceType* type = types->next();
        if (type->getId() != -1) tags_.emplace(type->getId(), type->getName());
      }
    }
  }

  // Pseudo terms of the project's input repository are entered both here, for getPseudoTermType,
  // and in the dictionary; each one is reported when details are asked for.
  if (dictionary != nullptr) {
    IDvmRepository* repository = dictionary->getProject().getInputRepository();
    if (repository != nullptr) {
      ICallback& callback = dictionary->getProject().getProcessCallback();
      auto terms = owned(repository->createRepositoryPseudoTermsIterator());
      while (terms && terms->hasMore()) {
        IRepositoryTerm* term = terms->next();
        const std::string form = term->getForm();
        if (callback.sendDetails) {
          callback.reportMessage(CMessage(0, CMessage::MSG_DETAIL,
                                          "load pseudo term from input repository: (" +
                                              std::to_string(term->getId()) + ", " +
                                              std::to_string(term->getTypeId()) + ", " + form + ")",
                                          "windows-1252"));
        }
        pseudoTermTypes_.emplace(form, term->getTypeId());
        dictionary->addPseudoTerm(form, term->getTypeId(), static_cast<unsigned>(term->getId()));
      }
    }
  }
  return init(checkMode);
}

int PtnMatcher::init(bool checkMode) {
  // This is set first, so runSets does not retry a failing set-up for every sentence.
  initTried_ = true;
  wordTable_.clear();
  // The word table is rebuilt from the current variables: each term, cleaned the way the
  // word-pattern engine writes it, maps to its variable.
  for (auto& entry : variables_) {
    auto terms = owned(entry.second->getTerms());
    while (terms->hasMore()) {
      std::string cleaned;
      cleanTermForRexo(terms->next(), cleaned);
      wordTable_.emplace(cleaned, entry.second);
    }
  }
  for (auto& set : sets_) {
    const int result = set.second->init(resource_, checkMode);
    // The first set that fails stops set-up: its error is kept, initialised_ stays false and no
    // inner matcher is built.
    if (result < 0) {
      lastError_ = "set \"" + set.first + "\": " + set.second->getError();
      return result;
    }
  }
  // All words, except empty ones, become one alternation that forms the single pattern of a fresh
  // inner matcher. That matcher sets itself up on its first findWordRuns, through runSets.
  if (!wordTable_.empty()) {
    std::multiset<std::string> words;
    for (auto& entry : wordTable_) {
      if (!entry.first.empty()) words.insert(entry.first);
    }
    std::string alternation;
    factorizeRexobool(words, alternation);
    delete wordMatcher_;
    wordMatcher_ = new PtnMatcher();
    wordMatcher_->createSimplePattern(resource_, "pattern", "(" + alternation + ")");
  }
  initialised_ = true;
  return 0;
}

// ------------------------------------------------------------ matching

const char* PtnMatcher::getVariableFromTag(int tag) {
  const std::string* name = variableOfTag(tag);
  return name != nullptr ? name->c_str() : nullptr;
}

// Tags from 0 to kCachedTags-1 are cached by index as pointers into tags_, whose entries keep
// their place until clear().
const std::string* PtnMatcher::variableOfTag(int tag) {
  if (tag == -1) return nullptr;
  // Asked for every token. A name once found stays: entries are added,
  // never changed, and removed only all together (clear()).
  const size_t slot = static_cast<size_t>(tag);
  if (tag >= 0 && slot < tagNames_.size() && tagNames_[slot] != nullptr) return tagNames_[slot];
  auto it = tags_.find(tag);
  if (it != tags_.end()) {
    if (tag >= 0 && slot < kCachedTags) {
      if (slot >= tagNames_.size()) tagNames_.resize(slot + 1, nullptr);
      tagNames_[slot] = &it->second;
    }
    return &it->second;
  }
  // A tag missing from the table is named by the resource and entered, so later calls find it.
  // "Unknown" gives null and is asked again on each call.
  if (resource_ == nullptr) return nullptr;
  const std::string name = resource_->getTypeName(tag);
  if (name == "Unknown") return nullptr;
  return &tags_.emplace(tag, name).first->second;
}

// The text is cleaned the same way the table keys were; on a miss, `name` is left unchanged.
bool PtnMatcher::isInVariable(const std::string& text, std::string& name) const {
  std::string cleaned;
  cleanTermForRexo(text, cleaned);
  auto it = wordTable_.find(cleaned);
  if (it == wordTable_.end()) return false;
  name = it->second->getName();
  return true;
}

bool PtnMatcher::hasCompiledSet() const {
  for (const auto& set : sets_) {
    if (set.second->isCompiled()) return true;
  }
  return false;
}

unsigned PtnMatcher::prepareSentence(Sentence& sentence, SentenceForPtnmatching& out, int thread) {
  return prepare(sentence, out, thread, false);
}

unsigned PtnMatcher::prepareTakingTokens(Sentence& sentence, SentenceForPtnmatching& out,
                                         int thread) {
  return prepare(sentence, out, thread, true);
}

// With take, the sentence's tokens move into the scratch sentence and variable tokens are marked
// in place. Otherwise each token is copied, and a tagged one is rebuilt as a variable token.
unsigned PtnMatcher::prepare(Sentence& sentence, SentenceForPtnmatching& out, int thread,
                             bool take) {
  // One scratch sentence per thread, refilled for every sentence: its pool
  // keeps the tokens and their texts.
  thread_local SentenceForPtnmatching scratch;
  thread_local std::vector<Token*> tokens;
  thread_local std::vector<std::pair<int, int>> runs;
  scratch.init();
  if (take) {
    scratch.takeTokensOf(sentence, tokens);
    for (Token* token : tokens) {
      const std::string* variable = variableOfTag(token->getTag());
      if (variable != nullptr) {
        // What a new variable token of this one would hold: a missing lead
        // term still reads as the value.
        token->setType(Token::TOK_VAR);
        token->setVarName(*variable);
      }
      scratch.addToken(token, false, false);
    }
  } else {
    const unsigned count = sentence.getNbToken(kAnyTokenType);
    for (unsigned i = 0; i < count; ++i) {
      Token* token = sentence.getNthToken(i, kAnyTokenType);
      const char* variable = getVariableFromTag(token->getTag());
      if (variable != nullptr) {
        scratch.addToken(Token::TOK_VAR, token->getValue(), token->getDocOffset(), variable,
                         token->getLeadterm().c_str(), token->getTag());
      } else {
        scratch.addToken(*token, false, false);
      }
    }
  }
  // runs receives ascending [first, last] rank pairs of the scratch sentence from findWordRuns.
  // The compiled check follows that call because the call is what sets the inner matcher up.
  const bool manageDBL = resource_ != nullptr && resource_->getTextLinkManageDBL();
  runs.clear();
  if (wordMatcher_ != nullptr) {
    wordMatcher_->findWordRuns(scratch, runs, thread);
    // A refused word list leaves nothing to merge with.
    if (!wordMatcher_->hasCompiledSet()) runs.clear();
  }
  // An empty sentence takes the scratch tokens over, pool and all, and adds
  // them again; one that holds tokens already gets copies. The scratch
  // tokens follow the adding rules already, so without merges, repeats or
  // the cap to apply, adding them again would change nothing.
  const bool moved = out.getNbToken(kAnyTokenType) == 0;
  if (moved && runs.empty() && !manageDBL &&
      scratch.getNbToken(kAnyTokenType) <= Sentence::kMaxTokens + 1) {
    out.takeAllTokensOf(scratch);
    return out.getNbToken(kAnyTokenType);
  }
  // Otherwise the tokens go one by one through the adding rules: taken when out was empty, copied
  // when it was not.
  if (moved) {
    out.takeTokensOf(scratch, tokens);
  } else {
    tokens.clear();
    const unsigned scratchCount = scratch.getNbToken(kAnyTokenType);
    for (unsigned i = 0; i < scratchCount; ++i) {
      tokens.push_back(scratch.getNthToken(i, kAnyTokenType));
    }
  }
  auto append = [&out, moved, manageDBL](Token* token) {
    if (moved) {
      out.addToken(token, true, manageDBL);
    } else {
      out.addToken(*token, true, manageDBL);
    }
  };
  // A token's rank in the scratch sentence is its index there.
  const size_t total = tokens.size();
  size_t run = 0;
  size_t i = 0;
  while (i < total) {
    // Runs must start at ranks this loop reaches, in order. A run's token values are joined
    // together with their separators, so the merged value reads like the original text.
    if (run < runs.size() && static_cast<int>(i) == runs[run].first) {
      std::string value;
      size_t next = i;
      while (next < total && static_cast<int>(next) <= runs[run].second) {
        value += tokens[next]->getValue();
        ++next;
      }
      std::string name;
      // A joined value that is not in the word table gives the merged token an empty variable
      // name.
      isInVariable(value, name);
      const int docOffset = next < total ? tokens[next]->getDocOffset() : 0;
      // The run's first token becomes the merged one; the others are dropped.
      tokens[i]->init(Token::TOK_VAR, std::string_view(value), docOffset, name.c_str(), "", -1);
      append(tokens[i]);
      i = next;
      ++run;
      continue;
    }
    append(tokens[i]);
    ++i;
  }
  return out.getNbToken(kAnyTokenType);
}

// Runs every set over the sentence's text and calls onHit(pattern, first rank, last rank, record,
// text) for each hit, in set order and then in text order.
template <class OnHit>
void PtnMatcher::runSets(SentenceForPtnmatching& sentence, int thread, OnHit onHit) {
  // Compiles the inner matcher on first use; a failed set-up is not tried
  // again for every sentence.
  if (!initialised_ && !initTried_) init(false);
  const char* text = sentence.getTextForPtnmatching(false);
  const auto* textBegin = reinterpret_cast<const unsigned char*>(text);
  const auto* textEnd = textBegin + std::strlen(text);
  thread_local RexoResult record;
  for (auto& entry : sets_) {
    PtnSet& set = *entry.second;
    // Each thread has its own compiled handle. An uncompiled set is reported once per matcher on
    // standard output and then skipped.
    RexoHandle* handle = set.getRexoExp(thread);
    if (!set.isCompiled() || handle == nullptr) {
      if (reportedUncompiled_.insert(&set).second) {
        std::cout << "TLA set \"" << set.getName() << "\" is not compiled; it is not run\n";
      }
      continue;
    }
    const unsigned char* start = textBegin;
    const unsigned char* previousStart = nullptr;
    int r = rexoexec(handle, start, textEnd, &record);
    while (r > 0) {
      // rexoexec returns the 1-based index of the matching pattern in the set, and 0 or less when
      // nothing more matches.
      Pattern* pattern = set.getPattern(r - 1);
      const tmatchedWords& first = record.words.front();
      const unsigned firstOffset = static_cast<unsigned>(first.begin - textBegin);
      Token* firstToken = sentence.getTokenFromOffset(firstOffset);
      if (firstToken != nullptr && pattern != nullptr) {
        const int endOffset = static_cast<int>(first.end - textBegin);
        const unsigned count = sentence.getNbToken(kAnyTokenType);
        unsigned last = firstToken->getRank();
        // The hit ends at the last token that starts before the end of the first matched word.
        // Variable names met on the way are put back to the type names as supplied.
        for (unsigned k = firstToken->getRank(); k < count; ++k) {
          Token* token = sentence.getNthToken(k, kAnyTokenType);
          if (token->getOffset() >= endOffset) break;
          if (token->getType() == Token::TOK_VAR && !typeBack_.empty()) {
            auto back = typeBack_.find(token->getVarName());
            if (back != typeBack_.end()) token->setVarName(back->second);
          }
          last = k;
        }
        onHit(*pattern, firstToken->getRank(), last, record, text);
        // The search resumes at the end of the last matched word. A hit with no token or no
        // pattern resumes after its first span instead.
        start = record.words.back().end;
      } else {
        start = first.triples.empty() ? first.end : first.triples.front().end;
      }
      // The loop stops at the text end or when the start does not advance, so an empty match
      // cannot loop forever.
      if (start >= textEnd || start <= previousStart) break;
      previousStart = start;
      r = rexoexec(handle, start, textEnd, &record);
    }
  }
}

// Returns the size of the whole list, including hits it held before this call.
int PtnMatcher::getMatches(SentenceForPtnmatching& sentence, std::list<PtnMatch>& hits,
                           int thread) {
  runSets(sentence, thread,
          [this, &sentence, &hits](Pattern& pattern, unsigned first, unsigned last,
                                   const RexoResult& record, const char* text) {
            hits.emplace_back(pattern, first, last);
            addParts(record, sentence, text, hits.back());
          });
  return static_cast<int>(hits.size());
}

// The runs are the rank spans of the inner matcher's hits, which prepare merges into single
// tokens.
void PtnMatcher::findWordRuns(SentenceForPtnmatching& sentence,
                              std::vector<std::pair<int, int>>& runs, int thread) {
  runSets(sentence, thread,
          [&runs](Pattern&, unsigned first, unsigned last, const RexoResult&, const char*) {
            runs.emplace_back(static_cast<int>(first), static_cast<int>(last));
          });
}

void PtnMatcher::addParts(const RexoResult& record, SentenceForPtnmatching& sentence,
                          const char* text, PtnMatch& hit) {
  const std::vector<std::shared_ptr<PatternPart>>& parts = hit.getPattern()->getParts();
  // Only the spans of the first matched word are read, and consecutive spans with the same element
  // number are joined into one.
  const std::vector<REXO::CTriple>& words = record.words.front().triples;
  size_t nextPart = 0;
  int previousTag = 0;  // the element number of the previous span
  size_t w = 0;
  while (w < words.size()) {
    const int tag = words[w].tag;
    const unsigned char* begin = words[w].begin;
    const unsigned char* end = words[w].end;
    while (w + 1 < words.size() && words[w + 1].tag == tag) end = words[++w].end;
    ++w;
    // Element numbers count every element, so parts that matched nothing,
    // leading ones included, are the gaps between them.
    for (int d = tag - previousTag; d > 1 && nextPart < parts.size(); --d) {
      hit.addMatchPart(parts[nextPart++].get(), -1, -1, sentence);
    }
    if (nextPart >= parts.size()) break;
    computeMatchParts(parts[nextPart++].get(), sentence, text, reinterpret_cast<const char*>(begin),
                      reinterpret_cast<const char*>(end), hit);
    previousTag = tag;
  }
}

void PtnMatcher::computeMatchParts(PatternPart* part, SentenceForPtnmatching& sentence,
                                   const char* text, const char* begin, const char* end,
                                   PtnMatch& hit) {
  // A span that does not start at a token's offset is moved back to the nearest earlier blank, or
  // to the text start, and tried once more; if that also fails, the part is empty.
  Token* first = sentence.getTokenFromOffset(static_cast<unsigned>(begin - text));
  if (first == nullptr) {
    const char* position = begin;
    while (position > text && *position != ' ') --position;
    first = sentence.getTokenFromOffset(static_cast<unsigned>(position - text));
  }
  if (first == nullptr) {
    hit.addMatchPart(part, -1, -1, sentence);
    return;
  }
  // As in runSets, the part ends at the last token that starts before the span's end.
  const int endOffset = static_cast<int>(end - text);
  const unsigned count = sentence.getNbToken(kAnyTokenType);
  unsigned last = first->getRank();
  for (unsigned k = first->getRank(); k < count; ++k) {
    if (sentence.getNthToken(k, kAnyTokenType)->getOffset() >= endOffset) break;
    last = k;
  }
  hit.addMatchPart(part, static_cast<int>(first->getRank()), static_cast<int>(last), sentence);
}

// Writes the settings, variables, macros, sets and word table as one XML element; only the words
// are escaped here.
void PtnMatcher::toXml(std::ostream& out) {
  out << "<ptnmatcher_init>";
  settings_.toXml(out);
  out << "<variables>";
  for (auto& entry : variables_) entry.second->toXml(out);
  out << "</variables><macros>";
  for (auto& entry : macros_) entry.second.toXml(out);
  out << "</macros><sets>";
  for (auto& entry : sets_) entry.second->toXml(out);
  out << "</sets><words>";
  // In byte order of the words.
  std::vector<const std::pair<const std::string, Variable*>*> words;
  for (const auto& entry : wordTable_) words.push_back(&entry);
  std::sort(words.begin(), words.end(),
            [](const auto* a, const auto* b) { return a->first < b->first; });
  std::string escaped;
  for (const auto* entry : words) {
    DV::XML::toCharData(escaped, entry->first.c_str(), 0);
    // The type attribute holds the variable's name, not a type id.
    out << "<word type=\"" << entry->second->getName() << "\">" << escaped << "</word>";
  }
  out << "</words></ptnmatcher_init>";
}

}  // namespace PEMB
