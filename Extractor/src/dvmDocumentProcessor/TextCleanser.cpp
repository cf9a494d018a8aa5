/*
 * Cleans one document's text in three steps driven by `clean`. First, `clean` picks a mode:
 * managed tags when `addManagedTag` has stored any, else managed keys when `addManagedKey` has
 * stored any, else mark-up stripping. Next, UTF-8 or ISO 8859-2 text is converted to the run's
 * internal encoding. Last, character references are replaced. The constructor fills the lookup
 * tables (name to row, UTF-8 and internal bytes per row, UTF-8 per byte value) that
 * `decodeReference` and `codePointBytes` read. The managed tags and keys must be added before
 * `clean` for them to take effect.
 */
#include "Extractor/src/dvmDocumentProcessor/TextCleanser.h"

#include <unicode/utf8.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "Extractor/src/dvmDocumentProcessor/IntakeDiagnostic.h"
#include "common/CException.h"
#include "common/CMessage.h"
#include "common/FileUtil.h"
#include "common/ICUEncodingConv.h"
#include "common/ICallback.h"
#include "common/LanguageEncoding.h"
#include "common/StringUtil.h"

namespace PEMB {

namespace {

using xt::StringUtil;

// Code of both the thrown exception and the information message reported when a conversion fails.
const int kConversionProblem = 1191;
// A '<' whose '>' lies more than this many bytes away, both brackets counted, is copied as text
// rather than read as a tag.
const size_t kLongestTag = 1500;
// A name longer than this leaves its '&' as text.
const size_t kLongestReferenceName = 8;
// A reference name ends at the first character outside this set; '#' and the letters admit numeric
// and hexadecimal forms.
const char kReferenceCharacters[] =
    "#abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
// Named by the ICU alias so that it means windows-1252 itself, not the
// internal encoding that ICUEncodingConv reads "windows-1252" as.
const char kWestern[] = "cp1252";
// Code page of the table rows from NAMED_ENTITIES_FIRST_LATIN2_ROW on.
const char kCentral[] = "windows-1250";
// Follows each kept managed-tag content so that neighbouring elements stay apart as sentences.
const char kManagedAfter[] = " .\n";

// Takes ownership of a converter result.
std::string taken(char* converted) {
  // The buffer is freed with delete[]; the string holds it up to its first NUL.
  std::unique_ptr<char[]> owner(converted);
  return std::string(owner.get());
}

// The rest of a <br>: blanks and line feeds after it are dropped, and what
// comes next decides the replacement.
void appendBreak(const std::string& text, size_t& i, std::string& out) {
  while (i < text.size() && (text[i] == ' ' || text[i] == '\n')) ++i;
  // Example: "<br>  <br>" gives this text after the first tag; `i` stays at the second, which the
  // caller's loop then handles as a tag of its own.
  if (StringUtil::startsWithIgnoringCase(std::string_view(text).substr(i), "<br>")) {
    out += "\n\n\n\n.  ";
  } else if (i < text.size() && text[i] == '<') {
    out += "  ";
  } else if (i < text.size() && text[i] == '\r') {
    out += "\n\n ";
  } else {
    out += ' ';
  }
}

// The block tags, measured once.
const std::vector<std::string_view>& blockTags() {
  // Each table entry becomes a string_view, so later prefix tests need no strlen.
  static const std::vector<std::string_view> tags(
      western_europe_specific_tags,
      western_europe_specific_tags + WESTERN_EUROPE_SPECIFIC_TAGS_COUNT);
  return tags;
}

// Whether some '<' in `text` has one of `initials` right after it.
bool hasTagStartingWith(const std::string& text, std::string_view initials) {
  // A '<' at the very end has no letter after it and ends the search; for "a<s", '<' at 1 is
  // followed by 's'.
  for (size_t i = text.find('<'); i != std::string::npos && i + 1 < text.size();
       i = text.find('<', i + 1)) {
    if (initials.find(text[i + 1]) != std::string_view::npos) return true;
  }
  return false;
}

// The first letters of the blocks removed with their contents.
const std::string& blockInitials() {
  // One letter per block name; a repeated letter does no harm to the `find` in hasTagStartingWith.
  static const std::string initials = [] {
    std::string letters;
    for (const char* name : STRIP_TAGS_AND_BETWEEN_TAGS) letters += name[0];
    return letters;
  }();
  return initials;
}

// Replacement of a removed tag that begins with one of the block tags.
void appendTagReplacement(std::string_view tag, const std::string& text, size_t& next,
                          std::string& out) {
  // A tag that starts with no block tag is dropped with nothing in its place.
  bool known = false;
  for (std::string_view row : blockTags()) {
    known = known || StringUtil::startsWithIgnoringCase(tag, row);
  }
  if (!known) return;
  // Only the exact "<p>" gives three line feeds; "<p class=x>" falls through to the single blank.
  if (StringUtil::equalsIgnoringCase(tag, "<p>")) {
    out += "\n\n\n";
  } else if (StringUtil::equalsIgnoringCase(tag, "<br>")) {
    // May move `next` past blanks and line feeds, so the caller resumes after them.
    appendBreak(text, next, out);
  } else if (StringUtil::startsWithIgnoringCase(tag, "</a>") ||
             StringUtil::startsWithIgnoringCase(tag, "</p>") ||
             StringUtil::startsWithIgnoringCase(tag, "<a href=")) {
    out += "\n\n\n\n";
  } else if (StringUtil::startsWithIgnoringCase(tag, "<li>") ||
             StringUtil::startsWithIgnoringCase(tag, "</h")) {
    out += ".\n";
  } else {
    out += ' ';
  }
}

}  // namespace

TextCleanserImp::TextCleanserImp(ICallback& callback)
    : callback_(callback), converter_(new ICUEncodingConv()) {
  rowUtf8_.resize(NAMED_ENTITIES_COUNT);
  rowInternal_.resize(NAMED_ENTITIES_COUNT);
  // `emplace` keeps the first row of a name that appears twice.
  for (int row = 0; row < NAMED_ENTITIES_COUNT; ++row) {
    const NamedEntity& entity = xt_named_entities[row];
    entityRows_.emplace(entity.name, row);
    // The table value is the character's byte in the row's code page.
    const char byte = static_cast<char>(entity.value);
    const char* codePage = row >= NAMED_ENTITIES_FIRST_LATIN2_ROW ? kCentral : kWestern;
    rowUtf8_[row] = taken(converter_->convertToUTF8(codePage, &byte, 1, 4));
    // `isBlank` lets a real blank entity through, since a blank is otherwise the converter's sign
    // of failure.
    internalByte(rowUtf8_[row], entity.value == ' ', rowInternal_[row]);
  }
  // The characters the internal bytes stand for, for text left in UTF-8.
  byteUtf8_.resize(256);
  // Byte 0 stays empty; "windows-1252" here names the internal encoding, so numeric references 1
  // to 255 in UTF-8 output follow it.
  for (int value = 1; value < 256; ++value) {
    const char byte = static_cast<char>(value);
    byteUtf8_[value] = taken(converter_->convertToUTF8("windows-1252", &byte, 1, 4));
  }
  // Most records are plain ASCII; when the internal encoding writes ASCII as
  // it is, their conversion can be skipped.
  std::string ascii;
  // Bytes 1 to 127 go through once; `asciiKept_` is true only if they come back identical.
  for (int value = 1; value < 0x80; ++value) ascii += static_cast<char>(value);
  asciiKept_ =
      taken(converter_->utf8ToWindows1252(ascii.data(), static_cast<int>(ascii.size()))) == ascii;
}

TextCleanserImp::~TextCleanserImp() = default;

// Succeeds only when the converter gives exactly one byte for the character.
bool TextCleanserImp::internalByte(const std::string& utf8Character, bool isBlank,
                                   std::string& out) {
  out.clear();
  if (utf8Character.empty()) return false;
  std::string converted = taken(
      converter_->utf8ToWindows1252(utf8Character.data(), static_cast<int>(utf8Character.size())));
  // The converter writes a blank for a character without a byte.
  if (converted.size() != 1 || (converted[0] == ' ' && !isBlank)) return false;
  out = converted;
  return true;
}

// Refuses 0, negatives, values above 0x10FFFF and surrogates.
bool TextCleanserImp::codePointBytes(long codePoint, bool utf8, std::string& out) {
  out.clear();
  if (codePoint <= 0 || codePoint > 0x10FFFF || U_IS_SURROGATE(codePoint)) return false;
  // In internal output a value below 256 is itself the byte, e.g. &#233; gives byte 0xE9.
  if (codePoint < 256) {
    if (utf8) {
      out = byteUtf8_[codePoint];
      return !out.empty();
    }
    out.assign(1, static_cast<char>(codePoint));
    return true;
  }
  uint8_t buffer[U8_MAX_LENGTH];
  int32_t length = 0;
  UBool error = false;
  // Writes one to four bytes; `error` is set only for a value UTF-8 cannot hold.
  U8_APPEND(buffer, length, U8_MAX_LENGTH, static_cast<UChar32>(codePoint), error);
  if (error) return false;
  const std::string character(reinterpret_cast<const char*>(buffer), length);
  if (utf8) {
    out = character;
    return true;
  }
  return internalByte(character, codePoint == ' ', out);
}

bool TextCleanserImp::decodeReference(const std::string& name, bool utf8, std::string& out) {
  // Only a lowercase 'x' marks hexadecimal; "#X41" goes to the decimal branch, where atol reads no
  // digits and gives 0, which is refused.
  if (name.size() >= 2 && name[0] == '#' && name[1] == 'x') {
    long value = 0;
    for (size_t i = 2; i < name.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(name[i]);
      // Digits give c-48 and letters toupper(c)-55, so "#x41" gives 4*16+1 = 65.
      value = value * 16 + (c <= 64 ? c - 48 : std::toupper(c) - 55);
    }
    return codePointBytes(value, utf8, out);
  }
  if (!name.empty() && name[0] == '#') {
    return codePointBytes(std::atol(name.c_str() + 1), utf8, out);
  }
  // Names are matched in exact case.
  const auto found = entityRows_.find(name);
  if (found == entityRows_.end()) return false;
  out = utf8 ? rowUtf8_[found->second] : rowInternal_[found->second];
  return !out.empty();
}

// Example: "<div class=a>" stores opening "<div class=a" and closing "</div>".
void TextCleanserImp::addManagedTag(const std::string& tag) {
  if (StringUtil::startsWithIgnoringCase(tag, "<?xml")) return;
  std::string opening = tag;
  // The trailing '>' is dropped so that keepManagedTags can accept ' ', '=' or '>' after the
  // stored opening.
  if (!opening.empty() && opening.back() == '>') opening.pop_back();
  // The closing takes the element name only, up to the first blank.
  std::string closing = opening.substr(0, opening.find(' '));
  if (!closing.empty()) closing.insert(1, "/");
  closing += '>';
  managedTags_.emplace(opening, closing);
}

// Set for every key, so even keys without '<' make stripping start with a line feed.
void TextCleanserImp::addManagedKey(const std::string& key) {
  hasKeys_ = true;
  if (key.empty() || key[0] != '<') return;
  std::string closing = key;
  closing.insert(1, "/");
  managedKeys_.emplace(key, closing);
}

namespace {

// No byte above 0x7F and no NUL, which would end the converted text.
bool isAsciiWithoutNul(const std::string& text) {
  // Every byte is folded in; a high bit or a NUL leaves a non-zero result.
  unsigned char outside = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    outside |= static_cast<unsigned char>((byte & 0x80) | (byte == 0 ? 0x80 : 0));
  }
  return outside == 0;
}

}  // namespace

