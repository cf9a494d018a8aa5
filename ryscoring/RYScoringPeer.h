// ryscoringmodule: the scoring component of the host's component framework.
//
// For every use of the module in a stream the framework makes one
// RYScoringPeer. Configuring it reads its settings and builds the output
// data model (the input fields, then category flag or count fields, or the
// fields of one row per match). Each execution reads the text model from
// the input container entry "vornml", keeps the selected categories, adds
// the extraction settings and loads it into a new category scorer; each
// NextRecord then hands out one output record: a queued row, or the rows of
// the next scored input record.
//
// Ownership: the component owns its scorer, its callback, its data helper
// (from BeginExecution to EndExecution) and its texts; the framework's
// tables outlive it.
//
// Thread-safety: one thread at a time, the framework's calling thread;
// only CancelExecution may come from elsewhere (the base peer's atomic
// flag), and it is seen between output records.
//
// Errors: operations answer the framework's result codes (1, 5, 6, 9, 12,
// 13, 40, or a framework call's own); exceptions of the text model, the
// scorer and the XML helper leave the operations and are turned into 1 by
// the entry points. Debug output is written only with "debug_on", into new
// files of their own in the temporary directory (DebugFile.h).
#ifndef PEMB_RYSCORING_RYSCORINGPEER_H_
#define PEMB_RYSCORING_RYSCORINGPEER_H_

#include <boost/shared_ptr.hpp>
#include <cstdio>
#include <ctime>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/DvorexProgressMsg.h"
#include "common/ICUEncodingConv.h"
#include "common/ICallback.h"
#include "platform/wyframework/PZPeer.h"
#include "platform/wyframework/PZSettings.h"
#include "src/cpp/keldScore/src/ModelScorer.h"

namespace PEMB {
class VORNML;
class RefObject_;
class Category_;
}  // namespace PEMB

// The module's callback: drops every message, never asks to cancel.
class RYProgress : public PEMB::ICallback, public PEMB::DropsStepMessages {
 public:
  RYProgress() : RYProgress(false) {}
  explicit RYProgress(bool warnings) {
    language = PEMB::LANG_ALL;
    sendDetails = warnings;
  }
  ~RYProgress() override {}
  void reportMessage(const PEMB::CMessage&) override {}
  bool isCancelRequested() override { return false; }
};

// True for a category to drop: none selected, or its full path (converted
// to UTF-8) is neither selected nor the start of a selected path.
class NoMatchingCategory {
 public:
  NoMatchingCategory(const std::string& encoding, const std::string& parentPath,
                     const std::vector<std::string>& selected)
      : encoding_(encoding), parentPath_(parentPath), selected_(selected) {}
  bool operator()(boost::shared_ptr<PEMB::RefObject_> element) const;

 private:
  std::string encoding_;
  std::string parentPath_;
  std::vector<std::string> selected_;
};

class RYScoringPeer : public PZWY_940::PZPeer {
 public:
  // Row: one text per output field; numbers as decimal text, this marker
  // for a null value.
  using Row = std::vector<std::string>;
  static constexpr char NULL_MARKER[] = "__$null$__";

  // How executions make their scorer; tests put a scripted one here.
  using ScorerMaker = PEMB::IModelScorer* (*)(PEMB::ICallback&);
  static ScorerMaker makeScorer;

  RYScoringPeer(WYContext* context, WYHost* host);
  ~RYScoringPeer() override;

  // Configuration (settings, output fields, data model).
  int Configure(int* errorDetail) override;
  // The output data model by the two-call protocol; 6 before one exists.
  int GetDataModel(int index, char* buffer, unsigned long size, unsigned long* needed,
                   int* errorDetail) override;
  int GetUISettings(WyCppHelperV1::XMLDocument& settingsDocument, int* errorDetail) override;
  int ReadSettings(int* errorDetail);
  void SetupOutputStorages();
  int GenerateExecutionXML(int* errorDetail);

