// Records scored through the scoring module against the bare category
// scorer on the same records and the same prepared text model.
//
// The module runs in-process over the stand-in framework, in "Fields" mode
// with ten selected categories: each record costs two nextRecord calls (its
// row, then the end of its rows) and one read of every output value, as the
// framework does. The bare scorer does what the module asks of it per
// record: clearDocuments, addDocumentBuffer, one scored-document iterator
// walked to every matched category's path. Both are timed in turns
// (alternated.h); "ratio" is the module's rate over the bare scorer's and
// should stay at 0.9 or more.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/alternated.h"
#include "bench/scratch_installation.h"
#include "platform/wyframework/StandInHost.h"
#include "ryscoring/RYScoringModule.h"
#include "ryscoring/RYScoringPeer.h"
#include "src/cpp/keldScore/src/ModelScorer.h"

namespace {

const int kCategories = 10;
const int kTermsPerCategory = 4;
const int kRecords = 200;
const int kRecordsPerIteration = 50;

// What the module merges into every model before loading it.
const char kExtractionSettings[] =
    "<textService name=\"EXTRACTOR\">"
    "<parameters name=\"ExtractionSettings\">"
    "<param name=\"Normalization\"><val v=\"0\"/></param>"
    "<param name=\"ExtractPatterns\"><val v=\"1\"/></param></parameters>"
    "<parameters name=\"DocumentSettings\">"
    "<param name=\"TextEncoding\"><val v=\"utf-8\"/></param>"
    "<param name=\"Language\"><val v=\"en\"/></param></parameters>"
    "</textService>\n";

std::string Term(int category, int i) {
  return "term" + std::to_string(category) + "x" + std::to_string(i);
}

// Ten categories of four terms each, one type per category; the second
// half also names their type, so a record matches through both.
std::string Model(bool withExtractionSettings) {
  std::string types, terms, categories;
  for (int c = 1; c <= kCategories; ++c) {
    const std::string type = "y" + std::to_string(c);
    types += "<type id=\"" + type + "\" name=\"Type" + std::to_string(c) + "\"/>\n";
    terms += "<lexGroup role=\"XT_LEAD_TERMS\" type=\"" + type + "\" elem=\"tm\">\n";
    std::string descriptors;
    for (int i = 0; i < kTermsPerCategory; ++i) {
      const std::string id = "t" + std::to_string(c * 100 + i);
      terms += "<tm id=\"" + id + "\" f=\"" + Term(c, i) + "\"/>\n";
      descriptors += "<td t=\"" + id + "\"/>";
    }
    terms += "</lexGroup>\n";
    if (c > kCategories / 2) descriptors += "<yd y=\"" + type + "\"/>";
    categories += "<category id=\"cat" + std::to_string(c) + "\" name=\"Category" +
                  std::to_string(c) + "\"><descriptors id=\"desc" + std::to_string(c) +
                  "\" op=\"OR\">" + descriptors + "</descriptors></category>\n";
  }
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<vornml lang=\"en\">\n<types "
         "role=\"TYPES\">\n" +
         types + "</types>\n" + (withExtractionSettings ? kExtractionSettings : "") +
         "<textModel>\n" + terms + "<lexGroup role=\"TAXONOMY\" elem=\"category\">\n" + categories +
         "</lexGroup>\n</textModel>\n</vornml>\n";
}

// Sentences of about twenty words, three of them model terms.
std::vector<std::string> Records() {
  static const char* const kWords[] = {
      "the", "order", "arrived", "late",  "and", "was",    "not",    "what",   "we",    "asked",
      "for", "my",    "account", "shows", "a",   "second", "charge", "please", "check", "again"};
  std::mt19937 random(11);
  std::uniform_int_distribution<int> word(0, 19), category(1, kCategories),
      term(0, kTermsPerCategory - 1);
  std::vector<std::string> records;
  for (int r = 0; r < kRecords; ++r) {
    std::string text;
    for (int w = 0; w < 20; ++w) {
      if (!text.empty()) text += ' ';
      text += w % 7 == 3 ? Term(category(random), term(random)) : kWords[word(random)];
    }
    records.push_back(text + ".");
  }
  return records;
}

struct ModuleRun {
  ModuleRun() {
    const std::string root = pemb_bench::ScratchInstallationDir();
    host.inputFields = {{"id", PZWY_940::FieldInfo::INTEGER},
                        {"comment", PZWY_940::FieldInfo::STRING}};
    int id = 0;
    for (const std::string& text : Records()) {
      host.records.push_back({{false, std::to_string(++id)}, {false, text}});
    }
    host.containerEntries["vornml"] = Model(false);
    host.libraryPath = root + "/lib/libryscoringmodule.so";
    std::string settings =
        "<Settings><Setting name=\"text\" value=\"comment\"/>"
        "<Setting name=\"model_type\" value=\"Categories\"/>"
        "<Setting name=\"selected_categories\">";
    for (int c = 1; c <= kCategories; ++c) {
      settings += "<Value value=\"Category" + std::to_string(c) + "\"/>";
    }
    host.settingsText = settings + "</Setting></Settings>";
    int detail = 0;
    int result = wy_initialise(host.host());
    if (result == 0) result = wy_create_component(host.context(), nullptr, &peer);
    if (result == 0) result = wy_component_configure(peer, &detail);
    if (result == 0) result = wy_component_beginExecution(peer, host.progress(), &detail);
    if (result != 0) {
      std::fprintf(stderr, "ryscoring_bench: the module did not start: %d (detail %d)\n", result,
                   detail);
      std::abort();
    }
    fields = host.inputFields.size() + kCategories;
  }
  ~ModuleRun() {
    int detail = 0;
    wy_component_endExecution(peer, &detail);
    wy_destroy_component(peer, &detail);
  }

