// Entity normalisers: each turns the text of one kind of non-linguistic entity
// (an amount, a date, a time, a telephone number ...) into one normal form,
// so that differently written mentions become one concept.
//
// Input: 8-bit text in the internal code page. Configuration comes from the
// resource's normalisation lines of the normaliser's name and language
// (IDvmResource::createNonLingNormalizationIterator), falling back to the
// language-0 lines when the language has none; a change of language adds the
// new language's lines to those held, nothing is ever cleared.
//
// Ownership: PEMB::NonLingEntityNormalizers owns its twelve normalisers and
// deletes them with itself; it and they borrow the resource, which must
// outlive them. Normalisers find the "Digit" normaliser through the registry.
//
// Thread-safety: none. A normaliser keeps per-call state in its members, so a
// registry serves one thread at a time.
//
// Limits: resource lines that cannot be used (no piece, an empty or over-long
// word, an unknown action) are skipped when read. Numbers are computed in
// signed 64-bit arithmetic; a number that would leave that range, or words
// that would append more than 1024 zeros, are refused.
//
// Errors: nothing throws except std::bad_alloc. `normalize` returns 0 when it
// wrote a normal form (or, where stated, left the text as it was) and -1 when
// it could not; a -1 leaves the text unchanged unless a normaliser says which
// cut it leaves. Unusable Digit lines are reported on standard output.
#ifndef PEMB_EXTRACTOR_NONLINGNORM_H_
#define PEMB_EXTRACTOR_NONLINGNORM_H_

#include <map>
#include <string>
#include <vector>

#include "common/LanguageEncoding.h"

class UAlphab;

namespace PEMB {

class IDvmResource;
class NonLingEntityNormalizers;
class DigitNormalizer;

// Replaces every occurrence of `from` (never empty) by `to`, left to right;
// inserted text is never searched again.
void stringReplaceSubString(std::string& text, const std::string& from, const std::string& to);

// A written variant and the canonical text it stands for.
struct ValueSymbol {
  std::string value;
  std::string symbol;
};

// The abstract normaliser. `initialize(lang)` is called before every use;
// `normalize` rewrites the text in place; `manageResourceLine` takes one
// configuration line.
class NonLingEntityNormalizer {
 public:
  NonLingEntityNormalizer(const std::string& name, NonLingEntityNormalizers& registry,
                          IDvmResource& resource);
  virtual ~NonLingEntityNormalizer();
  NonLingEntityNormalizer(const NonLingEntityNormalizer&) = delete;
  NonLingEntityNormalizer& operator=(const NonLingEntityNormalizer&) = delete;

  virtual int initialize(eLang lang) = 0;
  virtual int normalize(std::string& text) = 0;
  virtual int manageResourceLine(const std::string& line) = 0;

  // Hands every line of (lang, name), or of (0, name) when lang has none, to
  // manageResourceLine. Always 0.
  int loadResource(eLang lang, const std::string& name);

  const std::string& getName() const { return name_; }

 protected:
  // The three initialisation patterns; each returns 0.
  int reloadOnChange(eLang lang);  // loads lines when first used or the language changed
  int rememberLanguage(eLang lang);
  int languageOnly(eLang lang);

  // The registry's "Digit" normaliser initialised for this normaliser's
  // language; null when that initialisation is refused.
  DigitNormalizer* initializedDigit();
  // The text normalised by that normaliser; false when it was refused.
  bool normalizeNumber(std::string& text, bool commaDecimal);

  IDvmResource* resource_;
  NonLingEntityNormalizers& registry_;
  UAlphab* alphabet_;
  eLang language_;
  bool loaded_;
  std::string name_;
};

// ------------------------------------------------------------ fixed rules

// "url": drops one leading "http://", "ftp://" or "https://" (any case), every
// leading '/' and one trailing '/'.
class URLNormalizer : public NonLingEntityNormalizer {
 public:
  using NonLingEntityNormalizer::NonLingEntityNormalizer;
  int initialize(eLang lang) override { return rememberLanguage(lang); }
  int normalize(std::string& text) override;
  int manageResourceLine(const std::string&) override { return 0; }
};

// "PhoneNumber": English "(01) 23.45" -> "01-23-45"; German and Dutch dots to
// blanks; other languages blanks to dots.
class PhoneNumberNormalizer : public NonLingEntityNormalizer {
 public:
  using NonLingEntityNormalizer::NonLingEntityNormalizer;
  int initialize(eLang lang) override { return languageOnly(lang); }
  int normalize(std::string& text) override;
  int manageResourceLine(const std::string&) override { return 0; }
};

// "SocialSecurityNumber": blanks (and outside English dots) to '-'.
class SocialSecurityDigitNormalizer : public NonLingEntityNormalizer {
 public:
  using NonLingEntityNormalizer::NonLingEntityNormalizer;
  int initialize(eLang lang) override { return languageOnly(lang); }
  int normalize(std::string& text) override;
  int manageResourceLine(const std::string&) override { return 0; }
};

// ------------------------------------------------------------ numbers

// "Digit": numbers in figures or words to one decimal text ("1.234,50" ->
// "1234.5", "two thousand three hundred" -> "2300"). Lines are
// word:action:value with the actions num, prefix, powprefix, suffix, invert
// and sub; words match lower-cased text, read from the end of the text.
// Lines whose word is empty once blanks are removed, whose word or action is
// longer than 31 characters, whose action is unknown or whose value is not a
// 64-bit integer are reported on standard output and skipped.
class DigitNormalizer : public NonLingEntityNormalizer {
 public:
  enum Action { NUM = 0, PREFIX = 1, POWPREFIX = 2, SUFFIX = 3, INVERT = 4, SUB = 5 };
  struct Litteral {
    std::string word;
    int action;
    long value;
  };

