// libRubricGauge: the category scorer.
//
// A caller creates a scorer with PEMB::ModelScorerFactory::createModelScorer,
// gives it an installation root directory and a text model (a text-model
// document), adds documents (document files, list files, or text held in
// memory) and asks for the scored documents: for every indexed segment, the
// categories of the model whose rules hold, with a confidence and the terms
// and rules that contributed. doScoring writes the same results into the
// scorer's copy of the model as an index of files, documents, segments and
// matches.
//
// Ownership: the caller deletes the scorer, every scored-document iterator
// and every contributors iterator it is handed. What next() of an iterator
// returns is a view owned by the iterator, valid until the next next() or
// the iterator's deletion. The matched-categories iterator of a scored
// document belongs to the scorer, which reuses it for every document; the
// caller never deletes it. The callback given to the factory outlives the
// scorer.
//
// Texts handed out (category names, paths and codes, term forms) are in the
// model's internal 8-bit encoding.
//
// Thread-safety: none. The scorer starts no thread and takes no lock; a
// scorer and everything it hands out are used by one thread at a time.
//
// Limits: the rules are compiled from the model present at the first
// scoring request and kept for the scorer's life; a model loaded later
// reaches the engine but not the rules.
//
// Errors: every exception of the engine, the text-model document and the
// rules (PEMB::CException or other) reaches the caller unchanged; no
// operation reports an error itself. A text model that does not parse
// leaves the scorer with the model it had.
#ifndef PEMB_KELDSCORE_MODELSCORER_H_
#define PEMB_KELDSCORE_MODELSCORER_H_

#include <string>

#include "common/Export.h"
#include "common/ICallback.h"
#include "common/LanguageEncoding.h"

namespace PEMB {

class VORNML;

// Argument of the scoring requests; not read (callers pass 0).
enum scoringMode : int { SCORING_MODE_DEFAULT = 0 };

// One contributor of a matched category: a term, a concept, a rule or a
// text-link sequence.
class PEMB_EXPORT IContributor {
 public:
  virtual ~IContributor();
  // A PEMB::ObjectType bit: 1 term, 2 concept, 0x10 sequence, 0x2000000 rule.
  virtual int getObjectType() const = 0;
  virtual int getId() const = 0;
  virtual const std::string& getForm() const = 0;
  virtual float getContribution() const = 0;
  // A type id.
  virtual int getType() const = 0;
  // Of a term: its occurrences in the current document; 0 otherwise.
  virtual int getOccurrences() const = 0;
};

class PEMB_EXPORT IContributorsIterator {
 public:
  virtual ~IContributorsIterator();
  virtual bool hasMore() = 0;
  virtual IContributor* next() = 0;
};

// One category matched by the current document. Never deleted by a caller.
class PEMB_EXPORT IMatchedCategory {
 public:
  virtual int getCategoryId() = 0;
  virtual const std::string& getCategoryName() = 0;
  // The names from the top-level category down, joined with "/".
  virtual const std::string& getCategoryPath() = 0;
  virtual int getConfidence() = 0;
  virtual const std::string& getCode() = 0;
  // New iterator over the contributors (the caller deletes it): the terms of
  // the category's true rules, then the rules themselves, each followed by
  // its true sub-rules. Each call lists them again after the earlier ones,
  // so a second call for one category in one document lists them twice.
  virtual IContributorsIterator* createContributorsIterator() = 0;
  // Null.
  virtual IContributorsIterator* createTermContributorsIterator();
  virtual IContributorsIterator* createTypeContributorsIterator();
  // Whether a true rule was written from the category's own descriptors,
  // not only from those of its sub-categories.
  virtual bool isMatchedByOwnDescriptors() = 0;

 protected:
  ~IMatchedCategory() = default;
};

class PEMB_EXPORT IMatchedCategoriesIterator {
 public:
  virtual ~IMatchedCategoriesIterator();
  virtual bool hasMore() = 0;
  // The same object on every call, showing the next category.
  virtual IMatchedCategory* next() = 0;
};

// One indexed segment of an added document, with its matched categories.
// Never deleted by a caller.
class PEMB_EXPORT IScoredDocument {
 public:
  virtual eLang getLanguage() = 0;
  virtual int getPathId() = 0;
  virtual bool isFiltered() = 0;
  virtual const std::string& getFilteredPath() = 0;
  // An encoding id.
  virtual int getEncoding() = 0;
  virtual const std::string& getDocumentPath() = 0;
  virtual int getDocId() = 0;
  virtual const std::string& getExtracId() = 0;
  // Differs between all segments one scorer indexes; 0 for a document that
  // yields no segment.
  virtual long getSegmentId() = 0;
  virtual long getNbTerms() = 0;
  virtual int getNbWords() = 0;
  // Owned by the scorer; null when the document could not be scored.
  virtual IMatchedCategoriesIterator* getMatchedCategoriesIterator() = 0;

 protected:
  ~IScoredDocument() = default;
};

class PEMB_EXPORT IDvmScoredDocumentIterator {
 public:
  virtual ~IDvmScoredDocumentIterator();
  // Reads, cleans and indexes the next added document when the current one
  // has no segment left.
  virtual bool hasMore() = 0;
  // Call only after hasMore() answered true. The same object every time.
  virtual IScoredDocument* next() = 0;
};

class PEMB_EXPORT IModelScorer {
 public:
  IModelScorer();
  virtual ~IModelScorer();

  // Passed to the engine: the installation directory it works from, its
  // output repository and log directories.
  virtual void setRootDir(const std::string& dir) = 0;
  virtual void setOutputRepositoryDir(const std::string& dir) = 0;
  virtual void setLogDir(const std::string& dir) = 0;

  // Loads a text model from a file, a document object or XML text. The file
  // and text forms parse into the scorer's own copy (parsed twice, the
  // second time as "shift_jis", when the model is Japanese); an empty path
  // or text gives an empty model. A document object passed in is handed to
  // the engine as it is: the caller keeps it alive as long as the scorer.
  virtual void setResourceWithXML(std::string& path) = 0;
  virtual void setResourceWithXML(VORNML& document) = 0;
  virtual void setResourceWithXMLBuffer(std::string& text) = 0;

  // The documents to score: a document file, a list file, the text itself;
  // clearDocuments forgets them all.
  virtual void addDocumentFile(std::string& path) = 0;
  virtual void addDocumentMetaFile(std::string& path) = 0;
  virtual void addDocumentBuffer(std::string& text) = 0;
  virtual void clearDocuments() = 0;

  // New iterator over the scored segments of the added documents (the
  // caller deletes it). The first request compiles the rules;
  // searchAllContributors only widens which categories the text-link step
  // looks at, never the result.
  virtual IDvmScoredDocumentIterator* createScoredDocumentsIterator(scoringMode mode,
                                                                    bool searchAllContributors) = 0;
  // Scores every added document and writes the model copy, with the results
  // as its "index" element, into `out` as text-model XML.
  virtual void doScoring(scoringMode mode, std::string& out, bool searchAllContributors) = 0;

  // A debug directory that nothing reads.
  void setDebugDir(const std::string& dir);
  std::string getDebugDir();

 private:
  std::string debugDir_;
};

class PEMB_EXPORT ModelScorerFactory {
 public:
  // A new scorer around `callback`, which is handed to the scorer's engine.
  static IModelScorer* createModelScorer(ICallback& callback);
};

}  // namespace PEMB

#endif  // PEMB_KELDSCORE_MODELSCORER_H_
