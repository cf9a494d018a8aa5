// Extraction of generated text (Document::extractOneDoc) with a compiled
// language dictionary of 50,000 entries and 30 part-of-speech patterns, the
// argument in KB. Goal: at least a fifth of the baseline's words per second
// (ratio >= 0.2). 1 MB keeps the smoke run short (10 MB as well with
// PEMB_BENCH_FULL=1).
// Baseline: the text cut into words at blanks and punctuation, each looked
// up in a std::unordered_map of the dictionary's forms and codes.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cctype>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "Extractor/src/dvmDocumentProcessor/DocumentProcessorItem.h"
#include "Extractor/src/dvmDocumentProcessor/ParseProgress.h"
#include "Extractor/src/dvmExtractComponent/Document.h"
#include "Extractor/src/dvmExtractComponent/DvmDico.h"
#include "Extractor/src/dvmExtractComponent/LanguageDictionnaryManager.h"
#include "Extractor/src/dvmExtractComponent/LanguageDictionnaryParser.h"
#include "Extractor/src/dvmExtractComponent/PoSManager.h"
#include "Extractor/src/dvmExtractComponent/tests/language_dictionary_writer.h"
#include "Extractor/src/dvmProjectComponent/DvmProjectImp0.h"
#include "bench/alternated.h"
#include "bench/run_length.h"
#include "testsupport/RecordingCallback.h"
#include "testsupport/TextModelBuilder.h"

namespace {

constexpr int kEntries = 50000;
constexpr char kCodes[] = "nnnuaav";

using pemb_test::QuietCallback;

// Distinct lower-case forms of 4 to 9 letters with one code each.
const std::vector<pemb_test::DictionaryEntry>& entries() {
  static const std::vector<pemb_test::DictionaryEntry> made = [] {
    std::vector<pemb_test::DictionaryEntry> list;
    std::unordered_map<std::string, std::string> seen;
    std::mt19937 random(5);
    std::uniform_int_distribution<int> letter('a', 'z');
    std::uniform_int_distribution<int> length(4, 9);
    std::uniform_int_distribution<int> code(0, 6);
    while (static_cast<int>(list.size()) < kEntries) {
      std::string form;
      for (int n = length(random); n > 0; --n) form += static_cast<char>(letter(random));
      if (!seen.emplace(form, "").second) continue;
      list.push_back({form, std::string(1, kCodes[code(random)])});
    }
    return list;
  }();
  return made;
}

const std::unordered_map<std::string, std::string>& forms() {
  static const std::unordered_map<std::string, std::string> map = [] {
    std::unordered_map<std::string, std::string> made;
    for (const auto& entry : entries()) made.emplace(entry.form, entry.pos);
    return made;
  }();
  return map;
}

// Dictionary words and a few unknown ones, in sentences and paragraphs.
std::string makeText(size_t bytes) {
  std::mt19937 random(11);
  std::uniform_int_distribution<int> known(0, kEntries - 1);
  std::uniform_int_distribution<int> dice(0, 9);
  std::string text;
  int words = 0;
  while (text.size() < bytes) {
    text += dice(random) < 8 ? entries()[static_cast<size_t>(known(random))].form : "zqx";
    ++words;
    if (words % 60 == 0) {
      text += ".\n\n";
    } else if (words % 12 == 0) {
      text += ". ";
    } else if (words % 7 == 0) {
      text += ", ";
    } else {
      text += ' ';
    }
  }
  return text;
}

size_t baselineWords(const std::string& text) {
  const std::unordered_map<std::string, std::string>& map = forms();
  size_t found = 0;
  std::string word;
  for (char c : text) {
    if (std::isspace(static_cast<unsigned char>(c)) ||
        std::ispunct(static_cast<unsigned char>(c))) {
      if (!word.empty()) found += map.count(word);
      word.clear();
    } else {
      word += c;
    }
  }
  return found;
}

// A project, a dictionary, and the run's language data loaded from a
// compiled file, shared by every run of the benchmark.
struct Extraction {
  Extraction() {
    char directory[] = "/tmp/extraction_benchXXXXXX";
    std::string root = mkdtemp(directory) != nullptr ? directory : ".";
    project.setRootDir(root);
    project.setResourceWithXML(model.Get());
    dico.reset(new PEMB::DvmDico(project));
    const std::string path = root + "/dictionary.ext";
    std::ofstream(path, std::ios::binary) << pemb_test::LanguageDictionaryImage(entries(), false);
    language.setTokenDelimiter(project.getTokenDelimiter());
    language.loadDictionaryFromFile(path, true);
    // 30 patterns over the codes in use.
    const char* const kPatterns[] = {"n",    "u",    "nn",   "an",   "un",   "nu",   "aan",  "ann",
                                     "nnn",  "unn",  "nun",  "anv",  "vn",   "nv",   "aa",   "nan",
                                     "uan",  "nnu",  "auu",  "ua",   "aaan", "aann", "annn", "nnnn",
                                     "unnn", "uunn", "anan", "nvnn", "vnnn", "nnan"};
    for (const char* pattern : kPatterns) patterns.addPoSPattern(pattern);
  }

  QuietCallback callback;
  pemb_test::TextModelBuilder model;
  PEMB::DvmProjectImp0 project{callback};
  std::unique_ptr<PEMB::DvmDico> dico;
  PEMB::LanguageDictionnaryManager language;
  PEMB::PoSManager patterns;
};

Extraction& extraction() {
  static Extraction* made = new Extraction();
  return *made;
}

void BM_ExtractOneDoc(benchmark::State& state) {
  Extraction& run = extraction();
  forms();
  const std::string text = makeText(static_cast<size_t>(state.range(0)) << 10);
  PEMB::DocumentProcessorItemImp item;
  item.setText(text.c_str());
  PEMB::ParseProgress progress{};
  PEMB::Document document;
  PEMB::LanguageDictionnaryParser parser(run.language, 64);
  pemb_bench::alternate(
      state,
      [&] {
        document.init(1, "", 0, "", "", 0);
        document.extractOneDoc(*run.dico, progress, 0, item, &parser, run.patterns, 0, true, false);
      },
      [&] { benchmark::DoNotOptimize(baselineWords(text)); });
  state.counters["candidates"] = static_cast<double>(run.dico->getExtractedConcepts().size());
  if (run.dico->getExtractedConcepts().size() == 0) state.SkipWithError("no candidate made");
}

// 1 MB; with PEMB_BENCH_FULL set, also the 10 MB of the goal.
BENCHMARK(BM_ExtractOneDoc)
    ->Apply(pemb_bench::withGoalSize<1024, 10240>)
    ->Unit(benchmark::kMillisecond);

}  // namespace
