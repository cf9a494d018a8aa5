// The model node's document builder on a large project template (the text
// model of 100,000 terms that the reading and writing benchmarks share):
// parseBuilderXML over host "Parameter" elements of the stand-in host,
// then getVORNMLString, against a bare parse of the same template
// (VORNML::parseFromString, UTF-8) and its write (writeToString). Both are
// timed in turns (alternated.h); "ratio" is bare / builder and should stay at
// 0.8 or more. Before timing, both must hold the template's terms.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/alternated.h"
#include "bench/run_length.h"
#include "bench/text_model_generator.h"
#include "common/LanguageEncoding.h"
#include "nodes/PEMBModel/VORNMLHelper.h"
#include "nodes/helper/MorvextCppHelper.h"
#include "platform/morvext/StandInHost.h"
#include "vornml/src/VORNML.h"

namespace {

const std::string& TemplateText() {
  static std::string text;
  if (text.empty()) {
    PEMB::VORNML doc;
    pemb_bench::buildModel(doc);
    doc.writeToString(text);
  }
  return text;
}

// Settings of a non-interactive category model read from paths, as a
// project would send them, with the template among them.
std::vector<std::pair<std::string, std::string>> NodeSettings() {
  return {{"text", "body"},
          {"method", "ReadPath"},
          {"docType", "1"},
          {"mclef", "title\nbody"},
          {"unity", "0"},
          {"para_min", "100"},
          {"para_max", "4000"},
          {"language", "en"},
          {"fix_punctuation", "true"},
          {"fix_spelling", "true"},
          {"spelling_limit", "5"},
          {"model_output_type", "Batch"},
          {"model_type", "Categories"},
          {"create_categories_technique_type", "ConceptGrouping"},
          {"cooccurrence_rules", "true"},
          {"semantic_network", "true"},
          {"semantic_network_profile", "Wider"},
          {"apply_techniques", "All"},
          {"template_data", TemplateText()}};
}

class Builder {
 public:
  Builder() : helper_(MorvextCppHelper::HostHelper::create(host_.host())) {
    parameters_ = helper_->createNew("Parameters");
    for (const auto& setting : NodeSettings()) {
      MorvextCppHelper::XMLElement element = parameters_.addElement("Parameter");
      element.addAttribute("name", setting.first);
      element.addAttribute("value", setting.second);
    }
  }

  int build(std::string& text) {
    PEMB::CVORNMLHelper builder;
    MorvextCppHelper::XMLElementIterator elements = parameters_.getElements("Parameter");
    const int result = builder.parseBuilderXML(elements);
    builder.getVORNMLString(text);
    return result;
  }

 private:
  morvext::StandInHost host_;
  std::unique_ptr<MorvextCppHelper::HostHelper> helper_;
  MorvextCppHelper::XMLDocument parameters_;
};

void Bare(std::string& text) {
  PEMB::VORNML doc;
  doc.parseFromString(TemplateText(), PEMB::ENCODING_UTF_8);
  doc.writeToString(text);
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++n;
  }
  return n;
}

void BM_BuilderVsBareParseAndWrite(benchmark::State& state) {
  Builder builder;
  std::string built, bare;
  if (builder.build(built) != 0) {
    state.SkipWithError("the builder refused the settings");
    return;
  }
  Bare(bare);
  const std::size_t terms = Count(bare, "<tm ");
  if (terms == 0 || Count(built, "<tm ") != terms || Count(built, "<category ") == 0 ||
      Count(built, "<category ") != Count(bare, "<category ")) {
    state.SkipWithError("the built document does not hold the template's model");
    return;
  }
  pemb_bench::alternate(
      state,
      [&] {
        builder.build(built);
        benchmark::DoNotOptimize(built.data());
      },
      [&] {
        Bare(bare);
        benchmark::DoNotOptimize(bare.data());
      });
  state.counters["template_bytes"] = static_cast<double>(TemplateText().size());
}
BENCHMARK(BM_BuilderVsBareParseAndWrite)
    ->Apply(pemb_bench::iterations<10>)
    ->Unit(benchmark::kMillisecond);

}  // namespace