int TextCleanserImp::clean(std::string& text, int, int encodingId, bool) {
  // Resolved on the first call only.
  static const int english = getLanguageIdFromName("english");
  // Managed tags win over managed keys; stripping runs only when neither is set.
  if (!managedTags_.empty()) {
    if (keepManagedTags(text, managedTags_, english, encodingId) < 0) return -1;
  } else if (!managedKeys_.empty()) {
    if (keepManagedKeys(text, managedKeys_, english) < 0) return -1;
  } else {
    if (hasKeys_) text.insert(0, 1, '\n');
    stripTags(text, english, encodingId);
  }

  int encoding = encodingId;
  // Only a known document encoding that differs from the internal one and is ISO 8859-2 or UTF-8
  // is converted; any other text keeps its bytes.
  if (encodingId != 0 && conversionEncoding_ != 0 && encodingId != conversionEncoding_ &&
      (encodingId == ENCODING_ISO_8859_2 || encodingId == ENCODING_UTF_8)) {
    // The converter takes int lengths, hence the INT_MAX bound on the shortcut.
    if (encodingId == ENCODING_UTF_8 && asciiKept_ && text.size() <= INT_MAX &&
        isAsciiWithoutNul(text)) {
      // The conversion would give the text back unchanged.
      if (!text.empty() && text[0] == ' ') text.erase(0, 1);
      // From here entity replacement writes internal bytes instead of UTF-8.
      encoding = conversionEncoding_;
    } else {
      try {
        const int length = static_cast<int>(text.size());
        std::unique_ptr<char[]> converted(
            encodingId == ENCODING_UTF_8
                ? converter_->utf8ToWindows1252(text.data(), length)
                : converter_->convertToWindows1252(getEncodingNameFromId(encodingId).c_str(),
                                                   text.data(), length));
        // The converter answers a failure with the empty text.
        if (length > 0 && converted[0] == '\0') {
          throw CException(kConversionProblem,
                           "cannot convert from " + getEncodingNameFromId(encodingId), __FILE__,
                           __LINE__);
        }
        const char* start = converted.get();
        if (*start == ' ') ++start;
        text.assign(start);
        encoding = conversionEncoding_;
      } catch (const CException& e) {
        callback_.reportMessage(CMessage(
            kConversionProblem, CMessage::MSG_INFORMATION,
            std::string("Problem during encoding conversion") + " (" + e.getMessage() + ")",
            "windows-1252"));
      }
    }
  }
  // References are replaced after conversion so that their bytes are not converted a second time.
  replaceHTMLEntities(text, encoding);
  return 0;
}

