/*
 * Turns a recognised entity's text into a normal form, with one normaliser per kind;
 * NonLingEntityNormalizers builds and owns them under fixed names. A normaliser may read resource
 * lines of its name and feed each to manageResourceLine. The amount and measure normalisers keep
 * canonical symbols with their variants and strip the first one found from the text. They pass the
 * rest through the shared Digit normaliser and then put the symbol back. The URL, telephone and
 * social-security normalisers only rewrite separators.
 */
#include "Extractor/src/nonling/nonlingnorm.h"

#include <algorithm>
#include <memory>

#include "Extractor/src/dvmResource/IDvmResource.h"
#include "common/FileUtil.h"
#include "common/StringUtil.h"
#include "common/UAlphab.h"

namespace PEMB {

void stringReplaceSubString(std::string& text, const std::string& from, const std::string& to) {
  xt::StringUtil::findandreplace(text, from, to);
}

// ------------------------------------------------------------ base

NonLingEntityNormalizer::NonLingEntityNormalizer(const std::string& name,
                                                 NonLingEntityNormalizers& registry,
                                                 IDvmResource& resource)
    : resource_(&resource),
      registry_(registry),
      alphabet_(UAlphabFactory::getAlphab()),
      language_(LANG_ALL),
      loaded_(false),
      name_(name) {}

NonLingEntityNormalizer::~NonLingEntityNormalizer() {}

// Lines of the given language are used when there are any; a null or empty iterator falls back to
// the LANG_ALL lines. The result is always 0.
int NonLingEntityNormalizer::loadResource(eLang lang, const std::string& name) {
  std::unique_ptr<IDvmResourceNonLingNormalizationIterator> lines(
      resource_->createNonLingNormalizationIterator(lang, name));
  if (!lines || !lines->hasMore()) {
    lines.reset(resource_->createNonLingNormalizationIterator(LANG_ALL, name));
  }
  while (lines && lines->hasMore()) manageResourceLine(lines->next()->getValue());
  return 0;
}

// Reads the resource on the first call and again whenever the language differs from the last one.
int NonLingEntityNormalizer::reloadOnChange(eLang lang) {
  if (loaded_ && lang == language_) return 0;
  loadResource(lang, name_);
  loaded_ = true;
  language_ = lang;
  return 0;
}

int NonLingEntityNormalizer::rememberLanguage(eLang lang) {
  // Marks the language loaded without reading any line.
  loaded_ = true;
  language_ = lang;
  return 0;
}

int NonLingEntityNormalizer::languageOnly(eLang lang) {
  language_ = lang;
  return 0;
}

DigitNormalizer* NonLingEntityNormalizer::initializedDigit() {
  DigitNormalizer& digit = registry_.getDigitNormalizer();
  // The shared Digit normaliser is initialised with this normaliser's language on every call; a
  // negative result gives null.
  return digit.initialize(language_) < 0 ? nullptr : &digit;
}

bool NonLingEntityNormalizer::normalizeNumber(std::string& text, bool commaDecimal) {
  DigitNormalizer* digit = initializedDigit();
  if (digit == nullptr) return false;
  // The percent and number-based normalisers pass true; the currency, measure and unit normalisers
  // pass false.
  digit->normalize(text, commaDecimal);
  return true;
}

namespace {

void replaceChars(std::string& text, const std::string& which, char by) {
  for (char& c : text) {
    if (which.find(c) != std::string::npos) c = by;
  }
}

void removeChars(std::string& text, const std::string& which) {
  text.erase(std::remove_if(text.begin(), text.end(),
                            [&which](char c) { return which.find(c) != std::string::npos; }),
             text.end());
}

}  // namespace

// ------------------------------------------------------------ fixed rules

int URLNormalizer::normalize(std::string& text) {
  if (xt::StringUtil::startsWithIgnoringCase(text, "http://")) {
    text.erase(0, 7);
  } else if (xt::StringUtil::startsWithIgnoringCase(text, "ftp://")) {
    text.erase(0, 6);
  } else if (xt::StringUtil::startsWithIgnoringCase(text, "https://")) {
    text.erase(0, 8);
  }
  text.erase(0, std::min(text.size(), text.find_first_not_of('/')));
  if (!text.empty() && text.back() == '/') text.pop_back();
  return 0;
}

int PhoneNumberNormalizer::normalize(std::string& text) {
  // In English, "(555) 123.4567" becomes "555-123-4567". German and Dutch turn dots into blanks,
  // and every other language turns blanks into dots.
  if (language_ == LANG_ENGLISH) {
    removeChars(text, "()");
    replaceChars(text, " .", '-');
  } else if (language_ == LANG_GERMAN || language_ == LANG_DUTCH) {
    replaceChars(text, ".", ' ');
  } else {
    replaceChars(text, " ", '.');
  }
  return 0;
}

int SocialSecurityDigitNormalizer::normalize(std::string& text) {
  replaceChars(text, language_ == LANG_ENGLISH ? " " : " .", '-');
  return 0;
}

// ------------------------------------------------------------ amounts and units

int CurrencyNormalizer::manageResourceLine(const std::string& line) {
  std::vector<std::string> pieces;
  // pieces[0] is the canonical symbol and each later piece is one of its variants, stored under
  // its length.
  if (split(line, pieces, ":") == 0) return 0;  // no canonical to hold
  canonicals_.push_back(pieces[0]);
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    variants_.emplace(static_cast<int>(pieces[i].size()), ValueSymbol{pieces[i], pieces[0]});
  }
  return 0;
}

