// PEMB::IDvmExtract: the concept dictionary of one engine run as the facade
// and the scorer see it, with the iterator interfaces through which every
// reader walks the dictionary's content.
//
// Input: 8-bit forms in the internal encoding; corpus paths and texts that
// the dictionary hands on to the project's document processor.
//
// Ownership: the dictionary owns its concepts, relations, pseudo terms and
// pseudo types. Every iterator a create... operation returns is the
// caller's to delete; what an iterator hands out stays the dictionary's
// (a pseudo type handed out is the iterator's own record, overwritten by the
// next next()). No iterator may be used after the dictionary was cleared or
// destroyed.
//
// Protocol: call hasMore() before every next(). The concept and lead-term
// iterators move in hasMore() and hand out the same entry until the next
// hasMore(); the relation, pseudo-term, pseudo-type and attached-term
// iterators test in hasMore() and move in next().
//
// Thread-safety: none; one thread works on a dictionary.
//
// Errors: PEMB::CException with the codes of the implementation (1115 and
// 1116 from initialise, 1211 when the project has no resource); the lookups
// answer null rather than fail.
#ifndef PEMB_EXTRACTOR_IDVMEXTRACT_H_
#define PEMB_EXTRACTOR_IDVMEXTRACT_H_

#include <string>

#include "Extractor/src/dvmExtractComponent/IDvmDocument.h"
#include "common/Export.h"
#include "common/ICallback.h"

namespace PEMB {

class DvmConcept;
class DvmIndexedRelation;
class DvmPseudoType;

// The kind of corpus a path names; the values are the document processor's
// corpus kinds.
enum EXTRACT_CORPUS_TYPE : int {
  EXTRACT_CORPUS_DIRECTORY_OR_FILE = 0,
  EXTRACT_CORPUS_FILE_LIST = 1,
  EXTRACT_CORPUS_NONE = 2,
  EXTRACT_CORPUS_REPOSITORY = 3,
};

class PEMB_EXPORT IDvmConceptIterator {
 public:
  virtual ~IDvmConceptIterator() {}
  virtual bool hasMore() = 0;
  virtual DvmConcept* next() = 0;
};

class PEMB_EXPORT IDvmIndexedRelationsIterator {
 public:
  virtual ~IDvmIndexedRelationsIterator() {}
  virtual bool hasMore() = 0;
  virtual DvmIndexedRelation* next() = 0;
};

class PEMB_EXPORT IDvmPseudoTermsIterator {
 public:
  virtual ~IDvmPseudoTermsIterator() {}
  virtual bool hasMore() = 0;
  virtual DvmConcept* next() = 0;
};

class PEMB_EXPORT IDvmPseudoTypesIterator {
 public:
  virtual ~IDvmPseudoTypesIterator() {}
  virtual bool hasMore() = 0;
  virtual DvmPseudoType* next() = 0;
};

// Declared for the parts of a text-link match; nothing implements it.
class PEMB_EXPORT IPtnMatchPartsIterator {
 public:
  virtual ~IPtnMatchPartsIterator() {}
};

class PEMB_EXPORT IDvmExtract {
 public:
  virtual ~IDvmExtract() {}

  // Sets up the text-link matcher and its output once.
  virtual void initialise() = 0;
  // Does nothing.
  virtual void uninitialise() = 0;

  // Corpus registration: each form hands the path (or the text) to the
  // project's document processor; without keepCounters the counters of the
  // indexed and forced concepts are reset first. Unnamed bools are unused.
  virtual int addFile(std::string& path, EXTRACT_CORPUS_TYPE kind, bool, bool keepCounters) = 0;
  virtual int addFile(std::string& path, ICallback& callback, bool keepCounters) = 0;
  virtual int addFile(std::string& path, std::string& other, bool flag, ICallback& callback,
                      bool keepCounters) = 0;
  virtual int addBuffer(const std::string& text, bool, bool keepCounters, bool flag) = 0;
  virtual int addBuffer(const std::string& text, ICallback& callback, bool keepCounters,
                        bool flag) = 0;

  // Indexed and forced concepts, and excluded ones too when asked; trie order.
  virtual IDvmConceptIterator* createConceptIterator(bool withExcluded) = 0;
  // Indexed and forced concepts that are their own lead term; trie order.
  virtual IDvmConceptIterator* createLeadTermIterator() = 0;
  // Null: documents are walked elsewhere.
  virtual IDvmDocumentIterator* createDocumentIterator() = 0;
  virtual IDvmDocumentIterator* createIndexedDocumentIterator() = 0;
  // Relations by key, pseudo terms by form, pseudo types by name.
  virtual IDvmIndexedRelationsIterator* createIndexedRelationsIterator() = 0;
  virtual IDvmPseudoTermsIterator* createPseudoTermsIterator() = 0;
  virtual IDvmPseudoTypesIterator* createPseudoTypesIterator() = 0;

  // The indexed or forced concept whose form the whole text matches; null.
  virtual DvmConcept* findConceptByForm(const std::string& form) = 0;
  // Null.
  virtual DvmConcept* findConceptByPattern(const std::string& pattern) = 0;

  virtual int addFile(std::string& path, EXTRACT_CORPUS_TYPE kind, ICallback& callback,
                      bool keepCounters) = 0;
  virtual int addFile(std::string& path, EXTRACT_CORPUS_TYPE kind, std::string& other, bool flag,
                      ICallback& callback, bool keepCounters) = 0;

  // Adds a term of the type (0: excluded) or updates the one of that form;
  // id 0xFFFFFFFF takes the next free id. Null for an empty form.
  virtual DvmConcept* addTerm(const std::string& form, int typeId, unsigned id) = 0;
  // With text links on, checks the resource's patterns, reporting faults
  // through the callback; true.
  virtual bool checkTLARules() = 0;
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_IDVMEXTRACT_H_