int TextCleanserImp::clean(const std::string& fileName, std::string& text, int language,
                           int encodingId) {
  try {
    // Any exception is only reported; the text then usually reads empty and the call returns -1.
    readFile(fileName, text, 0, true);
  } catch (...) {
    intakeDiagnostic(
        "Unknown exception in 'int TextCleanserImp::clean(const std::string& sFileName, "
        "std::string& sText, int language, int encodingId)'\n");
    intakeDiagnostic("FileName:  %s\n", fileName.c_str());
  }
  if (text.empty()) return -1;
  return clean(text, language, encodingId, isHtml_ext(getExtension(fileName.c_str())));
}

void TextCleanserImp::stripTags(std::string& text, int, int) {
  // Comments, blocks and tags all start at a '<'.
  if (text.find('<') == std::string::npos) return;
  // Comments; an unclosed one runs to the end.
  for (size_t from = 0;;) {
    const size_t open = text.find("<!--", from);
    if (open == std::string::npos) break;
    const size_t close = text.find("-->", open);
    if (close == std::string::npos) {
      text.erase(open);
      break;
    }
    text.erase(open, close + 3 - open);
    // The join may complete a new "<!--" that starts just before it.
    from = open >= 3 ? open - 3 : 0;
  }

  // Script and style blocks, opened in exact case, closed in any case; one
  // look at the tags' first letters tells whether any can start here.
  const bool blocks = hasTagStartingWith(text, blockInitials());
  for (const char* name : STRIP_TAGS_AND_BETWEEN_TAGS) {
    if (!blocks) break;
    const std::string opening = std::string("<") + name;
    const size_t nameLength = std::strlen(name);
    size_t from = 0;
    for (;;) {
      const size_t open = text.find(opening, from);
      if (open == std::string::npos) break;
      // The opening is found in exact case; the closing is the next "</" followed by the name in
      // any case.
      size_t close = text.find("</", open + 1);
      while (close != std::string::npos &&
             !StringUtil::startsWithIgnoringCase(std::string_view(text).substr(close + 2), name)) {
        close = text.find("</", close + 2);
      }
      // An unclosed block stays, and the search for that name stops.
      if (close == std::string::npos) break;
      // Example: "<script>x</script>" has open 0 and close 9, so end = 9+2+6+1 = 18, the whole
      // text.
      const size_t end = close + 2 + nameLength + 1;  // through the character after the name
      text.erase(open, end - open);
      // The text after `open` has moved left, so the search resumes at the same place.
      from = open;
    }
  }

  // Tags.
  std::string out;
  out.reserve(text.size());
  // The first '>' at or after the current '<' (npos: none left); found once
  // per tag so that many '<' without '>' stay linear.
  size_t nextClose = text.find('>');
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c != '<') {
      // Copy the run up to the next '<' at once.
      size_t stop = text.find('<', i);
      if (stop == std::string::npos) stop = text.size();
      out.append(text, i, stop - i);
      i = stop;
      continue;
    }
    // `nextClose` is searched again only once the scan has passed it.
    if (nextClose != std::string::npos && nextClose < i) nextClose = text.find('>', i);
    if (nextClose == std::string::npos || nextClose - i + 1 > kLongestTag) {
      out += c;
      ++i;
      continue;
    }
    const std::string_view tag = std::string_view(text).substr(i, nextClose - i + 1);
    // `i` moves past the tag before the replacement, so appendBreak skips from there.
    i = nextClose + 1;
    appendTagReplacement(tag, text, i, out);
  }
  text.swap(out);
}

