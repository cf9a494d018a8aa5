// Any rule text: parsed as a rule and as the inside of a sequence; what is
// accepted is evaluated and every sequence made is matched against a few
// relations. Nothing may crash or read past an operand.
#include <boost/lexical_cast.hpp>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "src/cpp/keldScore/src/RuleParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace PEMB::kscore;
  const std::string text(reinterpret_cast<const char*>(data), size);
  TermManager terms;
  TypeManager types;
  SequenceManager sequences;
  terms.GetTerm(1)->matched = true;
  types.GetType(2)->matched = true;
  RuleParser rules(terms, types, sequences);
  TLRuleParser links(terms, types, sequences);
  for (RuleParser* parser : {&rules, static_cast<RuleParser*>(&links)}) {
    try {
      if (parser->Parse(text) && !parser->Operands().empty()) {
        int weight = 0;
        parser->Operands().back()->Evaluate(weight);
        std::ostringstream out;
        parser->Operands().back()->Print(out);
        parser->Operands().back()->EvalPrint(out);
      }
    } catch (const boost::bad_lexical_cast&) {
    }
  }
  const Slots relations[] = {{}, {{1, 2}}, {{1, 2}, {3, 4}, {1, 5}}};
  for (const auto& entry : sequences.sequences) {
    for (Slots slots : relations) entry.second->Match(slots);
  }
  return 0;
}
