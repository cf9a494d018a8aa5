// flexGenerate and WordNormalizer::normalize on arbitrary input. The first
// byte is the language (as a signed value, so out-of-range languages come
// too), the second the inflection setting, the normalisation mode and the
// type name, the rest the term. The count returned must be the number of
// forms, and a form list that has forms starts with the term's words joined
// by single blanks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Extractor/src/normalisation/Flexion.h"
#include "Extractor/src/normalisation/WordNormalizer.h"
#include "common/FileUtil.h"
#include "common/WordUtil.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// The term with single blanks; in French apostrophes end words and the blank
// after them goes again.
std::string joined(const std::string& term, bool french) {
  std::string spaced = term;
  if (french) UAjouApo(term, spaced);
  std::vector<std::string> words;
  split(spaced, words, " ");
  std::string out;
  for (const std::string& w : words) out += (out.empty() ? "" : " ") + w;
  if (french) USupApo(std::string(out), out);
  return out;
}

}  // namespace

// The notice of languages without rules goes to standard output; keep it out
// of the fuzzer's log.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static std::vector<char*> args;
  static char mask[] = "-close_fd_mask=1";
  args.assign(*argv, *argv + *argc);
  args.push_back(mask);
  args.push_back(nullptr);
  *argc = static_cast<int>(args.size() - 1);
  *argv = args.data();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const auto language = static_cast<PEMB::eLang>(static_cast<std::int8_t>(data[0]));
  const int inflection = static_cast<std::int8_t>(data[1]) % 8;
  const bool removalOnly = (data[1] & 0x08) != 0;
  static const char* const kTypes[] = {"", "url", "Person"};
  const char* type = kTypes[(data[1] >> 4) % 3];
  const std::string term(reinterpret_cast<const char*>(data + 2), size - 2);

  std::vector<std::string> forms{"stale"};
  const long count = PEMB::flexGenerate(language, term, forms, inflection);
  check(count == static_cast<long>(forms.size()));
  if (!forms.empty()) check(forms[0] == joined(term, language == PEMB::LANG_FRENCH));

  // The forms first, so that full normalisation of the term meets normal
  // forms it has already produced. Outside German (whose sharp s becomes
  // two letters) removal never lengthens a word.
  PEMB::WordNormalizer normalizer;
  std::string out;
  forms.push_back(term);
  for (const std::string& form : forms) {
    normalizer.normalize(form, out, language, type, removalOnly);
    if (removalOnly && language != PEMB::LANG_GERMAN) check(out.size() <= form.size());
  }
  return 0;
}
