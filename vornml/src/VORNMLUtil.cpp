/*
 * Implements the VORNMLUtil conversions and print helpers. Each enumeration's reader and writer
 * share one text table indexed by the enumerator's value, so a table's order must follow the
 * enum's numbering. Identifier texts are read by collecting their digits and written as a prefix
 * plus the decimal id. Every print helper turns the opaque output pointer into a VORNMLOutput,
 * refusing null, appends one fragment, and drains it to the stream.
 */
#include "vornml/src/VORNMLUtil.h"

#include <climits>
#include <cwctype>

#include "common/CException.h"
#include "common/StringUtil.h"
#include "vornml/src/VORNMLOutput.h"

namespace PEMB {

namespace {

// The index of the first text equal to `text` ignoring ASCII case, or -1.
template <std::size_t N>
int findText(const char* const (&texts)[N], const std::string& text) {
  // A linear scan that returns the first match. The texts within each table are distinct, so at
  // most one index can match.
  for (std::size_t i = 0; i < N; ++i) {
    if (xt::StringUtil::equalsIgnoringCase(text, texts[i])) return static_cast<int>(i);
  }
  return -1;
}

// The found index is cast straight to the enum, so position i in the table must be the enumerator
// with value i: "sequence" finds index 5, which is BOOLOP_SEQUENCE.
template <typename Enum, std::size_t N>
Enum valueOf(const char* const (&texts)[N], const std::string& text, Enum fallback) {
  const int i = findText(texts, text);
  return i < 0 ? fallback : static_cast<Enum>(i);
}

// Any value below zero or at or beyond the table's length yields the fallback. BOOLOP_NONE (7)
// against the seven op texts writes "OR", and ANCHOR_NONE (-1) writes "".
template <std::size_t N>
std::string textOf(const char* const (&texts)[N], int value, const char* fallback) {
  if (value >= 0 && static_cast<std::size_t>(value) < N) return texts[value];
  return fallback;
}

const char* const kBoolQualifiers[] = {"NONE", "MAND", "ABS"};
const char* const kScopes[] = {"TL", "TU", "CLAUSE"};
// There is no "NONE" text here, so reading "NONE" falls back to BOOLOP_OR, and value 7 is out of
// range for the writer.
const char* const kBoolOps[] = {"OR", "AND", "NOT", "NOR", "NAND", "SEQUENCE", "TL"};
const char* const kWildcardPositions[] = {"START", "END", "START_AND_END", "NONE"};
const char* const kBoolStats[] = {"NONE", "MAND", "SUFF", "NOT"};
const char* const kTypeAnchors[] = {"A",     "S",     "E",          "S_OR_E", "ENT",
                                    "ENT_S", "ENT_E", "ENT_S_OR_E", "ENT_A"};
const char* const kTextModelRoles[] = {"SUMMARY", "FULL"};

struct ElementKind {
  ObjectType type;
  const char* name;
};
// Only these six kinds have element names. Both elemTypeFromStr and elemTypeToStr walk this one
// table, so it is the single place that pairs a kind with its name.
const ElementKind kElementKinds[] = {
    {OBJECT_TERM, "tm"},        {OBJECT_CONCEPT, "ct"},      {OBJECT_CONCEPT_VECTOR, "cv"},
    {OBJECT_TERM_VECTOR, "tv"}, {OBJECT_CLUSTER, "cluster"}, {OBJECT_CATEGORY, "category"},
};

// Decimal digits of a text read as one number, saturating at INT_MAX.
template <typename Char>
int collectDigits(const std::basic_string<Char>& text) {
  // A long long accumulator lets the INT_MAX check run before an int could overflow, because one
  // step from at most INT_MAX adds one more digit and still fits. Non-digits are skipped rather
  // than ending the number, so "t1x2" reads as 12 and "t-1" reads as 1.
  long long value = 0;
  for (Char c : text) {
    if (c >= Char('0') && c <= Char('9')) {
      value = value * 10 + (c - Char('0'));
      // Saturates instead of wrapping: "t99999999999" gives INT_MAX.
      if (value > INT_MAX) return INT_MAX;
    }
  }
  return static_cast<int>(value);
}

// The six C-locale whitespace characters, tested directly. The result does not depend on the
// locale or on whether char is signed.
bool isAsciiSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Besides the explicit six, any character that the current locale's iswspace calls a space also
// splits tokens.
bool isWideSpace(wchar_t c) {
  return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r' ||
         std::iswspace(static_cast<wint_t>(c)) != 0;
}

// Each round skips a run of spaces, then takes the longest run of non-spaces as one token. For
// example, " t1  t22 " with ids appends 1 and 22 after whatever `out` already holds.
template <typename Char, typename IsSpace>
void splitTuple(std::vector<int>& out, bool ids, const std::basic_string<Char>& text,
                IsSpace isSpace) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && isSpace(text[pos])) ++pos;
    const std::size_t start = pos;
    while (pos < text.size() && !isSpace(text[pos])) ++pos;
    // An empty token can only occur after trailing whitespace at the end of the text, so stopping
    // here loses nothing.
    if (pos == start) break;
    const std::basic_string<Char> token = text.substr(start, pos - start);
    out.push_back(ids ? VORNMLUtil::getIDFromString(token) : xt::StringUtil::toInt(token));
  }
}

