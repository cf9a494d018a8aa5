/*
 * Builds a VORNML document from xerces-c SAX2 events, and offers SaxUtil helpers that read single
 * attributes. parseXML sets up a reader with validation and external loading off, makes the
 * formatter for the document's encoding, and feeds events to startElement and endElement. Each
 * start tag is matched to a rule. readElement then makes that element's object, attaches it to the
 * object on top of the frame stack when the parent's name allows, reads its attributes, and pushes
 * a frame for a container. pushed_ records for every element whether a frame went on the stack, so
 * each end tag pops exactly what its start pushed. Attribute values and captured text reach the
 * document's narrow encoding through transcode.
 */
#include "vornml/src/SaxHandler.h"

#include <boost/make_shared.hpp>
#include <climits>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <xercesc/framework/MemBufFormatTarget.hpp>
#include <xercesc/framework/XMLFormatter.hpp>
#include <xercesc/sax/InputSource.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "common/CException.h"
#include "common/LanguageEncoding.h"
#include "common/StringUtil.h"
#include "common/XmlEntityBound.h"
#include "vornml/src/VORNML.h"
#include "vornml/src/VORNMLElements.h"
#include "vornml/src/VORNMLUtil.h"

using xercesc::Attributes;
using xercesc::XMLString;

namespace PEMB {

namespace {

// Reading rules in the order element names are compared; "text" and
// "translation" come last so they change no earlier match.
enum Rule {
  // The root element; readRoot reads its attributes into the document itself, and it pushes no
  // frame.
  R_VORNML,
  R_TEXTMODEL,
  R_TEXTSERVICE,
  R_TEXTSCORE,
  R_TYPES,
  R_REPORT,
  R_DEFGROUP,
  R_DEF,
  R_VAL,
  R_LEXGROUP,
  R_INDEX,
  R_FILE,
  R_DOC,
  R_SEG,
  R_MATCH,
  // t, c, y and r are references inside a segment or match; only r is a container.
  R_T,
  R_C,
  R_Y,
  R_R,
  R_PARAMETERS,
  R_VIEW,
  R_PARAM,
  R_CATEGORY,
  R_DESCRIPTORS,
  // td, cd, yd, ld and sd are descriptors inside a descriptors container; none pushes a frame.
  R_TD,
  R_CD,
  R_YD,
  R_LD,
  R_SD,
  R_CLUSTER,
  R_CV,
  R_TV,
  R_TYPE,
  R_CT,
  R_TM,
  // The text of a document, captured from character events instead of read from attributes.
  R_TEXT,
  R_TRANSLATION,
  // Counts the rules; it sizes kNames and bounds RuleTable's loop.
  R_COUNT
};

// Canonical names; the stack holds these pointers, so a frame's name is
// compared by address.
const char* const kNames[R_COUNT] = {
    "vornml", "textModel",  "textService", "textScore", "types", "report",     "defGroup",
    "def",    "val",        "lexGroup",    "index",     "file",  "doc",        "seg",
    "match",  "t",          "c",           "y",         "r",     "parameters", "view",
    "param",  "category",   "descriptors", "td",        "cd",    "yd",         "ld",
    "sd",     "cluster",    "cv",          "tv",        "type",  "ct",         "tm",
    "text",   "translation"};

// A document reference inside "seg" or "match": popped like "doc" but never
// accepted as the parent of a segment.
const char kDocRef[] = "doc";

// Rules whose elements push a frame in readElement, so that children can find them as parent;
// startElement records this per element, and endElement pops on it. Each rule listed here must
// push exactly one frame on every path of readElement.
bool isContainer(int rule) {
  switch (rule) {
    case R_TEXTMODEL:
    case R_TEXTSERVICE:
    case R_TEXTSCORE:
    case R_TYPES:
    case R_DEFGROUP:
    case R_DEF:
    case R_LEXGROUP:
    case R_INDEX:
    case R_FILE:
    case R_DOC:
    case R_SEG:
    case R_MATCH:
    case R_R:
    case R_PARAMETERS:
    case R_VIEW:
    case R_PARAM:
    case R_CATEGORY:
    case R_DESCRIPTORS:
    case R_CLUSTER:
      return true;
    default:
      return false;
  }
}

// Folds only A-Z; other units, non-ASCII letters included, are compared unchanged.
inline char16_t foldAscii(char16_t c) {
  return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
}

// A UTF-16 name equals an ASCII name, ignoring ASCII case.
bool sameName(const XMLCh* name, const char* ascii) {
  // Stops at the end of the ASCII name; a longer UTF-16 name is then rejected by the check below
  // that it has ended too.
  for (; *ascii != '\0'; ++name, ++ascii) {
    if (foldAscii(*name) != foldAscii(static_cast<char16_t>(*ascii))) return false;
  }
  return *name == 0;
}

// The rule of a name by its length and its first and last letters (ASCII
// case folded): names differ even ignoring case, so the one rule found needs
// only the full comparison. Keys that two names would share fall back on
// trying every rule of that length.
const std::size_t kLongestName = 11;
// Index 26 collects every first or last character that is not an ASCII letter.
const int kLetters = 27;  // a-z, and anything else
// Marks a table slot no name uses, so ruleOf can reject a name without any comparison.
const signed char kNoRule = -1;
// Marks a slot two or more names would share, so ruleOf tries every name of that length.
const signed char kSharedKey = -2;

// For example 'G' and 'g' both give 6, while '-' or a non-ASCII unit gives 26.
int letterOf(XMLCh c) {
  const char16_t folded = foldAscii(static_cast<char16_t>(c));
  return folded >= u'a' && folded <= u'z' ? folded - u'a' : kLetters - 1;
}

// Built once, by the function-local static in ruleOf, from kNames.
struct RuleTable {
  RuleTable() {
    for (auto& byFirst : rules) {
      for (auto& byLast : byFirst) {
        for (signed char& rule : byLast) rule = kNoRule;
      }
    }
    // For example "lexGroup" has length 8, first 'l' (11) and last 'p' (15), so rules[8][11][15]
    // holds R_LEXGROUP.
    for (int rule = 0; rule < R_COUNT; ++rule) {
      const std::size_t length = std::strlen(kNames[rule]);
      signed char& entry = rules[length][letterOf(static_cast<XMLCh>(kNames[rule][0]))]
                                [letterOf(static_cast<XMLCh>(kNames[rule][length - 1]))];
      // A slot already holding a rule becomes kSharedKey, and stays so for any further name.
      entry = entry == kNoRule ? static_cast<signed char>(rule) : kSharedKey;
      // Every rule is also listed under its length, for the shared-key fallback.
      byLength[length].push_back(rule);
    }
  }
  // Indexed by name length (0 to 11), then first letter, then last letter.
  signed char rules[kLongestName + 1][kLetters][kLetters];
  // Rules in kNames order, per name length.
  std::vector<int> byLength[kLongestName + 1];
};

// Returns the rule of a local element name, or -1 for a name no rule has.
int ruleOf(const XMLCh* localName) {
  static const RuleTable table;
  std::size_t length = 0;
  // Stops counting once a name passes 11 units, so a long unknown name costs at most 12 steps.
  while (localName[length] != 0) {
    if (++length > kLongestName) return -1;
  }
  // An empty name has no first letter to look up.
  if (length == 0) return -1;
  // The lookup gives at most one candidate, so at most one full comparison follows.
  const signed char rule =
      table.rules[length][letterOf(localName[0])][letterOf(localName[length - 1])];
  // A slot with one rule still needs the full compare: "lexGroup" and "lXXXXXXp" share a slot.
  if (rule >= 0) return sameName(localName, kNames[rule]) ? rule : -1;
  // No name has this length and pair of letters.
  if (rule == kNoRule) return -1;
  // Shared slot: tries each name of this length in kNames order.
  for (const int candidate : table.byLength[length]) {
    if (sameName(localName, kNames[candidate])) return candidate;
  }
  return -1;
}

// ---------------------------------------------------------------- conversions

using xt::StringUtil;

// Only a leading digit counts, so "-5" and " 5" are both rejected.
bool startsWithDigit(const std::string& s) { return !s.empty() && StringUtil::isDigit(s[0]); }

// Leaves `field` unchanged unless the text starts with a digit, so a value the writer cannot have
// written keeps the default.
void number(const std::string& s, int& field) {
  if (startsWithDigit(s)) field = StringUtil::toInt(s);
}

// Like number, then narrowed to short.
void shortNumber(const std::string& s, short& field) {
  if (startsWithDigit(s)) field = static_cast<short>(StringUtil::toInt(s));
}

// Sets the flag from a leading-digit number: "0" false, "2" true; other text leaves it unchanged.
void digitFlag(const std::string& s, bool& field) {
  if (startsWithDigit(s)) field = StringUtil::toInt(s) != 0;
}

// Unlike digitFlag, always assigns, whatever the text.
void plainFlag(const std::string& s, bool& field) { field = StringUtil::toInt(s) != 0; }

// Only text starting with a digit is passed to StringUtil::isTrue.
void truthAfterDigit(const std::string& s, bool& field) {
  if (startsWithDigit(s)) field = xt::StringUtil::isTrue(s);
}

// Any non-empty text is passed to isTrue; empty text leaves the field unchanged.
void truth(const std::string& s, bool& field) {
  if (!s.empty()) field = xt::StringUtil::isTrue(s);
}

// ASCII letters only, whatever the locale.
bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The writer's form of a negative id: a prefix, "-" and digits ("t-3").
bool isNegativeId(const std::string& s, std::size_t from, std::size_t to) {
  // Skips the letter prefix; from there on the form is "-" and at least one digit, up to `to`.
  std::size_t i = from;
  while (i < to && isAsciiLetter(s[i])) ++i;
  // Rejects a missing prefix ("-3"), a missing dash ("t3") and a dash with no digits ("t-").
  if (i == from || i >= to || s[i] != '-' || i + 1 >= to) return false;
  // Every character after the dash up to `to` must be a digit.
  for (std::size_t j = i + 1; j < to; ++j) {
    if (!StringUtil::isDigit(s[j])) return false;
  }
  return true;
}

// Precondition: isNegativeId(s, from, to) holds, so the dash is found before `to`.
int negativeId(const std::string& s, std::size_t from, std::size_t to) {
  long long value = 0;
  // Starts after the first dash at or after `from`, which is the one following the prefix.
  for (std::size_t j = s.find('-', from) + 1; j < to; ++j) {
    value = value * 10 + (s[j] - '0');
    // Capped at INT_MAX + 1, so the negation fits an int: "t-99999999999" gives -2147483648.
    if (value > 1LL + INT_MAX) value = 1LL + INT_MAX;
  }
  // For example "t-3" gives -3.
  return static_cast<int>(-value);
}

// "t-3" is read here as -3; any other form is left to VORNMLUtil::getIDFromString.
int identifier(const std::string& s) {
  if (isNegativeId(s, 0, s.size())) return negativeId(s, 0, s.size());
  return VORNMLUtil::getIDFromString(s);
}

// Blank, tab, line feed, vertical tab, form feed and carriage return.
bool isTupleSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Appends the ids of a blank-separated list to `out`; the existing entries stay.
void identifierList(const std::string& s, std::vector<int>& out) {
  // Without a dash there is no negative id, so the whole list goes to breakApartTuple.
  if (s.find('-') == std::string::npos) {
    VORNMLUtil::breakApartTuple(out, true, s);
    return;
  }
  // Splits on runs of blanks, so "t1  t-2" gives two words: getIDFromString("t1") and -2.
  std::size_t pos = 0;
  while (pos < s.size()) {
    while (pos < s.size() && isTupleSpace(s[pos])) ++pos;
    const std::size_t start = pos;
    while (pos < s.size() && !isTupleSpace(s[pos])) ++pos;
    // Only trailing blanks remained.
    if (pos == start) break;
    // Each word is judged alone, so negative and plain ids may be mixed in one list.
    out.push_back(isNegativeId(s, start, pos)
                      ? negativeId(s, start, pos)
                      : VORNMLUtil::getIDFromString(s.substr(start, pos - start)));
  }
}

// A list of plain numbers, passed to breakApartTuple with false where identifierList passes true.
void numberList(const std::string& s, std::vector<int>& out) {
  VORNMLUtil::breakApartTuple(out, false, s);
}

// Empty text leaves the field unchanged; a leading digit means a number that is not zero; any
// other text means true only as exactly "true" in any ASCII case.
void saturatedFlag(const std::string& s, bool& field) {
  if (s.empty()) return;
  if (startsWithDigit(s)) {
    field = StringUtil::toInt(s) != 0;
    return;
  }
  // OR-ing 0x20 lowers ASCII letters, so "TRUE" and "True" match, while "yes" or "true " give
  // false.
  field = s.size() == 4 && (s[0] | 0x20) == 't' && (s[1] | 0x20) == 'r' && (s[2] | 0x20) == 'u' &&
          (s[3] | 0x20) == 'e';
}

// The object of a frame, as the type its name stands for; callers check the frame's name first,
// since the cast itself checks nothing.
template <typename T>
T* as(const void* frameObject) {
  return static_cast<T*>(const_cast<void*>(frameObject));
}

}  // namespace

// ---------------------------------------------------------------- handler

// pages[unit >> 8] is the page of the unit's low byte in bytes; an entry is
// the byte plus one, 0 when the unit is not in the table. Page 0 of bytes is
// all zeros, for the units of pages without an entry.
struct SaxHandler::NarrowTable {
  // Indexed by the high byte of a unit; 0 points at the shared all-zero page.
  unsigned short pages[256] = {};
  // Starts with page 0 only; makeNarrowTable adds one 256-entry page for each high byte it uses.
  std::vector<unsigned short> bytes = std::vector<unsigned short>(256, 0);

