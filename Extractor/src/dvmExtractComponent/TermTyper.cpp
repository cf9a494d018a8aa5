/*
 * Builds the table of concept types from a linguistic resource and decides which type a term form
 * belongs to. `load` adds the built-in type 0 "AntiLink", then one CType per resource type, each
 * filling its term set and keyword map as the load policy says, then the forced-type terms with
 * their inflections. Types are indexed by id and by name, and several types may share a name. The
 * typer owns them and deletes them through the name index. `type` either tries forced terms and
 * then the resource types in load order, or runs name-based heuristics over the predefined
 * Organization, Product, Person and Location types.
 */
#include "Extractor/src/dvmExtractComponent/TermTyper.h"

#include <memory>
#include <string>
#include <vector>

#include "Extractor/src/dvmExtractComponent/TypeTermFile.h"
#include "Extractor/src/normalisation/Flexion.h"
#include "common/StringUtil.h"

namespace PEMB {

// The header describes the pieces as non-empty, so "l'homme" gives the two words "l" and "homme".
std::vector<std::string> wordsOfForm(const std::string& form) {
  std::vector<std::string> words;
  xt::StringUtil::tokenize(form, words, " '");
  return words;
}

// ------------------------------------------------------------ CType

CType::CType(int nbThreads, int id, eLang language, const std::string& name,
             const std::string& code, const std::string& color, const std::string& poS,
             bool userDefined, bool nonLingEntity)
    : id_(id),
      userDefined_(userDefined),
      nonLingEntity_(nonLingEntity),
      code_(code),
      name_(name),
      color_(color),
      poS_(poS),
      language_(language),
      nbOcc_(0),
      nbDocs_(0),
      lastDocPerThread_(nbThreads > 0 ? static_cast<std::size_t>(nbThreads) : 0, -1) {}

// The return value of loadCompiledTerms is dropped, so an unreadable compiled file leaves the type
// with its user lists only. Under TYPE_LOAD_COMPILED_AND_USER the compiled terms are read first.
// This function always returns 0.
int CType::load(IDvmResourceType& resourceType, TYPE_LOAD_POLICY policy) {
  if (policy == TYPE_LOAD_COMPILED || policy == TYPE_LOAD_COMPILED_AND_USER) {
    loadCompiledTerms();
  }
  if (policy == TYPE_LOAD_USER_TERMS || policy == TYPE_LOAD_COMPILED_AND_USER) {
    loadUserTerms(resourceType);
    loadKeyWords(resourceType);
  }
  return 0;
}

// A type with an empty path, such as a user-defined one, gets 0 and no terms.
int CType::loadCompiledTerms() { return readTypeTermFile(compiledTermFile_, terms_); }

int CType::loadUserTerms(IDvmResourceType& resourceType) {
  std::vector<DvmResourceTypeTerm> entries;
  resourceType.getTerms(entries);
  for (const DvmResourceTypeTerm& entry : entries) {
    const std::string& text = entry.text;
    const std::size_t comma = text.rfind(',');
    // Exactly one byte must follow the last comma. With code "P", "Smith,P" adds "Smith" and
    // "Smith,O" adds nothing. "a,bc" has two bytes after the comma, so it is added whole.
    if (comma != std::string::npos && comma + 2 == text.size()) {
      if (code_ == text.substr(comma + 1)) terms_.insert(text.substr(0, comma));
      continue;
    }
    terms_.insert(text);
  }
  return 0;
}

int CType::loadKeyWords(IDvmResourceType& resourceType) {
  std::vector<DvmResourceTypeTerm> entries;
  resourceType.getKeyWords(entries);
  std::vector<std::string> variants;
  for (const DvmResourceTypeTerm& entry : entries) {
    // map::emplace never overwrites, so a repeated keyword or variant keeps the anchor it got
    // first.
    keyWords_.emplace(entry.text, entry.anchor);
    if (entry.generateFlexion == 0) continue;
    flexGenerate(language_, entry.text, variants, entry.generateFlexion);
    for (const std::string& variant : variants) keyWords_.emplace(variant, entry.anchor);
  }
  return 0;
}

bool CType::matchKeyWordsWithMatchPosition(const std::string& form) const {
  const std::vector<std::string> words = wordsOfForm(form);
  const std::size_t n = words.size();
  // A one-word form never matches by keyword, whatever the anchor.
  if (n < 2) return false;
  for (std::size_t i = 0; i < n; ++i) {
    const auto found = keyWords_.find(words[i]);
    if (found == keyWords_.end()) continue;
    const int anchor = found->second;
    const bool first = i == 0;
    const bool last = i == n - 1;
    // Anchors above ANCHOR_ENT_S_OR_E act as ANCHOR_A, and smaller ones are reduced modulo 4
    // before the switch. For "Bank of Paris" with "Bank" anchored S, i is 0, so the form matches.
    // In "Paris Bank" the same keyword fails, and the scan goes on to the other words.
    switch (anchor > ANCHOR_ENT_S_OR_E ? ANCHOR_A : anchor % 4) {
      case ANCHOR_A:
        return true;
      case ANCHOR_S:
        if (first) return true;
        break;
      case ANCHOR_E:
        if (last) return true;
        break;
      case ANCHOR_S_OR_E:
        if (first || last) return true;
        break;
      default:  // ANCHOR_NONE: no position fits
        break;
    }
  }
  return false;
}

void CType::incrementCounter(int threadIndex, int docId) {
  // Slots start at -1. On thread 0, the docs 5, 5, 7, 5 add 3 to nbDocs_ (5, then 7, then 5 again)
  // and 4 to nbOcc_.
  if (threadIndex >= 0 && static_cast<std::size_t>(threadIndex) < lastDocPerThread_.size() &&
      lastDocPerThread_[static_cast<std::size_t>(threadIndex)] != docId) {
    lastDocPerThread_[static_cast<std::size_t>(threadIndex)] = docId;
    ++nbDocs_;
  }
  ++nbOcc_;
}

// ------------------------------------------------------------ CTypeIterator

CTypeIterator::CTypeIterator(NameIndex::const_iterator begin, NameIndex::const_iterator end)
    : begin_(begin), end_(end), current_(begin) {}

bool CTypeIterator::hasMore() {
  // Only entries next to each other in name order can be skipped. Two types named "Org" with code
  // "O" yield one; a type with the same code under another name between them resets the
  // comparison.
  while (current_ != end_ && !current_->second->getCode().empty() &&
         current_->second->getCode() == lastCode_) {
    ++current_;
  }
  return current_ != end_;
}

IDvmType* CTypeIterator::next() {
  // Dereferences current_, so the caller must call this only after hasMore returned true.
  CType* type = current_->second;
  lastCode_ = type->getCode();
  ++current_;
  return type;
}

// ------------------------------------------------------------ CTermTyper

CTermTyper::CTermTyper(IDvmResource& resource, TYPE_LOAD_POLICY policy)
    : resource_(resource), policy_(policy) {}

CTermTyper::~CTermTyper() {
  // Each type sits once in the name multimap, which includes types whose id was already taken,
  // because typesById_.emplace keeps only the first of an id. Deleting here reaches each type
  // exactly once.
  for (auto& entry : typesByName_) delete entry.second;
}

void CTermTyper::addType(CType* type) {
  typesById_.emplace(type->getId(), type);
  typesByName_.emplace(type->getName(), type);
}

int CTermTyper::load(const std::string& rootDir) {
  const int nbThreads = resource_.getNbThreads();
  const eLang language = resource_.getLanguage();
  // Added first, so it is the first entry under its name. Its empty code makes it the answer of
  // getTypeByCode("") whenever every other id is positive.
  addType(new CType(nbThreads, 0, language, "AntiLink", "", "0", "", false, false));

  std::unique_ptr<IDvmResourceTypeIterator> types(resource_.createTypeIterator());
  while (types && types->hasMore()) {
    IDvmResourceType& resourceType = *types->next();
    std::string code = resourceType.getCode();
    // A resource type without a code borrows the code of a type already loaded under the same
    // name.
    if (code.empty()) {
      const auto same = typesByName_.find(resourceType.getName());
      if (same != typesByName_.end()) code = same->second->getCode();
    }
    auto type =
        std::make_unique<CType>(nbThreads, resourceType.getId(), language, resourceType.getName(),
                                code, resourceType.getColor(), resourceType.getPoS(),
                                resourceType.isUserDefined(), resourceType.isNonLingEntity());
    // Non-linguistic entity types load no lists, and they can be typed only through forced terms.
    // User-defined types get no compiled file, so under the compiled policies they stay empty.
    if (!type->isNonLingEntity()) {
      if (!type->isUserDefined()) {
        type->setCompiledTermFile(
            IDvmResource::getCompiledTypeDictionary(rootDir, type->getName()));
      }
      type->load(resourceType, policy_);
    }
    // The load order kept here is the order `type` tries. The raw pointer is taken before release
    // hands ownership to the maps.
    resourceTypes_.push_back(type.get());
    addType(type.release());
  }
  // Releases the type iterator before the forced-term iterator is requested from the same
  // resource.
  types.reset();
  loadForcedTypeTerms(language);
  return 0;
}

void CTermTyper::loadForcedTypeTerms(eLang language) {
  std::unique_ptr<IDvmResourceForcedTypeTermIterator> terms(
      resource_.createForcedTypeTermIterator());
  std::vector<std::string> variants;
  while (terms && terms->hasMore()) {
    const IDvmResourceForcedTypeTerm& term = *terms->next();
    forcedTypeTerms_.emplace(term.getTerm(), term.getTypeId());
    // Variants are generated at level 1 for every forced term. Because of emplace, a form that is
    // already present keeps its first type id.
    flexGenerate(language, term.getTerm(), variants, 1);
    for (const std::string& variant : variants) forcedTypeTerms_.emplace(variant, term.getTypeId());
  }
}

CType* CTermTyper::type(const std::string& form) const {
  // Policies 1 and 2 use only the heuristics and ignore the forced terms.
  if (policy_ != TYPE_LOAD_USER_TERMS) return typeUsingPredefinedTypes(form);
  const auto forced = forcedTypeTerms_.find(form);
  if (forced != forcedTypeTerms_.end()) {
    const auto type = typesById_.find(forced->second);
    // A forced term whose type id is not in the table falls through to the ordinary matching
    // below.
    if (type != typesById_.end()) return type->second;
  }
  // AntiLink is not in resourceTypes_, so it is never returned here.
  for (CType* type : resourceTypes_) {
    if (type->isNonLingEntity()) continue;
    if (type->match(form)) return type;
  }
  return nullptr;
}

CType* CTermTyper::getPredefinedTypeByName(const std::string& name) const {
  const auto found = typesByName_.find(name);
  // A user-defined type found under a predefined name yields null rather than another type of that
  // name.
  if (found == typesByName_.end() || found->second->isUserDefined()) return nullptr;
  return found->second;
}

CType* CTermTyper::getTypeByCode(const std::string& code) const {
  // Runs a linear scan in ascending id order, so the lowest id with the code wins.
  for (const auto& entry : typesById_) {
    if (entry.second->getCode() == code) return entry.second;
  }
  return nullptr;
}

void CTermTyper::incrementCounter(int threadIndex, int typeId, int docId) {
  const auto found = typesById_.find(typeId);
  // An unknown type id is ignored and counts nothing.
  if (found != typesById_.end()) found->second->incrementCounter(threadIndex, docId);
}

CTypeIterator* CTermTyper::createTypeIterator() const {
  // The iterator holds positions in typesByName_, so it becomes invalid once the typer is
  // destroyed.
  return new CTypeIterator(typesByName_.begin(), typesByName_.end());
}

void CTermTyper::createTypeMapForMerging(std::map<int, int>& merge) const {
  auto it = typesByName_.begin();
  while (it != typesByName_.end()) {
    // equal_range groups each name. If "Person" has ids 3 and then 12, 12 maps to 3; a name with
    // one type adds nothing. Keys already in `merge` are not overwritten.
    const auto run = typesByName_.equal_range(it->first);
    const int groupId = run.first->second->getId();
    for (auto later = std::next(run.first); later != run.second; ++later) {
      merge.emplace(later->second->getId(), groupId);
    }
    it = run.second;
  }
}

// ------------------------------------------------------------ heuristics

namespace {

bool endsWith(const std::string& text, const char* ending, std::size_t minLength) {
  const std::size_t n = std::char_traits<char>::length(ending);
  // Both the ending and minLength must fit. "(r)" needs minLength 4, so a bare "(r)" does not
  // count, but "X(r)" does.
  return text.size() >= minLength && text.size() >= n &&
         text.compare(text.size() - n, n, ending) == 0;
}

bool hasTradeMarkEnding(const std::string& form) {
  const std::size_t L = form.size();
  if (endsWith(form, "(tm)", 5) || endsWith(form, "(r)", 4) || endsWith(form, "(c)", 4) ||
      endsWith(form, "[tm]", 5) || endsWith(form, "[r]", 4) || endsWith(form, "[c]", 4)) {
    return true;
  }
  // The one-byte endings count only after at least one other byte.
  if (L >= 2) {
    const unsigned char last = static_cast<unsigned char>(form[L - 1]);
    if (last == 0x99 || last == 0xAE || last == 0xA9) return true;
  }
  if (endsWith(form, "&#8482;", 8)) return true;
  return L >= 1 && static_cast<unsigned char>(form[L - 1]) == 0xAE;
}

// The type's term list holds the form, or the form has two words or more and
// the keywords match it.
bool listsMatch(const CType& type, const std::string& form, std::size_t words) {
  return type.matchTerms(form) || (words >= 2 && type.matchKeyWordsWithMatchPosition(form));
}

}  // namespace

// The order is fixed: one-word web addresses and trade-mark endings, then the Organization lists,
// then Product, then Person, then Location. The first hit wins.
CType* CTermTyper::typeUsingPredefinedTypes(const std::string& form) const {
  const std::vector<std::string> words = wordsOfForm(form);
  const std::size_t n = words.size();
  if (n == 1) {
    if (form.compare(0, 4, "www.") == 0 && form.find('/') == std::string::npos) {
      return getPredefinedTypeByName("Organization");
    }
    if (hasTradeMarkEnding(form)) return getPredefinedTypeByName("Product");
  }
  for (const char* name : {"Organization", "Product"}) {
    CType* type = getPredefinedTypeByName(name);
    if (type != nullptr && listsMatch(*type, form, n)) return type;
  }
  CType* person = getPredefinedTypeByName("Person");
  // Excluding "'s" keeps possessives such as "John's car" from being taken as names. A first word
  // found in the Person terms, such as a first name, is enough for the whole form to match.
  if (person != nullptr && n >= 2 && form.find("'s") == std::string::npos &&
      (person->matchTerms(words[0]) || person->matchTerms(form) ||
       person->matchKeyWordsWithMatchPosition(form))) {
    return person;
  }
  CType* location = getPredefinedTypeByName("Location");
  if (location == nullptr) return nullptr;
  std::string copy = form;
  // Hyphens become blanks so the pieces count as words. "Aix-en-Provence" is checked as "Aix en
  // Provence", three words, and keywords can then apply.
  for (char& c : copy) {
    if (c == '-') c = ' ';
  }
  if (listsMatch(*location, copy, wordsOfForm(copy).size())) return location;
  return nullptr;
}

}  // namespace PEMB
