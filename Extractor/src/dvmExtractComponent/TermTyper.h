// Term typing: the concept types of a run (PEMB::CType) with their term
// lists and keywords, and the term typer (PEMB::CTermTyper) that decides the
// type of a term form.
//
// A typer holds the built-in type 0 "AntiLink", one CType per type of the
// linguistic resource and the resource's forced-type terms. Its load policy
// says which lists each type gets and how `type` decides:
//   0  user terms and keywords; forced-type terms first, then the resource
//      types in load order (entity types only through forced terms);
//   1  compiled type-term files; the predefined-type heuristics;
//   2  compiled type-term files, then user terms and keywords; the
//      heuristics.
// The heuristics give only "Organization", "Product", "Person" or
// "Location": web addresses and trade-mark endings of one-word forms, then
// the term lists and keywords of those four types.
//
// Words of a form are its non-empty pieces between blanks and apostrophes.
// A keyword types a form of two or more words only, at the position its
// anchor allows (PEMB::TypeAnchor: A and ENT any word, S the first, E the
// last, S_OR_E either; 8 and above any word). Comparisons are byte-exact.
//
// Ownership: the typer owns every type; types and iterators it hands out
// must not outlive it. The resource is the caller's and must outlive the
// typer.
//
// Thread-safety: built by one thread, then read-only; the occurrence
// counters are plain integers with one last-document slot per thread.
//
// Errors: nothing is thrown of its own; a compiled type-term file that cannot
// be read leaves its type with its user lists. Exceptions of the resource
// pass unchanged.
#ifndef PEMB_EXTRACTOR_TERMTYPER_H_
#define PEMB_EXTRACTOR_TERMTYPER_H_

#include <map>
#include <set>
#include <string>
#include <vector>

#include "Extractor/src/dvmExtractComponent/IDvmType.h"
#include "Extractor/src/dvmProjectComponent/IDvmProject.h"
#include "Extractor/src/dvmResource/IDvmResource.h"
#include "common/LanguageEncoding.h"
#include "vornml/src/VORNMLTypes.h"

namespace PEMB {

class CType : public IDvmType {
 public:
  CType(int nbThreads, int id, eLang language, const std::string& name, const std::string& code,
        const std::string& color, const std::string& poS, bool userDefined, bool nonLingEntity);
  ~CType() override {}

  int getId() const override { return id_; }
  const std::string& getName() const override { return name_; }
  const std::string& getCode() const override { return code_; }
  bool isNonLingEntity() const override { return nonLingEntity_; }
  bool isUserDefined() const override { return userDefined_; }
  int getNbOcc() const override { return nbOcc_; }
  int getNbDocs() const override { return nbDocs_; }
  const std::string& getColor() const override { return color_; }
  const std::string& getPoS() const override { return poS_; }

  // Set by the typer before loading; empty means no compiled terms.
  void setCompiledTermFile(const std::string& path) { compiledTermFile_ = path; }
  const std::string& getCompiledTermFile() const { return compiledTermFile_; }

  // Policy 1 or 2: the compiled terms; policy 0 or 2: user terms, keywords.
  int load(IDvmResourceType& resourceType, TYPE_LOAD_POLICY policy);
  // 0, or -1 when the file cannot be read (nothing added then).
  int loadCompiledTerms();
  // "term,X" adds "term" only when X is the type's one-letter code; any
  // other text is added whole.
  int loadUserTerms(IDvmResourceType& resourceType);
  // Each keyword with its anchor, and its inflected variants when asked;
  // a keyword keeps the first anchor given for it.
  int loadKeyWords(IDvmResourceType& resourceType);

  bool matchTerms(const std::string& form) const { return terms_.count(form) != 0; }
  bool matchKeyWordsWithMatchPosition(const std::string& form) const;
  bool matchKeyWords(const std::string& form) const { return matchKeyWordsWithMatchPosition(form); }
  bool match(const std::string& form) const {
    return matchTerms(form) || matchKeyWordsWithMatchPosition(form);
  }

  // Counts an occurrence, and the document once per run of equal ids on the
  // thread; a thread index outside the slots counts the occurrence only.
  void incrementCounter(int threadIndex, int docId);

  const std::set<std::string>& getTerms() const { return terms_; }
  const std::map<std::string, TypeAnchor>& getKeyWords() const { return keyWords_; }

 private:
  int id_;
  bool userDefined_;
  bool nonLingEntity_;
  std::string code_;
  std::string name_;
  std::string color_;
  std::string poS_;
  std::string compiledTermFile_;
  std::set<std::string> terms_;
  std::map<std::string, TypeAnchor> keyWords_;
  eLang language_;
  int nbOcc_;
  int nbDocs_;
  std::vector<int> lastDocPerThread_;
};

class CTermTyper;

// Walks a typer's types in name order, each name normally once.
class CTypeIterator : public IDvmTypeIterator {
 public:
  using NameIndex = std::multimap<std::string, CType*>;

  CTypeIterator(NameIndex::const_iterator begin, NameIndex::const_iterator end);
  ~CTypeIterator() override {}
  // Passes over the types whose code equals that of the type returned last
  // (an empty code never does).
  bool hasMore() override;
  IDvmType* next() override;

 private:
  NameIndex::const_iterator begin_;
  NameIndex::const_iterator end_;
  NameIndex::const_iterator current_;
  std::string lastCode_;
};

class CTermTyper {
 public:
  CTermTyper(IDvmResource& resource, TYPE_LOAD_POLICY policy);
  ~CTermTyper();

  // Builds the type table from the resource; compiled type-term files are
  // read below `rootDir`. Returns 0.
  int load(const std::string& rootDir);
  TYPE_LOAD_POLICY getLoadPolicy() const { return policy_; }

  // The form's type, or null.
  CType* type(const std::string& form) const;
  CType* typeUsingPredefinedTypes(const std::string& form) const;
  // The first type loaded under the name; null when none or user-defined.
  CType* getPredefinedTypeByName(const std::string& name) const;
  // The first type in id order whose code is `code`.
  CType* getTypeByCode(const std::string& code) const;
  void incrementCounter(int threadIndex, int typeId, int docId);

  // The caller deletes the iterator.
  CTypeIterator* createTypeIterator() const;
  // Maps the id of every later type of a name to the id of its first type.
  void createTypeMapForMerging(std::map<int, int>& merge) const;
  // The resource's forced-type terms and their inflected variants; the first
  // entry of a form wins.
  void loadForcedTypeTerms(eLang language);

  const std::map<std::string, int>& getForcedTypeTerms() const { return forcedTypeTerms_; }

 private:
  CTermTyper(const CTermTyper&) = delete;
  CTermTyper& operator=(const CTermTyper&) = delete;

  void addType(CType* type);

  IDvmResource& resource_;
  std::map<int, CType*> typesById_;
  std::map<std::string, int> forcedTypeTerms_;
  std::multimap<std::string, CType*> typesByName_;
  TYPE_LOAD_POLICY policy_;
  std::vector<CType*> resourceTypes_;
};

// The non-empty pieces of `form` between blanks and apostrophes.
std::vector<std::string> wordsOfForm(const std::string& form);

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_TERMTYPER_H_
