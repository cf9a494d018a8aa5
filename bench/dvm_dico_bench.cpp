// DvmDico: 100,000 concepts of one to three generated words
// added with explicit ids (as a model's terms are loaded), every second one
// then made a follow term of the one before it; then every form looked up
// whole (findConcept). Baseline: the same inserts, lead links and finds in a
// std::unordered_map from form to a small record. Goals: lookups at no less
// than half, building at no less than a quarter of the baseline's rate
// (ratio = baseline time / dictionary time, so 0.5 and 0.25).
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Extractor/src/dvmExtractComponent/DvmDico.h"
#include "Extractor/src/dvmProjectComponent/DvmProjectImp0.h"
#include "bench/alternated.h"
#include "bench/run_length.h"
#include "testsupport/RecordingCallback.h"
#include "testsupport/TextModelBuilder.h"

namespace {

constexpr size_t kConcepts = 100000;
constexpr unsigned kFirstId = 1000;

using pemb_test::QuietCallback;

std::vector<std::string> makeForms() {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> words(1, 3);
  std::uniform_int_distribution<int> length(3, 9);
  std::uniform_int_distribution<int> letter(0, 25);
  std::unordered_set<std::string> seen;
  std::vector<std::string> forms;
  while (forms.size() < kConcepts) {
    std::string form;
    for (int w = words(random); w > 0; --w) {
      if (!form.empty()) form += ' ';
      for (int c = length(random); c > 0; --c) form += static_cast<char>('a' + letter(random));
    }
    if (seen.insert(form).second) forms.push_back(form);
  }
  return forms;
}

const std::vector<std::string>& forms() {
  static const std::vector<std::string> kForms = makeForms();
  return kForms;
}

struct Record {
  unsigned id;
  int typeId;
  Record* lead;
};

struct Project {
  Project() : project(callback) {
    project.setResourceWithXML(pemb_test::TextModelBuilder().Type(5, "Organization").Get());
  }
  QuietCallback callback;
  PEMB::DvmProjectImp0 project;
};

std::unique_ptr<PEMB::DvmDico> buildDictionary(Project& hub) {
  std::unique_ptr<PEMB::DvmDico> dico(new PEMB::DvmDico(hub.project));
  PEMB::DvmConcept* lead = nullptr;
  for (size_t i = 0; i < kConcepts; ++i) {
    PEMB::DvmConcept* concept = dico->addTerm(forms()[i], 5, kFirstId + static_cast<unsigned>(i));
    if (i % 2 == 0) {
      concept->setLeadTerm(concept, false, true);
      lead = concept;
    } else {
      concept->setLeadTerm(lead, false, true);
    }
  }
  return dico;
}

std::unique_ptr<std::unordered_map<std::string, Record>> buildMap() {
  std::unique_ptr<std::unordered_map<std::string, Record>> map(
      new std::unordered_map<std::string, Record>());
  Record* lead = nullptr;
  for (size_t i = 0; i < kConcepts; ++i) {
    Record& record =
        map->emplace(forms()[i], Record{kFirstId + static_cast<unsigned>(i), 5, nullptr})
            .first->second;
    if (i % 2 == 0) {
      record.lead = &record;
      lead = &record;
    } else {
      record.lead = lead;
    }
  }
  return map;
}

void BM_Build(benchmark::State& state) {
  Project hub;
  forms();
  pemb_bench::alternate(
      state, [&] { benchmark::DoNotOptimize(buildDictionary(hub)); },
      [&] { benchmark::DoNotOptimize(buildMap()); });
  state.counters["concepts"] = kConcepts;
}

void BM_Lookup(benchmark::State& state) {
  Project hub;
  std::unique_ptr<PEMB::DvmDico> dico = buildDictionary(hub);
  std::unique_ptr<std::unordered_map<std::string, Record>> map = buildMap();
  size_t found = 0;
  pemb_bench::alternate(
      state,
      [&] {
        for (const std::string& form : forms()) found += dico->findConcept(form) != nullptr;
      },
      [&] {
        for (const std::string& form : forms()) found += map->find(form) != map->end();
      });
  if (found != 2 * kConcepts * state.iterations()) state.SkipWithError("a form was not found");
  state.counters["lookups"] = kConcepts;
}

BENCHMARK(BM_Build)->Unit(benchmark::kMillisecond)->Apply(pemb_bench::minTime<2>);
BENCHMARK(BM_Lookup)->Unit(benchmark::kMillisecond)->Apply(pemb_bench::minTime<2>);

}  // namespace
