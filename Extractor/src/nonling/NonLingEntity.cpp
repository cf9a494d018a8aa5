/*
 * Holds the configured kinds of non-linguistic entities, each a typed, named regex matcher with an
 * optional normalizer, and searches text with them. initialize builds the normalizers once, loads
 * the regexp macros, and makes one CNonLingEntity per configured kind. Each kind gets a new
 * matcher, filled with its macro-expanded expression lines and compiled, plus the normalizer of
 * the same name. The find methods try kinds in load order, and a match is shortened until it ends
 * at a token boundary. normalize first swaps in any written form recorded by noteWritten.
 * entities_ owns the kinds, and byType_ maps type ids to the same pointers.
 */
#include "Extractor/src/nonling/NonLingEntity.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

#include "Extractor/src/dvmPrefComponent/MsgListExtractor.h"
#include "Extractor/src/dvmResource/IDvmResource.h"
#include "Extractor/src/nonling/NonLingRegexMatcher.h"
#include "Extractor/src/nonling/nonlingnorm.h"
#include "common/CMessage.h"
#include "common/ICallback.h"
#include "common/StringUtil.h"
#include "common/UAlphab.h"

namespace PEMB {

// Reports are information messages built from the code's text and the item; with no callback
// nothing is sent.
void reportNonLingMessage(ICallback* callback, int code, const std::string& item) {
  if (callback == nullptr) return;
  callback->reportMessage(CMessage(code, CMessage::MSG_INFORMATION,
                                   messageText(code) + " (" + item + ")", "windows-1252"));
}

namespace {

// True when a match may end before `next`, followed by `after`: not before a
// letter or digit, nor before '-', '/' or ':' glued to more text, nor before
// a decimal point.
bool boundaryAllows(char next, char after) {
  // For "12-3" a match ending before '-' is refused because '3' follows, while "12 " may end
  // before the space.
  const UAlphab* alphabet = UAlphabFactory::getAlphab();
  if (alphabet->EstAlphaNum(next)) return false;
  if ((next == '-' || next == '/' || next == ':') && after != ' ') return false;
  if (next == '.' && alphabet->EstNum(after)) return false;
  return true;
}

// Runs `matchUpTo(allowed)` and shortens the match until it ends where a
// token may end. `rest` reads the `restSize` bytes from the match start on;
// the character after a match that leaves one byte or none is not examined.
template <typename Bytes, typename MatchUpTo>
int matchToBoundary(Bytes rest, std::size_t restSize, std::size_t allowed,
                    const std::string& matched, MatchUpTo matchUpTo) {
  for (;;) {
    // Each retry caps the matcher at one byte less than the last match, so matches only shrink.
    // For "10.5" a match of "10" stops before a dot followed by a digit and is retried with a
    // limit of 1.
    const int result = matchUpTo(allowed);
    if (result < 0) return result;
    const std::size_t length = matched.size();
    if (length > allowed) return -1;  // the matcher ignored its limit
    if (length + 1 >= restSize || boundaryAllows(rest[length], rest[length + 1])) return result;
    if (length <= 1) return -1;
    allowed = length - 1;
  }
}

}  // namespace

// ------------------------------------------------------------ one kind

CNonLingEntity::CNonLingEntity(CNonLingEntities& owner, const std::string& name, int typeId,
                               const std::string& partOfSpeech, eLang language)
    : owner_(owner),
      name_(name),
      language_(language),
      matcher_(nullptr),
      typeId_(typeId),
      partOfSpeech_(partOfSpeech),
      normalizer_(nullptr),
      callback_(nullptr) {}

// The matcher is released and deleted with its entity.
CNonLingEntity::~CNonLingEntity() { setMatcher(nullptr); }

// The entity takes ownership of the new matcher, and any previous one is released and deleted.
void CNonLingEntity::setMatcher(INonLingExpressionMatcher* matcher) {
  if (matcher_ != nullptr) {
    matcher_->release();
    delete matcher_;
  }
  matcher_ = matcher;
}

int CNonLingEntity::initialize(IDvmResource& resource) {
  callback_ = resource.getProcessCallback();
  // The iterator is owned here and deleted when the walk ends.
  auto walk = [this](IDvmResourceNonLingRegexpIterator* raw) {
    std::unique_ptr<IDvmResourceNonLingRegexpIterator> items(raw);
    int count = 0;
    while (items && items->hasMore()) {
      addRegexp(*items->next());
      ++count;
    }
    return count;
  };
  int count = walk(resource.createNonLingRegexpIterator(language_, name_));
  // Lines for all languages are used only when none exist for this entity's language.
  if (count == 0) count = walk(resource.createNonLingRegexpIterator(LANG_ALL, name_));
  if (count == 0) {
    // Having no lines (1299) and failing to compile (1302) are both reported, but initialize still
    // returns 0.
    reportNonLingMessage(resource.getProcessCallback(), 1299, name_);
  } else if (matcher_ != nullptr && matcher_->compile() < 0) {
    reportNonLingMessage(resource.getProcessCallback(), 1302, name_);
  }
  return 0;
}

int CNonLingEntity::addRegexp(IDvmResourceNonLingRegexp& item) {
  if (matcher_ == nullptr) return 0;
  const std::string name = item.getName();
  // Items are told apart by name prefix, and only a value of exactly 1 turns a sensitivity on.
  if (name.compare(0, 6, "regexp") == 0) {
    std::string expression = item.getValue();
    owner_.expand(expression);
    matcher_->addExpression(expression);
  } else if (name.compare(0, 13, "caseSensitive") == 0) {
    matcher_->setCaseSensitive(xt::StringUtil::toInt(item.getValue()) == 1);
  } else if (name.compare(0, 15, "accentSensitive") == 0) {
    matcher_->setAccentSensitive(xt::StringUtil::toInt(item.getValue()) == 1);
  }
  return 0;
}

void CNonLingEntity::reportMatchProblem() { reportNonLingMessage(callback_, 1303, name_); }

int CNonLingEntity::match(const char* text, int start, unsigned long maxLength,
                          std::string& matched) {
  if (matcher_ == nullptr || text == nullptr || start < 0) return -1;
  const std::size_t size = std::strlen(text);
  if (static_cast<std::size_t>(start) > size) return -1;
  try {
    return matchToBoundary(text + start, size - static_cast<std::size_t>(start), maxLength, matched,
                           [&](std::size_t allowed) {
                             // The limit is clamped to int range for the matcher.
                             const int limit =
                                 allowed > INT_MAX ? INT_MAX : static_cast<int>(allowed);
                             return matcher_->match(text, start, limit, matched);
                           });
  } catch (...) {
    reportMatchProblem();
    return -1;
  }
}

int CNonLingEntity::match(std::string::const_iterator begin, std::string::const_iterator end,
                          std::string& matched) {
  if (matcher_ == nullptr || end < begin) return -1;
  const std::size_t size = static_cast<std::size_t>(end - begin);
  try {
    return matchToBoundary(begin, size, size, matched, [&](std::size_t allowed) {
      return matcher_->matchRange(begin, begin + allowed, matched);
    });
  } catch (...) {
    reportMatchProblem();
    return -1;
  }
}

int CNonLingEntity::match(const std::string& text) {
  // With no matcher, a whole-text match returns 0.
  if (matcher_ == nullptr) return 0;
  try {
    return matcher_->matchWhole(text);
  } catch (...) {
    reportMatchProblem();
    return -1;
  }
}

int CNonLingEntity::normalize(std::string& text) {
  // The normalizer is set to this entity's language on every call.
  if (normalizer_ == nullptr || normalizer_->initialize(language_) < 0) return -1;
  return normalizer_->normalize(text);
}

// ------------------------------------------------------------ the collection

CNonLingEntities::CNonLingEntities(IDvmResource& resource)
    : resource_(resource), normalizers_(nullptr) {}

CNonLingEntities::~CNonLingEntities() {
  for (CNonLingEntity* entity : entities_) delete entity;
  delete normalizers_;
}

INonLingExpressionMatcher* CNonLingEntities::createMatcher() { return new NonLingRegexMatcher(); }

int CNonLingEntities::initialize() {
  // Returns at once on every call after the first.
  if (normalizers_ != nullptr) return 0;  // kinds and macros never change
  normalizers_ = new NonLingEntityNormalizers(resource_);
  // With extraction off the normalizers still exist, but no kinds are loaded.
  if (!resource_.getExtractNonLingEntities()) return 0;

  std::unique_ptr<IDvmResourceRegexpMacroIterator> macros(resource_.createRegexpMacroIterator());
  while (macros && macros->hasMore()) {
    IDvmResourceRegexpMacro* macro = macros->next();
    macros_.emplace(macro->getName(), macro->getValue());
  }
  std::unique_ptr<IDvmResourceNonLingEntityIterator> kinds(resource_.createNonLingEntityIterator());
  while (kinds && kinds->hasMore()) addNonLingEntity(*kinds->next());
  return 0;
}

int CNonLingEntities::addNonLingEntity(IDvmResourceNonLingEntity& item) {
  // The unique_ptr holds the entity until both containers have the pointer; entities_ is the list
  // the destructor deletes.
  std::unique_ptr<CNonLingEntity> entity(new CNonLingEntity(
      *this, item.getName(), item.getTypeId(), item.getPoS(), resource_.getLanguage()));
  entity->setMatcher(createMatcher());
  entity->initialize(resource_);
  entity->setNormalizer(normalizers_ == nullptr ? nullptr
                                                : normalizers_->getNormalizer(item.getName()));
  entities_.push_back(entity.get());
  byType_.emplace(item.getTypeId(), entity.release());
  return 0;
}

int CNonLingEntities::expand(std::string& expression) {
  // Ends of the macro texts the search is inside, innermost (smallest) last.
  std::vector<std::size_t> openEnds;
  std::size_t search = 0;
  for (;;) {
    const std::size_t open = expression.find("$(", search);
    if (open == std::string::npos) return 0;
    const std::size_t close = expression.find(')', open + 2);
    if (close == std::string::npos) {
      reportNonLingMessage(resource_.getProcessCallback(), 1301, expression);
      return -1;
    }
    const std::string name = expression.substr(open + 2, close - open - 2);
    const auto macro = macros_.find(name);
    if (macro == macros_.end()) {
      reportNonLingMessage(resource_.getProcessCallback(), 1300, name);
      return -1;
    }
    while (!openEnds.empty() && openEnds.back() <= open) openEnds.pop_back();
    const std::size_t replaced = close + 1 - open;
    const std::size_t inserted = macro->second.size();
    // Too many nested expansions or an expression that would grow too long is reported as 1301.
    if (openEnds.size() >= static_cast<std::size_t>(kMaxMacroDepth) ||
        expression.size() - replaced + inserted > kMaxExpressionLength) {
      reportNonLingMessage(resource_.getProcessCallback(), 1301, expression);
      return -1;
    }
    for (std::size_t& end : openEnds) {
      // Ends after the reference move by the change in length, and ends inside it move to the end
      // of the new text.
      end = end > close ? end - replaced + inserted : open + inserted;
    }
    expression.replace(open, replaced, macro->second);
    openEnds.push_back(open + inserted);
    // The search resumes at the inserted text, so macros inside it are expanded too. For A =
    // "x$(B)" and B = "y", "$(A)" becomes "x$(B)" and then "xy" at depth 1.
    search = open;
  }
}

int CNonLingEntities::find(std::string::const_iterator begin, std::string::const_iterator end,
                           std::string& matched, CNonLingEntity*& entity) {
  // The first kind in load order with a result of 0 or more wins.
  for (CNonLingEntity* candidate : entities_) {
    const int result = candidate->match(begin, end, matched);
    if (result >= 0) {
      entity = candidate;
      return result;
    }
  }
  return -1;
}

int CNonLingEntities::find(const char* text, int start, unsigned long maxLength,
                           std::string& matched, CNonLingEntity*& entity) {
  if (text == nullptr || start < 0) return -1;
  // The search never looks beyond its copy of the first kMaxSearch characters.
  const std::string copy(text, strnlen(text, kMaxSearch));
  if (static_cast<std::size_t>(start) > copy.size()) return -1;
  // The length is capped at what remains of the copy after start.
  maxLength = std::min<unsigned long>(maxLength, copy.size() - start);
  for (CNonLingEntity* candidate : entities_) {
    const int result = candidate->match(copy.c_str(), start, maxLength, matched);
    if (result >= 0) {
      entity = candidate;
      return result;
    }
  }
  return -1;
}

int CNonLingEntities::find(const std::string& text, CNonLingEntity*& entity) {
  int result = -1;
  for (CNonLingEntity* candidate : entities_) {
    result = candidate->match(text);
    // Only a positive result counts; otherwise the last kind's result is returned, or -1 when
    // there are no kinds.
    if (result > 0) {
      entity = candidate;
      return result;
    }
  }
  return result;
}

CNonLingEntity* CNonLingEntities::getNonLingEntity(int typeId) const {
  const auto it = byType_.find(typeId);
  return it == byType_.end() ? nullptr : it->second;
}

const std::string& CNonLingEntities::getName(int typeId) const {
  // The fallback name is static, so the returned reference stays valid.
  static const std::string kNoTypeName("No type name");
  const CNonLingEntity* entity = getNonLingEntity(typeId);
  return entity == nullptr ? kNoTypeName : entity->getName();
}

bool CNonLingEntities::isNonLingEntity(int typeId) const {
  return getNonLingEntity(typeId) != nullptr;
}

bool CNonLingEntities::isNormalizedNonLingEntity(int typeId) const {
  const CNonLingEntity* entity = getNonLingEntity(typeId);
  return entity != nullptr && entity->getNormalizer() != nullptr;
}

int CNonLingEntities::normalize(int typeId, const std::string& text, std::string& out) {
  CNonLingEntity* entity = getNonLingEntity(typeId);
  if (entity == nullptr) return -1;
  // A written form recorded for this type and text replaces the text before normalizing.
  const auto written = written_.find(std::make_pair(typeId, text));
  out = written == written_.end() ? text : written->second;
  return entity->normalize(out);
}

void CNonLingEntities::noteWritten(int typeId, const std::string& form,
                                   const std::string& written) {
  // Only forms that differ from their written text are recorded.
  if (form != written) written_.emplace(std::make_pair(typeId, form), written);
}

CConstNonLingEntityIterator* CNonLingEntities::getConstNonLingEntityIterator() const {
  return new CConstNonLingEntityIterator(entities_.begin(), entities_.end());
}

}  // namespace PEMB
