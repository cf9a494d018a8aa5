// The text-link matcher on arbitrary resource texts. The input is cut into
// lines: line 1 is a macro text, line 2 a variable's word list, line 3 an
// output format, the lines up to a line "--" are patterns (two sets), and
// the rest is the sentence, one token per blank-separated word. A word
// beginning with an upper-case letter is a Person, with a digit an
// Organization. Set-up runs in check mode and in normal mode; a compiled
// matcher then prepares, matches and renders the sentence.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <list>
#include <sstream>
#include <string>
#include <vector>

#include "Extractor/src/patterns/PtnMatch.h"
#include "Extractor/src/patterns/PtnMatcher.h"
#include "Extractor/src/patterns/Sentence.h"
#include "Extractor/src/patterns/tests/TlaResource.h"
#include "testsupport/FuzzerArguments.h"
#include "testsupport/RecordingCallback.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

// Keeps the reports of refused sets and the engine's compile lines out of
// the fuzzer's log.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static char mask[] = "-close_fd_mask=3";
  pemb_test::AddFuzzerArgument(argc, argv, mask);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < size; ++i) {
    const char c = static_cast<char>(data[i]);
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else if (c != '\0') {
      line.push_back(c);
    }
  }
  lines.push_back(line);
  while (lines.size() < 4) lines.emplace_back();

  pemb_test::RecordingCallback callback;
  pemb_test::TlaResource resource;
  resource.callback = &callback;
  resource.threads = 2;
  resource.manageDBL = (size & 1) != 0;
  resource.types = {{3, "Person", "P"}, {5, "Organization", "O"}, {8, "Big Org", "B"}};
  resource.macros = {{"Verb", lines[0], 9}, {"Big Org", "$Verb", 8}};
  resource.variables = {{"City", {lines[1]}, {}}, {"Big Org", {}, {8}}};
  pemb_test::TlaSet first{"a", {}};
  pemb_test::TlaSet second{"b", {}};
  size_t next = 3;
  for (; next < lines.size() && lines[next] != "--"; ++next) {
    pemb_test::TlaSet& set = next % 2 == 0 ? first : second;
    set.patterns.push_back({"p", std::to_string(next), lines[next], {lines[2]}, {lines[2]}});
  }
  resource.sets = {first, second};
  std::string text;
  for (++next; next < lines.size(); ++next) text += lines[next] + " ";
  resource.initTypeInfo();

  {
    PEMB::PtnMatcher checking;
    check(checking.initFromResource(&resource, nullptr, true) == 0);
  }
  PEMB::PtnMatcher matcher;
  const int result = matcher.initFromResource(&resource, nullptr, false);
  check(result == 0 || result == -1 || result == -10);

  PEMB::Sentence sentence;
  std::istringstream words(text);
  std::string word;
  int offset = 0;
  while (words >> word) {
    const char c = word[0];
    const int tag = (c >= 'A' && c <= 'Z') ? 3 : (c >= '0' && c <= '9') ? 5 : -1;
    sentence.addToken(word.c_str(), offset, tag, tag == -1 ? "" : "lead");
    offset += static_cast<int>(word.size()) + 1;
  }
  for (int thread = 0; thread < 2; ++thread) {
    PEMB::SentenceForPtnmatching prepared;
    matcher.prepareSentence(sentence, prepared, thread);
    std::list<PEMB::PtnMatch> hits;
    const int count = matcher.getMatches(prepared, hits, thread);
    check(count == static_cast<int>(hits.size()));
    const int tokens = static_cast<int>(prepared.getNbToken(PEMB::kAnyTokenType));
    for (PEMB::PtnMatch& hit : hits) {
      check(hit.firstRank() >= 0 && hit.firstRank() <= hit.lastRank() && hit.lastRank() < tokens);
      for (const PEMB::PtnMatchPart& part : hit.getParts()) {
        check(part.firstRank() == -1 || (part.firstRank() >= 0 && part.lastRank() < tokens));
      }
      for (PEMB::PtnOutputFmt& format : hit.getPattern()->getOutputFmts(PEMB::E_OUTPUTFMT_OUTPUT)) {
        std::string out;
        for (int form = 0; form < 2; ++form) {
          hit.getOutput(format, out, static_cast<PEMB::PTNMATCH_FMT>(form), form == 1);
          if (!out.empty()) {
            size_t tabs = 0;
            for (char c : out) tabs += c == '\t';
            check(tabs >= 11);
          }
        }
      }
    }
  }
  std::ostringstream dump;
  matcher.toXml(dump);
  return 0;
}