// The null check comes before the cast, so every print helper that calls this raises error 106
// instead of dereferencing null.
VORNMLOutput& outputOf(void* output) {
  if (output == nullptr) {
    throw CException(106, "The writer was given no output", "src/VORNMLUtil", __LINE__);
  }
  return *static_cast<VORNMLOutput*>(output);
}

// Moves what the output holds to the stream and empties it.
void drain(std::ostream& out, VORNMLOutput& output) {
  // resetBuffer is what keeps each helper's fragment from being written again by the next helper
  // that drains the same output.
  out.write(output.getBuffer(), static_cast<std::streamsize>(output.getBufferLength()));
  output.resetBuffer();
}

}  // namespace

// ---------------------------------------------------------------- object types

ObjectType VORNMLUtil::elemTypeFromStr(const std::string& text) {
  // Matching ignores ASCII case. Unknown or empty text becomes OBJECT_TERM, never an error.
  for (const ElementKind& kind : kElementKinds) {
    if (xt::StringUtil::equalsIgnoringCase(text, kind.name)) return kind.type;
  }
  return OBJECT_TERM;
}

std::string VORNMLUtil::elemTypeToStr(ObjectType type) {
  // The match is exact, so a mask of several kind bits, or any kind outside the six, writes "tm".
  for (const ElementKind& kind : kElementKinds) {
    if (kind.type == type) return kind.name;
  }
  return "tm";
}

// The concept vector's prefix "cv" equals its element name, while the term vector uses "r" rather
// than "tv". Callers that build ids must go through this switch.
std::string VORNMLUtil::objectTypeToPrefix(ObjectType type) {
  switch (type) {
    case OBJECT_TERM:
      return "t";
    case OBJECT_CONCEPT:
      return "c";
    case OBJECT_TYPE:
      return "y";
    case OBJECT_CONCEPT_VECTOR:
      return "cv";
    case OBJECT_TERM_VECTOR:
      return "r";
    case OBJECT_CLUSTER:
      return "clr";
    case OBJECT_CATEGORY:
      return "cat";
    case OBJECT_DOCUMENT:
      return "d";
    case OBJECT_DESCRIPTOR_CONTAINER:
      return "desc";
    default:
      return "tm";
  }
}

// Only the whole text "-1" gives -1. "t-1" gives 1, and "" gives 0.
int VORNMLUtil::getIDFromString(const std::string& text) {
  if (text == "-1") return -1;
  return collectDigits(text);
}

// Without the "-1" rule, L"-1" reads as 1.
int VORNMLUtil::getIDFromString(const std::wstring& text) { return collectDigits(text); }

void VORNMLUtil::setIDToString(const std::string& prefix, int id, std::string& out) {
  out = prefix + xt::StringUtil::itos(id);
}

void VORNMLUtil::setIDToString(const std::string& prefix, int id, std::wstring& out) {
  out = xt::StringUtil::to_wstring(prefix) + xt::StringUtil::itows(id);
}

// An unlisted type gets the default prefix: OBJECT_INDEX with id 4 becomes "tm4".
void VORNMLUtil::setIDToString(ObjectType type, int id, std::string& out) {
  setIDToString(objectTypeToPrefix(type), id, out);
}

void VORNMLUtil::setIDToString(ObjectType type, int id, std::wstring& out) {
  setIDToString(objectTypeToPrefix(type), id, out);
}

void VORNMLUtil::breakApartTuple(std::vector<int>& out, bool ids, const std::string& text) {
  splitTuple(out, ids, text, isAsciiSpace);
}

// Splits on the wide whitespace test, which includes the locale's own spaces. The narrow overload
// splits on the six ASCII ones only.
void VORNMLUtil::breakApartTuple(std::vector<int>& out, bool ids, const std::wstring& text) {
  splitTuple(out, ids, text, isWideSpace);
}

// ---------------------------------------------------------------- enumerations

BoolQualifier VORNMLUtil::boolQualifierFromStr(const std::string& text) {
  return valueOf(kBoolQualifiers, text, BOOLQUAL_NONE);
}

std::string VORNMLUtil::boolQualifierToStr(BoolQualifier value) {
  return textOf(kBoolQualifiers, value, "NONE");
}

Scope VORNMLUtil::scopeFromStr(const std::string& text) { return valueOf(kScopes, text, SCOPE_TU); }

std::string VORNMLUtil::scopeToStr(Scope value) { return textOf(kScopes, value, "TU"); }

BoolOp VORNMLUtil::boolOpFromStr(const std::string& text) {
  return valueOf(kBoolOps, text, BOOLOP_OR);
}

std::string VORNMLUtil::boolOpToStr(BoolOp value) { return textOf(kBoolOps, value, "OR"); }