  using NonLingEntityNormalizer::NonLingEntityNormalizer;
  int initialize(eLang lang) override { return reloadOnChange(lang); }
  int manageResourceLine(const std::string& line) override;
  // normalize(text, false).
  int normalize(std::string& text) override;
  // Always 0; a text that cannot be read is left unchanged. With
  // commaDecimal a comma before exactly three figures is a decimal comma.
  int normalize(std::string& text, bool commaDecimal);

  // The value of a number written (at least partly) in words, with `zeros`
  // the count of zeros that follow it; -1 when the text cannot be read, holds
  // only figures and separators, or its value leaves the 64-bit range.
  long convert(const std::string& text, int& zeros, bool commaDecimal);
  // Settles the thousands and decimal separators of a number in figures.
  void manageDotComma(std::string& text, bool commaDecimal);

  // A word of an unknown action is not added.
  void addLitteral(const std::string& word, const std::string& action, long value);
  // The longest literal (the last read among equal lengths) ending `text`.
  bool findLitteral(std::string text, Litteral& found);
  // Negative when the literal's action fails.
  int act(Litteral& litteral);
  int num(long value, int decimals);
  int prefix(long value);
  int powprefix(long value);
  int suffix(long value);
  int invert();

 private:
  void resetState();
  // False when 10^(pending - zeros) would exceed 10^9.
  bool powerStep(bool failBeyondNine);
  // False when total and `amount` do not combine within the 64-bit range.
  bool combine(long amount);
  // pending - zeros <= 9.
  bool pendingPowerFits() const;
  // Applies the pending power and combines the multiplier (plus a held
  // suffix value) into the total when it fits.
  void combinePendingPower();

  std::multimap<int, Litteral> litterals_;
  long total_ = 0;
  long multiplier_ = 1;
  long lastPrefix_ = 0;
  long pending_ = 0;
  long suffixValue_ = 0;
  int zeros_ = 0;
};

// "Currency": amount normalised by Digit joined to the canonical currency
// name; lines are canonical:variant:variant...; English puts the currency
// first. -1 when no currency or amount can be separated.
class CurrencyNormalizer : public NonLingEntityNormalizer {
 public:
  using NonLingEntityNormalizer::NonLingEntityNormalizer;
  int initialize(eLang lang) override { return reloadOnChange(lang); }
  int normalize(std::string& text) override;
  int manageResourceLine(const std::string& line) override;

 private:
  std::multimap<int, ValueSymbol> variants_;
  std::vector<std::string> canonicals_;
};

// "Percent": number (decimal comma) followed by the canonical sign; lines are
// canonical:variant...; -1 when neither a variant nor a canonical occurs.
class PercentNormalizer : public NonLingEntityNormalizer {
 public:
  using NonLingEntityNormalizer::NonLingEntityNormalizer;
  int initialize(eLang lang) override { return reloadOnChange(lang); }
  int normalize(std::string& text) override;
  int manageResourceLine(const std::string& line) override;

