// PEMB::LanguageDictionnaryManager: the language dictionary of an extraction
// run, the words of one language with their part-of-speech codes.
//
// It holds, in one character trie (depth 10, hyphen sensitive, tolerant of a
// quote ending a concept, not of one ending a word), the separators that cut
// a text into sentences (match type 4: CR LF, CR, LF, "..", ".", " - ", ":",
// ";", "|") and paragraphs (3: CR LF CR LF, CR CR, LF LF), the user-added
// terms, the entries of the compiled dictionary of the language and the
// forced terms. The first definition of a form wins: a later one with the
// same form, or one differing only in letter case, adds nothing (a file or
// forced term only passes its forced and inflected flags on to an entry of
// exactly its form).
//
// Ownership: the manager owns its entries (a pool of blocks of 100 terms)
// and its trie; erase() frees both, the separators included, and
// addSeparators() puts those back. The token delimiter and the entity set are
// the caller's and must outlive the manager and its parsers.
//
// Thread-safety: filled and emptied on one thread; once filled, lookups and
// any number of parsers may read it at once.
//
// Lookups need the token delimiter: until one is set, findTerm finds
// nothing, and a file or forced term is added without looking for an entry
// of its form (first definition still wins).
//
// Errors: a dictionary file that cannot be opened or read adds nothing;
// loadDictionaryFromFile then reports warning 1289 "Error reading file" with
// the path to the callback when one is given. Nothing throws except
// std::bad_alloc.
#ifndef PEMB_EXTRACTOR_LANGUAGEDICTIONNARYMANAGER_H_
#define PEMB_EXTRACTOR_LANGUAGEDICTIONNARYMANAGER_H_

#include <map>
#include <string>
#include <vector>

#include "Extractor/src/dvmExtractComponent/LanguageDictionnaryTerm.h"
#include "Extractor/src/dvmExtractComponent/MatchedElem.h"
#include "Extractor/src/dvmExtractComponent/TermMatcher.h"

namespace PEMB {

class CNonLingEntities;
class ICallback;
class TokenDelimiter;

class LanguageDictionnaryManager {
 public:
  // Bounds of a user term line's fields.
  static constexpr std::size_t kListFormMaxBytes = 999;
  static constexpr std::size_t kListFieldMaxBytes = 9;

  // The fields of a user term line "form<TAB>codes[<TAB>flag]", each cut to
  // its bound; the flag is the rest of the line; a missing field is empty.
  struct ListLine {
    std::string form;
    std::string pos;
    std::string flag;
  };
  static ListLine splitListLine(const std::string& line);

  // The trie set up and the separators added.
  LanguageDictionnaryManager();
  LanguageDictionnaryManager(const LanguageDictionnaryManager&) = delete;
  LanguageDictionnaryManager& operator=(const LanguageDictionnaryManager&) = delete;

  // The word-end rules of lookups and the entity set that parsers copy (null
  // when entities are not extracted); neither is owned.
  void setTokenDelimiter(TokenDelimiter* delimiter) { delimiter_ = delimiter; }
  TokenDelimiter* getTokenDelimiter() const { return delimiter_; }
  void setNonLingEntities(CNonLingEntities* entities) { entities_ = entities; }
  CNonLingEntities* getNonLingEntities() const { return entities_; }

  // Adding entries. An empty form adds nothing and gives null; otherwise the
  // entry the trie holds for the form (the earlier one when there was one).
  LanguageDictionnaryTerm* createAndInsertTerm(std::string form, std::string pos);
  LanguageDictionnaryTerm* addTerm(std::string& form, std::string& pos);
  // A term read from a file or a forced-term map: an entry of exactly its
  // form takes its forced and inflected flags; otherwise a copy (form, codes,
  // flags, type id) is added.
  LanguageDictionnaryTerm* createAndInsertTerm(LanguageDictionnaryTerm& term);
  // One entry per line "form<TAB>codes[<TAB>flag]"; the form is cut to 999
  // bytes, the codes and flag to 9; the flag is not used.
  void addTermList(std::vector<std::string>& lines);
  // Every entry of the file; false, after the warning above, when the file
  // cannot be read.
  bool loadDictionaryFromFile(std::string path, bool compiled, ICallback* callback = nullptr);
  // In key order: an entry covering a term's whole form (any match type but
  // 2) is marked forced and takes the term's type id; otherwise the term is
  // added as a file term is.
  void loadForcedTerms(std::map<std::string, LanguageDictionnaryTerm>& terms);
  // Every word entry (match type 6) with the code `from` gets the single
  // code `to` and its codes-replaced flag.
  void replacePoS(char from, char to);
  // The separators again, after erase() (the next language of a run); a
  // separator already there stays as it is.
  void addSeparators();

  // The entry matching the whole of `form`, of any match type; else null.
  LanguageDictionnaryTerm* findTerm(const std::string& form) const;

  // Frees every entry and empties the trie, separators included.
  void erase();

  const TermMatcher& getTrie() const { return trie_; }
  TermMatcher& getTrie() { return trie_; }

 private:
  // The entry that a whole-form lookup of `form` finds in `set`, else null.
  LanguageDictionnaryTerm* findWhole(const std::string& form, const MatchTypeSet& set) const;
  LanguageDictionnaryTerm* insert(LanguageDictionnaryTerm& term);

  MatchTypeSet lookupSet_{1u << MATCH_INDEXED_TERM};
  TermMatcher trie_;
  // The lookups of the extraction walk read these entries at random.
  LanguageDictionnaryTermFactory pool_{true};
  TokenDelimiter* delimiter_ = nullptr;
  CNonLingEntities* entities_ = nullptr;
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_LANGUAGEDICTIONNARYMANAGER_H_
