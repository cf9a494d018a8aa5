// PEMB::DvmDico: the concept dictionary of one run, and PEMB::DvmConceptFactory,
// the pool its concepts come from.
//
// The dictionary stores every concept of a run in a term trie
// (PEMB::TermMatcher, built with the resource's language): the twelve
// built-in separators (ids 1 to 12), the terms that extraction finds, that a
// user forces or that a model brings, and the pseudo terms and relations of
// text links. Lookups go through the trie with the project's token
// delimiter (a whole plain form through the trie's index of plain forms,
// with the same answer); ids, pseudo terms, pseudo types and relations are
// kept in ordered maps beside it.
//
// Input: 8-bit forms in the internal encoding. Ids: 0xFFFFFFFF asks for the
// next automatic id; an explicit id moves the automatic counter past it, so
// no automatic id ever equals an id a model gave.
//
// Ownership: the dictionary owns its pool (and with it every concept, freed
// only with the dictionary), its relations, its two installed term typers and
// every map. It keeps a reference to the project, which must outlive it and
// must have its resource installed before the dictionary is made.
//
// Thread-safety: none; one thread works on a dictionary.
//
// Limits: concepts come from blocks of 20000; clear() empties the trie and
// the candidate map but keeps concepts, ids and relations.
//
// Errors (PEMB::CException): 1211 from the project when it has no resource;
// from initialise with text links on, 1115 "error while initializing
// ptnmatcher" (with the refusal) or 1116 when the pattern sets cannot be
// compiled, and 1003 for a text-link output file name that would leave the
// output directory (a file that cannot be opened is a warning and leaves
// the match output closed); 1003 from doPtnMatching before the set-up.
// Empty forms give null, empty paths and texts register nothing.
#ifndef PEMB_EXTRACTOR_DVMDICO_H_
#define PEMB_EXTRACTOR_DVMDICO_H_

#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Extractor/src/dvmExtractComponent/BlockPool.h"
#include "Extractor/src/dvmExtractComponent/DvmConcept.h"
#include "Extractor/src/dvmExtractComponent/DvmRelation.h"
#include "Extractor/src/dvmExtractComponent/ExtractedConceptsManager.h"
#include "Extractor/src/dvmExtractComponent/IDvmExtract.h"
#include "Extractor/src/dvmExtractComponent/TermMatcher.h"
#include "Extractor/src/dvmExtractComponent/TermTyper.h"
#include "Extractor/src/patterns/PtnMatcher.h"
#include "Extractor/src/patterns/PtnMatcherOutput.h"

namespace PEMB {

class Document;
class PtnMatch;
class Sentence;
class IDvmProject;
class Synonymes;

// Hands out the dictionary's concepts from blocks of 20000; a handed-out
// concept lives as long as the factory.
class DvmConceptFactory {
 public:
  static constexpr unsigned kBlockSize = 20000;
  static constexpr unsigned kNextId = 0xFFFFFFFF;

  DvmConceptFactory() = default;
  virtual ~DvmConceptFactory();
  DvmConceptFactory(const DvmConceptFactory&) = delete;
  DvmConceptFactory& operator=(const DvmConceptFactory&) = delete;

  // The next pool concept, initialised and of kind `kind`; id kNextId (or
  // the four-argument form) takes the next automatic id.
  DvmConcept* createTerm(MATCH_TYPE kind, DvmDico& dictionary, const std::string& form, int typeId,
                         unsigned id);
  DvmConcept* createTerm(MATCH_TYPE kind, DvmDico& dictionary, const std::string& form, int typeId);
  unsigned getNextId() const { return nextId_; }

 private:
  // A concept is made when first handed out: a dictionary of a few terms
  // does not pay for a whole block of them.
  BlockPool<DvmConcept> concepts_{kBlockSize};
  unsigned nextId_ = 1;
};

class DvmDico : public IDvmExtract {
 public:
  // The trie in the resource's language, the built-ins, concept-ending quote
  // tolerance. CException 1211 when the project has no resource.
  explicit DvmDico(IDvmProject& project);
  ~DvmDico() override;
  DvmDico(const DvmDico&) = delete;
  DvmDico& operator=(const DvmDico&) = delete;

