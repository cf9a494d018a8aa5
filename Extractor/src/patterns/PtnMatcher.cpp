#include "Extractor/src/patterns/PtnMatcher.h"

#include <cctype>

#include "Extractor/src/dvmResource/IDvmResource.h"
#include "Extractor/src/patterns/PtnSet.h"
#include "common/CMessage.h"
#include "common/ICallback.h"

namespace PEMB {

namespace {

std::string underscored(const std::string& name) {
  std::string out = name;
  for (char& c : out) {
    if (c == ' ' || c == '-') c = '_';
  }
  return out;
}

std::string withoutDollar(const std::string& name) {
  return !name.empty() && name[0] == '$' ? name.substr(1) : name;
}

}  // namespace

PtnMatcher::PtnMatcher() = default;

PtnMatcher::~PtnMatcher() { clear(); }

void PtnMatcher::clear() {
  for (auto& set : sets_) delete set.second;
  sets_.clear();
  delete wordMatcher_;
  wordMatcher_ = nullptr;
  wordTable_.clear();
  macroRewrites_.clear();
  typeRewrites_.clear();
  macroBack_.clear();
  typeBack_.clear();
  macros_.clear();
  tags_.clear();
  pseudoTermTypes_.clear();
  reportedUncompiled_.clear();
  lastError_.clear();
  initialised_ = false;
}

void PtnMatcher::addTypeName(const std::string& name) {
  const std::string rewritten = underscored(name);
  if (rewritten == name) return;
  typeRewrites_.emplace(name, rewritten);
  typeBack_.emplace(rewritten, name);
}

void PtnMatcher::addMacro(const std::string& name, const std::string& value, int typeId) {
  macros_.emplace(name, Macro(*this, name, value, typeId));
  const std::string rewritten = underscored(name);
  if (rewritten != name) {
    macroRewrites_.emplace(name, rewritten);
    macroBack_.emplace(rewritten, name);
  }
}

Macro* PtnMatcher::findMacro(const std::string& name) {
  auto it = macros_.find(name);
  if (it != macros_.end()) return &it->second;
  // References are rewritten to the underscored name; the table keeps the
  // name as supplied.
  auto back = macroBack_.find(name);
  if (back == macroBack_.end()) return nullptr;
  it = macros_.find(back->second);
  return it != macros_.end() ? &it->second : nullptr;
}

bool PtnMatcher::isMacro(const std::string& name, std::string& out) {
  const std::string key = withoutDollar(name);
  if (key.empty()) return false;
  Macro* macro = findMacro(key);
  if (macro == nullptr) return false;
  out = macro->getExpansedValue();
  return true;
}

int PtnMatcher::getMacroTypeId(const std::string& name) const {
  const std::string key = withoutDollar(name);
  if (key.empty()) return 0;
  Macro* macro = const_cast<PtnMatcher*>(this)->findMacro(key);
  return macro != nullptr ? macro->getTypeId() : -1;
}

bool PtnMatcher::isVariable(const std::string& name) const {
  return variables_.count(withoutDollar(name)) != 0;
}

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

bool PtnMatcher::isCaseSensitive() const {
  const char* value = settings_.getValueString("general", "caseSensitive");
  if (value == nullptr) return false;
  return *value == 'O' || *value == 'Y' || *value == 'o' || *value == 'y';
}

void PtnMatcher::toLower(std::string& text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

void PtnMatcher::warn(const std::string& text) const {
  ICallback* callback = resource_ != nullptr ? resource_->getProcessCallback() : nullptr;
  if (callback != nullptr) {
    callback->reportMessage(CMessage(0, CMessage::MSG_WARNING, text, "windows-1252"));
  }
}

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

}  // namespace PEMB