int TextCleanserImp::keepManagedTags(std::string& text, std::map<std::string, std::string>& tags,
                                     int, int) {
  std::string kept;
  size_t i = text.find('<');
  while (i != std::string::npos) {
    size_t next = i + 1;
    // Closing tags are skipped; among the stored openings, the first in map order that matches
    // wins.
    if (next < text.size() && text[next] != '/') {
      for (const auto& tag : tags) {
        const std::string& opening = tag.first;
        const size_t after = i + opening.size();
        if (text.compare(i, opening.size(), opening) != 0 || after >= text.size()) continue;
        const char c = text[after];
        // The opening must be followed by ' ', '=' or '>', so "<div" does not match "<divx".
        if (c != ' ' && c != '=' && c != '>') continue;
        const size_t openEnd = text.find('>', i);
        if (openEnd == std::string::npos) return -1;
        // The first closing after the opening's '>' ends the element, so an inner element of the
        // same name ends it early.
        const size_t close = text.find(tag.second, openEnd + 1);
        if (close == std::string::npos) {
          intakeDiagnostic("Can't find end of tag: %s\n", tag.second.c_str());
          return -1;
        }
        kept.append(text, openEnd + 1, close - openEnd - 1);
        kept += kManagedAfter;
        // The scan resumes at the closing tag, which begins "</" and is skipped.
        next = close;
        break;
      }
    }
    i = text.find('<', next);
  }

  // Tags inside the kept contents become brackets.
  std::string out;
  out.reserve(kept.size());
  for (size_t k = 0; k < kept.size(); ++k) {
    if (kept[k] != '<') {
      out += kept[k];
      continue;
    }
    const size_t close = kept.find('>', k);
    if (close == std::string::npos) continue;  // a lone '<' is dropped
    // Opening and closing tags inside map to the table's third and fourth entries.
    out += (k + 1 < kept.size() && kept[k + 1] == '/') ? western_europe_managed_tag_replace[3]
                                                       : western_europe_managed_tag_replace[2];
    k = close;
  }
  // Nothing kept: the document is skipped with its text as it was.
  if (out.empty()) return -1;
  text.swap(out);
  return 0;
}

