/*
 * A scripted scorer: one process-wide Script, reached through TheScript(), both supplies the
 * scored documents for each record text and records what the module asked of the scorer.
 * FakeScorer buffers each added text, and createScoredDocumentsIterator turns the buffered texts
 * into a FakeDocuments over copies of the scripted Documents. Each next() on a document or
 * category iterator overwrites one reused object and returns it, so a returned pointer shows only
 * the latest item. All documents of one scorer share that scorer's single FakeCategories, which
 * each document's Show rewinds to its own matches, so an iterator must not outlive its scorer.
 */
#include "ryscoring/tests/FakeScorer.h"

#include <memory>

namespace fake {

namespace {

// Shared by every scorer and wiped by Reset(). scorersMade and scorersAlive rise in the
// constructor and scorersAlive falls in the destructor, so a test can see whether each scorer was
// deleted.
Script g_script;

class FakeContributor : public PEMB::IContributor {
 public:
  explicit FakeContributor(const Contributor& c) : c_(c) {}
  int getObjectType() const override { return 1; }
  int getId() const override { return 1; }
  const std::string& getForm() const override { return form_; }
  float getContribution() const override { return 0; }
  int getType() const override { return c_.type; }
  int getOccurrences() const override { return c_.occurrences; }

 private:
  Contributor c_;
  std::string form_;
};

class FakeContributors : public PEMB::IContributorsIterator {
 public:
  explicit FakeContributors(const std::vector<Contributor>& list) {
    // Each contributor is copied into an owned object, so the pointers returned by next() stay
    // valid while this iterator lives; next() has the precondition hasMore().
    for (const Contributor& c : list) items_.emplace_back(new FakeContributor(c));
  }
  bool hasMore() override { return next_ < items_.size(); }
  PEMB::IContributor* next() override { return items_[next_++].get(); }

 private:
  std::vector<std::unique_ptr<FakeContributor>> items_;
  size_t next_ = 0;
};

class FakeCategory : public PEMB::IMatchedCategory {
 public:
  void Show(const Match& match) {
    match_ = match;
    // The name is the part after the last '/': "Food/Fruit" gives "Fruit", and a path without a
    // slash such as "Food" is its own name.
    const size_t slash = match.path.rfind('/');
    name_ = slash == std::string::npos ? match.path : match.path.substr(slash + 1);
  }
  int getCategoryId() override { return 1; }
  const std::string& getCategoryName() override { return name_; }
  const std::string& getCategoryPath() override { return match_.path; }
  int getConfidence() override { return 100; }
  const std::string& getCode() override { return match_.code; }
  PEMB::IContributorsIterator* createContributorsIterator() override {
    // A test can script a category whose contributors iterator is null. Otherwise a new iterator
    // is returned, which the caller owns.
    return match_.noContributorsIterator ? nullptr : new FakeContributors(match_.contributors);
  }
  bool isMatchedByOwnDescriptors() override { return true; }

 private:
  Match match_;
  std::string name_;
};

class FakeCategories : public PEMB::IMatchedCategoriesIterator {
 public:
  void Reset(const std::vector<Match>& matches) {
    matches_ = matches;
    next_ = 0;
  }
  bool hasMore() override { return next_ < matches_.size(); }
  // current_ is reused, so a category returned earlier now shows this match.
  PEMB::IMatchedCategory* next() override {
    current_.Show(matches_[next_++]);
    return &current_;
  }