int CurrencyNormalizer::normalize(std::string& text) {
  std::string symbol;
  bool known = false;

  // Longest variant first, the last read first among equal lengths.
  for (auto it = variants_.rbegin(); it != variants_.rend() && !known; ++it) {
    const std::string& v = it->second.value;
    if (text.size() < v.size()) continue;
    const std::size_t pos = text.find(v);
    if (pos == std::string::npos) continue;
    const std::size_t end = pos + v.size();
    // In French, "cent" or "cents" is not taken when it ends the text, or when a text of 7 bytes
    // or more holds "centime".
    if (language_ == LANG_FRENCH && (v == "cent" || v == "cents") &&
        (end == text.size() || (text.size() >= 7 && text.find("centime") != std::string::npos))) {
      continue;
    }
    // Word boundaries: a letter just before the variant rejects it. A letter just after it also
    // rejects it, unless only one byte follows the variant.
    if (pos > 0 && alphabet_->EstAlpha(text[pos - 1])) continue;
    if (text.size() - end >= 2 && alphabet_->EstAlpha(text[end])) continue;
    symbol = it->second.symbol;
    text.erase(pos, v.size());
    known = true;
  }

  for (std::size_t i = 0; i < canonicals_.size() && !known; ++i) {
    const std::string& name = canonicals_[i];
    if (text.size() < name.size()) continue;
    const std::size_t pos = text.find(name);
    if (pos == std::string::npos) continue;
    const std::size_t end = pos + name.size();
    // A canonical followed by a letter ends the whole canonical search, not just that entry.
    if (end < text.size() && alphabet_->EstAlpha(text[end])) break;
    symbol = name;
    text.erase(pos, name.size());
    known = true;
  }

  // With an unknown symbol, the part from the last blank on becomes the symbol, blank included.
  // Without a blank, the leading figures are the number: "12abc" gives "12" and " abc". An empty
  // text, an all-figure text or one starting with a non-figure fails.
  if (!known) {
    const std::size_t blank = text.rfind(' ');
    if (blank != std::string::npos) {
      symbol = text.substr(blank);
      text.erase(blank);
    } else {
      const std::size_t figures = text.find_first_not_of(",.0123456789");
      if (text.empty() || figures == std::string::npos || figures == 0) return -1;
      symbol = " " + text.substr(figures);
      text.erase(figures);
    }
  }

  if (!normalizeNumber(text, false)) return -1;
  // Only English with a recognised symbol puts the symbol first; otherwise the number leads.
  text = known && language_ == LANG_ENGLISH ? symbol + text : text + symbol;
  return 0;
}

int PercentNormalizer::manageResourceLine(const std::string& line) {
  std::vector<std::string> pieces;
  if (split(line, pieces, ":") == 0) return 0;
  canonicals_.push_back(pieces[0]);
  for (std::size_t i = 1; i < pieces.size(); ++i) variants_.emplace(pieces[i], pieces[0]);
  return 0;
}

int PercentNormalizer::normalize(std::string& text) {
  text = xt::StringUtil::trim_right(text, "-");
  std::string symbol;
  bool found = false;
  // Variants are tried from the last key back, with no word-boundary check; the first one found
  // wins and skips the canonicals.
  for (auto it = variants_.rbegin(); it != variants_.rend() && !found; ++it) {
    const std::size_t pos = text.find(it->first);
    if (pos == std::string::npos) continue;
    symbol = it->second;
    text.erase(pos, it->first.size());
    found = true;
  }
  for (std::size_t i = 0; i < canonicals_.size() && !found; ++i) {
    const std::size_t pos = text.find(canonicals_[i]);
    if (pos == std::string::npos) continue;
    symbol = canonicals_[i];
    text.erase(pos, symbol.size());
    found = true;
  }
  if (!found) return -1;

  if (!normalizeNumber(text, true)) return -1;
  text += symbol;
  return 0;
}

int NumberBasedNormalizer::normalize(std::string& text) {
  const std::size_t blank = text.rfind(' ');
  if (blank == std::string::npos) return -1;
  // A number without its unit is no delay: a failure leaves the text whole.
  std::string number = text.substr(0, blank);
  if (!normalizeNumber(number, true)) return -1;
  // Only the part before the last blank is replaced, so "3,5 jours" keeps " jours" after the
  // normalised number.
  text.replace(0, blank, number);
  return 0;
}