std::string VORNMLUtil::boolOpToString(BoolOp value) {
  return value == BOOLOP_NONE ? "NONE" : boolOpToStr(value);
}

WildcardPos VORNMLUtil::wildcardPosFromStr(const std::string& text) {
  return valueOf(kWildcardPositions, text, WILDCARD_NONE);
}

std::string VORNMLUtil::wildcardPosToStr(WildcardPos value) {
  return textOf(kWildcardPositions, value, "NONE");
}

BoolStat VORNMLUtil::boolStatFromStr(const std::string& text) {
  return valueOf(kBoolStats, text, BOOLSTAT_NONE);
}

std::string VORNMLUtil::boolStatToStr(BoolStat value) { return textOf(kBoolStats, value, "NONE"); }

// Unknown text becomes ANCHOR_NONE, which the writer leaves out of terms and types.
TypeAnchor VORNMLUtil::typeAnchorFromStr(const std::string& text) {
  return valueOf(kTypeAnchors, text, ANCHOR_NONE);
}

std::string VORNMLUtil::typeAnchorToStr(TypeAnchor value) {
  return textOf(kTypeAnchors, value, "");
}

// The match ignores ASCII case, so "full" reads as TEXTMODEL_FULL. Anything else, including empty
// text, reads as SUMMARY.
TextModelRole VORNMLUtil::TextModelRoleFromStr(const std::string& text) {
  return valueOf(kTextModelRoles, text, TEXTMODEL_SUMMARY);
}

std::string VORNMLUtil::TextModelRoleToStr(TextModelRole value) {
  return textOf(kTextModelRoles, value, "SUMMARY");
}

// ---------------------------------------------------------------- print helpers

void VORNMLUtil::printStartElement(const std::string& name, std::ostream& out, void* output) {
  // Writes only "<name". The tag stays open for attributes until printCloseTag or the nameless
  // printEndElement follows.
  VORNMLOutput& o = outputOf(output);
  o.S("<" + name);
  drain(out, o);
}

void VORNMLUtil::printCloseTag(std::ostream& out, void* output) {
  VORNMLOutput& o = outputOf(output);
  o.S(">\n");
  drain(out, o);
}

void VORNMLUtil::printEndElement(const std::string& name, std::ostream& out, void* output) {
  VORNMLOutput& o = outputOf(output);
  o.S("</" + name + ">\n");
  drain(out, o);
}

void VORNMLUtil::printEndElement(std::ostream& out, void* output) {
  VORNMLOutput& o = outputOf(output);
  o.S("/>\n");
  drain(out, o);
}

void VORNMLUtil::printAttribute(const std::string& name, const std::string& value,
                                std::ostream& out, void* output, bool force, bool local) {
  // The local path never touches `output`, so a null output does not throw here when `local` is
  // set.
  if (local) {
    if (force || !value.empty()) {
      out << ' ' << encodeForXml(name) << "=\"" << encodeForXml(value) << '"';
    }
    return;
  }
  VORNMLOutput& o = outputOf(output);
  o.AVP(name, value, true, force);
  drain(out, o);
}

// "0" is not empty, so this overload always writes the attribute, even for false.
void VORNMLUtil::printAttribute(const std::string& name, bool value, std::ostream& out,
                                void* output) {
  VORNMLOutput& o = outputOf(output);
  o.AVP(name, std::string(value ? "1" : "0"), true, false);
  drain(out, o);
}

void VORNMLUtil::printValue(const std::string& text, std::ostream& out, void* output) {
  VORNMLOutput& o = outputOf(output);
  o.S(text);
  drain(out, o);
}

void VORNMLUtil::printComment(std::string text, std::ostream& out, void* output) {
  // An empty text returns before `output` is checked, so even a null output does not throw here.
  if (text.empty()) return;
  VORNMLOutput& o = outputOf(output);
  o.S("<!--" + text + "-->\n");
  drain(out, o);
}

// Works byte by byte. The bytes of a multi-byte UTF-8 sequence never equal these ASCII characters,
// so they pass through unchanged. The reserve is only a lower bound: "a<b" grows to "a&lt;b".
std::string VORNMLUtil::encodeForXml(const std::string& text) {
  std::string result;
  result.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '"':
        result += "&quot;";
        break;
      case '&':
        result += "&amp;";
        break;
      case '\'':
        result += "&apos;";
        break;
      case '<':
        result += "&lt;";
        break;
      case '>':
        result += "&gt;";
        break;
      default:
        result += c;
        break;
    }
  }
  return result;
}

void VORNMLUtil::intToString(int value, std::string& text) { text = xt::StringUtil::itos(value); }

void VORNMLUtil::intToString(const std::string& prefix, int value, std::string& text) {
  text = prefix + xt::StringUtil::itos(value);
}

void VORNMLUtil::intToString(int value, std::wstring& text) { text = xt::StringUtil::itows(value); }

void VORNMLUtil::intToString(const std::wstring& prefix, int value, std::wstring& text) {
  text = prefix + xt::StringUtil::itows(value);
}

}  // namespace PEMB
