/*
 * Implements the scorer facade over an engine resolved at run time through a weak reference.
 * Directory and document setters forward to that engine. Model loading parses a file or text into
 * a fresh VORNML document, copies it into model_ and hands the copy to the engine. Scoring walks
 * the engine's indexed documents through the document scorer, and doScoring gathers every scored
 * segment's matched categories and contributors into an index tree on model_ before writing model_
 * as text. The scorer is pointed at model_ each time an iterator is made, so a model loaded later
 * takes effect at the next iterator.
 */
#include "src/cpp/keldScore/src/ModelScorerImp0.h"

#include "Extractor/src/dvmDocumentProcessor/documentProcessor.h"
#include "Extractor/src/dvmProjectComponent/IDvmProject.h"
#include "Extractor/src/dvmResource/IDvmResource.h"
#include "common/CException.h"

// The engine factory is taken by name from the process: from the engine
// library when this code is part of it, else from whatever image of the
// process defines it. A weak reference lets the library load before (or
// without) the engine; its absence is reported when a scorer is made.
static PEMB::IDvorex* EngineFactory(PEMB::ICallback& callback, int unused)
    __attribute__((weakref("_ZN4PEMB13DvorexFactory12createDvorexERNS_9ICallbackEi")));

namespace PEMB {

namespace {

const int kInternalEncoding = ENCODING_WINDOWS_1252;
const int kShiftJis = 213;
const char* const kSourceFile = "src/cpp/keldScore/src/ModelScorerImp0";

}  // namespace

// ------------------------------------------------------------ scored-document iterator

IDvmScoredDocumentIteratorImp::IDvmScoredDocumentIteratorImp(IDvmDocumentIterator* documents,
                                                             documentScorer& scorer)
    : documents_(documents), scorer_(scorer) {}

IDvmScoredDocumentIteratorImp::~IDvmScoredDocumentIteratorImp() {}

bool IDvmScoredDocumentIteratorImp::hasMore() { return documents_ && documents_->hasMore(); }

IScoredDocument* IDvmScoredDocumentIteratorImp::next() {
  // Each call scores one more engine document and overwrites current_, so the returned pointer is
  // always the same object and shows only the latest document; read it before calling next again.
  IDvmDocument* document = documents_->next();
  current_.Set(document, scorer_.doScoring(*document));
  return &current_;
}

// ------------------------------------------------------------ scorer facade

ModelScorerImp0::ModelScorerImp0(ICallback& callback) : callback_(callback), scorer_(&callback) {
  // A weak reference to a symbol nobody defines resolves to null, so this is where a process
  // without the engine factory is reported.
  if (EngineFactory == nullptr) {
    throw CException(1211, "Problem initializing extractor", kSourceFile, __LINE__);
  }
  engine_.reset(EngineFactory(callback_, 0));
}

// The explicit resets release the engine before the parsed document, the same order the member
// declarations give.
ModelScorerImp0::~ModelScorerImp0() {
  engine_.reset();
  parsed_.reset();
}

void ModelScorerImp0::setRootDir(const std::string& dir) {
  // If the factory returned null there is no engine, and each forwarding method then does nothing.
  if (!engine_) return;
  // The engine is handed a local copy, so nothing it does with the string reaches the caller's.
  std::string copy(dir);
  engine_->setRootDir(copy);
}

void ModelScorerImp0::setOutputRepositoryDir(const std::string& dir) {
  if (!engine_) return;
  std::string copy(dir);
  engine_->setOutputRepositoryDir(copy);
}

void ModelScorerImp0::setLogDir(const std::string& dir) {
  if (!engine_) return;
  std::string copy(dir);
  engine_->setLogDir(copy);
}

void ModelScorerImp0::LoadModel(std::string& source, bool fromFile) {
  // Each load starts from a fresh document, so nothing of an earlier model survives; an empty
  // source skips parsing and loads a default-constructed document instead.
  parsed_.reset(new VORNML());
  if (!source.empty()) {
    auto parse = [&](int encodingId) {
      if (fromFile) {
        parsed_->parseFromFile(source, encodingId);
      } else {
        parsed_->parseFromString(source, encodingId);
      }
    };
    // The text is parsed once with the internal encoding; only when that parse reports Japanese is
    // it parsed again, into another fresh document, with kShiftJis, and the first result is
    // dropped.
    parse(kInternalEncoding);
    if (parsed_->lang == LANG_JAPANESE) {
      parsed_.reset(new VORNML());
      parse(kShiftJis);
    }
  }
  // model_ gets a copy, so the parsed document stays apart from the model later filled with
  // results; the call below then passes model_ itself.
  model_ = *parsed_;
  setResourceWithXML(model_);
}

void ModelScorerImp0::setResourceWithXML(std::string& path) { LoadModel(path, true); }

void ModelScorerImp0::setResourceWithXMLBuffer(std::string& text) { LoadModel(text, false); }

void ModelScorerImp0::setResourceWithXML(VORNML& document) {
  // The address check skips copying model_ onto itself when LoadModel passes it; an outside
  // document replaces the model copy even when there is no engine.
  if (&document != &model_) model_ = document;
  if (!engine_) return;
  engine_->setResourceWithXML(document);
  engine_->setInputRepositoryWithXML(document);
  engine_->loadTerms(0, 0);
}

void ModelScorerImp0::addDocumentFile(std::string& path) {
  if (engine_) engine_->addDocumentFile(path);
}

void ModelScorerImp0::addDocumentMetaFile(std::string& path) {
  if (engine_) engine_->addDocumentMetaFile(path, 0);
}

void ModelScorerImp0::addDocumentBuffer(std::string& text) {
  if (engine_) engine_->addDocumentBuffer(text);
}

void ModelScorerImp0::clearDocuments() {
  if (engine_) engine_->clearDocuments();
}

IDvmScoredDocumentIterator* ModelScorerImp0::createScoredDocumentsIterator(
    scoringMode, bool searchAllContributors) {
  // Null without an engine; otherwise the caller owns the iterator, which holds a reference to
  // scorer_ and must not outlive this object.
  if (!engine_) return nullptr;
  IDvmResource* resource = engine_->getResource();
  IDvmProject* project = engine_->getProject();
  IDocumentProcessor* processor = project ? project->getDocumentProcessor() : nullptr;
  // A user language of LANG_ALL is narrowed to the resource's main language before any document is
  // read.
  if (resource && resource->getUserLanguage() == LANG_ALL) {
    resource->setLanguage(resource->getMainLanguage());
  }
  if (processor) processor->setKeepDocItems(false);
  // The model and the contributor flag are set again at each call, so changes since the last
  // iterator apply here.
  scorer_.setVORNML(model_);
  scorer_.setSearchAllContributors(searchAllContributors);
  return new IDvmScoredDocumentIteratorImp(engine_->createIndexedDocumentIterator(), scorer_);
}

void ModelScorerImp0::doScoring(scoringMode mode, std::string& out, bool searchAllContributors) {
  // Results need a text model to hold their index: without one the model
  // copy is written as it stands.
  if (model_.textModel) {
    // The fresh index replaces any index from an earlier run on model_, so results never pile up
    // across calls.
    boost::shared_ptr<Index_> index(new Index_());
    index->writeChildren = true;
    model_.textModel->index = index;

    std::unique_ptr<IDvmScoredDocumentIterator> documents(
        createScoredDocumentsIterator(mode, searchAllContributors));
    // Consecutive results are grouped by these keys: a new File_, Document_ or Segment_ starts
    // only when its key differs from the previous result's. Results (a,1,s1), (a,1,s2), (b,2,s1)
    // give file a holding document 1 with two segments, then file b holding document 2 with one
    // segment.
    std::string lastPath;
    int lastDocId = -1;
    long lastSegmentId = -1;
    boost::shared_ptr<File_> file;
    boost::shared_ptr<Document_> document;
    boost::shared_ptr<Segment_> segment;
    // With no engine the iterator is null, the loop is skipped and the index stays empty.
    while (documents && documents->hasMore()) {
      IScoredDocument* scored = documents->next();
      if (!file || scored->getDocumentPath() != lastPath) {
        file.reset(new File_());
        file->path = scored->getDocumentPath();
        file->enc = scored->getEncoding();
        index->files.push_back(file);
        lastPath = file->path;
      }
      if (!document || scored->getDocId() != lastDocId) {
        document.reset(new Document_());
        document->id = scored->getDocId();
        document->extracId = scored->getExtracId();
        document->lang = scored->getLanguage();
        document->srcLang = scored->getLanguage();
        file->docs.push_back(document);
        lastDocId = document->id;
      }
      if (!segment || scored->getSegmentId() != lastSegmentId) {
        segment.reset(new Segment_());
        document->segments.push_back(segment);
        lastSegmentId = scored->getSegmentId();
      }
      // The category iterator comes from the scorer and is not freed here, whereas each
      // contributor iterator is owned through unique_ptr.
      IMatchedCategoriesIterator* categories = scored->getMatchedCategoriesIterator();
      while (categories && categories->hasMore()) {
        IMatchedCategory* category = categories->next();
        boost::shared_ptr<Match_> match(new Match_());
        match->conf = category->getConfidence();
        match->matchedId = category->getCategoryId();
        match->matchedType = OBJECT_CATEGORY;
        match->boolQual = BOOLQUAL_NONE;
        match->matchesElemDescription = false;
        std::unique_ptr<IContributorsIterator> contributors(category->createContributorsIterator());
        while (contributors && contributors->hasMore()) {
          IContributor* contributor = contributors->next();
          boost::shared_ptr<LocalRefObject_> ref(new LocalRefObject_(
              static_cast<ObjectType>(contributor->getObjectType()), contributor->getId()));
          ref->occ = contributor->getOccurrences();
          ref->weight = static_cast<int>(contributor->getContribution());
          match->refs.push_back(ref);
        }
        segment->matches.push_back(match);
      }
    }
  }
  // A Japanese model is written declaring shift_jis, matching the second parse in LoadModel.
  if (model_.lang == LANG_JAPANESE) model_.encoding = "shift_jis";
  model_.writeToString(out);
}

}  // namespace PEMB