  // For example, if byte 0xE9 decodes to unit 0x00E9, pages[0x00] names a page whose entry 0xE9
  // holds 0xEA, and this returns 0xE9; an unmapped unit returns -1.
  int byteOf(XMLCh unit) const { return bytes[pages[unit >> 8] * 256u + (unit & 0xFF)] - 1; }
};

// The table of a single-byte encoding, checked against the formatter: each
// byte is decoded alone, and its unit kept only when the formatter writes it
// as that byte again, alone and in a run of all kept units. Null for other
// encodings.
std::unique_ptr<SaxHandler::NarrowTable> SaxHandler::makeNarrowTable(
    const std::string& encoding, xercesc::XMLFormatter& formatter,
    xercesc::MemBufFormatTarget& target) {
  using xercesc::XMLPlatformUtils;
  // The code is not looked at; a null decoder alone counts as failure.
  xercesc::XMLTransService::Codes code = xercesc::XMLTransService::Ok;
  std::unique_ptr<xercesc::XMLTranscoder> decoder(
      XMLPlatformUtils::fgTransService->makeNewTranscoderFor(encoding.c_str(), code, 64));
  // An encoding xerces-c cannot decode gets no table.
  if (!decoder) return nullptr;
  std::unique_ptr<SaxHandler::NarrowTable> table(new SaxHandler::NarrowTable);
  std::u16string kept;
  std::string keptBytes;
  // Formats `units` through the handler's formatter and returns its bytes, leaving the target
  // empty for the next use.
  const auto formatted = [&](const XMLCh* units, XMLSize_t count) {
    formatter.formatBuf(units, count, xercesc::XMLFormatter::NoEscapes,
                        xercesc::XMLFormatter::UnRep_Replace);
    std::string bytes(reinterpret_cast<const char*>(target.getRawBuffer()), target.getLen());
    target.reset();
    return bytes;
  };
  // Tries every byte value in turn, so each kept unit maps back to its lowest byte.
  for (int b = 0; b < 256; ++b) {
    const XMLByte byte = static_cast<XMLByte>(b);
    XMLCh unit[8];
    unsigned char sizes[8];
    XMLSize_t eaten = 0;
    XMLSize_t produced = 0;
    try {
      // The byte is decoded on its own, so a byte that needs a following byte shows up as eaten or
      // produced being other than 1.
      produced = decoder->transcodeFrom(&byte, 1, unit, 8, eaten, sizes);
    } catch (const xercesc::XMLException&) {
      return nullptr;
    }
    // One byte that does not give exactly one unit means a multi-byte encoding, and the handler
    // then has no table.
    if (produced != 1 || eaten != 1) return nullptr;  // not a single-byte encoding
    // NUL would end a value, and a lone surrogate is not a character; neither gets an entry.
    if (unit[0] == 0 || (unit[0] >= 0xD800 && unit[0] <= 0xDFFF)) continue;
    // Keeps the first byte that decodes to this unit; later ones would make the reverse map
    // ambiguous.
    if (table->byteOf(unit[0]) >= 0) continue;  // two bytes decode to it
    // The unit is kept only if the formatter writes it back as this same single byte.
    if (formatted(unit, 1) != std::string(1, static_cast<char>(byte))) continue;
    // Gives this unit's high byte its own page on first use; pages stay in the order they were
    // made.
    unsigned short& page = table->pages[unit[0] >> 8];
    if (page == 0) {
      // The new page's index is the number of pages so far, so the first page made is 1.
      page = static_cast<unsigned short>(table->bytes.size() / 256);
      table->bytes.resize(table->bytes.size() + 256, 0);
    }
    // Stored as byte + 1, so 0 keeps meaning "no entry".
    table->bytes[page * 256u + (unit[0] & 0xFF)] = static_cast<unsigned short>(b + 1);
    kept.push_back(unit[0]);
    keptBytes.push_back(static_cast<char>(byte));
  }
  // All kept units formatted together must give the kept bytes, so output that depends on the
  // neighbouring units rejects the whole table.
  if (formatted(kept.data(), kept.size()) != keptBytes) return nullptr;
  // The same check in reverse order, so a unit is also tested after different neighbours.
  std::u16string reversed(kept.rbegin(), kept.rend());
  if (formatted(reversed.data(), reversed.size()) !=
      std::string(keptBytes.rbegin(), keptBytes.rend())) {
    return nullptr;
  }
  return table;
}

// The formatter is made later, by parseXML or by the first transcode; document_ is not owned.
SaxHandler::SaxHandler(VORNML* document)
    : document_(document),
      formatter_(nullptr),
      target_(nullptr),
      asciiIdentity_(false),
      replaceSub_(false),
      capture_(nullptr),
      captureDepth_(0),
      depth_(0) {}

// Owns the formatter and its target, which createFormatter replaces.
SaxHandler::~SaxHandler() {
  delete formatter_;
  delete target_;
}

// Applies the reading limits before a parse: no validation, no schema or external DTD loading, no
// default entity resolution, and an entity expansion limit. `security` is stored by address and
// must outlive the parse.
void SaxHandler::configureReader(xercesc::SAX2XMLReader& reader,
                                 xercesc::SecurityManager& security) {
  using xercesc::XMLUni;
  // Validation would force xerces-c to load schemas and external DTDs.
  reader.setFeature(XMLUni::fgSAX2CoreValidation, false);
  // Keeps the parse from opening files or addresses named in the document.
  reader.setFeature(XMLUni::fgXercesLoadSchema, false);
  reader.setFeature(XMLUni::fgXercesLoadExternalDTD, false);
  reader.setFeature(XMLUni::fgXercesDisableDefaultEntityResolution, true);
  security.setEntityExpansionLimit(kXmlEntityExpansionLimit);
  // The reader keeps the manager's address, not a copy.
  reader.setProperty(XMLUni::fgXercesSecurityManager, &security);
}

// Parses `source` into document_ and returns xerces-c's error count; the error and fatalError
// callbacks throw CException, and xerces-c exceptions leave as CException or std::bad_alloc.
int SaxHandler::parseXML(const xercesc::InputSource& source) {
  // EntityBoundedReader wraps the standard SAX2 reader with the bound from
  // common/XmlEntityBound.h.
  std::unique_ptr<xercesc::SAX2XMLReader> reader(
      new EntityBoundedReader<xercesc::SAX2XMLReaderImpl>(
          xercesc::XMLPlatformUtils::fgMemoryManager));
  // Lives for the whole function, as configureReader requires.
  xercesc::SecurityManager security;
  try {
    configureReader(*reader, security);
    // Made here for the document's encoding as known before parsing begins.
    createFormatter(document_->encoding);
    reader->setContentHandler(this);
    reader->setErrorHandler(this);
    reader->parse(source);
  } catch (const xercesc::OutOfMemoryException&) {
    // Xerces-c's out-of-memory error becomes the standard one.
    throw std::bad_alloc();
  } catch (const xercesc::SAXException& e) {
    // Exceptions carry their message with distinct codes: 101 for SAX exceptions, 103 for other
    // xerces-c exceptions.
    throw CException(101, xt::StringUtil::to_string(e.getMessage()), "src/SaxHandler", 1881);
  } catch (const xercesc::XMLException& e) {
    throw CException(103, xt::StringUtil::to_string(e.getMessage()), "src/SaxHandler", 1887);
  }
  // Reached only when the parse finished without throwing.
  return static_cast<int>(reader->getErrorCount());
}

// Replaces the formatter and target for `encoding`, then sets the two shortcuts transcode may use:
// the ASCII identity flag and the narrow table.
void SaxHandler::createFormatter(const std::string& encoding) {
  delete target_;
  target_ = nullptr;
  delete formatter_;
  formatter_ = nullptr;
  asciiIdentity_ = false;
  // A memory target of 1023 bytes to start with; formatted values are read back from it and it is
  // then reset.
  target_ = new xercesc::MemBufFormatTarget(1023);
  formatter_ =
      new xercesc::XMLFormatter(encoding.c_str(), target_, xercesc::XMLFormatter::NoEscapes,
                                xercesc::XMLFormatter::UnRep_Replace);
  encoding_ = encoding;
  // For windows-1250 only, transcode turns each byte 0x1A of its output into '?'.
  replaceSub_ = encoding == "windows-1250";

  // Probe once whether the encoding writes the ASCII that XML can carry
  // unchanged; then ASCII values can be narrowed without the formatter.
  std::u16string probe = u"\t\n\r";
  // Expected bytes: tab, line feed, carriage return and every printable ASCII character, 0x20 to
  // 0x7E.
  std::string expected = "\t\n\r";
  for (char c = 0x20; c < 0x7f; ++c) {
    probe.push_back(static_cast<char16_t>(c));
    expected.push_back(c);
  }
  formatter_->formatBuf(probe.c_str(), probe.size(), xercesc::XMLFormatter::NoEscapes,
                        xercesc::XMLFormatter::UnRep_Replace);
  // True only when the formatter writes each probe unit as the same byte and nothing more.
  asciiIdentity_ = target_->getLen() == expected.size() &&
                   std::memcmp(target_->getRawBuffer(), expected.data(), expected.size()) == 0;
  // Leaves the target empty, since transcode reads its whole buffer.
  target_->reset();

  // Made once per encoding: checking it costs as much as reading a small
  // document.
  static std::mutex guard;
  // One table per encoding name for the whole process, shared by every handler; a null result is
  // stored too, so an encoding without a table is not probed again.
  static std::map<std::string, std::shared_ptr<const NarrowTable>> made;
  const std::lock_guard<std::mutex> lock(guard);
  // The lock covers the lookup and the build, so two handlers never build the same table at once.
  const auto found = made.find(encoding);
  if (found != made.end()) {
    narrow_ = found->second;
  } else {
    // The first handler of an encoding builds its table with its own formatter and target.
    narrow_ = made[encoding] = makeNarrowTable(encoding, *formatter_, *target_);
  }
}

// Writes `text`, zero-terminated UTF-16, into `out` in the handler's encoding. It tries the narrow
// table, then the ASCII copy, then the formatter, and takes the first that covers the whole value.
void SaxHandler::transcode(const XMLCh* text, std::string& out) {
  // SaxUtil-free callers may reach here before parseXML has made a formatter.
  if (formatter_ == nullptr) createFormatter(document_->encoding);
  bool done = false;
  // With a table, a value whose units all have entries becomes one byte per unit.
  if (narrow_ != nullptr) {
    // One pass into a scratch buffer kept between values; a unit without an
    // entry leaves the value to the formatter.
    const NarrowTable& table = *narrow_;
    char* scratch = narrowed_.data();
    std::size_t length = 0;
    int byte = 0;
    for (const XMLCh* p = text; *p != 0; ++p) {
      byte = table.byteOf(*p);
      if (byte < 0) break;
      // The scratch buffer doubles when full and keeps its size for later values.
      if (length == narrowed_.size()) {
        narrowed_.resize(2 * length);
        scratch = narrowed_.data();
      }
      scratch[length++] = static_cast<char>(byte);
    }
    // byte is -1 only when a unit had no entry; an empty value leaves it 0 and gives "".
    if (byte >= 0) {
      out.assign(scratch, length);
      done = true;
    }
  }
  // With ASCII identity, a value made only of units below 0x80 is copied unit for unit.
  if (!done && asciiIdentity_) {
    const XMLCh* end = text;
    while (*end != 0 && *end < 0x80) ++end;
    // A non-ASCII unit leaves the value to the formatter.
    if (*end == 0) {
      out.resize(static_cast<std::size_t>(end - text));
      for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(text[i]);
      done = true;
    }
  }
  // The formatter writes into target_, which is read back and then emptied.
  if (!done) {
    formatter_->formatBuf(text, XMLString::stringLen(text), xercesc::XMLFormatter::NoEscapes,
                          xercesc::XMLFormatter::UnRep_Replace);
    // Read as a zero-terminated buffer.
    out.assign(reinterpret_cast<const char*>(target_->getRawBuffer()));
    target_->reset();
  }
  // Applied to every path's output.
  if (replaceSub_) {
    for (char& c : out) {
      if (c == '\x1a') c = '?';
    }
  }
}

// Returns a reference to value_, which the next call overwrites; each attribute value must be used
// before another is read.
const std::string& SaxHandler::value(const Attributes& attributes, XMLSize_t index) {
  transcode(attributes.getValue(index), value_);
  return value_;
}

// The frame shares ownership of `object`, so an element without a parent that accepts it still
// lives while its children are read.
void SaxHandler::push(const boost::shared_ptr<void>& object, const char* name) {
  stack_.push_back(Frame{object, name});
}

// Recoverable errors still end the parse, with code 101.
void SaxHandler::error(const xercesc::SAXParseException& exc) {
  throw CException(101, xt::StringUtil::to_string(exc.getMessage()), "src/SaxHandler", 88);
}

// Fatal errors end the parse with code 102.
void SaxHandler::fatalError(const xercesc::SAXParseException& exc) {
  throw CException(102, xt::StringUtil::to_string(exc.getMessage()), "src/SaxHandler", 93);
}

// Collects text only while a capture runs; the text of every element inside the captured one is
// appended too.
void SaxHandler::characters(const XMLCh* const chars, const XMLSize_t length) {
  if (capture_ != nullptr) captured_.append(chars, length);
}

// The capture ends at the end tag of the element at the current depth, the one that called this.
void SaxHandler::startCapture(std::string* target) {
  capture_ = target;
  // Called from startElement after depth_ was raised, so this is the captured element's own depth.
  captureDepth_ = depth_;
  captured_.clear();
}

void SaxHandler::finishCapture() {
  // The writer puts a line feed after the start tag.
  std::size_t skip = (!captured_.empty() && captured_[0] == u'\n') ? 1 : 0;
  std::string text;
  // Transcoded into a local string first, since transcode may change value_ but not the target.
  transcode(captured_.c_str() + skip, text);
  *capture_ = text;
  capture_ = nullptr;
  // Releases the document that kept `capture_` pointing at live memory.
  captureOwner_.reset();
  captured_.clear();
}

// Ends a capture at its own element's end tag, then pops the frame the matching start pushed, if
// it pushed one.
void SaxHandler::endElement(const XMLCh* const, const XMLCh* const, const XMLCh* const) {
  // Checked before depth_ is lowered, against the depth startCapture recorded.
  if (capture_ != nullptr && depth_ == captureDepth_) finishCapture();
  // Nesting depth of open elements, recognised or not.
  --depth_;
  // End tags match start tags (xerces-c stops at any mismatch), so the end of
  // a container name is known from its start without comparing names again.
  if (!pushed_.empty()) {
    // Every start tag pushed one entry in pushed_, so this pops the entry of this same element.
    if (pushed_.back() && !stack_.empty()) {
      // A group holds most of a model: its list keeps no spare room.
      if (stack_.back().name == kNames[R_LEXGROUP]) {
        as<lexGroup_>(stack_.back().object.get())->elements.shrink_to_fit();
      }
      // Drops the frame and, with it, the last hold on an object no parent took.
      stack_.pop_back();
    }
    pushed_.pop_back();
  }
}

// Counts depth for every element, records whether it pushes a frame, and passes recognised names
// on to readRoot or readElement.
void SaxHandler::startElement(const XMLCh* const, const XMLCh* const localName, const XMLCh* const,
                              const Attributes& attributes) {
  ++depth_;
  // Matched by local name, in any ASCII case; namespaces are not looked at.
  const int rule = ruleOf(localName);
  // Recorded even for unknown names, so pushed_ stays one entry per open element.
  pushed_.push_back(rule >= 0 && isContainer(rule));
  // Unknown elements are skipped, but their children are still read, with the same parent.
  if (rule < 0) return;
  if (rule == R_VORNML) {
    // The root pushes no frame, so top-level containers see no parent.
    readRoot(attributes);
    return;
  }
  readElement(rule, attributes);
}

// Copies the root's attributes into the document and marks each carried one, so a merge passes it
// on.
void SaxHandler::readRoot(const Attributes& a) {
  VORNML& d = *document_;
  for (XMLSize_t i = 0, n = a.getLength(); i < n; ++i) {
    const XMLCh* name = a.getLocalName(i);
    // The merge passes on only the root attributes a document carries.
    const char* carried = nullptr;
    // `carried` is set to each name as it is tried, so after a match it holds that name.
    if (sameName(name, carried = "applicationName"))
      transcode(a.getValue(i), d.applicationName);
    else if (sameName(name, carried = "applicationVersion"))
      transcode(a.getValue(i), d.applicationVersion);
    else if (sameName(name, carried = "copyright"))
      transcode(a.getValue(i), d.copyright);
    else if (sameName(name, carried = "createdBy"))
      transcode(a.getValue(i), d.createdBy);
    else if (sameName(name, carried = "projectName"))
      transcode(a.getValue(i), d.projectName);
    else if (sameName(name, carried = "referenceTime"))
      transcode(a.getValue(i), d.referenceTime);
    else if (sameName(name, carried = "sessionId"))
      transcode(a.getValue(i), d.sessionId);
    else if (sameName(name, carried = "sessionHost"))
      transcode(a.getValue(i), d.sessionHost);
    else if (sameName(name, carried = "sessionUser"))
      transcode(a.getValue(i), d.sessionUser);
    else if (sameName(name, carried = "sessionPassword"))
      transcode(a.getValue(i), d.sessionPassword);
    else if (sameName(name, carried = "lang")) {
      // "lang" sets the locale too; with "locale" before "lang", lang wins, and with "locale"
      // after it, locale wins.
      d.lang = d.locale = LanguageIDFromStr(value(a, i));
      // "lang" itself is marked below, through `carried`.
      d.markRootAttribute("locale");
    } else if (sameName(name, carried = "locale"))
      d.locale = LanguageIDFromStr(value(a, i));
    else if (sameName(name, carried = "debug"))
      plainFlag(value(a, i), d.debug);
    else if (sameName(name, carried = "sslEnabled"))
      plainFlag(value(a, i), d.sslEnabled);
    else if (sameName(name, carried = "extracted"))
      plainFlag(value(a, i), d.extracted);
    else if (sameName(name, carried = "sessionPort"))
      number(value(a, i), d.sessionPort);
    else if (sameName(name, carried = "statusPort"))
      number(value(a, i), d.statusPort);
    else
      carried = nullptr;
    // Only names that matched are marked; unknown attributes are dropped.
    if (carried != nullptr) d.markRootAttribute(carried);
  }
}

// Handles the start of a non-root element by the parent frame's name, compared by address with
// kNames entries; an object whose parent does not accept it is still read and, for a container,
// pushed, but it ends up in no document list.
void SaxHandler::readElement(int rule, const Attributes& a) {
  // The frame of the nearest open container, or null at the top level.
  const Frame* parent = top();
  const char* const parentName = parent != nullptr ? parent->name : nullptr;
  void* const parentObject = parent != nullptr ? parent->object.get() : nullptr;
  // Attribute macros follow: each body runs once per attribute, with attributeName set and the
  // matched value read through value().
  const XMLSize_t n = a.getLength();
// The name is fetched once per attribute (never null), not once per test.
#define PEMB_EACH_ATTRIBUTE         \
  for (XMLSize_t i = 0; i < n; ++i) \
    if (const XMLCh* const attributeName = a.getLocalName(i))
// ASCII case is ignored, as for element names.
#define PEMB_NAME(text) sameName(attributeName, text)
// Transcodes the current attribute into value_, which the next use replaces.
#define PEMB_VALUE value(a, i)

  // Every container case below pushes exactly one frame, as isContainer requires.
  switch (rule) {
    // A later textModel replaces the earlier one in the document.
    case R_TEXTMODEL: {
      auto model = boost::make_shared<TextModel_>();
      document_->textModel = model;
      push(model, kNames[R_TEXTMODEL]);
      PEMB_EACH_ATTRIBUTE {
        if (PEMB_NAME("role"))
          model->role = VORNMLUtil::TextModelRoleFromStr(PEMB_VALUE);
        else if (PEMB_NAME("nbTermsSeen"))
          number(PEMB_VALUE, model->nbTermsSeen);
        else if (PEMB_NAME("nbTermsOccTotal"))
          number(PEMB_VALUE, model->nbTermsOccTotal);
        else if (PEMB_NAME("bOntologyLinksAvailable"))
          truthAfterDigit(PEMB_VALUE, model->bOntologyLinksAvailable);
      }
      break;
    }
    // Services are kept in document order; each gets its own frame.
    case R_TEXTSERVICE: {
      auto service = boost::make_shared<TextService_>();
      document_->textServices.push_back(service);
      push(service, kNames[R_TEXTSERVICE]);
      PEMB_EACH_ATTRIBUTE {
        if (PEMB_NAME("name")) transcode(a.getValue(i), service->name);
      }
      break;
    }
    case R_TEXTSCORE: {
      auto score = boost::make_shared<TextScore_>();
      document_->textScore = score;
      push(score, kNames[R_TEXTSCORE]);
      break;
    }
    // Types attach at the top level or under a service; under any other parent they are read and
    // dropped.
    case R_TYPES: {
      auto types = boost::make_shared<TypeContainer_>();
      if (parent == nullptr)
        document_->typeContainers.push_back(types);
      else if (parentName == kNames[R_TEXTSERVICE])
        as<TextService_>(parentObject)->typeContainers.push_back(types);
      push(types, kNames[R_TYPES]);
      PEMB_EACH_ATTRIBUTE {
        if (PEMB_NAME("lang"))
          types->lang = LanguageIDFromStr(PEMB_VALUE);
        else if (PEMB_NAME("role"))
          transcode(a.getValue(i), types->role);
        else if (PEMB_NAME("userDefined"))
          digitFlag(PEMB_VALUE, types->userDefined);
      }
      break;
    }
    // Not a container, so its attributes are read but it pushes no frame.
    case R_REPORT: {
      auto report = boost::make_shared<Report_>();
      if (parentName == kNames[R_TEXTSERVICE])
        as<TextService_>(parentObject)->reports.push_back(report);
      PEMB_EACH_ATTRIBUTE {
        if (PEMB_NAME("name"))
          transcode(a.getValue(i), report->name);
        else if (PEMB_NAME("cpu"))
          number(PEMB_VALUE, report->cpu);
        else if (PEMB_NAME("memPeak"))
          number(PEMB_VALUE, report->memPeak);
        else if (PEMB_NAME("value"))
          number(PEMB_VALUE, report->value);
      }
      break;
    }
    // A group nests under a service or under another group.
    case R_DEFGROUP: {
      auto group = boost::make_shared<defGroup_>();
      if (parentName == kNames[R_TEXTSERVICE])
        as<TextService_>(parentObject)->defGroups.push_back(group);
      else if (parentName == kNames[R_DEFGROUP])
        as<defGroup_>(parentObject)->subGroups.push_back(group);
      push(group, kNames[R_DEFGROUP]);
      PEMB_EACH_ATTRIBUTE {
        if (PEMB_NAME("name"))
          transcode(a.getValue(i), group->name);
        else if (PEMB_NAME("role"))
          transcode(a.getValue(i), group->role);
        else if (PEMB_NAME("lang"))
          group->lang = LanguageIDFromStr(PEMB_VALUE);
        else if (PEMB_NAME("typesOp"))
          group->typesOp = VORNMLUtil::boolOpFromStr(PEMB_VALUE);
        else if (PEMB_NAME("ordered"))
          digitFlag(PEMB_VALUE, group->ordered);
        else if (PEMB_NAME("types"))
          identifierList(PEMB_VALUE, group->typeIds);
      }
      break;
    }
    // Only a def under a defGroup is kept.
    case R_DEF: {
      auto def = boost::make_shared<Def_>();
      if (parentName == kNames[R_DEFGROUP]) as<defGroup_>(parentObject)->defs.push_back(def);
      push(def, kNames[R_DEF]);
      PEMB_EACH_ATTRIBUTE {
        if (PEMB_NAME("name")) transcode(a.getValue(i), def->name);
      }
      break;
    }
    // A value goes to the innermost def or param; under any other parent it is ignored, as are its
    // attributes.
    case R_VAL: {
      std::vector<std::string>* values = nullptr;
      if (parentName == kNames[R_DEF])
        values = &as<Def_>(parentObject)->values;
      else if (parentName == kNames[R_PARAM])
        values = &as<Parameter_>(parentObject)->values;
      if (values == nullptr) break;
      PEMB_EACH_ATTRIBUTE {
        if (PEMB_NAME("v")) values->push_back(PEMB_VALUE);
      }
      break;
    }
    // Under a cluster, the first group fills firstGroup, and every later one replaces secondGroup.
    case R_LEXGROUP: {
      auto group = boost::make_shared<lexGroup_>();
      if (parentName == kNames[R_TEXTSERVICE]) {
        as<TextService_>(parentObject)->lexGroups.push_back(group);
      } else if (parentName == kNames[R_TEXTMODEL]) {
        as<TextModel_>(parentObject)->lexGroups.push_back(group);
      } else if (parentName == kNames[R_TEXTSCORE]) {
        as<TextScore_>(parentObject)->lexGroups.push_back(group);
      } else if (parentName == kNames[R_CLUSTER]) {
        Cluster_* cluster = as<Cluster_>(parentObject);
        if (!cluster->firstGroup)
          cluster->firstGroup = group;
        else
          cluster->secondGroup = group;
      }
      push(group, kNames[R_LEXGROUP]);
      PEMB_EACH_ATTRIBUTE {
        if (PEMB_NAME("name"))
          transcode(a.getValue(i), group->name);
        else if (PEMB_NAME("role"))
          transcode(a.getValue(i), group->role);
        else if (PEMB_NAME("lang"))
          group->lang = LanguageIDFromStr(PEMB_VALUE);
        else if (PEMB_NAME("type"))
          group->typeId = identifier(PEMB_VALUE);
        else if (PEMB_NAME("elem"))
          group->elem = VORNMLUtil::elemTypeFromStr(PEMB_VALUE);
        else if (PEMB_NAME("nbElements"))
          number(PEMB_VALUE, group->nbElements);
        else if (PEMB_NAME("nbRecursElements"))
          number(PEMB_VALUE, group->nbRecursElements);
        else if (PEMB_NAME("userDefined"))
          digitFlag(PEMB_VALUE, group->userDefined);
        else if (PEMB_NAME("ordered"))
          digitFlag(PEMB_VALUE, group->ordered);
        else if (PEMB_NAME("origin"))
          transcode(a.getValue(i), group->origin);
        else if (PEMB_NAME("prop"))
          transcode(a.getValue(i), group->prop);
      }
      break;
    }
    // A later index under the same model or score replaces the earlier one.
    case R_INDEX: {
      auto index = boost::make_shared<Index_>();
      if (parentName == kNames[R_TEXTMODEL])
        as<TextModel_>(parentObject)->index = index;
      else if (parentName == kNames[R_TEXTSCORE])
        as<TextScore_>(parentObject)->index = index;
      push(index, kNames[R_INDEX]);
      PEMB_EACH_ATTRIBUTE {
        if (PEMB_NAME("role"))
          transcode(a.getValue(i), index->role);
        else if (PEMB_NAME("nbFiles"))
          number(PEMB_VALUE, index->nbFiles);
        else if (PEMB_NAME("nbDocsTotal"))
          number(PEMB_VALUE, index->nbDocsTotal);
        else if (PEMB_NAME("nbDocsSeen"))
          number(PEMB_VALUE, index->nbDocsSeen);
        else if (PEMB_NAME("nbSegsSeen"))
          number(PEMB_VALUE, index->nbSegsSeen);
        else if (PEMB_NAME("nbDocsSkipped"))
          number(PEMB_VALUE, index->nbDocsSkipped);
        else if (PEMB_NAME("nbDocsUncategorized"))
          number(PEMB_VALUE, index->nbDocsUncategorized);
        else if (PEMB_NAME("nbDocsUncategorizable"))
          number(PEMB_VALUE, index->nbDocsUncategorizable);
      }
      break;
    }
    // Files go only under an index.
    case R_FILE: {
      auto file = boost::make_shared<File_>();
      if (parentName == kNames[R_INDEX]) as<Index_>(parentObject)->files.push_back(file);
      push(file, kNames[R_FILE]);
      PEMB_EACH_ATTRIBUTE {
        if (PEMB_NAME("path"))
          transcode(a.getValue(i), file->path);
        else if (PEMB_NAME("fPath"))
          transcode(a.getValue(i), file->fPath);
        else if (PEMB_NAME("enc"))
          file->enc = getEncodingIdFromName(PEMB_VALUE);
        else if (PEMB_NAME("nbDocsSkipped"))
          number(PEMB_VALUE, file->nbDocsSkipped);
      }
      break;
    }
    // Under a segment or a match, "doc" is a reference, not a document.
    case R_DOC: {
      if (parentName == kNames[R_SEG] || parentName == kNames[R_MATCH]) {
        // The writer's document reference.
        auto ref = boost::make_shared<LocalRefObject_>();
        if (parentName == kNames[R_SEG])
          as<Segment_>(parentObject)->refs.push_back(ref);
        else
          as<Match_>(parentObject)->refs.push_back(ref);
        // kDocRef is not the kNames entry, so text or segments inside a reference never see a
        // document as parent.
        push(ref, kDocRef);
        PEMB_EACH_ATTRIBUTE {
          if (PEMB_NAME("id"))
            ref->id = identifier(PEMB_VALUE);
          else if (PEMB_NAME("occ"))
            number(PEMB_VALUE, ref->occ);
          else if (PEMB_NAME("w"))
            number(PEMB_VALUE, ref->weight);
        }
        // Set after the attributes; no attribute changes it.
        ref->type = OBJECT_DOCUMENT;
        break;
      }
      // Documents are kept only under a file.
      auto doc = boost::make_shared<Document_>();
      if (parentName == kNames[R_FILE]) as<File_>(parentObject)->docs.push_back(doc);
      push(doc, kNames[R_DOC]);
      // "tmOcc" and "date" both fill date, so the later of the two wins.
      PEMB_EACH_ATTRIBUTE {
        if (PEMB_NAME("extracId"))
          transcode(a.getValue(i), doc->extracId);
        else if (PEMB_NAME("tPath"))
          transcode(a.getValue(i), doc->tPath);
        else if (PEMB_NAME("error"))
          transcode(a.getValue(i), doc->error);
        else if (PEMB_NAME("tmOcc"))
          transcode(a.getValue(i), doc->date);
        else if (PEMB_NAME("lang"))
          doc->lang = LanguageIDFromStr(PEMB_VALUE);
        else if (PEMB_NAME("srcLang"))
          doc->srcLang = LanguageIDFromStr(PEMB_VALUE);
        else if (PEMB_NAME("offset"))
          number(PEMB_VALUE, doc->offset);
        else if (PEMB_NAME("len"))
          number(PEMB_VALUE, doc->len);
        else if (PEMB_NAME("hasNoConcept"))
          truthAfterDigit(PEMB_VALUE, doc->hasNoConcept);
        else if (PEMB_NAME("id"))
          doc->id = identifier(PEMB_VALUE);
        else if (PEMB_NAME("date"))
          transcode(a.getValue(i), doc->date);
      }
      break;
    }
    // Text and translation are captured only directly under a document, and not while another
    // capture runs.
    case R_TEXT:
    case R_TRANSLATION: {
      if (parentName != kNames[R_DOC] || capture_ != nullptr) break;
      Document_* doc = as<Document_>(parentObject);
      // Keeps the document alive until finishCapture writes into it.
      captureOwner_ = boost::static_pointer_cast<Document_>(parent->object);
      startCapture(rule == R_TEXT ? &doc->text : &doc->translation);
      break;
    }
    // A segment goes only under a document.
    case R_SEG: {
      auto seg = boost::make_shared<Segment_>();
      if (parentName == kNames[R_DOC]) as<Document_>(parentObject)->segments.push_back(seg);
      push(seg, kNames[R_SEG]);
      PEMB_EACH_ATTRIBUTE {
        if (PEMB_NAME("nbW"))
          number(PEMB_VALUE, seg->nbW);
        else if (PEMB_NAME("tmOcc"))
          number(PEMB_VALUE, seg->tmOcc);
      }
      break;
    }
    // Matches attach under a segment or an index.
    case R_MATCH: {
      auto match = boost::make_shared<Match_>();
      if (parentName == kNames[R_SEG])
        as<Segment_>(parentObject)->matches.push_back(match);
      else if (parentName == kNames[R_INDEX])
        as<Index_>(parentObject)->matches.push_back(match);
      push(match, kNames[R_MATCH]);
      PEMB_EACH_ATTRIBUTE {
        if (PEMB_NAME("conf"))
          number(PEMB_VALUE, match->conf);
        else if (PEMB_NAME("m"))
          match->matchedId = identifier(PEMB_VALUE);
        else if (PEMB_NAME("mElem"))
          match->matchedType = VORNMLUtil::elemTypeFromStr(PEMB_VALUE);
        else if (PEMB_NAME("boolQual"))
          match->boolQual = VORNMLUtil::boolQualifierFromStr(PEMB_VALUE);
        else if (PEMB_NAME("matchesElemDescription"))
          digitFlag(PEMB_VALUE, match->matchesElemDescription);
      }
      break;
    }
    // References under a segment or match; only "r" pushes a frame.
    case R_T:
    case R_C:
    case R_Y:
    case R_R: {
      auto ref = boost::make_shared<LocalRefObject_>();
      if (parentName == kNames[R_SEG])
        as<Segment_>(parentObject)->refs.push_back(ref);
      else if (parentName == kNames[R_MATCH])
        as<Match_>(parentObject)->refs.push_back(ref);
      if (rule == R_R) push(ref, kNames[R_R]);
      // The id is "tv" for r, and any of "t", "c" or "y" for the others, so <t c="..."> still sets
      // the id.
      PEMB_EACH_ATTRIBUTE {
        if (rule == R_R ? PEMB_NAME("tv") : (PEMB_NAME("t") || PEMB_NAME("c") || PEMB_NAME("y")))
          ref->id = identifier(PEMB_VALUE);
        else if (PEMB_NAME("occ"))
          number(PEMB_VALUE, ref->occ);
        else if (PEMB_NAME("w"))
          number(PEMB_VALUE, ref->weight);
      }
      // The kind comes from the element name, not from which id attribute was used.
      ref->type = rule == R_T   ? OBJECT_TERM
                  : rule == R_C ? OBJECT_CONCEPT
                  : rule == R_Y ? OBJECT_TYPE
                                : OBJECT_TERM_VECTOR;
      break;
    }
    // Under the text model this becomes the model's view, whatever the tag; otherwise it is a
    // parameters container, kept only under a service.
    case R_PARAMETERS:
    case R_VIEW: {
      auto container = boost::make_shared<ParameterContainer_>();
      const char* kind = "parameters";
      if (parentName == kNames[R_TEXTMODEL]) {
        container->type = OBJECT_VIEW;
        as<TextModel_>(parentObject)->setView(container);
        kind = "view";
      } else {
        container->type = OBJECT_PARAMETER_CONTAINER;
        container->kind = kind;
        if (parentName == kNames[R_TEXTSERVICE])
          as<TextService_>(parentObject)->parameterContainers.push_back(container);
      }
      // Both tags push under the parameters name, so params inside a view also find their parent.
      push(container, kNames[R_PARAMETERS]);
      PEMB_EACH_ATTRIBUTE {
        if (PEMB_NAME("name")) transcode(a.getValue(i), container->name);
      }
      container->kind = kind;
      break;
    }
    case R_PARAM: {
      auto param = boost::make_shared<Parameter_>();
      if (parentName == kNames[R_PARAMETERS])
        as<ParameterContainer_>(parentObject)->parameters.push_back(param);
      push(param, kNames[R_PARAM]);
      PEMB_EACH_ATTRIBUTE {
        if (PEMB_NAME("name")) transcode(a.getValue(i), param->name);
      }
      break;
    }
    // Categories nest under categories or sit as elements of a lexGroup.
    case R_CATEGORY: {
      auto category = boost::make_shared<Category_>();
      if (parentName == kNames[R_CATEGORY])
        as<Category_>(parentObject)->subCategories.push_back(category);
      else if (parentName == kNames[R_LEXGROUP])
        as<lexGroup_>(parentObject)->elements.push_back(category);
      push(category, kNames[R_CATEGORY]);
      PEMB_EACH_ATTRIBUTE {
        if (PEMB_NAME("id"))
          category->id = identifier(PEMB_VALUE);
        else if (PEMB_NAME("name"))
          transcode(a.getValue(i), category->name);
        else if (PEMB_NAME("creationTime"))
          transcode(a.getValue(i), category->creationTime);
        else if (PEMB_NAME("modificationTime"))
          transcode(a.getValue(i), category->modificationTime);
        else if (PEMB_NAME("annotation"))
          transcode(a.getValue(i), category->annotation);
        else if (PEMB_NAME("iCode"))
          transcode(a.getValue(i), category->iCode);
        else if (PEMB_NAME("label"))
          transcode(a.getValue(i), category->label);
        else if (PEMB_NAME("validated"))
          digitFlag(PEMB_VALUE, category->validated);
        else if (PEMB_NAME("userDefinedParent"))
          digitFlag(PEMB_VALUE, category->userDefinedParent);
        else if (PEMB_NAME("sel"))
          digitFlag(PEMB_VALUE, category->sel);
        else if (PEMB_NAME("displayLabel"))
          plainFlag(PEMB_VALUE, category->displayLabel);
        else if (PEMB_NAME("nbD"))
          number(PEMB_VALUE, category->nbD);
      }
      break;
    }
    // Containers nest under a category or under another descriptors container.
    case R_DESCRIPTORS: {
      auto container = boost::make_shared<DescriptorContainer_>();
      if (parentName == kNames[R_CATEGORY])
        as<Category_>(parentObject)->descriptors.push_back(container);
      else if (parentName == kNames[R_DESCRIPTORS])
        as<DescriptorContainer_>(parentObject)->children.push_back(container);
      push(container, kNames[R_DESCRIPTORS]);
      PEMB_EACH_ATTRIBUTE {
        if (PEMB_NAME("id"))
          container->id = identifier(PEMB_VALUE);
        else if (PEMB_NAME("creationTime"))
          transcode(a.getValue(i), container->creationTime);
        else if (PEMB_NAME("modificationTime"))
          transcode(a.getValue(i), container->modificationTime);
        else if (PEMB_NAME("op"))
          container->op = VORNMLUtil::boolOpFromStr(PEMB_VALUE);
        else if (PEMB_NAME("scope"))
          container->scope = VORNMLUtil::scopeFromStr(PEMB_VALUE);
        else if (PEMB_NAME("validated"))
          digitFlag(PEMB_VALUE, container->validated);
        else if (PEMB_NAME("displayAsRule"))
          digitFlag(PEMB_VALUE, container->displayAsRule);
        else if (PEMB_NAME("userDefinedParent"))
          digitFlag(PEMB_VALUE, container->userDefined);
        else if (PEMB_NAME("userDefined"))
          digitFlag(PEMB_VALUE, container->userDefined);
        else if (PEMB_NAME("xtr"))
          digitFlag(PEMB_VALUE, container->xtr);
        else if (PEMB_NAME("nbD"))
          number(PEMB_VALUE, container->nbD);
      }
      break;
    }
    // Descriptors push no frame; their kind comes from the element name.
    case R_TD:
    case R_CD:
    case R_YD:
    case R_LD:
    case R_SD: {
      auto descriptor = boost::make_shared<Descriptor_>();
      if (parentName == kNames[R_DESCRIPTORS])
        as<DescriptorContainer_>(parentObject)->children.push_back(descriptor);
      PEMB_EACH_ATTRIBUTE {
        if (PEMB_NAME("t") || PEMB_NAME("c") || PEMB_NAME("y") || PEMB_NAME("l"))
          descriptor->refId = identifier(PEMB_VALUE);
        else if (PEMB_NAME("boolStat"))
          descriptor->boolStat = VORNMLUtil::boolStatFromStr(PEMB_VALUE);
        else if (PEMB_NAME("occ"))
          number(PEMB_VALUE, descriptor->occ);
        else if (PEMB_NAME("w"))
          number(PEMB_VALUE, descriptor->weight);
        else if (PEMB_NAME("unique"))
          digitFlag(PEMB_VALUE, descriptor->unique);
        else if (PEMB_NAME("locked"))
          digitFlag(PEMB_VALUE, descriptor->locked);
        else if (PEMB_NAME("sel"))
          digitFlag(PEMB_VALUE, descriptor->sel);
        else if (PEMB_NAME("s"))
          transcode(a.getValue(i), descriptor->text);
        else if (PEMB_NAME("aStar"))
          descriptor->aStar = VORNMLUtil::wildcardPosFromStr(PEMB_VALUE);
        else if (PEMB_NAME("wStar"))
          descriptor->wStar = VORNMLUtil::wildcardPosFromStr(PEMB_VALUE);
      }
      descriptor->kind = rule == R_TD   ? OBJECT_TERM
                         : rule == R_CD ? OBJECT_CONCEPT
                         : rule == R_YD ? OBJECT_TYPE
                         : rule == R_LD ? OBJECT_CLUSTER
                                        : OBJECT_STRING;
      break;
    }
    // Clusters are elements of a lexGroup; their own groups follow as children.
    case R_CLUSTER: {
      auto cluster = boost::make_shared<Cluster_>();
      if (parentName == kNames[R_LEXGROUP])
        as<lexGroup_>(parentObject)->elements.push_back(cluster);
      push(cluster, kNames[R_CLUSTER]);
      PEMB_EACH_ATTRIBUTE {
        if (PEMB_NAME("id"))
          cluster->id = identifier(PEMB_VALUE);
        else if (PEMB_NAME("name"))
          transcode(a.getValue(i), cluster->name);
        else if (PEMB_NAME("threshold"))
          cluster->threshold = StringUtil::toInt(PEMB_VALUE);
        else if (PEMB_NAME("saturated"))
          saturatedFlag(PEMB_VALUE, cluster->saturated);
      }
      break;
    }
    // Not a container; kept only as an element of a lexGroup.
    case R_CV: {
      auto vector = boost::make_shared<ConceptVector_>();
      if (parentName == kNames[R_LEXGROUP]) as<lexGroup_>(parentObject)->elements.push_back(vector);
      PEMB_EACH_ATTRIBUTE {
        if (PEMB_NAME("id"))
          vector->id = identifier(PEMB_VALUE);
        else if (PEMB_NAME("arity"))
          shortNumber(PEMB_VALUE, vector->arity);
        else if (PEMB_NAME("nbD"))
          number(PEMB_VALUE, vector->nbD);
        else if (PEMB_NAME("occ"))
          number(PEMB_VALUE, vector->occ);
        else if (PEMB_NAME("value"))
          number(PEMB_VALUE, vector->value);
        else if (PEMB_NAME("cs"))
          identifierList(PEMB_VALUE, vector->conceptIds);
      }
      break;
    }
    case R_TV: {
      auto vector = boost::make_shared<TermVector_>();
      if (parentName == kNames[R_LEXGROUP]) as<lexGroup_>(parentObject)->elements.push_back(vector);
      PEMB_EACH_ATTRIBUTE {
        if (PEMB_NAME("id"))
          vector->id = identifier(PEMB_VALUE);
        else if (PEMB_NAME("arity"))
          shortNumber(PEMB_VALUE, vector->arity);
        else if (PEMB_NAME("nbD"))
          number(PEMB_VALUE, vector->nbD);
        else if (PEMB_NAME("occ"))
          number(PEMB_VALUE, vector->occ);
        else if (PEMB_NAME("value"))
          number(PEMB_VALUE, vector->value);
        else if (PEMB_NAME("ts"))
          identifierList(PEMB_VALUE, vector->termIds);
        else if (PEMB_NAME("used"))
          truth(PEMB_VALUE, vector->used);
      }
      break;
    }
    // Types are kept only under a types container.
    case R_TYPE: {
      auto type = boost::make_shared<Type_>();
      if (parentName == kNames[R_TYPES]) as<TypeContainer_>(parentObject)->types.push_back(type);
      PEMB_EACH_ATTRIBUTE {
        if (PEMB_NAME("id"))
          type->id = identifier(PEMB_VALUE);
        else if (PEMB_NAME("name"))
          transcode(a.getValue(i), type->name);
        else if (PEMB_NAME("code"))
          transcode(a.getValue(i), type->code);
        else if (PEMB_NAME("color"))
          transcode(a.getValue(i), type->color);
        else if (PEMB_NAME("poses"))
          transcode(a.getValue(i), type->poses);
        else if (PEMB_NAME("inf"))
          shortNumber(PEMB_VALUE, type->inf);
        else if (PEMB_NAME("kwa"))
          type->kwa = VORNMLUtil::typeAnchorFromStr(PEMB_VALUE);
        else if (PEMB_NAME("nbD"))
          number(PEMB_VALUE, type->nbD);
        else if (PEMB_NAME("occ"))
          number(PEMB_VALUE, type->occ);
        else if (PEMB_NAME("used"))
          truth(PEMB_VALUE, type->used);
        else if (PEMB_NAME("xtr"))
          digitFlag(PEMB_VALUE, type->xtr);
      }
      break;
    }
    // Concepts are kept only as elements of a lexGroup; "sns" is a plain number list, while "ts"
    // is an id list.
    case R_CT: {
      auto concept = boost::make_shared<Concept_>();
      if (parentName == kNames[R_LEXGROUP])
        as<lexGroup_>(parentObject)->elements.push_back(concept);
      PEMB_EACH_ATTRIBUTE {
        if (PEMB_NAME("id"))
        concept->id = identifier(PEMB_VALUE);
        else if (PEMB_NAME("name")) transcode(a.getValue(i), concept->name);
        else if (PEMB_NAME("nbD")) number(PEMB_VALUE, concept->nbD);
        else if (PEMB_NAME("occ")) number(PEMB_VALUE, concept->occ);
        else if (PEMB_NAME("ts")) identifierList(PEMB_VALUE, concept->termIds);
        else if (PEMB_NAME("sns")) numberList(PEMB_VALUE, concept->sns);
      }
      break;
    }
    // A term takes its type and pseudo flag from its group before its own attributes are read;
    // there is no attribute for either.
    case R_TM: {
      auto term = boost::make_shared<Term_>();
      if (parentName == kNames[R_LEXGROUP]) {
        lexGroup_* group = as<lexGroup_>(parentObject);
        term->typeId = group->typeId;
        // Matches the role TextModelBuilder's PseudoTerm uses.
        term->pseudo = group->role == "TLA_PSEUDO_TERM" ? 1 : 0;
        group->elements.push_back(term);
      }
      PEMB_EACH_ATTRIBUTE {
        // The commonest element: its names are told apart by the first
        // letter before the whole name is compared.
        switch (foldAscii(static_cast<char16_t>(attributeName[0]))) {
          case u'i':
            if (PEMB_NAME("id"))
              term->id = identifier(PEMB_VALUE);
            else if (PEMB_NAME("inf"))
              shortNumber(PEMB_VALUE, term->inf);
            else if (PEMB_NAME("idx"))
              digitFlag(PEMB_VALUE, term->idx);
            break;
          case u'f':
            if (PEMB_NAME("f")) transcode(a.getValue(i), term->form);
            break;
          case u'l':
            if (PEMB_NAME("l")) term->leadTermId = identifier(PEMB_VALUE);
            break;
          case u'p':
            if (PEMB_NAME("poses")) transcode(a.getValue(i), term->poses);
            break;
          case u'k':
            if (PEMB_NAME("kwa")) term->kwa = VORNMLUtil::typeAnchorFromStr(PEMB_VALUE);
            break;
          case u's':
            if (PEMB_NAME("sn")) number(PEMB_VALUE, term->sn);
            break;
          case u'o':
            // The && runs PEMB_VALUE first, so value_ already holds this attribute when toInt
            // reads it.
            if (PEMB_NAME("occ") && startsWithDigit(PEMB_VALUE))
              term->occ = term->gOcc = StringUtil::toInt(value_);
            break;
          case u'n':
            if (PEMB_NAME("nbD") && startsWithDigit(PEMB_VALUE))
              term->nbD = term->gNbD = StringUtil::toInt(value_);
            break;
          case u'g':
            if (PEMB_NAME("gOcc"))
              number(PEMB_VALUE, term->gOcc);
            else if (PEMB_NAME("gNbD"))
              number(PEMB_VALUE, term->gNbD);
            break;
          case u'u':
            if (PEMB_NAME("used")) truth(PEMB_VALUE, term->used);
            break;
          case u'x':
            if (PEMB_NAME("xtr")) digitFlag(PEMB_VALUE, term->xtr);
            break;
          default:
            break;
        }
      }
      break;
    }
    default:
      break;
  }
#undef PEMB_EACH_ATTRIBUTE
#undef PEMB_NAME
#undef PEMB_VALUE
}

// ---------------------------------------------------------------- SaxUtil

namespace {

// Trims spaces only, not tabs or line feeds.
std::string stripBlanks(const std::string& text) { return xt::StringUtil::trim(text, " "); }

// Same as above for wide text.
std::wstring stripBlanks(const std::wstring& text) {
  return xt::StringUtil::trim_right(xt::StringUtil::trim_left(text, L" "), L" ");
}

// Local-code-page text of `text`; false when xerces-c cannot transcode it.
bool localText(const XMLCh* text, std::string& out) {
  // An absent attribute arrives as null.
  if (text == nullptr) return false;
  char* narrow = nullptr;
  try {
    // Transcodes into xerces-c's local code page; the result is released below.
    narrow = XMLString::transcode(text);
  } catch (const xercesc::XMLException&) {
    return false;
  }
  if (narrow == nullptr) return false;
  out = narrow;
  XMLString::release(&narrow);
  return true;
}

// Joins each high-low surrogate pair into one code point, so D83D DE00 gives 0x1F600; any other
// unit is copied as it is.
std::wstring wideText(const XMLCh* text) {
  std::wstring out;
  for (; *text != 0; ++text) {
    char32_t c = *text;
    if (c >= 0xD800 && c <= 0xDBFF && text[1] >= 0xDC00 && text[1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[1] - 0xDC00);
      ++text;
    }
    out.push_back(static_cast<wchar_t>(c));
  }
  return out;
}

// Looks the attribute up by its qualified name; null when it is absent.
const XMLCh* rawValue(const Attributes& attributes, const std::string& name) {
  XMLCh* wide = XMLString::transcode(name.c_str());
  const XMLCh* found = attributes.getValue(wide);
  XMLString::release(&wide);
  return found;
}

}  // namespace

// The attribute's value in the local code page with spaces trimmed; `def` when it is absent or
// cannot be transcoded.
std::string SaxUtil::getAttrValue(const Attributes& attributes, const std::string& name,
                                  const std::string& def) {
  std::string text;
  if (!localText(rawValue(attributes, name), text)) return def;
  return stripBlanks(text);
}

std::string SaxUtil::getAttrValue(const Attributes& attributes, const std::string& name,
                                  const char* def) {
  // A null default counts as "".
  return getAttrValue(attributes, name, std::string(def != nullptr ? def : ""));
}

int SaxUtil::getAttrValue(const Attributes& attributes, const std::string& name, int def) {
  const std::string text = getAttrValue(attributes, name, std::string());
  // An absent or blank value gives `def`.
  return text.empty() ? def : StringUtil::toInt(text);
}

bool SaxUtil::getAttrValue(const Attributes& attributes, const std::string& name, bool def) {
  const std::string text = getAttrValue(attributes, name, std::string());
  // Any non-zero number is true; an absent or blank value gives `def`.
  return text.empty() ? def : StringUtil::toInt(text) != 0;
}

std::wstring SaxUtil::getAttrValue(const Attributes& attributes, const std::string& name,
                                   const std::wstring& def) {
  const XMLCh* raw = rawValue(attributes, name);
  if (raw == nullptr) return def;
  // Keeps characters the local code page could not hold.
  return stripBlanks(wideText(raw));
}

// For example a="1" b=" x " gives a="1" b="x"; the pairs up to the first that cannot be transcoded
// are kept.
void SaxUtil::getAttributesAsString(const Attributes& attributes, std::string& out) {
  out.clear();
  for (XMLSize_t i = 0, n = attributes.getLength(); i < n; ++i) {
    std::string name;
    std::string value;
    if (!localText(attributes.getQName(i), name) || !localText(attributes.getValue(i), value)) {
      break;
    }
    out += name + "=\"" + stripBlanks(value) + "\" ";
  }
  // Removes the blank after the last pair.
  out = stripBlanks(out);
}

// The wide form transcodes every pair, so it never stops early.
void SaxUtil::getAttributesAsString(const Attributes& attributes, std::wstring& out) {
  out.clear();
  for (XMLSize_t i = 0, n = attributes.getLength(); i < n; ++i) {
    out += wideText(attributes.getQName(i)) + L"=\"" +
           stripBlanks(wideText(attributes.getValue(i))) + L"\" ";
  }
  out = stripBlanks(out);
}

}  // namespace PEMB
