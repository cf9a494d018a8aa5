// PEMB::IDvmRepository: the store of extraction results that the project hub
// keeps as its input and output repositories, and its factory
// PEMB::DvmRepositoryFactory.
//
// The one implementation sits on a text-model document, given as a file path
// or as a document object. Its one working service is to hand out the terms
// of that document: the lead terms, each followed by the terms grouped under
// it, or the pseudo terms. Every other operation is empty or answers a
// constant (listed per operation below): saving results to it writes nothing.
//
// Ownership: the caller of the factory deletes the repository. A document
// given with setRepository(VORNML&) stays the caller's and must outlive the
// repository's use of it; a document the repository read from its path is
// deleted with the repository. The caller deletes every iterator it gets; the
// term an iterator hands out belongs to the iterator and is overwritten by its
// next next(). An iterator keeps no link to the repository or the document.
//
// Thread-safety: none; one thread uses a repository and its iterators.
//
// Errors: the terms iterators read the path at their first request; a path
// that cannot be read or parsed throws the reader's PEMB::CException, and the
// next request tries the file again. Nothing else throws.
//
// The order of the virtual operations is part of the exported interface.
#ifndef PEMB_EXTRACTOR_IDVMREPOSITORY_H_
#define PEMB_EXTRACTOR_IDVMREPOSITORY_H_

#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/Export.h"
#include "common/ICallback.h"
#include "common/LanguageEncoding.h"

enum WexLinkType : int;

namespace PEMB {

class VORNML;
class DvmDico;
class DvmConcept;
class DvmIndexedRelation;
class DvmPseudoType;
class DvmRepositoryRelation;
class DvmRepositoryRelationMatch;
class IDocumentProcessorItem;
class IDvmDocument;
class IDvmType;
class IRepositoryType;
class IRepositoryExtractedTerm;

// One stored term. Its objects are never deleted through this interface.
class PEMB_EXPORT IRepositoryTerm {
 public:
  // The term element's number (its id "t" followed by the number).
  virtual int getId() const = 0;
  // The type id of the term's group.
  virtual int getTypeId() const = 0;
  virtual std::string getForm() const = 0;
  // The number of the term's lead term; its own number when it has none.
  virtual int getLeadTermId() const = 0;
  // The counters of a text-model term are all 0 and it is never forced.
  virtual int getXtrCounter() const = 0;
  virtual int getGrpXtrCounter() const = 0;
  virtual int getIdxCounter() const = 0;
  virtual int getGrpIdxCounter() const = 0;
  virtual bool isForced() const = 0;
  // True when the term element names a lead term whose number is above 0:
  // true for a follow term, false for a lead term without lead reference.
  virtual bool isLeadTerm() const = 0;
  virtual int getNbDocs() const = 0;
  virtual int getGrpNbDocs() const = 0;
  // The element's "idx" flag (true unless the element sets it false).
  virtual bool isIdx() const = 0;

 protected:
  ~IRepositoryTerm() {}
};

// Protocol of every repository iterator: call next() only after hasMore()
// answered true.
class PEMB_EXPORT IRepositoryTermsIterator {
 public:
  virtual ~IRepositoryTermsIterator() {}
  virtual bool hasMore() = 0;
  virtual IRepositoryTerm* next() = 0;
};

// Declared for stores that offer them; no repository of the system does.
class PEMB_EXPORT IRepositoryTypesIterator {
 public:
  virtual ~IRepositoryTypesIterator() {}
  virtual bool hasMore() = 0;
  virtual IRepositoryType* next() = 0;
};

class PEMB_EXPORT IRepositoryExtractedTermsIterator {
 public:
  virtual ~IRepositoryExtractedTermsIterator() {}
  virtual bool hasMore() = 0;
  virtual IRepositoryExtractedTerm* next() = 0;
};

// One stored document, as the document processor takes it back into a
// corpus. It belongs to its iterator.
class PEMB_EXPORT IRepositoryDocument {
 public:
  virtual ~IRepositoryDocument() {}
  virtual std::string getPath() const = 0;
  virtual int getDocId() const = 0;
  virtual int getOffset() const = 0;
  virtual int getLength() const = 0;
  virtual std::string getFilteredPath() const = 0;
  virtual eLang getLanguage() const = 0;
  // An encoding id.
  virtual int getEncoding() const = 0;
  // 0, or the code the document was skipped with.
  virtual int getSkipCode() const = 0;
};

class PEMB_EXPORT IRepositoryDocumentsIterator {
 public:
  virtual ~IRepositoryDocumentsIterator() {}
  virtual bool hasMore() = 0;
  virtual IRepositoryDocument* next() = 0;
};

class PEMB_EXPORT IDvmRepository {
 public:
  // Deletes the document when the repository read it itself.
  virtual ~IDvmRepository() {}