 private:
  std::map<std::string, std::string> variants_;
  std::vector<std::string> canonicals_;
};

// A number followed by its last word ("2,5 hours" -> "2.5 hours"); -1, the
// text unchanged, when it holds no blank or "Digit" refuses to start.
class NumberBasedNormalizer : public NonLingEntityNormalizer {
 public:
  using NonLingEntityNormalizer::NonLingEntityNormalizer;
  int initialize(eLang lang) override { return rememberLanguage(lang); }
  int normalize(std::string& text) override;
  int manageResourceLine(const std::string&) override { return 0; }
};

// "Delay" and "Period".
class DelayNormalizer : public NumberBasedNormalizer {
 public:
  using NumberBasedNormalizer::NumberBasedNormalizer;
};

// "Units": "12 unit" -> "12 units"; texts without "unit" stay as they are.
class UnitNormalizer : public NonLingEntityNormalizer {
 public:
  using NonLingEntityNormalizer::NonLingEntityNormalizer;
  int initialize(eLang lang) override { return reloadOnChange(lang); }
  int normalize(std::string& text) override;
  int manageResourceLine(const std::string&) override { return 0; }
};

// Orders texts by length, then bytes.
struct SortSymbolPredicate {
  bool operator()(const std::string& a, const std::string& b) const {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
  }
};

// "Weights-Measures": quantity normalised by Digit followed by the canonical
// unit; lines are canonical:variant...; a variant with blanks is also found
// with hyphens. -1 when no unit can be separated.
class WeightMeasureNormalizer : public NonLingEntityNormalizer {
 public:
  using NonLingEntityNormalizer::NonLingEntityNormalizer;
  int initialize(eLang lang) override { return reloadOnChange(lang); }
  int normalize(std::string& text) override;
  int manageResourceLine(const std::string& line) override;

 private:
  std::multimap<int, ValueSymbol> variants_;
  std::vector<std::string> canonicals_;
  bool sorted_ = false;
};

// ------------------------------------------------------------ dates and times

// "Date": "May 5, 2004" -> "2004/05/05" (English), "5 mai 2004" ->
// "05/05/2004" (other languages). Lines are n:Name:Variant... (the month
// names of month n) and "format:US". Four figures first are the year, then
// month and day, in every language ("2023-02-05" -> "05/02/2023"). -1, text
// unchanged, for a second month name or a word that is neither a month nor a
// number (so a weekday before the date); a date whose values are out of range
// returns 0 unchanged.
class DateNormalizer : public NonLingEntityNormalizer {
 public:
  struct DateField {
    std::string text;
    int value = 0;
    bool recognised = false;
  };

  using NonLingEntityNormalizer::NonLingEntityNormalizer;
  int initialize(eLang lang) override { return reloadOnChange(lang); }
  int normalize(std::string& text) override;
  int manageResourceLine(const std::string& line) override;

 private:
  bool usFormat_ = false;
  std::map<std::string, int> monthNumbers_;
  std::string monthNames_[12];
};

// "Time": "quarter to six" -> "05:45:00", "15:30" -> "03:30:00 p.m."
// (English) or "15:30:00"; its time words are built in. Three or four figures
// first are hours and minutes ("1630"). A word that is neither a time word
// nor a number ends the time once a part is read ("15:19:02 UTC"), and is
// passed over before. -1, text unchanged,
// for a text without an hour (an hour below 0 after "moins" included), with
// "to" before any hour or minute, or whose minute or second would print as a
// negative 8-bit number.
class TimeNormalizer : public NonLingEntityNormalizer {
 public:
  using NonLingEntityNormalizer::NonLingEntityNormalizer;
  int initialize(eLang lang) override { return rememberLanguage(lang); }
  int normalize(std::string& text) override;
  int manageResourceLine(const std::string&) override { return 0; }
};

// ------------------------------------------------------------ registry

// The twelve normalisers of a run by name: "url", "PhoneNumber",
// "SocialSecurityNumber", "Digit", "Currency", "Percent", "Delay", "Period",
// "Weights-Measures", "Date", "Time", "Units".
class NonLingEntityNormalizers {
 public:
  explicit NonLingEntityNormalizers(IDvmResource& resource);
  virtual ~NonLingEntityNormalizers();
  NonLingEntityNormalizers(const NonLingEntityNormalizers&) = delete;
  NonLingEntityNormalizers& operator=(const NonLingEntityNormalizers&) = delete;

  // The normaliser of exactly that name, or null.
  NonLingEntityNormalizer* getNormalizer(const std::string& name) const;
  // Always held.
  DigitNormalizer& getDigitNormalizer() const { return *digit_; }
  // Takes `digit` (owned from now on) in the place of the "Digit" normaliser,
  // deleting the one held: a host (or a test) may supply its own numbers.
  // Null changes nothing.
  void setDigitNormalizer(DigitNormalizer* digit);
  // Always 0: Japanese (12) and unknown names leave the text alone; the
  // normaliser's own result is dropped.
  int normalize(std::string& text, const std::string& name, eLang lang);

 private:
  std::map<std::string, NonLingEntityNormalizer*> normalizers_;
  DigitNormalizer* digit_;
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_NONLINGNORM_H_
