// Resource-term managers: the terms in which punctuation belongs to the
// word.
//
// The abbreviation manager knows abbreviations ending in a dot ("Dr.",
// "e.g."); the normalisation manager knows terms that keep characters such as
// '/', '+' or '.' inside them ("TCP/IP") and the special characters
// themselves, which the token delimiter consults. A manager takes terms from
// resource list entries through addResourceTerm, which cuts an entry by the
// list's format and keeps the blank-separated pieces its rules accept.
//
// Ownership: the properties are not owned and must outlive the manager; a
// manager owns its terms (and the normalisation manager its container and
// the container's elements).
//
// Thread-safety: after the terms are added, the const operations may run on
// any number of threads; adding is for one thread with nothing else running.
//
// Errors: only std::bad_alloc is thrown; every operation that returns an int
// returns 0.
#ifndef PEMB_EXTRACTOR_RESOURCETERMMANAGERS_H_
#define PEMB_EXTRACTOR_RESOURCETERMMANAGERS_H_

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Extractor/src/dvmExtractComponent/WildcardTermContainer.h"

namespace xt {

class CSpecialCharManagerProps {
 public:
  // `language` is a PEMB::eLang value.
  explicit CSpecialCharManagerProps(int language) : language_(language) {}
  int getLanguage() const { return language_; }

 private:
  int language_;
};

// The format of a resource list entry: the term is the text before the last
// ':' (0) or the last ',' (1); with 2 the texts before and after the last tab
// are both candidates; any other value takes the whole entry.
enum RESOURCE_TYPE : int {
  RESOURCE_TERM_BEFORE_COLON = 0,
  RESOURCE_TERM_BEFORE_COMMA = 1,
  RESOURCE_TWO_TERMS_TAB = 2,
  RESOURCE_WHOLE_ENTRY = 3,
};

class CSpecialCharManager {
 public:
  explicit CSpecialCharManager(CSpecialCharManagerProps* props) : props_(props) {}
  virtual ~CSpecialCharManager() = default;
  CSpecialCharManager(const CSpecialCharManager&) = delete;
  CSpecialCharManager& operator=(const CSpecialCharManager&) = delete;

  virtual int initialize() = 0;
  virtual std::string getName() { return name_; }
  // Takes the candidates of `entry` in order; the first candidate that cannot
  // be a term (isPossibleValidTerm) stops the work; of the others, every
  // blank-separated piece that isValidComponent accepts goes to addTerm.
  virtual int addResourceTerm(const std::string& entry, RESOURCE_TYPE format);
  // Inserts the term into the set (once).
  virtual int addTerm(const std::string& term);
  virtual bool isPossibleValidTerm(const std::string& text) const = 0;
  virtual bool isValidComponent(const std::string& text) const = 0;

  const std::set<std::string>& getTerms() const { return terms_; }

 protected:
  CSpecialCharManagerProps* props_;
  std::set<std::string> terms_;
  std::string name_;
};

// Abbreviations: texts of two characters or more ending in '.'.
class CAbbreviationManager : public CSpecialCharManager {
 public:
  explicit CAbbreviationManager(CSpecialCharManagerProps* props);
  int initialize() override { return 0; }
  // The text contains a '.'.
  bool isPossibleValidTerm(const std::string& text) const override;
  // At least two characters, the last one '.'.
  bool isValidComponent(const std::string& text) const override;
  bool isKnownAbbreviation(const std::string& text) const;
};

// Terms that keep special characters inside them. Until initialize() there
// are no special characters; after it they are . / : ; , ( ) [ ] { } + | and
// the backslash ('-' and '&' are never special).
class CNormalizationManager : public CSpecialCharManager {
 public:
  explicit CNormalizationManager(CSpecialCharManagerProps* props);
  int initialize() override;
  bool isSpecialCharacter(char c) const;
  // The text contains a special character.
  bool isPossibleValidTerm(const std::string& text) const override;
  // At least two characters, and the first special character in it is not
  // its last character.
  bool isValidComponent(const std::string& text) const override;
  // The base addTerm; a new term is also stored in the container.
  int addTerm(const std::string& term) override;
  // Whether the container's inexact lookup of the text gives a term: one the
  // text starts with where the trie walk stops right behind it, or a '*' term.
  bool findTerm(const char* text) const;
  bool findTerm(const std::string::const_iterator& begin,
                const std::string::const_iterator& end) const;

 private:
  std::string specialCharacters_;
  WildcardTermContainer container_;
  std::vector<std::unique_ptr<IContainerElem>> elements_;
};

}  // namespace xt

#endif  // PEMB_EXTRACTOR_RESOURCETERMMANAGERS_H_
