// The rewrite of the text-link match output at the end of a run: each term
// of a hit becomes its concept's lead term and each type the concept's type
// name. The output is never lost: the rewritten copy replaces it only once
// written whole, and every failure is a warning.
#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Extractor/src/dvmExtractComponent/DvmDico.h"
#include "Extractor/src/dvmIndexComponent/DvmIndexImp0.h"
#include "Extractor/src/dvmProjectComponent/IDvmProject.h"
#include "Extractor/src/dvmResource/IDvmResource.h"
#include "Extractor/src/patterns/PtnMatcherOutput.h"
#include "common/CException.h"
#include "common/CMessage.h"
#include "common/ICUEncodingConv.h"
#include "common/ICallback.h"

namespace PEMB {

namespace {

constexpr size_t kRenderedFields = 12;

bool Exists(const std::string& path) { return std::ifstream(path).is_open(); }

}  // namespace

void DvmIndexImp0::updatePtnMatcher() {
  IDvmProject& project = dictionary_.getProject();
  IDvmResource& resource = *project.getResource();
  if (resource.getTextLinkOutputMode().empty() || resource.getOptimiseSpeed()) return;
  PtnMatcherOutputDocsManager& output = dictionary_.getMatchOutput();
  // Without an open output this run wrote no file to rewrite.
  if (!output.isInitialised()) return;
  output.closeOutput();
  PtnMatcherOutputEnv& env = output.getEnv();
  // The base and XML forms hold no term and type pairs at fixed places.
  if (!env.isOutputMode(OUTPUT_TEXT) && !env.isOutputMode(OUTPUT_TWO_RENDERINGS)) return;

  ICallback& callback = project.getProcessCallback();
  const auto warn = [&](const std::string& text) {
    callback.reportMessage(CMessage(0, CMessage::MSG_WARNING,
                                    "text-link match output not rewritten with lead terms: " + text,
                                    "windows-1252"));
  };
  const std::string& name = resource.getTextLinkOutputFile();
  if (name == "stdout") return;
  std::string path;
  std::string newPath;
  try {
    path = MatchOutputPath(project.getOutputRepositoryDir(), name);
    newPath = MatchOutputPath(project.getOutputRepositoryDir(), "new_" + name);
  } catch (const CException& e) {
    warn(e.getMessage());
    return;
  }
  const std::string oldPath = path + ".old";

  std::ifstream in(path);
  if (!in.is_open()) {
    warn("\"" + path + "\" cannot be read");
    return;
  }
  std::ofstream out(newPath, std::ios::out | std::ios::trunc);
  if (!out.is_open()) {
    warn("\"" + newPath + "\" cannot be written");
    return;
  }
  const bool japanese = resource.getLanguage() == LANG_JAPANESE;
  const char* encoding = japanese ? "shift_jis" : "windows-1252";
  const size_t first = env.isOutputMode(OUTPUT_TRACE) ? 1 : 0;
  ICUEncodingConv converter;
  const auto convert = [&](const std::string& text, bool toUtf8) {
    std::unique_ptr<char[]> converted(
        toUtf8
            ? converter.convertToUTF8(encoding, text.c_str(), static_cast<int>(text.size()), 4)
            : converter.convertFromUTF8(encoding, text.c_str(), static_cast<int>(text.size()), 1));
    return std::string(converted.get());
  };
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    // Empty fields are kept, so that pairs never shift.
    std::vector<std::string> fields;
    boost::split(fields, line, boost::is_any_of("\t"));
    if (fields.size() >= first + kRenderedFields) {
      for (size_t term = first; term < first + kRenderedFields; term += 2) {
        if (fields[term + 1] == "Null") continue;
        const std::string form = convert(fields[term], false);
        DvmConcept* concept = dictionary_.findConcept(form);
        if (concept == nullptr && !japanese) concept = dictionary_.findPseudoTermByKey(form);
        if (concept == nullptr) continue;
        const char* lead = concept->getLeadTerm();
        // A concept whose chain gives no lead term keeps its pair.
        if (lead == nullptr || *lead == '\0') continue;
        fields[term] = convert(lead, true);
        fields[term + 1] = convert(concept->getTypeName(), true);
      }
    }
    for (size_t i = 0; i < fields.size(); ++i) out << (i == 0 ? "" : "\t") << fields[i];
    out << '\n';
  }
  const bool readWhole = in.eof() && !in.bad();
  in.close();
  out.close();
  if (!readWhole || out.fail()) {
    std::remove(newPath.c_str());
    warn("\"" + newPath + "\" could not be written whole; \"" + path + "\" is kept");
    return;
  }
  if (Exists(oldPath) && std::remove(oldPath.c_str()) != 0) {
    warn("\"" + oldPath + "\" cannot be deleted; the rewrite stays in \"" + newPath + "\"");
    return;
  }
  if (std::rename(path.c_str(), oldPath.c_str()) != 0) {
    warn("\"" + path + "\" cannot be renamed; the rewrite stays in \"" + newPath + "\"");
    return;
  }
  if (std::rename(newPath.c_str(), path.c_str()) != 0) {
    // Put the output back rather than leave no file under its name.
    std::rename(oldPath.c_str(), path.c_str());
    warn("\"" + newPath + "\" cannot be renamed to \"" + path + "\"");
  }
}

}  // namespace PEMB