int TextCleanserImp::keepManagedKeys(std::string& text, std::map<std::string, std::string>& keys,
                                     int) {
  // The leading line feed tells an empty result apart: size 1 below means nothing was kept.
  std::string out = "\n";
  size_t i = text.find('<');
  while (i != std::string::npos) {
    size_t next = i + 1;
    if (next < text.size() && text[next] != '/') {
      for (const auto& key : keys) {
        // A key matches as a prefix only, with no check of the next character.
        if (text.compare(i, key.first.size(), key.first) != 0) continue;
        const size_t close = text.find(key.second, i);
        if (close == std::string::npos) {
          intakeDiagnostic("Can't find end of tag: %s\n", key.second.c_str());
          return -1;
        }
        // The whole element, both tags included, is kept and followed by "\r\n".
        const size_t end = close + key.second.size();
        out.append(text, i, end - i);
        out += "\r\n";
        next = end;
        break;
      }
    }
    i = text.find('<', next);
  }
  if (out.size() == 1) return -1;
  text.swap(out);
  return 0;
}

void TextCleanserImp::replaceHTMLEntities(std::string& text, int encodingId) {
  if (text.find('&') == std::string::npos) return;
  const bool utf8 = encodingId == ENCODING_UTF_8;
  std::string out;
  out.reserve(text.size());
  std::string name;
  std::string decoded;
  size_t i = 0;
  while (i < text.size()) {
    const size_t amp = text.find('&', i);
    if (amp == std::string::npos) break;
    out.append(text, i, amp - i);
    // A doubly escaped reference is decoded once.
    const size_t nameStart = text.compare(amp, 5, "&amp;") == 0 ? amp + 5 : amp + 1;
    size_t nameEnd = text.find_first_not_of(kReferenceCharacters, nameStart);
    // A name that runs to the end or exceeds eight characters leaves '&' and resumes after it;
    // "&amp;verylongname;" thus becomes "&verylongname;".
    if (nameEnd == std::string::npos || nameEnd - nameStart > kLongestReferenceName) {
      out += '&';
      i = nameStart;
      continue;
    }
    name.assign(text, nameStart, nameEnd - nameStart);
    if (decodeReference(name, utf8, decoded)) {
      out += decoded;
    } else {
      out += '&';
      out += name;
    }
    // A ';' ending the name is dropped whether or not it decoded, so "&foo;" becomes "&foo"; any
    // other ending character is copied.
    if (text[nameEnd] != ';') out += text[nameEnd];
    i = nameEnd + 1;
  }
  // Copies the text after the last reference.
  if (i < text.size()) out.append(text, i, std::string::npos);
  text.swap(out);
}

void TextCleanserImp::replaceXMLSpecialCharacters(std::string& text) {
  static const struct {
    const char* escape;
    char character;
  } kEscapes[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '&') {
      out += text[i++];
      continue;
    }
    bool replaced = false;
    // Escapes are matched in exact case; an '&' matching none is copied as one byte.
    for (const auto& e : kEscapes) {
      const size_t n = std::strlen(e.escape);
      if (text.compare(i, n, e.escape) == 0) {
        out += e.character;
        i += n;
        replaced = true;
        break;
      }
    }
    if (!replaced) out += text[i++];
  }
  text.swap(out);
}

}  // namespace PEMB
