// Indexing against a generated model of 100,000 terms (text_model_generator.h).
// (a) One 1 KB record through the engine facade as the category scorer runs
//     it: clear the corpus, add the record, pull its views and read each
//     lead term. Goal: at most 15 times the baseline's time (ratio >= 1/15).
// (b) Document::indexOneDoc over generated text, the argument in KB. Goal: at
//     least 0.3 of the baseline's words per second (ratio >= 0.3). The
//     ratio does not depend on the size; 128 KB keeps the run short while
//     lookups in the term trie cost what they cost with this model's shared
//     word prefixes (10 MB is `--benchmark_filter=IndexOneDoc/10240`).
// Baseline of both: the text cut into words at blanks and punctuation, each
// looked up in a std::unordered_set of the model's forms.
#include <benchmark/benchmark.h>

#include <cctype>
#include <memory>
#include <random>
#include <string>
#include <unordered_set>

#include "Extractor/src/dvmDocumentProcessor/DocumentProcessorItem.h"
#include "Extractor/src/dvmDocumentProcessor/ParseProgress.h"
#include "Extractor/src/dvmExtractComponent/Document.h"
#include "Extractor/src/dvmExtractComponent/DvmDico.h"
#include "Extractor/src/dvmExtractComponent/IDvmDocument.h"
#include "Extractor/src/dvorexApi/DvorexImp0.h"
#include "bench/alternated.h"
#include "bench/text_model_generator.h"
#include "testsupport/RecordingCallback.h"

namespace {

using pemb_test::QuietCallback;

PEMB::VORNML& model() {
  static PEMB::VORNML* document = [] {
    auto* doc = new PEMB::VORNML();
    pemb_bench::buildModel(*doc);
    return doc;
  }();
  return *document;
}

const std::unordered_set<std::string>& modelForms() {
  static const std::unordered_set<std::string> forms = [] {
    std::unordered_set<std::string> set;
    for (int i = 0; i < pemb_bench::kTerms; ++i) set.insert(pemb_bench::formOf(i));
    return set;
  }();
  return forms;
}

// Model terms among plain words, in sentences.
std::string makeText(size_t bytes) {
  static const char* const kPlain[] = {"the", "of", "and", "a", "report", "shows", "that"};
  std::mt19937 random(11);
  std::uniform_int_distribution<int> term(0, pemb_bench::kTerms - 1);
  std::uniform_int_distribution<int> plain(0, 6);
  std::string text;
  int words = 0;
  while (text.size() < bytes) {
    text += (++words % 4 == 0) ? pemb_bench::formOf(term(random)) : kPlain[plain(random)];
    text += (words % 12 == 0) ? ". " : " ";
  }
  return text;
}

size_t baselineWords(const std::string& text) {
  const std::unordered_set<std::string>& forms = modelForms();
  size_t found = 0;
  std::string word;
  for (char c : text) {
    if (c == ' ' || std::ispunct(static_cast<unsigned char>(c))) {
      if (!word.empty()) found += forms.count(word);
      word.clear();
    } else {
      word += c;
    }
  }
  return found;
}

// One engine with the model loaded, shared by both benchmarks: loading
// 100,000 terms is the slow part of the set-up.
PEMB::DvorexImp0& engine() {
  static QuietCallback callback;
  static PEMB::DvorexImp0* facade = [] {
    auto* made = new PEMB::DvorexImp0(callback);
    std::string root = ".";
    made->setRootDir(root);
    made->setResourceWithXML(model());
    made->setInputRepositoryWithXML(model());
    made->loadTerms(0, 0);
    return made;
  }();
  return *facade;
}

void BM_RecordThroughFacade(benchmark::State& state) {
  PEMB::IDvorex* facade = &engine();
  modelForms();
  const std::string record = makeText(1024);
  size_t terms = 0;
  pemb_bench::alternate(
      state,
      [&] {
        facade->clearDocuments();
        std::string text = record;
        facade->addDocumentBuffer(text);
        std::unique_ptr<PEMB::IDvmDocumentIterator> views(facade->createIndexedDocumentIterator());
        while (views->hasMore()) {
          std::unique_ptr<PEMB::IDvmDocumentTermIterator> leads(
              views->next()->createDocumentTermIterator(true));
          while (leads->hasMore()) {
            PEMB::IDvmDocumentTerm* term = leads->next();
            terms += static_cast<size_t>(term->getTermFreq());
            term->clearIndex();
          }
        }
      },
      [&] { benchmark::DoNotOptimize(baselineWords(record)); });
  if (terms == 0) state.SkipWithError("no model term found in the record");
}

void BM_IndexOneDoc(benchmark::State& state) {
  PEMB::DvmDico& dico = engine().getDvmDico();
  modelForms();
  const std::string text = makeText(static_cast<size_t>(state.range(0)) << 10);
  PEMB::DocumentProcessorItemImp item;
  item.setText(text.c_str());
  PEMB::ParseProgress progress{};
  PEMB::Document document;
  pemb_bench::alternate(
      state,
      [&] {
        document.init(1, "", 0, "", "", 0);
        document.indexOneDoc(dico, progress, 0, item, false);
      },
      [&] { benchmark::DoNotOptimize(baselineWords(text)); });
  state.counters["words"] = document.getNbWords();
}

BENCHMARK(BM_RecordThroughFacade)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexOneDoc)->Arg(128)->Unit(benchmark::kMillisecond);

}  // namespace