  // ---------------------------------------------------------------- IDvmExtract
  // Sets the text-link matcher up from the resource, once, unless the
  // language is 12 or text links are off.
  void initialise() override;
  void uninitialise() override {}
  int addFile(std::string& path, EXTRACT_CORPUS_TYPE kind, bool, bool keepCounters) override;
  int addFile(std::string& path, ICallback& callback, bool keepCounters) override;
  int addFile(std::string& path, std::string& other, bool flag, ICallback& callback,
              bool keepCounters) override;
  int addBuffer(const std::string& text, bool, bool keepCounters, bool flag) override;
  int addBuffer(const std::string& text, ICallback& callback, bool keepCounters,
                bool flag) override;
  IDvmConceptIterator* createConceptIterator(bool withExcluded) override;
  IDvmConceptIterator* createLeadTermIterator() override;
  IDvmDocumentIterator* createDocumentIterator() override { return nullptr; }
  IDvmDocumentIterator* createIndexedDocumentIterator() override { return nullptr; }
  IDvmIndexedRelationsIterator* createIndexedRelationsIterator() override;
  IDvmPseudoTermsIterator* createPseudoTermsIterator() override;
  IDvmPseudoTypesIterator* createPseudoTypesIterator() override;
  DvmConcept* findConceptByForm(const std::string& form) override { return findConcept(form); }
  DvmConcept* findConceptByPattern(const std::string&) override { return nullptr; }
  int addFile(std::string& path, EXTRACT_CORPUS_TYPE kind, ICallback& callback,
              bool keepCounters) override;
  // The path goes to the document processor; `other` and `flag` are unused.
  int addFile(std::string& path, EXTRACT_CORPUS_TYPE kind, std::string& other, bool flag,
              ICallback& callback, bool keepCounters) override;
  DvmConcept* addTerm(const std::string& form, int typeId, unsigned id) override;
  // With text links on, sets the matcher up in check mode: each refused
  // pattern is reported through the callback. Always true.
  bool checkTLARules() override;

  // ---------------------------------------------------------------- run state
  IDvmProject& getProject() { return project_; }
  // Empties the trie and the candidate map; concepts, ids and relations stay.
  void clear();
  // Resets the counters, respectively the grouping, of every indexed and
  // forced concept.
  void clearIndex();
  void clearGrouping();
  void loadDico(const std::string&, const char*) {}
  void unload() {}
  void loadSubs(const std::string&) {}
  void addSynoFile(const std::string&) {}
  Synonymes* processSyno(ICallback&) { return nullptr; }
  void postProcessConcepts() {}
  void postProcessRelations() {}
  bool isNonLingEntity(int typeId);
  std::string getNonLingNormalizedForm(const std::string& form, int typeId, std::string& out);
  bool isFuzzy();
  int getPermutLevel();
  bool isConceptsLoadedFromVORNML() const { return loadedFromTextModel_; }
  void setConceptsLoadedFromVORNML() { loadedFromTextModel_ = true; }
  void setTermContainerDepth(int depth) { trie_.setDepth(depth); }
  void setTermContainerHyphenSensitive(bool on) { trie_.setHyphenSensitive(on); }

  // ---------------------------------------------------------------- lookups
  // The concept of the set whose form the whole text matches; null. The
  // default set is {6, 7}; with a case sensitivity, a miss is looked up in
  // the candidate map as well.
  DvmConcept* findConcept(const std::string& form);
  DvmConcept* findConcept(const std::string& form, bool caseSensitive);
  DvmConcept* findConcept(const std::string& form, const MatchTypeSet& set);
  DvmConcept* findConceptIndex(const std::string& form);           // {6}
  DvmConcept* findConceptIndexAndForced(const std::string& form);  // {6, 7}
  DvmConcept* findConceptIndexAndSup(const std::string& form);     // {5, 6, 7}
  DvmConcept* findConceptAll(const std::string& form);             // all
  DvmConcept* findConceptSup(const std::string& form);             // {5}
  // The longest match at `begin` within [begin, end); see TermMatcher.
  void findMatch(std::string::const_iterator& begin, std::string::const_iterator& end,
                 MatchResult& result, const MatchTypeSet& set);

  // ---------------------------------------------------------------- iterators
  IDvmConceptIterator* createConceptIterator(const MatchTypeSet& set, bool reverse);
  IDvmConceptIterator* createSupTermIterator();               // {5}
  IDvmConceptIterator* createIndexedAndSupTermIterator();     // {5, 6}
  IDvmConceptIterator* createExtractedAndSupTermIterator();   // {5, 6, 7}
  IDvmConceptIterator* createIndexedAndForcedTermIterator();  // {6, 7, 8}
  IDvmConceptIterator* createLeadTermNormalOrderIterator();
  IDvmConceptIterator* createLeadTermReverseOrderIterator();
  // Counted lead terms, type by type.
  IDvmConceptIterator* createLeadTermByTypeIterator();

