/*
 * Builds the hits of text-link patterns and renders their output formats. addMatchPart is called
 * once per pattern part, in part order, and turns a span of sentence ranks into a written text, a
 * lead-term text and a type. getOutput then walks the format's tokens, resolving "$" and "#"
 * references against those parts, and rewrites the resulting tab-separated fields pair by pair
 * against the matcher's concept dictionary and pseudo terms. The dictionary lookups of one
 * getOutput call share a per-thread cache.
 */
#include "Extractor/src/patterns/PtnMatch.h"

#include <string>
#include <utility>
#include <vector>

#include "Extractor/src/dvmExtractComponent/DvmConcept.h"
#include "Extractor/src/dvmExtractComponent/DvmDico.h"
#include "Extractor/src/dvmResource/IDvmResource.h"
#include "Extractor/src/patterns/PtnExpansable.h"
#include "Extractor/src/patterns/PtnMatcher.h"
#include "Extractor/src/patterns/Sentence.h"
#include "common/StringUtil.h"
#include "common/UAlphab.h"

namespace PEMB {

namespace {

// Padding target of getOutput; a rendering that already has more fields is not cut.
constexpr int kFields = 12;

bool isSeparator(const Token* token) {
  return token != nullptr && token->getType() == Token::TOK_SEP;
}

// A type is written by name only when names are asked for and a resource is there; otherwise it is
// written as its decimal id.
std::string typeText(IDvmResource* resource, int typeId, bool typeNames) {
  if (typeNames && resource != nullptr) return resource->getTypeName(typeId);
  return std::to_string(typeId);
}

}  // namespace

PtnMatchPart::PtnMatchPart(PatternPart& part, unsigned first, unsigned last,
                           const std::string& writtenText, const std::string& leadTermText,
                           int matchedType)
    : PtnMatchedToken(first, last),
      part_(&part),
      writtenText_(writtenText),
      leadTermText_(leadTermText),
      matchedType_(matchedType) {}

const std::string& PtnMatchPart::getAssType() const { return part_->getAssType(); }

PtnMatch::PtnMatch(Pattern& pattern, unsigned first, unsigned last)
    : PtnMatchedToken(first, last), pattern_(&pattern) {}

// Separators between words become one blank. A separator followed by another separator is skipped,
// so only the last one of a run writes the blank, and a separator at the last rank writes nothing.
// Both texts stop at the first rank the sentence does not hold, and they stay empty for -1 and -1.
void PtnMatch::addMatchPart(PatternPart* part, int first, int last, Sentence& sentence) {
  std::string written;
  std::string leadTerms;
  if (first != -1 && last != -1 && first <= last) {
    for (int rank = first; rank <= last; ++rank) {
      const Token* token = sentence.getNthToken(static_cast<unsigned>(rank), kAnyTokenType);
      if (token == nullptr) break;
      if (isSeparator(token)) {
        if (rank == last) continue;
        if (isSeparator(sentence.getNthToken(static_cast<unsigned>(rank + 1), kAnyTokenType)))
          continue;
        written += " ";
        leadTerms += " ";
        continue;
      }
      written += token->getValue();
      leadTerms += token->getLeadterm();
    }
  }
  // A part that covers exactly one tagged token takes the token's tag. Any other part, empty ones
  // included, takes the type of the macro its value names: -1 when it names no macro, 0 for an
  // empty name.
  int type = -1;
  const Token* only = first != -1 && first == last
                          ? sentence.getNthToken(static_cast<unsigned>(first), kAnyTokenType)
                          : nullptr;
  if (only != nullptr && only->getTag() != -1) {
    type = only->getTag();
  } else {
    type = pattern_->getPtnMatcher().getMacroTypeId(part->getValue());
  }
  parts_.emplace_back(*part, static_cast<unsigned>(first), static_cast<unsigned>(last), written,
                      leadTerms, type);
}

std::string& PtnMatch::getOutput(PtnOutputFmt& format, std::string& out, PTNMATCH_FMT form,
                                 bool typeNames) {
  PtnMatcher& matcher = pattern_->getPtnMatcher();
  IDvmResource* resource = matcher.getResource();
  DvmDico* dictionary = matcher.getDicoIndex();
  // A field's text is looked up when the field ends and again when the
  // pair is typed: the last answers are kept for the length of this call.
  thread_local std::vector<std::pair<std::string, DvmConcept*>> found;
  found.clear();
  // Misses are cached as well as hits, so an unknown text is looked up only once per call. An
  // empty text or a missing dictionary gives null without any lookup.
  auto findConcept = [dictionary](const std::string& text) -> DvmConcept* {
    if (dictionary == nullptr || text.empty()) return nullptr;
    for (const auto& entry : found) {
      if (entry.first == text) return entry.second;
    }
    DvmConcept* concept = dictionary->findConcept(text);
    found.emplace_back(text, concept);
    return concept;
  };

  // Stage 1: the fields as the format gives them.
  out.clear();
  // These gather the current field in written form and in the requested form. At the next tab, the
  // written form is kept when the dictionary knows it, and the requested form is used otherwise.
  std::string pendingWritten;
  std::string pendingForm;
  bool termField = true;
  for (const std::string& token : format.getOutputFmtByTokens()) {
    if (token == "\t") {
      if (!pendingForm.empty()) {
        out += findConcept(pendingWritten) != nullptr ? pendingWritten : pendingForm;
        pendingWritten.clear();
        pendingForm.clear();
      }
      out += '\t';
      // The fields alternate at each tab: even fields are terms and odd fields are types.
      termField = !termField;
      continue;
    }
    if (token[0] == '$' || token[0] == '#') {
      const std::string reference = token.substr(1);
      // A leading digit from 1 to 9 makes the reference a 1-based position. For "$2", countdown
      // starts at 1, the first part brings it to 0, and the second part is chosen. Any other
      // reference keeps countdown negative, so only a part whose association type equals the
      // reference can be chosen.
      int countdown = -1;
      if (!reference.empty() && reference[0] >= '1' && reference[0] <= '9') {
        countdown = 0;
        for (size_t i = 0; i < reference.size() && xt::StringUtil::isDigit(reference[i]); ++i) {
          if (countdown > 100000) break;  // no hit has that many parts
          countdown = countdown * 10 + (reference[i] - '0');
        }
        countdown -= 1;
      }
      const PtnMatchPart* chosen = nullptr;
      for (const PtnMatchPart& part : parts_) {
        if (countdown == 0 || part.getAssType() == reference) {
          chosen = &part;
          break;
        }
        --countdown;
      }
      // When no part is chosen, "Unknown" or type 1 is written. When the chosen part has no type,
      // "#" also writes type 1.
      if (chosen == nullptr) {
        out += typeNames ? "Unknown" : "1";
      } else if (token[0] == '#') {
        const int type = chosen->getMatchedType() == -1 ? 1 : chosen->getMatchedType();
        out += typeText(resource, type, typeNames);
      } else {
        const std::string& written = chosen->getMatchedText(PTNMATCH_FMT_ORIG);
        if (written.empty() && (pendingWritten.empty() || pendingWritten.back() == '\t')) {
          out.clear();
          return out;
        }
        pendingWritten += written;
        pendingForm += chosen->getMatchedText(form);
      }
      continue;
    }
    if (termField) {
      pendingWritten += token;
      pendingForm += token;
    } else if (token.size() == 1 && resource != nullptr && resource->getUniqTypeId(token) != -1) {
      out += typeText(resource, resource->getUniqTypeId(token), typeNames);
    } else {
      out += token;
    }
  }

  // Stage 2: each pair by position, empty fields kept in their place.
  // Split at every tab, empty fields kept; the strings keep their room from
  // call to call.
  thread_local std::vector<std::string> fields;
  // fieldCount ends as the number of tabs plus one: "a\tb\tc" gives three fields, and an empty
  // text gives one field.
  size_t fieldCount = 0;
  for (size_t start = 0;; ++fieldCount) {
    const size_t tab = out.find('\t', start);
    const size_t length = (tab == std::string::npos ? out.size() : tab) - start;
    if (fieldCount == fields.size()) fields.emplace_back();
    fields[fieldCount].assign(out, start, length);
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  ++fieldCount;
  UAlphab* alphabet = UAlphabFactory::getAlphab();
  std::string result;
  // For each pair, a term the dictionary knows is written as its lead term in the lead-term form
  // and is then typed by its leader. Any other term is trimmed of blanks and lower-cased, except
  // "Null", which is left as it is.
  for (size_t i = 0; i < fieldCount; i += 2) {
    const std::string& term = fields[i];
    DvmConcept* concept = term != "Null" ? findConcept(term) : nullptr;
    DvmConcept* typeConcept = concept;
    if (i != 0) result += '\t';
    if (concept != nullptr && form == PTNMATCH_FMT_LEADTERM && concept->getLeadTerm() != nullptr) {
      result += concept->getLeadTerm();
      typeConcept = concept->getTermLeader();
    } else {
      std::string written = xt::StringUtil::trim(term, " ");
      if (written != "Null") alphabet->sMajusEnMinus(written);
      result += written;
    }
    if (i + 1 >= fieldCount) break;
    result += '\t';
    // The type is the concept's own; without a concept it is the pseudo-term type of the
    // lower-cased, untrimmed term, and failing that, the type field as the format gave it.
    if (typeConcept != nullptr) {
      result += typeText(resource, typeConcept->getTypeId(), typeNames);
    } else {
      const int pseudo = matcher.getPseudoTermType(xt::StringUtil::tolower(term));
      result += pseudo == -1 ? fields[i + 1] : typeText(resource, pseudo, typeNames);
    }
  }
  out.swap(result);
  // A whole result reading Null in any of these three casings is emptied before padding.
  if (out == "NULL" || out == "Null" || out == "null") out.clear();
  // Exactly twelve fields: the type of an unfinished pair, then whole pairs.
  size_t count = fieldCount;
  // For example, three fields gain "\tNull" to make four, then four "\tNull\tNull" pairs to reach
  // twelve. The early return for an empty reference skips this padding.
  if (count < kFields && count % 2 == 1) {
    out += "\tNull";
    ++count;
  }
  for (; count < kFields; count += 2) out += "\tNull\tNull";
  return out;
}

}  // namespace PEMB