int UnitNormalizer::normalize(std::string& text) {
  // A text under 4 bytes, or one without "unit", is returned unchanged with 0.
  const std::size_t pos = text.size() >= 4 ? text.find("unit") : std::string::npos;
  if (pos == std::string::npos) return 0;
  // Everything from "unit" on is dropped, so "12 units" hands "12 " to the digit normaliser and
  // then gets " units" appended.
  text.erase(pos);
  if (!normalizeNumber(text, false)) return -1;
  text += " units";
  return 0;
}

int WeightMeasureNormalizer::manageResourceLine(const std::string& line) {
  std::vector<std::string> pieces;
  if (split(line, pieces, ":") == 0) return 0;
  canonicals_.push_back(pieces[0]);
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    const int length = static_cast<int>(pieces[i].size());
    variants_.emplace(length, ValueSymbol{pieces[i], pieces[0]});
    // A variant containing blanks is also stored hyphenated under the same length: "square metre"
    // is stored as "square-metre" too.
    if (pieces[i].find(' ') != std::string::npos) {
      std::string hyphenated = pieces[i];
      replaceChars(hyphenated, " ", '-');
      variants_.emplace(length, ValueSymbol{hyphenated, pieces[0]});
    }
  }
  return 0;
}

int WeightMeasureNormalizer::normalize(std::string& text) {
  if (!sorted_) {
    // The canonicals are sorted once, on the first call, and are then walked from the end of that
    // order.
    std::sort(canonicals_.begin(), canonicals_.end(), SortSymbolPredicate());
    sorted_ = true;
  }
  std::string symbol;
  bool found = false;
  // Unlike the currency variants, these are taken with no word-boundary or language check.
  for (auto it = variants_.rbegin(); it != variants_.rend() && !found; ++it) {
    const std::size_t pos = text.find(it->second.value);
    if (pos == std::string::npos) continue;
    symbol = it->second.symbol;
    text.erase(pos, it->second.value.size());
    found = true;
  }
  for (auto it = canonicals_.rbegin(); it != canonicals_.rend() && !found; ++it) {
    const std::size_t pos = text.find(*it);
    if (pos == std::string::npos) continue;
    const std::size_t end = pos + it->size();
    if (end < text.size() && alphabet_->EstAlpha(text[end])) break;
    symbol = *it;
    text.erase(pos, it->size());
    found = true;
  }
  if (!found) {
    const std::size_t blank = text.rfind(' ');
    if (blank == std::string::npos) return -1;
    symbol = text.substr(blank);
    text.erase(blank);
  }
  if (!normalizeNumber(text, false)) return -1;
  // A variant's canonical is appended with no blank, while a fallback symbol brings its own
  // leading blank.
  text += symbol;
  return 0;
}

// ------------------------------------------------------------ registry

NonLingEntityNormalizers::NonLingEntityNormalizers(IDvmResource& resource) : digit_(nullptr) {
  // Each normaliser is keyed by the name it was made with. Delay and Period are two instances of
  // one class.
  auto add = [this](NonLingEntityNormalizer* normalizer) {
    normalizers_[normalizer->getName()] = normalizer;
  };
  add(new URLNormalizer("url", *this, resource));
  add(new PhoneNumberNormalizer("PhoneNumber", *this, resource));
  add(new SocialSecurityDigitNormalizer("SocialSecurityNumber", *this, resource));
  // The digit normaliser is held both in digit_ and in the map, but the destructor's walk over the
  // map deletes it only once.
  digit_ = new DigitNormalizer("Digit", *this, resource);
  add(digit_);
  add(new CurrencyNormalizer("Currency", *this, resource));
  add(new PercentNormalizer("Percent", *this, resource));
  add(new DelayNormalizer("Delay", *this, resource));
  add(new DelayNormalizer("Period", *this, resource));
  add(new WeightMeasureNormalizer("Weights-Measures", *this, resource));
  add(new DateNormalizer("Date", *this, resource));
  add(new TimeNormalizer("Time", *this, resource));
  add(new UnitNormalizer("Units", *this, resource));
}

NonLingEntityNormalizers::~NonLingEntityNormalizers() {
  for (auto& entry : normalizers_) delete entry.second;
}

void NonLingEntityNormalizers::setDigitNormalizer(DigitNormalizer* digit) {
  if (digit == nullptr || digit == digit_) return;
  // Always held under its registry name, whatever name it was made with.
  normalizers_["Digit"] = digit;
  // The old digit normaliser is deleted, and the registry owns the new one from here on.
  delete digit_;
  digit_ = digit;
}

NonLingEntityNormalizer* NonLingEntityNormalizers::getNormalizer(const std::string& name) const {
  const auto it = normalizers_.find(name);
  return it == normalizers_.end() ? nullptr : it->second;
}

int NonLingEntityNormalizers::normalize(std::string& text, const std::string& name, eLang lang) {
  // Japanese text is never normalised. An unknown name or a failed initialize leaves the text
  // unchanged, and the normaliser's own result is dropped, so the answer is always 0.
  if (lang == LANG_JAPANESE) return 0;
  NonLingEntityNormalizer* normalizer = getNormalizer(name);
  if (normalizer != nullptr && normalizer->initialize(lang) >= 0) normalizer->normalize(text);
  return 0;
}

}  // namespace PEMB
