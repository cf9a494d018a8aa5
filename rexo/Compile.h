// The compilation driver of librexo27 and the parts of it worth testing on
// their own: cutting a pattern set into lines and reading clause tokens.
//
// Used by the exported functions only; one compiling thread per handle.
// Nothing throws but std::bad_alloc.
#ifndef PEMB_REXO_COMPILE_H_
#define PEMB_REXO_COMPILE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "rexo/rexo.h"

namespace PEMB {
class ICallback;
}

namespace REXO {

// Largest clause value accepted in [..] of a clause token.
constexpr int64_t kMaxClauseValue = 2147483647;

// The non-empty lines of a text, carriage returns removed.
std::vector<std::string> splitLines(const char* text);

struct CClauseToken {
  bool unordered = false;
  int32_t value = 0;
  std::vector<int32_t> numbers;  // 1-based sub-expression numbers, in order
};

// Reads one clause token. False when it has no reading: an empty body, a
// '[' right after the kind character, a value that is not all digits or
// above kMaxClauseValue, a number above 1024, or 0 in an unordered clause.
bool readClauseToken(const std::string& token, CClauseToken& out);

// The clause tokens of the clause lines (hyphens and line ends separate).
std::vector<std::string> splitClauseTokens(const std::vector<std::string>& lines, size_t first);

// The body of rexocomp.
int compile(RexoHandle& handle, const char* text, PEMB::ICallback* callback);

// The bodies of rexodup, rexodupfree and rexofree.
int duplicate(const RexoHandle& source, RexoHandle& target);
void freeDuplicate(RexoHandle& handle);
void freeAll(RexoHandle& handle);

}  // namespace REXO

#endif  // PEMB_REXO_COMPILE_H_