  // Execution.
  int BeginExecution(WYIterator* iterator, WYProgress* progress, int* errorDetail) override;
  int ModelScoring(int* errorDetail);
  int GetString(WYContainerFile* file, WYContainerStreamKey* key, std::string& metadata,
                std::string& content, int* errorDetail);
  void removeUncheckedCategories(PEMB::VORNML& document);
  void removeUncheckedCategories(boost::shared_ptr<PEMB::RefObject_> element,
                                 const std::string& parentPath);
  int compareWithSelectedCategories(boost::shared_ptr<PEMB::Category_> category,
                                    const std::string& parentPath);
  int NextRecord(int* errorDetail) override;
  int ScoreKELDRecord();
  // Hands one row to the data helper as the output record.
  void WriteOutputData(const Row& row);
  // Sets `row` to the current record's input fields as texts.
  void GetInputData(Row& row);
  // Every selected category's field as unmatched ("Fields" mode only).
  void InitializeFieldResults();
  void GetCountAndType(PEMB::IMatchedCategory& category, std::string& type, std::string& count);
  std::string MakeOutputCategoryName(PEMB::IMatchedCategory& category);
  int EndExecution(int* errorDetail) override;

  int getRecordOneRowInOneRowOut(long long* flag, int* errorDetail);
  void TraceLog(const char* label, const std::string& text);
  void TraceLog(const char* label, int number);

  static std::string itos(int number);
  static long long stoi(const std::string& text);

  // Name of the trace file once made (empty before).
  const std::string& TraceFilePath() const { return traceFilePath_; }

 private:
  // A text of the model (a category path or name, a type name) in UTF-8;
  // each is converted once per execution, so the cache is bounded by the
  // model.
  const std::string& ToUtf8(const std::string& text);
  void WriteTotalLine();
  // The "Fields" mode row of the current record written straight to the
  // output record, as WriteOutputData would write the row built of the
  // input fields, the ids read with a path and the field results.
  void WriteFieldsRow(int docId, long segmentId);
  // Input field `field` of the current record to the same output field, as
  // WriteCell would write its InputCell text.
  void WriteInputField(size_t field);
  // Input field `field` of the current record as a row holds it.
  void InputCell(size_t field, std::string& cell);
  // The positions in selectedPaths_ of a category path as the model writes
  // it.
  const std::vector<size_t>& SelectedFields(const std::string& modelPath);
  // One output field from its row text, by the field's storage.
  void WriteCell(size_t field, const std::string& text);

  PZXML_940::PZSettings settings_;
  std::unique_ptr<char[]> outputDataModel_;
  std::unique_ptr<char[]> contextInformation_;
  std::unique_ptr<char[]> hostInformation_;
  bool serverHost_ = false;
  std::vector<int> inputStorages_;
  std::map<std::string, std::string> categoryCodes_;
  std::deque<Row> pendingRows_;
  // Buffers of the record being scored, kept so that their storage is
  // reused from one record to the next.
  std::string documentText_;
  Row row_;
  std::string cell_;
  // "Fields" mode: the text of each selected category's field, pointing at
  // trueValue_, falseValue_, kZeroCount or its entry of counts_.
  std::vector<const std::string*> fieldResults_;
  std::vector<std::string> counts_;
  int rowCounter_ = 0;
  std::vector<std::string> outputFieldNames_;
  std::vector<int> outputStorages_;
  int recordsRead_ = 0;
  std::clock_t startTime_ = 0;
  PEMB::IModelScorer* scorer_ = nullptr;
  RYProgress* callback_;
  std::map<int, std::string> typeNames_;
  std::string textFieldName_;
  int textFieldIndex_ = 0;
  bool oneRowPerInput_ = true;
  bool flagValues_ = true;
  bool readPath_ = false;
  bool paragraphUnit_ = false;
  bool categoriesModel_ = false;
  bool prefix_ = true;
  bool rollUp_ = false;
  int normalization_ = 0;
  std::vector<std::string> selectedPaths_;
  std::string extension_;
  std::string trueValue_;
  std::string falseValue_;
  std::string categoryPathForm_;
  std::string categoryCodesForm_;
  std::string language_ = "en";
  std::string modelEncoding_ = "windows-1252";
  PEMB::ICUEncodingConv converter_;
  std::unordered_map<std::string, std::string> utf8Texts_;
  // By category path as the model writes it: the positions in
  // selectedPaths_ of its UTF-8 form. Cleared with utf8Texts_ and when the
  // settings are read.
  std::unordered_map<std::string, std::vector<size_t>> selectedFields_;
  bool debug_ = false;
  FILE* traceFile_ = nullptr;
  std::string traceFilePath_;
};

#endif  // PEMB_RYSCORING_RYSCORINGPEER_H_
