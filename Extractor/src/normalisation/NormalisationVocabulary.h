// The built-in normalisation vocabulary: per language the stop words, ending
// rules and prefixes, as the strings they are built from (8-bit text, bytes
// of windows-1252), and the one function that builds a normaliser's lists.
//
// Ownership: the tables are constants of the library.
//
// Thread-safety: the tables are read-only; buildNormalisationLists writes
// only the lists it is given.
//
// Errors: nothing throws except std::bad_alloc.
#ifndef PEMB_EXTRACTOR_NORMALISATION_NORMALISATIONVOCABULARY_H_
#define PEMB_EXTRACTOR_NORMALISATION_NORMALISATIONVOCABULARY_H_

#include <cstddef>

#include "Extractor/src/normalisation/Setelems.h"

namespace PEMB {

// Languages with a list slot: the eLang values 0 to 12.
inline constexpr int kNormalisationLanguages = 13;

// One built-in table: given strings in the order they are added.
struct NormalisationTable {
  const char* const* strings;
  std::size_t size;
  const char* const* begin() const { return strings; }
  const char* const* end() const { return strings + size; }
};

namespace normalisation_tables {
extern const NormalisationTable kCommonStopWords;
extern const NormalisationTable kEnglishEndingRules;
extern const NormalisationTable kEnglishStopWords;
extern const NormalisationTable kFrenchEndingRules;
extern const NormalisationTable kFrenchPrefixes;
extern const NormalisationTable kFrenchStopWords;
extern const NormalisationTable kGermanEndingRules;
extern const NormalisationTable kGermanStopWords;
extern const NormalisationTable kPortugueseEndingRules;
extern const NormalisationTable kPortugueseStopWords;
extern const NormalisationTable kSpanishEndingRules;
extern const NormalisationTable kSpanishStopWords;
extern const NormalisationTable kDutchEndingRules;
extern const NormalisationTable kDutchStopWords;
extern const NormalisationTable kItalianEndingRules;
extern const NormalisationTable kItalianStopWords;
}  // namespace normalisation_tables

// Fills empty lists, indexed by language, in the fixed order: English, French,
// English and French (English merged with French), German, Portuguese,
// Spanish, Dutch, Italian. Every language with stop words starts from the
// common base; Spanish and Italian take the French prefixes. Languages 0, 7,
// 9, 11 and 12 stay empty.
void buildNormalisationLists(Emptywords (&stopWords)[kNormalisationLanguages],
                             Suffixes (&endingRules)[kNormalisationLanguages],
                             Prefixes (&prefixes)[kNormalisationLanguages]);

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_NORMALISATION_NORMALISATIONVOCABULARY_H_