 private:
  std::vector<Match> matches_;
  size_t next_ = 0;
  FakeCategory current_;
};

class FakeDocument : public PEMB::IScoredDocument {
 public:
  // Rewinding the shared categories to this document's matches discards the matches of the
  // previous document.
  void Show(const Document& document, FakeCategories* categories) {
    document_ = document;
    categories_ = categories;
    categories_->Reset(document.matches);
  }
  PEMB::eLang getLanguage() override { return PEMB::LANG_ENGLISH; }
  int getPathId() override { return 0; }
  bool isFiltered() override { return false; }
  const std::string& getFilteredPath() override { return empty_; }
  int getEncoding() override { return 229; }
  const std::string& getDocumentPath() override { return empty_; }
  int getDocId() override { return document_.docId; }
  const std::string& getExtracId() override { return empty_; }
  long getSegmentId() override { return document_.segmentId; }
  long getNbTerms() override { return 0; }
  int getNbWords() override { return 0; }
  // This is the scorer-owned object, not a new allocation, and it is the same one for every
  // document of this scorer.
  PEMB::IMatchedCategoriesIterator* getMatchedCategoriesIterator() override { return categories_; }

 private:
  Document document_;
  FakeCategories* categories_ = nullptr;
  std::string empty_;
};

class FakeDocuments : public PEMB::IDvmScoredDocumentIterator {
 public:
  FakeDocuments(std::vector<Document> documents, FakeCategories* categories)
      : documents_(std::move(documents)), categories_(categories) {}
  bool hasMore() override { return next_ < documents_.size(); }
  PEMB::IScoredDocument* next() override {
    current_.Show(documents_[next_++], categories_);
    return &current_;
  }

 private:
  std::vector<Document> documents_;
  FakeCategories* categories_;
  size_t next_ = 0;
  FakeDocument current_;
};

class FakeScorer : public PEMB::IModelScorer {
 public:
  // Counts each scorer made, so the harness can compare scorersMade with scorersAlive.
  FakeScorer() {
    ++g_script.scorersMade;
    ++g_script.scorersAlive;
  }
  ~FakeScorer() override { --g_script.scorersAlive; }
  void setRootDir(const std::string& dir) override { g_script.rootDir = dir; }
  void setOutputRepositoryDir(const std::string&) override {}
  void setLogDir(const std::string&) override {}
  void setResourceWithXML(std::string&) override {}
  void setResourceWithXML(PEMB::VORNML&) override {}
  // Only the buffer form of the resource is recorded; the file and parsed forms are accepted and
  // dropped.
  void setResourceWithXMLBuffer(std::string& text) override { g_script.resource = text; }
  void addDocumentFile(std::string&) override {}
  void addDocumentMetaFile(std::string&) override {}
  // texts_ is this scorer's batch, emptied by clearDocuments, while g_script.texts keeps every
  // text ever added, in order.
  void addDocumentBuffer(std::string& text) override {
    texts_.push_back(text);
    g_script.texts.push_back(text);
  }
  void clearDocuments() override { texts_.clear(); }
  PEMB::IDvmScoredDocumentIterator* createScoredDocumentsIterator(PEMB::scoringMode,
                                                                  bool searchAll) override {
    // Texts map to their scripted documents in order. For texts "a" and "b" with two documents
    // scripted for "a" only, the iterator yields three: a's two, then one default Document (docId
    // 1, segmentId 1, no match).
    g_script.searchAll.push_back(searchAll);
    std::vector<Document> documents;
    for (const std::string& text : texts_) {
      const auto found = g_script.byText.find(text);
      if (found != g_script.byText.end()) {
        documents.insert(documents.end(), found->second.begin(), found->second.end());
      } else {
        documents.push_back(Document());
      }
    }
    // The iterator is new, so the caller owns it, but it points at this scorer's categories_.
    return new FakeDocuments(documents, &categories_);
  }
  void doScoring(PEMB::scoringMode, std::string&, bool) override {}

 private:
  std::vector<std::string> texts_;
  FakeCategories categories_;
};

}  // namespace

Script& TheScript() { return g_script; }
void Reset() { g_script = Script(); }
// The callback is ignored. The scorer is new, and the caller must delete it for scorersAlive to
// return to zero.
PEMB::IModelScorer* MakeScorer(PEMB::ICallback&) { return new FakeScorer(); }

}  // namespace fake
