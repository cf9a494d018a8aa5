// Non-linguistic entities: the kinds of text recognised by regular
// expressions rather than by dictionaries (dates, times, amounts, telephone
// numbers ...). PEMB::CNonLingEntities holds the kinds a resource configures,
// in the resource's order; each PEMB::CNonLingEntity recognises its kind
// through an expression matcher and normalises its texts through the
// normaliser of the same name (nonlingnorm.h).
//
// Input: 8-bit text in the internal code page. The kinds, their macros,
// expressions and the two sensitivity items come from the resource
// (IDvmResource::createNonLingEntityIterator, createRegexpMacroIterator,
// createNonLingRegexpIterator), falling back to the language-0 expressions
// when the working language has none.
//
// Ownership: the collection borrows the resource, which must outlive it; it
// owns its entities and its normaliser registry. An entity owns its matcher
// (release() and then delete when the entity goes) and borrows its
// normaliser. Iterators from getConstNonLingEntityIterator belong to the
// caller; the entities they hand out stay the collection's.
//
// Thread-safety: none; one thread at a time.
//
// Limits: the text form of `find` looks at no more than the first 128
// characters of its text (kMaxSearch); the range form looks only inside its
// range, which callers keep to 128 characters. Macro expansion stops at kMaxMacroDepth nested
// references or kMaxExpressionLength characters, so a macro that refers back to itself ends with
// message 1301 instead of growing without end.
//
// Errors: nothing throws except std::bad_alloc. Problems go to the resource's
// callback as level-3 messages: 1299 an entity without expressions, 1300 an
// unknown macro, 1301 a badly written (or endlessly recursive) expression,
// 1302 an expression set that does not compile; 1303 to the entity's
// callback when its matcher throws while matching (that search then finds
// nothing).
#ifndef PEMB_EXTRACTOR_NONLINGENTITY_H_
#define PEMB_EXTRACTOR_NONLINGENTITY_H_

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/LanguageEncoding.h"

namespace PEMB {

class ICallback;
class IDvmResource;
class IDvmResourceNonLingEntity;
class IDvmResourceNonLingRegexp;
class NonLingEntityNormalizer;
class NonLingEntityNormalizers;
class CNonLingEntities;

// Compiles and runs the expressions of one entity kind. The entity relies
// only on the sign of a match result and on `matched`, which must start at
// the given position and be no longer than allowed.
class INonLingExpressionMatcher {
 public:
  virtual ~INonLingExpressionMatcher() {}
  virtual void setCaseSensitive(bool sensitive) = 0;
  virtual void setAccentSensitive(bool sensitive) = 0;
  virtual void addExpression(const std::string& expression) = 0;
  // Negative when an expression could not be compiled.
  virtual int compile() = 0;
  // Called just before the matcher is deleted.
  virtual void release() = 0;
  // A match beginning exactly at text + start of at most maxLength bytes
  // (within the NUL-terminated text); negative for none.
  virtual int match(const char* text, int start, int maxLength, std::string& matched) = 0;
  // Positive when an expression matches the whole text.
  virtual int matchWhole(const std::string& text) = 0;
  // A match beginning exactly at begin and ending at most at end; negative
  // for none.
  virtual int matchRange(std::string::const_iterator begin, std::string::const_iterator end,
                         std::string& matched) = 0;
};

class CNonLingEntity {
 public:
  CNonLingEntity(CNonLingEntities& owner, const std::string& name, int typeId,
                 const std::string& partOfSpeech, eLang language);
  virtual ~CNonLingEntity();
  CNonLingEntity(const CNonLingEntity&) = delete;
  CNonLingEntity& operator=(const CNonLingEntity&) = delete;

  const std::string& getName() const { return name_; }
  void setName(const std::string& name) { name_ = name; }
  int getTypeId() const { return typeId_; }
  const std::string& getPoS() const { return partOfSpeech_; }
  void setPoS(const std::string& partOfSpeech) { partOfSpeech_ = partOfSpeech; }
  NonLingEntityNormalizer* getNormalizer() const { return normalizer_; }
  void setNormalizer(NonLingEntityNormalizer* normalizer) { normalizer_ = normalizer; }
  // Takes ownership; replaces (releases and deletes) a matcher held before.
  void setMatcher(INonLingExpressionMatcher* matcher);

  // Reads the kind's expression items into the matcher and compiles them
  // (messages 1299, 1302). Always 0.
  int initialize(IDvmResource& resource);
  // "regexp..." items (macros expanded) go to the matcher as expressions,
  // "caseSensitive..." and "accentSensitive..." set its flags (1 is on);
  // others, and every item of an entity without matcher, are ignored.
  int addRegexp(IDvmResourceNonLingRegexp& item);

