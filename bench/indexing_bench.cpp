// Indexing against a generated model of 100,000 terms (text_model_generator.h).
// (a) One 1 KB record through the engine facade as the category scorer runs
//     it: clear the corpus, add the record, pull its views and read each
//     lead term. Goal: at most 15 times the baseline's time (ratio >= 1/15).
// (b) Document::indexOneDoc over generated text, the argument in KB. Goal: at
//     least 0.3 of the baseline's words per second (ratio >= 0.3). The
//     ratio does not depend on the size; 128 KB keeps the run short while
//     lookups in the term trie cost what they cost with this model's shared
//     word prefixes (10 MB is `--benchmark_filter=IndexOneDoc/10240`).
// Baseline of both: the same terms found by a hash of word n-grams
// (ngram_hash.h) over the text cut into words at blanks and punctuation; its
// count must equal the engine's. Type 0 holds the excluded terms, which both
// match and neither counts. The older baseline, each word looked up
// alone in a std::unordered_set of the model's forms, found no term at all
// (every form holds two blanks); the ...SingleWords rows keep its figure.
#include <benchmark/benchmark.h>

#include <cctype>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "Extractor/src/dvmDocumentProcessor/DocumentProcessorItem.h"
#include "Extractor/src/dvmDocumentProcessor/ParseProgress.h"
#include "Extractor/src/dvmExtractComponent/Document.h"
#include "Extractor/src/dvmExtractComponent/DvmDico.h"
#include "Extractor/src/dvmExtractComponent/IDvmDocument.h"
#include "Extractor/src/dvorexApi/DvorexImp0.h"
#include "bench/alternated.h"
#include "bench/ngram_hash.h"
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

// Words end at blanks and punctuation, as the engine's do on this text.
bool IsWordByte(int c) { return c != ' ' && std::ispunct(c) == 0; }

pemb_bench::NgramHash& ngramHash() {
  static pemb_bench::NgramHash* hash = [] {
    static std::vector<std::string> forms;
    for (int i = 0; i < pemb_bench::kTerms; ++i) forms.push_back(pemb_bench::formOf(i));
    return new pemb_bench::NgramHash(forms, IsWordByte);
  }();
  return *hash;
}

// The model's terms found in `text` but the excluded ones (type 0: the forms
// end in their ids, and type 0 holds the first kTerms / kTypes).
size_t ngramTerms(const std::string& text) {
  constexpr long kExcludedIds = pemb_bench::kTerms / pemb_bench::kTypes;
  size_t found = 0;
  ngramHash().scan(text, [&](size_t, size_t, std::string_view form) {
    found += std::strtol(form.data() + form.rfind(' ') + 1, nullptr, 10) >= kExcludedIds;
  });
  return found;
}

// The older baseline: each word looked up alone.
size_t singleWordLookups(const std::string& text) {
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

// The terms of one record as the scorer reads them: the lead terms' counts.
size_t recordTerms(PEMB::IDvorex& facade, const std::string& record) {
  size_t terms = 0;
  facade.clearDocuments();
  std::string text = record;
  facade.addDocumentBuffer(text);
  std::unique_ptr<PEMB::IDvmDocumentIterator> views(facade.createIndexedDocumentIterator());
  while (views->hasMore()) {
    std::unique_ptr<PEMB::IDvmDocumentTermIterator> leads(
        views->next()->createDocumentTermIterator(true));
    while (leads->hasMore()) {
      PEMB::IDvmDocumentTerm* term = leads->next();
      terms += static_cast<size_t>(term->getTermFreq());
      term->clearIndex();
    }
  }
  return terms;
}

template <bool kOlderBaseline>
void BM_RecordThroughFacade(benchmark::State& state) {
  PEMB::IDvorex* facade = &engine();
  modelForms();
  ngramHash();
  const std::string record = makeText(1024);
  size_t terms = 0;
  size_t found = 0;
  pemb_bench::alternate(
      state, [&] { terms = recordTerms(*facade, record); },
      [&] { found = kOlderBaseline ? singleWordLookups(record) : ngramTerms(record); });
  state.counters["terms"] = static_cast<double>(terms);
  if (terms == 0) {
    state.SkipWithError("no model term found in the record");
  } else if (!kOlderBaseline && terms != found) {
    state.SkipWithError(("the baseline found " + std::to_string(found) + " terms, the engine " +
                         std::to_string(terms))
                            .c_str());
  }
}

// The occurrences counted in the document's segments.
size_t segmentTerms(const PEMB::Document& document) {
  size_t terms = 0;
  std::unique_ptr<PEMB::IIndexedSegmentIterator> segments(document.getSegments());
  while (segments->hasMore()) {
    std::unique_ptr<PEMB::IIndexedSegmentTermsIterator> counts(segments->next()->getSegmentTerms());
    while (counts->hasMore()) terms += static_cast<size_t>(counts->next()->getCounter());
  }
  return terms;
}

template <bool kOlderBaseline>
void BM_IndexOneDoc(benchmark::State& state) {
  PEMB::DvmDico& dico = engine().getDvmDico();
  modelForms();
  ngramHash();
  const std::string text = makeText(static_cast<size_t>(state.range(0)) << 10);
  PEMB::DocumentProcessorItemImp item;
  item.setText(text.c_str());
  PEMB::ParseProgress progress{};
  PEMB::Document document;
  size_t found = 0;
  pemb_bench::alternate(
      state,
      [&] {
        document.init(1, "", 0, "", "", 0);
        document.indexOneDoc(dico, progress, 0, item, false);
      },
      [&] { found = kOlderBaseline ? singleWordLookups(text) : ngramTerms(text); });
  const size_t terms = segmentTerms(document);
  state.counters["words"] = document.getNbWords();
  state.counters["terms"] = static_cast<double>(terms);
  if (!kOlderBaseline && terms != found) {
    state.SkipWithError(("the baseline found " + std::to_string(found) + " terms, the engine " +
                         std::to_string(terms))
                            .c_str());
  }
}

BENCHMARK(BM_RecordThroughFacade<false>)
    ->Name("BM_RecordThroughFacade")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordThroughFacade<true>)
    ->Name("BM_RecordThroughFacadeSingleWords")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexOneDoc<false>)->Name("BM_IndexOneDoc")->Arg(128)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexOneDoc<true>)
    ->Name("BM_IndexOneDocSingleWords")
    ->Arg(128)
    ->Unit(benchmark::kMillisecond);

}  // namespace