  // The text-model file; read at the first terms request.
  virtual void setRepository(std::string path) = 0;
  virtual std::string getRepository() = 0;

  // ------------------------------------------------------------ store management: nothing
  virtual void createRepository() = 0;
  virtual void createIndexes() = 0;
  virtual void createRelationTables() = 0;
  virtual void createLinkTables() = 0;
  virtual void createLinkIndexes() = 0;
  // False.
  virtual bool hasExtractionResults() = 0;
  virtual void openRepository() = 0;
  virtual void closeRepository() = 0;
  virtual void clean() = 0;
  virtual void deleteRepository() = 0;
  virtual void dropTable(const std::string& tableName) = 0;

  // ------------------------------------------------------------ saving: nothing is written
  virtual void saveLang(eLang language) = 0;
  virtual void saveDocument(IDocumentProcessorItem& item) = 0;
  virtual void saveType(IDvmType& type) = 0;
  virtual void saveTerm(DvmConcept& concept) = 0;
  virtual void saveRelation(DvmIndexedRelation& relation) = 0;
  virtual void savePseudoTerm(DvmConcept& concept) = 0;
  virtual void savePseudoType(DvmPseudoType& type) = 0;
  // 0.
  virtual int saveIndexedDocument(const IDvmDocument& document) = 0;
  virtual void saveLeadTerm(DvmConcept& concept) = 0;
  virtual void saveSummary(std::vector<int>& summary) = 0;

  // ------------------------------------------------------------ reading
  // Null.
  virtual IRepositoryTypesIterator* createRepositoryTypesIterator() = 0;
  // New iterators over the document's lead terms, each followed by the terms
  // it leads, respectively over its pseudo terms; each term with the type id
  // of its group. Empty when the document has no text model.
  virtual IRepositoryTermsIterator* createRepositoryTermsIterator() = 0;
  virtual IRepositoryTermsIterator* createRepositoryPseudoTermsIterator() = 0;
  // Null: no stored documents.
  virtual IRepositoryDocumentsIterator* createRepositoryDocumentsIterator() = 0;

  // ------------------------------------------------------------ text-model export: nothing
  virtual void addTypeToVORNML(VORNML& document, bool flag,
                               std::map<std::string, int>& typeIds) = 0;
  virtual void addPseudoTypeToVORNML(VORNML& document, bool flag,
                                     std::map<std::string, int>& typeIds) = 0;
  virtual void addPseudoTermToVORNML(VORNML& document, bool flag, std::set<std::string>& names,
                                     std::map<std::string, int>& ids) = 0;
  virtual void addLeadFollowTermsToVORNML(VORNML& document, std::set<std::string>& names,
                                          std::map<std::string, int>& ids,
                                          std::set<std::string>& otherNames, bool flag) = 0;
  virtual void addLeadFollowTermsToVORNML(VORNML& document, VORNML& other,
                                          std::map<std::string, int>& ids, bool flag) = 0;
  virtual void addTermLink(int first, const std::string& firstText, WexLinkType linkType,
                           int second, int third, const std::string& secondText, int fourth,
                           const std::string& thirdText, int fifth) = 0;
  virtual void getView(VORNML& document, VORNML& other, bool flag) = 0;
  // 0.
  virtual int getMaxTermId() = 0;

  // ------------------------------------------------------------ relation tables: nothing
  virtual void updateGNbDocsFromRepository(DvmDico& dictionary) = 0;
  virtual void updateMatchTableFromRepository() = 0;
  virtual void loadRelationsFromRepository(DvmDico& dictionary,
                                           std::map<int, DvmRepositoryRelation*>& relations) = 0;
  virtual void loadRelationMatchFromRepository(
      std::map<int, DvmRepositoryRelation*>& relations) = 0;
  virtual void saveRelation(DvmRepositoryRelation& relation) = 0;
  virtual void saveRelationMatch(DvmRepositoryRelationMatch& match) = 0;

  // Uses the caller's document from now on, in place of any document read
  // earlier (which is deleted); the path is no longer read.
  virtual void setRepository(VORNML& document) = 0;
};

class PEMB_EXPORT DvmRepositoryFactory {
 public:
  // Kind 0: null. Any other kind: a new text-model repository bound to the
  // callback (which it never reports through). The caller deletes it.
  static IDvmRepository* createRepository(ICallback& callback, int kind);
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_IDVMREPOSITORY_H_
