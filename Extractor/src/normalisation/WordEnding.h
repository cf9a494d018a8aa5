// The one suffix test of the normalisation rules: exact bytes, a word may be
// its ending alone.
#ifndef PEMB_EXTRACTOR_NORMALISATION_WORDENDING_H_
#define PEMB_EXTRACTOR_NORMALISATION_WORDENDING_H_

#include <string>
#include <string_view>

namespace PEMB {

inline bool endsWith(const std::string& word, std::string_view ending) {
  return word.size() >= ending.size() &&
         word.compare(word.size() - ending.size(), ending.size(), ending) == 0;
}

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_NORMALISATION_WORDENDING_H_