  // The next record's row and the end of its rows; the input starts over
  // before the module would see its end. Answers the number of "T" flags.
  int ScoreOne() {
    if (static_cast<size_t>(host.recordsRead) == host.records.size()) host.recordsRead = 0;
    int detail = 0;
    if (wy_component_nextRecord(peer, &detail) != 0) std::abort();
    int flags = 0;
    for (size_t i = 0; i < fields; ++i) {
      void* value = nullptr;
      unsigned long size = 0;
      wy_component_getRecordValue(peer, i, &value, &size, &detail);
      if (i >= host.inputFields.size() && size == 1 && *static_cast<char*>(value) == 'T') ++flags;
    }
    if (wy_component_nextRecord(peer, &detail) != WY_NO_MORE_RECORDS) std::abort();
    return flags;
  }

  wyframework::StandInHost host;
  RYScoringPeer* peer = nullptr;
  size_t fields = 0;
};

struct BareRun {
  BareRun() : records(Records()) {
    scorer.reset(PEMB::ModelScorerFactory::createModelScorer(callback));
    scorer->setRootDir(pemb_bench::ScratchInstallationDir() + "/lib");
    std::string model = Model(true);
    scorer->setResourceWithXMLBuffer(model);
  }

  // Answers the number of matched categories.
  int ScoreOne() {
    scorer->clearDocuments();
    std::string text = records[next++ % records.size()];
    scorer->addDocumentBuffer(text);
    std::unique_ptr<PEMB::IDvmScoredDocumentIterator> documents(
        scorer->createScoredDocumentsIterator(PEMB::scoringMode(0), false));
    int matched = 0;
    while (documents->hasMore()) {
      PEMB::IMatchedCategoriesIterator* matches = documents->next()->getMatchedCategoriesIterator();
      while (matches != nullptr && matches->hasMore()) {
        benchmark::DoNotOptimize(matches->next()->getCategoryPath().size());
        ++matched;
      }
    }
    return matched;
  }

  RYProgress callback;
  std::vector<std::string> records;
  std::unique_ptr<PEMB::IModelScorer> scorer;
  size_t next = 0;
};

void BM_ModuleVsBareScorer(benchmark::State& state) {
  ModuleRun module;
  BareRun bare;
  // Both see the same matches, or the comparison means nothing.
  int flags = 0, matched = 0;
  for (int i = 0; i < kRecords; ++i) {
    flags += module.ScoreOne();
    matched += bare.ScoreOne();
  }
  if (flags != matched || matched == 0) {
    state.SkipWithError("the module and the bare scorer found different matches");
    return;
  }
  state.counters["matches_per_record"] = static_cast<double>(matched) / kRecords;
  int sink = 0;
  pemb_bench::alternate(
      state,
      [&] {
        for (int i = 0; i < kRecordsPerIteration; ++i) sink += module.ScoreOne();
      },
      [&] {
        for (int i = 0; i < kRecordsPerIteration; ++i) sink += bare.ScoreOne();
      });
  benchmark::DoNotOptimize(sink);
  const auto perSecond = [](double ms) { return ms > 0 ? kRecordsPerIteration * 1000.0 / ms : 0; };
  state.counters["module_records_per_s"] = perSecond(state.counters["measured_ms"]);
  state.counters["bare_records_per_s"] = perSecond(state.counters["baseline_ms"]);
}
BENCHMARK(BM_ModuleVsBareScorer)->Unit(benchmark::kMillisecond);

}  // namespace