  // ---------------------------------------------------------------- adding
  // Inserts into the trie and the id map (unless the id is there); the
  // trie's entry for the form. Null for an empty form.
  DvmConcept* addNewTerm(DvmConcept& concept);
  // Adds a made concept, or updates the type of the one of its form.
  DvmConcept* addTerm(DvmConcept& concept);
  // A new pseudo term (kind 8): into the trie with one-pass parsing, else its
  // own lead term kept out of the trie; registered by form and by id.
  DvmConcept* addPseudoTerm(const std::string& form, int typeId, unsigned id);
  void addPseudoTerm(DvmConcept* concept);
  DvmConcept* findPseudoTermByKey(const std::string& key) const;
  DvmConcept* findPseudoTermById(int id) const;
  // Among the concepts by id, then the pseudo terms; null.
  DvmConcept* getConceptById(int id) const;
  // An untyped concept (-1) takes the first installed typer's answer, else
  // the second's, else 1 (Unknown).
  void forceTypeConcept(DvmConcept* concept);
  // Installs the typer of slot 0 (load policy 0) or 1 (policy 1); the
  // dictionary owns it and deletes the one it replaces.
  void setTermTyper(int slot, CTermTyper* typer);
  CTermTyper* getTermTyper(int slot) const { return termTypers_[slot & 1]; }

  // ---------------------------------------------------------------- members
  ExtractedConceptsManager& getExtractedConcepts() { return extractedConcepts_; }
  PtnMatcher& getPtnMatcher() { return matcher_; }
  PtnMatcherOutputDocsManager& getMatchOutput() { return matchOutput_; }
  // The relations by key. A reference kept across addRelation calls may be
  // used to add relations; to erase one, ask for the map again.
  std::map<std::string, DvmIndexedRelation*>& getRelations() {
    relationIndexStale_ = true;
    return relations_;
  }
  std::map<std::string, DvmPseudoType>& getPseudoTypesByName() { return pseudoTypesByName_; }
  std::map<int, DvmPseudoType>& getPseudoTypesById() { return pseudoTypesById_; }
  const DvmPseudoType* findPseudoType(int id) const;
  TermMatcher& getTermMatcher() { return trie_; }
  DvmConceptFactory& getConceptFactory() { return pool_; }
  int getSegmentCounter() const { return segmentCounter_; }

  // ---------------------------------------------------------------- text links
  // Matches one sentence of `doc` against the text-link patterns and counts
  // the relations found in the document's current segment; the sentence's
  // tokens are taken (it is left empty; its id, name and valid flag stay).
  // CException 1003 before the text links are set up (initialise or
  // checkTLARules).
  void doPtnMatching(Document& doc, Sentence& sentence, int threadIndex);
  // Records one rendering of a hit: the relation of its key ("tt" and the
  // slot values), made on first use, counted in the document's current
  // segment. Lines of six "Null" slots, with an empty slot, or naming an
  // excluded concept (type 0) record nothing.
  void addRelation(Document& doc, const std::string& line, PtnMatch* match,
                   std::string& sentenceText, std::string& matchingText, Sentence* sentence,
                   std::string& plainLine);

  // ---------------------------------------------------------------- segments
  // Closes the document's current segment and appends the next one of the
  // run-wide count (the first segment of a run is 1; the count runs on from
  // document to document).
  void addSegment(Document& document);
  // One occurrence of the concept: its counter and the document's current
  // segment, opened first when the document has none. The thread slot is
  // not used.
  void incrementCounter(int thread, Document& document, DvmConcept& concept);
  void incrementCounterWithoutGrpDoc(Document& document, DvmConcept& concept);
  int nextRelationId() { return relationCounter_++; }

 private:
  // The match output of `resource`, file name checked against the output
  // directory; a file that cannot be opened is a warning.
  void openMatchOutput(IDvmResource& resource);
  void resetCounters(bool keepCounters);
  // Registers the concept under its id unless the id has one.
  void addId(DvmConcept& concept);
  IDocumentProcessor& documentProcessor();
  // The slot of `key` in relations_ (null when new), found by hash: the map
  // grows to tens of thousands of keys and is asked once per hit.
  DvmIndexedRelation*& relationSlot(const std::string& key);

  bool initialised_ = false;
  int segmentCounter_ = 0;
  std::map<std::string, DvmIndexedRelation*> relations_;
  // relations_ by views of its keys; rebuilt when the map was handed out or
  // changed size behind it.
  std::unordered_map<std::string_view, DvmIndexedRelation**> relationIndex_;
  bool relationIndexStale_ = false;
  // The concept first added under each id.
  PointerTable<int, DvmConcept> conceptsById_;
  IDvmProject& project_;
  bool loadedFromTextModel_ = false;
  CTermTyper* termTypers_[2] = {nullptr, nullptr};
  ExtractedConceptsManager extractedConcepts_;
  PtnMatcherOutputDocsManager matchOutput_;
  PtnMatcher matcher_;
  std::map<std::string, DvmConcept*> pseudoTermsByKey_;
  std::map<int, DvmConcept*> pseudoTermsById_;
  std::map<std::string, DvmPseudoType> pseudoTypesByName_;
  std::map<int, DvmPseudoType> pseudoTypesById_;
  DvmConceptFactory pool_;
  int relationCounter_ = 0;
  TermMatcher trie_;
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_DVMDICO_H_
