// Indexing with text links: Document::indexOneDoc over generated text (the
// argument in KB) against a model of 10,000 terms (text_model_generator.h),
// three pattern sets of 50 patterns each over the model's types and a
// word-list variable of 1,000 words. Baseline: the same walk over the same
// text and terms with text links off. Goal: at least a third of the
// baseline's throughput (ratio >= 0.33). The ratio hardly depends on the
// size; 256 KB keeps the run short (10 MB as well with PEMB_BENCH_FULL=1
// in the environment).
#include <benchmark/benchmark.h>

#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "Extractor/src/dvmDocumentProcessor/DocumentProcessorItem.h"
#include "Extractor/src/dvmDocumentProcessor/ParseProgress.h"
#include "Extractor/src/dvmExtractComponent/Document.h"
#include "Extractor/src/dvmExtractComponent/DvmDico.h"
#include "Extractor/src/dvorexApi/DvorexImp0.h"
#include "Extractor/src/patterns/tests/TlaModel.h"
#include "bench/alternated.h"
#include "bench/run_length.h"
#include "bench/text_model_generator.h"
#include "testsupport/RecordingCallback.h"
#include "testsupport/TextModelBuilder.h"

namespace {

constexpr int kTerms = 10000;
constexpr int kVariableWords = 1000;
const char* const kPlain[] = {"the", "of", "and", "a", "report", "shows", "that"};

using pemb_test::QuietCallback;

std::string variableWord(int i) { return "w" + std::to_string(i) + " x" + std::to_string(i % 7); }

std::vector<pemb_test::TlaSet> patternSets() {
  std::vector<pemb_test::TlaSet> sets;
  std::mt19937 random(5);
  std::uniform_int_distribution<int> type(0, pemb_bench::kTypes - 1);
  std::uniform_int_distribution<int> plain(0, 6);
  for (int s = 0; s < 3; ++s) {
    pemb_test::TlaSet set{"set " + std::to_string(s), {}};
    for (int p = 0; p < 50; ++p) {
      const std::string first = "$Type " + std::to_string(type(random));
      const std::string second = "$Type " + std::to_string(type(random));
      std::string value;
      switch (p % 3) {
        case 0:
          value = first + " " + kPlain[plain(random)] + " " + second;
          break;
        case 1:
          value = first + " (" + kPlain[plain(random)] + "|" + kPlain[plain(random)] + ")? " +
                  second + " $Word";
          break;
        default:
          value = "$Word " + std::string(kPlain[plain(random)]) + " " + first;
          break;
      }
      set.patterns.push_back(
          {"p" + std::to_string(p), std::to_string(100 + p), value, {"$1\t#1\t$3\t#3"}, {}});
    }
    sets.push_back(set);
  }
  return sets;
}

// The generated model; text links switched on when asked.
PEMB::VORNML* makeModel(bool links) {
  auto* doc = new PEMB::VORNML();
  pemb_bench::buildModel(*doc, kTerms);
  doc->lang = PEMB::LANG_ENGLISH;
  doc->markRootAttribute("lang");
  std::vector<std::string> words;
  for (int i = 0; i < kVariableWords; ++i) words.push_back(variableWord(i));
  pemb_test::AddTextLinks(*doc, PEMB::LANG_ENGLISH, {}, {{"Word", words, {}}}, patternSets());
  for (auto& service : doc->textServices) {
    if (service->name == PEMB::VORNMLDef::_TEXTSERVICE_NAME_EXTRACTOR_STR) {
      pemb_test::AddSetting(*service, "IndexationSettings", "ApplyTLA", {links ? "1" : "0"});
    }
  }
  doc->dropIndexes();
  return doc;
}

PEMB::DvorexImp0& engine(bool links) {
  static QuietCallback callback;
  auto make = [](bool on) {
    auto* made = new PEMB::DvorexImp0(callback);
    std::string root = ".";
    made->setRootDir(root);
    PEMB::VORNML* model = makeModel(on);
    made->setResourceWithXML(*model);
    made->setInputRepositoryWithXML(*model);
    made->loadTerms(0, 0);
    made->getDvmDico().initialise();
    return made;
  };
  static PEMB::DvorexImp0* withLinks = make(true);
  static PEMB::DvorexImp0* without = make(false);
  return links ? *withLinks : *without;
}

// Model terms, variable words and plain words in sentences.
std::string makeText(size_t bytes) {
  std::mt19937 random(11);
  std::uniform_int_distribution<int> term(0, kTerms - 1);
  std::uniform_int_distribution<int> word(0, kVariableWords - 1);
  std::uniform_int_distribution<int> plain(0, 6);
  std::string text;
  int words = 0;
  while (text.size() < bytes) {
    ++words;
    if (words % 3 == 0) {
      text += pemb_bench::formOf(term(random));
    } else if (words % 7 == 0) {
      text += variableWord(word(random));
    } else {
      text += kPlain[plain(random)];
    }
    text += (words % 12 == 0) ? ". " : " ";
  }
  return text;
}

void BM_TextLinks(benchmark::State& state) {
  PEMB::DvmDico& links = engine(true).getDvmDico();
  PEMB::DvmDico& plain = engine(false).getDvmDico();
  const std::string text = makeText(static_cast<size_t>(state.range(0)) << 10);
  PEMB::DocumentProcessorItemImp item;
  item.setText(text.c_str());
  PEMB::ParseProgress progress{};
  PEMB::Document document;
  PEMB::Document baseline;
  // The report of each compiled set goes to standard output once.
  std::cout.flush();
  pemb_bench::alternate(
      state,
      [&] {
        document.init(1, "", 0, "", "", 0);
        document.indexOneDoc(links, progress, 0, item, true);
      },
      [&] {
        baseline.init(1, "", 0, "", "", 0);
        baseline.indexOneDoc(plain, progress, 0, item, false);
      });
  state.counters["relations"] = static_cast<double>(links.getRelations().size());
  state.counters["words"] = document.getNbWords();
  if (links.getRelations().empty()) state.SkipWithError("no text link found");
}

// 256 KB; with PEMB_BENCH_FULL set, also the 10 MB of the goal.
BENCHMARK(BM_TextLinks)->Apply(pemb_bench::withGoalSize<256, 10240>)->Unit(benchmark::kMillisecond);

}  // namespace
