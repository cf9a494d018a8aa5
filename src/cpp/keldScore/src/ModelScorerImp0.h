// PEMB::ModelScorerImp0: the scorer facade behind PEMB::IModelScorer, with
// its scored-document iterator.
//
// It owns one engine (PEMB::IDvorex, made at construction through
// PEMB::DvorexFactory::createDvorex, which the engine library or the host
// process provides), one document scorer, the model copy it scores against
// and the document its file and text loads parse into. The engine reads and
// indexes each added document against the model's terms; the document
// scorer scores every indexed segment.
//
// Destruction order: the engine, the parsed document, the model copy, the
// document scorer.
//
// Errors: every exception of the engine, the document and the scoring
// passes unchanged; the warnings of building the category model go to the
// caller's callback. Without an engine factory in the process the
// constructor throws PEMB::CException 1211 "Problem initializing extractor".
//
// Thread-safety: none.
#ifndef PEMB_KELDSCORE_MODELSCORERIMP0_H_
#define PEMB_KELDSCORE_MODELSCORERIMP0_H_

#include <memory>
#include <string>

#include "Extractor/src/dvmExtractComponent/IDvmDocument.h"
#include "Extractor/src/dvorexApi/IDvorex.h"
#include "src/cpp/keldScore/src/KeldScorer.h"
#include "src/cpp/keldScore/src/ModelScorer.h"
#include "vornml/src/VORNML.h"

namespace PEMB {

// The view of the current scored segment.
class ScoredDocumentImp : public IScoredDocument {
 public:
  ScoredDocumentImp() : document_(nullptr), categories_(nullptr) {}
  void Set(IDvmDocument* document, IMatchedCategoriesIterator* categories) {
    document_ = document;
    categories_ = categories;
  }
  eLang getLanguage() override { return document_->getLanguage(); }
  int getPathId() override { return document_->getPathId(); }
  bool isFiltered() override { return document_->isFiltered(); }
  const std::string& getFilteredPath() override { return document_->getFilteredPath(); }
  int getEncoding() override { return document_->getEncoding(); }
  const std::string& getDocumentPath() override { return document_->getDocumentPath(); }
  int getDocId() override { return document_->getDocId(); }
  const std::string& getExtracId() override { return document_->getExtracId(); }
  long getSegmentId() override { return document_->getSegmentId(); }
  long getNbTerms() override { return static_cast<long>(document_->getNbTerms()); }
  int getNbWords() override { return document_->getNbWords(); }
  IMatchedCategoriesIterator* getMatchedCategoriesIterator() override { return categories_; }

 private:
  IDvmDocument* document_;
  IMatchedCategoriesIterator* categories_;
};

class IDvmScoredDocumentIteratorImp : public IDvmScoredDocumentIterator {
 public:
  // Takes the engine's iterator (which may be null: then nothing is left).
  IDvmScoredDocumentIteratorImp(IDvmDocumentIterator* documents, documentScorer& scorer);
  ~IDvmScoredDocumentIteratorImp() override;
  bool hasMore() override;
  IScoredDocument* next() override;

 private:
  std::unique_ptr<IDvmDocumentIterator> documents_;
  documentScorer& scorer_;
  ScoredDocumentImp current_;
};

class ModelScorerImp0 : public IModelScorer {
 public:
  explicit ModelScorerImp0(ICallback& callback);
  ~ModelScorerImp0() override;
  ModelScorerImp0(const ModelScorerImp0&) = delete;
  ModelScorerImp0& operator=(const ModelScorerImp0&) = delete;

  void setRootDir(const std::string& dir) override;
  void setOutputRepositoryDir(const std::string& dir) override;
  void setLogDir(const std::string& dir) override;
  void setResourceWithXML(std::string& path) override;
  void setResourceWithXML(VORNML& document) override;
  void setResourceWithXMLBuffer(std::string& text) override;
  void addDocumentFile(std::string& path) override;
  void addDocumentMetaFile(std::string& path) override;
  void addDocumentBuffer(std::string& text) override;
  void clearDocuments() override;
  IDvmScoredDocumentIterator* createScoredDocumentsIterator(scoringMode mode,
                                                            bool searchAllContributors) override;
  void doScoring(scoringMode mode, std::string& out, bool searchAllContributors) override;

 private:
  // Parses a model from a file (fromFile) or from text into a new parsed
  // document, again as "shift_jis" when it is Japanese, and loads it.
  void LoadModel(std::string& source, bool fromFile);

  // Declared so that they are destroyed in the order the engine needs:
  // engine first, then the parsed document, the model copy, the scorer.
  ICallback& callback_;
  KeldScorer scorer_;
  VORNML model_;
  std::unique_ptr<VORNML> parsed_;
  std::unique_ptr<IDvorex> engine_;
};

}  // namespace PEMB

#endif  // PEMB_KELDSCORE_MODELSCORERIMP0_H_