  // The matcher's result for a match at text + start that ends at a token
  // boundary, shortened until one does; -1 for none. The text is
  // NUL-terminated; a start outside it finds nothing.
  int match(const char* text, int start, unsigned long maxLength, std::string& matched);
  // The same over [begin, end).
  int match(std::string::const_iterator begin, std::string::const_iterator end,
            std::string& matched);
  // The matcher's matchWhole; 0 without a matcher.
  int match(const std::string& text);

  // The normaliser's result for `text`; -1 without normaliser or when it
  // refuses the entity's language.
  int normalize(std::string& text);

 private:
  void reportMatchProblem();

  CNonLingEntities& owner_;
  std::string name_;
  eLang language_;
  INonLingExpressionMatcher* matcher_;
  int typeId_;
  std::string partOfSpeech_;
  NonLingEntityNormalizer* normalizer_;
  ICallback* callback_;
};

// Walks the entities of a collection in resource order.
class CConstNonLingEntityIterator {
 public:
  CConstNonLingEntityIterator(std::vector<CNonLingEntity*>::const_iterator begin,
                              std::vector<CNonLingEntity*>::const_iterator end)
      : end_(end), current_(begin) {}
  bool hasMore() const { return current_ != end_; }
  const CNonLingEntity* next() { return *current_++; }

 private:
  std::vector<CNonLingEntity*>::const_iterator end_;
  std::vector<CNonLingEntity*>::const_iterator current_;
};

class CNonLingEntities {
 public:
  static constexpr std::size_t kMaxSearch = 128;
  static constexpr int kMaxMacroDepth = 32;
  static constexpr std::size_t kMaxExpressionLength = 65536;

  explicit CNonLingEntities(IDvmResource& resource);
  virtual ~CNonLingEntities();
  CNonLingEntities(const CNonLingEntities&) = delete;
  CNonLingEntities& operator=(const CNonLingEntities&) = delete;

  // Makes the normaliser registry and, when the resource extracts entities,
  // reads the macros and kinds; a second call changes nothing. Always 0.
  int initialize();
  // Makes, initialises and appends one kind. Always 0.
  int addNonLingEntity(IDvmResourceNonLingEntity& item);
  // Replaces every "$(name)" by its macro, nested references included; -1
  // after message 1300 or 1301, the expression left as far as it got.
  int expand(std::string& expression);

  // The first kind, in resource order, matching at begin; its result, or -1
  // (entity untouched) when none matches.
  int find(std::string::const_iterator begin, std::string::const_iterator end, std::string& matched,
           CNonLingEntity*& entity);
  // The same at text + start, within the first kMaxSearch characters of the
  // NUL-terminated text and at most maxLength of them.
  int find(const char* text, int start, unsigned long maxLength, std::string& matched,
           CNonLingEntity*& entity);
  // The first kind whose expressions match the whole text (positive result);
  // otherwise the last kind's result, or -1 without kinds.
  int find(const std::string& text, CNonLingEntity*& entity);

  // By concept type id; when two kinds share one, the first listed answers.
  CNonLingEntity* getNonLingEntity(int typeId) const;
  // "No type name" for a type id of no kind.
  const std::string& getName(int typeId) const;
  bool isNonLingEntity(int typeId) const;
  bool isNormalizedNonLingEntity(int typeId) const;
  // `out` = the normal form of `text` by the kind's normaliser; -1 when no
  // kind has the type id (out untouched), it has no normaliser (out = text)
  // or the normaliser fails. A text noted with noteWritten is normalised as
  // it was written.
  int normalize(int typeId, const std::string& text, std::string& out);
  // Remembers how the entity text `form` (lower case, as it goes on as a
  // concept) was first written: currencies, units and addresses lose their
  // meaning in lower case, so the normal form is taken from the writing.
  void noteWritten(int typeId, const std::string& form, const std::string& written);

  CConstNonLingEntityIterator* getConstNonLingEntityIterator() const;
  // Null before initialize.
  NonLingEntityNormalizers* getNormalizers() const { return normalizers_; }

 protected:
  // The matcher each new kind gets before its initialize: a
  // NonLingRegexMatcher.
  virtual INonLingExpressionMatcher* createMatcher();

 private:
  IDvmResource& resource_;
  std::vector<CNonLingEntity*> entities_;
  NonLingEntityNormalizers* normalizers_;
  std::map<int, CNonLingEntity*> byType_;
  std::map<std::string, std::string> macros_;
  // (type id, lower-case form) to the first writing that differs from it.
  std::map<std::pair<int, std::string>, std::string> written_;
};

// A level-3 message of the engine table: its text, " (", item, ")".
void reportNonLingMessage(ICallback* callback, int code, const std::string& item);

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_NONLINGENTITY_H_
