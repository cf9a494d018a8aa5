/*
 * Rewrites a structured document into one flat line of words. A line is checked as a key when its
 * first 40 bytes reach the tag end character before another line end, and the text before that
 * character is compared with the key records built by `initialize`. `analyze` copies the caller's
 * text and runs `UStrucFiches`, which wraps each defined key as "{{tag}}" and wraps each unknown
 * key's text in "{{...}}". When some key has a separator, phase 1 or phase 2 then treats the field
 * values; after that every braced region is blanked and blank runs are collapsed. Items from phase
 * 1 pass through `UStrucFSA` into the item map, which only grows.
 */
#include "Extractor/src/dvmResource/UStruc.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "common/FileUtil.h"
#include "common/StringUtil.h"
#include "common/UAlphab.h"

namespace PEMB {

namespace {

const char kCR = '\r';
const char kLF = '\n';
// Ends a text in the caller's buffer; `analyze` writes it again after the result.
const unsigned char kEndMarker = 0xFF;
// Ends a separator field's value scan, as the end marker does.
const unsigned char kSecondMarker = 0xFE;
// The split text may not come closer than this to the work size.
const std::size_t kWorkReserve = 12;
// Bytes of one separator item gathered before further characters are dropped.
const std::size_t kMaxItemLength = 1024;
// Non-Japanese items are cut to this many bytes before they are counted.
const std::size_t kMaxItemKept = 256;
// Items with more words than this are cut at the 57th blank counted from their start.
const int kMaxItemWords = 56;
// `readNumber` returns 0 at or above this value, so its result always fits an int.
const int kNumberLimit = 1000000;

// Only the space counts, so tabs are neither collapsed nor used as word breaks.
bool isBlank(char c) { return c == ' '; }

// 1.32 x length, plus 512 when 0.32 x length is below 512, in integers so
// that no rounding or overflow decides the limit.
std::size_t workSizeFor(std::size_t length) {
  // Example: length 1234 gives 12 x 32 + 34 x 32 / 100 = 384 + 10 = 394 extra, so the size is
  // 1628; 1234 is below 1600, so the result is 2140.
  const std::size_t extra = length / 100 * 32 + (length % 100) * 32 / 100;
  std::size_t size = length + extra;
  if (length < 1600) size += 512;  // 0.32 x length < 512
  return size;
}

// The decimal number at `text`, or 0 when it reaches the limit.
int readNumber(const std::string& text, std::size_t pos) {
  // The check after each digit keeps the accumulator far from overflow; "999999" gives 999999,
  // "1000000" gives 0, and no digit at `pos` gives 0.
  long value = 0;
  while (pos < text.size() && xt::StringUtil::isDigit(text[pos])) {
    value = value * 10 + (text[pos] - '0');
    if (value >= kNumberLimit) return 0;
    ++pos;
  }
  return static_cast<int>(value);
}

}  // namespace

// These are the same defaults that `initialize` restores: ':' ends tags, no key has a separator,
// and no field has been found.
UStruc::UStruc()
    : language_(LANG_ALL),
      phase_(0),
      tagEndChar_(':'),
      separatorKeys_(false),
      alphab_(UAlphabFactory::getAlphab()),
      foundField_(-1) {}

// Each line is split at every tab. Three fields with a one-character middle field, or exactly two
// fields, give a text and a count. Lines with an empty text or count are skipped, as are counts
// that do not start with a number, are negative, or exceed INT_MAX. Repeated texts add their
// counts, and these items have no key.
UStruc::UStruc(const std::string& path) : UStruc() {
  std::vector<std::string> lines;
  readLineFile(path, lines, false);
  for (const std::string& line : lines) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
      const std::size_t tab = line.find('\t', start);
      fields.push_back(
          line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    const std::string* countText = nullptr;
    if (fields.size() == 3 && fields[1].size() == 1) {
      countText = &fields[2];
    } else if (fields.size() == 2) {
      countText = &fields[1];
    }
    if (countText == nullptr || fields[0].empty() || countText->empty()) continue;
    char* end = nullptr;
    const long count = std::strtol(countText->c_str(), &end, 10);
    // strtol stops at the first non-digit, so "12x" counts as 12.
    if (end == countText->c_str() || count < 0 || count > INT_MAX) continue;
    items_[fields[0]].count += static_cast<unsigned>(count);
  }
}

int UStruc::initialize(eLang language, std::vector<std::string>& keyDefinitions, int phase,
                       const std::set<std::string>& knownTypeNames) {
  keys_.clear();
  language_ = language;
  phase_ = phase;
  tagEndChar_ = ':';
  separatorKeys_ = false;

  // Each definition is scanned once. An unescaped ':' ends the tag gathered so far, and "\:" adds
  // a literal ':' to the tag.
  for (const std::string& definition : keyDefinitions) {
    std::string gathered;
    auto key = std::make_shared<StructKey>();
    bool haveKey = false;
    bool hasSeparator = false;
    bool closedTag = false;
    for (std::size_t p = 0; p < definition.size(); ++p) {
      const char c = definition[p];
      if (c == '\\' && p + 1 < definition.size() && definition[p + 1] == ':') {
        gathered += ':';
        ++p;
        continue;
      }
      if (c != ':') {
        gathered += c;
        continue;
      }
      // A later ':' redefines the tag with the longer text; what it does not
      // redefine (separator, type, number, end tag) stays from before.
      haveKey = true;
      key->tag = gathered;
      key->tagLength = static_cast<int>(gathered.size());
      // A '>' just before ':' marks an angle tag. "<TITLE>" keeps tagLength 6, because its '>' is
      // matched as the end character, and gets endTag "</TITLE>".
      if (p > 0 && definition[p - 1] == '>' && !gathered.empty()) {
        closedTag = true;
        --key->tagLength;
        key->endTag = "</" + gathered.substr(1);
      }
      if (p + 1 < definition.size()) {
        key->separator = definition[p + 1];
        hasSeparator = true;
        if (p + 2 < definition.size()) {
          // Example "KEYWORDS:;Keyword2" with "Keyword2" unknown: separator ';', type "Keyword",
          // number 2. A known "Keyword2" stays whole, and the number is then 0.
          std::string type = definition.substr(p + 2);
          while (!type.empty() && xt::StringUtil::isDigit(type.back()) &&
                 knownTypeNames.count(type) == 0) {
            type.pop_back();
          }
          const std::size_t numberPos = p + 2 + type.size();
          if (numberPos < definition.size() && xt::StringUtil::isDigit(definition[numberPos])) {
            key->number = readNumber(definition, numberPos);
          }
          key->type = type;
        }
      }
    }
    // An empty tag would match every line that starts with the end character.
    if (!haveKey || key->tagLength <= 0) continue;
    // A single angle key switches the whole analyser to '>', so from then on every key is looked
    // for before a '>'.
    if (closedTag) tagEndChar_ = '>';
    if (hasSeparator) separatorKeys_ = true;
    keys_.push_back(key);
  }
  return 0;
}

void UStruc::getTypes(std::vector<std::string>& keyDefinitions, std::vector<std::string>& typeNames,
                      const std::set<std::string>& knownTypeNames) {
  for (const std::string& definition : keyDefinitions) {
    for (std::size_t p = 0; p < definition.size(); ++p) {
      // Every ':' with at least two bytes after it declares a type starting two bytes past it,
      // escaped or not. A definition with several such ':' therefore yields several names.
      if (definition[p] != ':' || p + 2 >= definition.size()) continue;
      std::string candidate = definition.substr(p + 2);
      bool appended = false;
      // Trailing digits are stripped one by one until the text is a known name. A name made only
      // of digits disappears and is not appended.
      while (!candidate.empty() && xt::StringUtil::isDigit(candidate.back())) {
        if (knownTypeNames.count(candidate) != 0) {
          typeNames.push_back(candidate);
          appended = true;
          break;
        }
        candidate.pop_back();
      }
      if (!appended && !candidate.empty()) typeNames.push_back(candidate);
    }
  }
}

// Each byte is folded through the alphabet's MajusEnMinus; both ranges must hold `n` bytes.
bool UStruc::equalsIgnoringCase(const char* a, const char* b, std::size_t n) const {
  for (std::size_t i = 0; i < n; ++i) {
    if (alphab_->MajusEnMinus(a[i]) != alphab_->MajusEnMinus(b[i])) return false;
  }
  return true;
}

bool UStruc::analyze(char* text, std::size_t* length, std::size_t textLength,
                     std::size_t capacity) {
  foundField_ = -1;
  // The reset comes first, so a rejected call also reports -1.
  if (keys_.empty() || text == nullptr || length == nullptr || capacity == 0) return false;

  // The text ends at its first marker; the marker itself must lie inside the
  // caller's buffer.
  const std::size_t scanLimit = std::min(textLength, capacity - 1);
  const void* marker = std::memchr(text, kEndMarker, scanLimit + 1);
  std::size_t end;
  if (marker != nullptr) {
    end = static_cast<std::size_t>(static_cast<const char*>(marker) - text);
  } else if (textLength < capacity) {
    end = textLength;
  } else {
    return false;
  }

  // Every step works on copies, so a failure leaves the caller's text as it was.
  std::string source(text, end);
  if (tagEndChar_ == '>') {
    // A tag that follows a blank starts a line of its own.
    for (std::size_t i = 1; i < source.size(); ++i) {
      // The tab or space becomes a CR, so `UStrucFiches` treats the tag as a line start.
      if (source[i] == '<' && (source[i - 1] == ' ' || source[i - 1] == '\t')) source[i - 1] = kCR;
    }
  }

  std::string work;
  // The work size comes from `textLength`, not from where the marker was found.
  if (!UStrucFiches(source, work, workSizeFor(textLength))) return false;

  if (separatorKeys_) {
    if (phase_ == 1) {
      UStrucFichesSeparator(work);
    } else if (phase_ == 2) {
      UStrucFichesSeparatorSupPoint(work);
    }
  }

  // Blank the regions between "{{" and "}}", braces included.
  bool inRegion = false;
  for (std::size_t i = 0; i < work.size(); ++i) {
    // `pair` guards the look-ahead at the last byte. A region still open at the end blanks
    // everything up to the end.
    const bool pair = i + 1 < work.size();
    if (!inRegion) {
      if (pair && work[i] == '{' && work[i + 1] == '{') {
        inRegion = true;
        work[i] = ' ';
        work[++i] = ' ';
      }
      continue;
    }
    if (pair && work[i] == '}' && work[i + 1] == '}') {
      inRegion = false;
      work[i] = ' ';
      work[++i] = ' ';
      continue;
    }
    work[i] = ' ';
  }

  std::string result;
  result.reserve(work.size());
  for (std::size_t i = 0; i < work.size(); ++i) {
    // From a run of spaces only the last is copied; one leading or trailing space can stay.
    if (isBlank(work[i]) && i + 1 < work.size() && isBlank(work[i + 1])) continue;
    result += work[i];
  }

  // The caller's buffer is written only after the result and its marker are known to fit.
  if (result.size() + 1 > capacity) return false;
  std::memcpy(text, result.data(), result.size());
  text[result.size()] = static_cast<char>(kEndMarker);
  *length = result.size();
  return true;
}

bool UStruc::UStrucFiches(std::string& text, std::string& work, std::size_t workSize) {
  const std::size_t n = text.size();

  // Of a run of line ends only the last stays one; the others become ';'.
  for (std::size_t i = 0; i + 1 < n; ++i) {
    // Example: "\r\r\rX" becomes ";;\rX".
    if (text[i] == kCR && text[i + 1] == kCR) text[i] = ';';
  }
  if (n > 0 && text[n - 1] == kCR) text[n - 1] = ' ';

  if (tagEndChar_ == '>') {
    // Inside the first element of each tag key, inner tags are blanked.
    auto findIgnoringCase = [&](const std::string& needle) -> std::size_t {
      if (needle.empty() || needle.size() > n) return std::string::npos;
      for (std::size_t i = 0; i + needle.size() <= n; ++i) {
        if (equalsIgnoringCase(text.data() + i, needle.data(), needle.size())) return i;
      }
      return std::string::npos;
    };
    for (const auto& key : keys_) {
      if (key->endTag.empty()) continue;
      const std::size_t start = findIgnoringCase(key->tag);
      const std::size_t stop = findIgnoringCase(key->endTag);
      if (start == std::string::npos || stop == std::string::npos) continue;
      for (std::size_t i = start + key->tag.size(); i < stop; ++i) {
        if (text[i] != '<') continue;
        std::size_t close = i + 1;
        while (close < stop && text[close] != '>') ++close;
        // A '<' with no '>' before the end tag is blanked on its own.
        if (close >= stop) {
          text[i] = ' ';
          continue;
        }
        std::fill(text.begin() + i, text.begin() + close + 1, ' ');
        i = close;
      }
    }
  }

  // With a workSize of 12 or less, no output is allowed, so any non-empty text fails. Every `put`
  // failure fails the whole split.
  const std::size_t maxOut = workSize > kWorkReserve ? workSize - kWorkReserve : 0;
  work.clear();
  work.reserve(std::min(maxOut, n + n / 8 + 16));
  auto put = [&](const char* bytes, std::size_t count) {
    if (work.size() + count > maxOut) return false;
    work.append(bytes, count);
    return true;
  };

  bool regionOpen = false;
  std::size_t i = 0;
  while (i < n) {
    // Each byte is copied before it is inspected, so the CR that starts a line stays in the work
    // text.
    const char c = text[i++];
    if (!put(&c, 1)) return false;
    if (c != kCR) continue;

    // A key candidate: up to the end character among the next 40 bytes of
    // the line.
    const std::size_t stop = std::min(n, i + 40);
    std::size_t j = i;
    bool candidate = false;
    for (; j < stop; ++j) {
      const char ch = text[j];
      // A line end or end marker before the end character means the line has no key.
      if (ch == kCR || static_cast<unsigned char>(ch) == kEndMarker) break;
      if (ch == tagEndChar_) {
        candidate = true;
        break;
      }
    }
    if (!candidate) continue;

    // The candidate excludes the end character and must equal a key's tagLength. For example,
    // "\rTITLE:" matches tag "TITLE" (5), compared without regard to case.
    const std::size_t candidateLength = j - i;
    bool known = false;
    for (const auto& key : keys_) {
      if (static_cast<std::size_t>(key->tagLength) == candidateLength &&
          equalsIgnoringCase(text.data() + i, key->tag.data(), candidateLength)) {
        known = true;
        break;
      }
    }
    if (known) {
      // A region left open by an unknown line ends at this key's "}}".
      const std::size_t tagBytes = tagEndChar_ == '>' ? candidateLength + 1 : candidateLength;
      if (!put("\r{{", 3) || !put(text.data() + i, tagBytes) || !put("}}", 2)) return false;
      i += tagBytes;
      regionOpen = false;
      foundField_ = 0;
    } else {
      // An unknown key closes any open region and opens one right after its CR. Its text up to the
      // next known key's "}}" is blanked later.
      if (regionOpen && !put("}}", 2)) return false;
      if (!put("{{", 2)) return false;
      regionOpen = true;
    }
  }
  if (regionOpen && !put("}}", 2)) return false;
  // Room for the end marker.
  if (work.size() + 1 > maxOut) return false;

  // Line ends become blanks only after all CR-based splitting is done.
  for (char& c : work) {
    if (c == kLF || c == kCR) c = ' ';
  }
  return true;
}

void UStruc::UStrucFichesSeparator(std::string& work) {
  const std::size_t n = work.size();
  std::size_t i = 0;
  while (i < n) {
    if (work[i] != '{') {
      ++i;
      continue;
    }
    // Keys whose separator is '.' are skipped. The first remaining key whose tag sits exactly
    // between "{{" and "}}", compared case-sensitively, wins.
    std::size_t keyIndex = keys_.size();
    for (std::size_t k = 0; k < keys_.size(); ++k) {
      const StructKey& key = *keys_[k];
      if (key.separator == '.') continue;
      const std::size_t tagLength = static_cast<std::size_t>(key.tagLength);
      if (i + 2 + tagLength < n &&
          std::memcmp(work.data() + i + 2, key.tag.data(), tagLength) == 0 &&
          work[i + 2 + tagLength] == '}') {
        keyIndex = k;
        break;
      }
    }
    if (keyIndex == keys_.size()) {
      ++i;
      continue;
    }

    const StructKey& key = *keys_[keyIndex];
    std::size_t q = i + 2 + static_cast<std::size_t>(key.tagLength) + 2;  // past "}}"
    if (q < n && work[q] == ':') ++q;
    std::string item;
    // Value bytes move into `item` and are blanked in the work text. The separator, '<', '|' or
    // '}' closes an item, and '{', 0xFE or 0xFF ends the field. Example with ';':
    // "{{KEYWORDS}}:a;b c{{" gives the items "a" and "b c".
    for (; q < n; ++q) {
      const char c = work[q];
      const unsigned char byte = static_cast<unsigned char>(c);
      if (c == '{' || byte == kSecondMarker || byte == kEndMarker) break;
      if (c == key.separator || c == kLF || c == kCR || c == '<' || c == '|' || c == '}') {
        UStrucFSA(item.data(), item.size(), keyIndex);
        item.clear();
        continue;
      }
      // A '.' becomes a blank in the item but stays in the work text.
      if (c == '.') {
        if (item.size() < kMaxItemLength) item += ' ';
        continue;
      }
      if (item.size() < kMaxItemLength) item += c;
      work[q] = ' ';
    }
    // The last item is always passed, even when empty; `UStrucFSA` drops empty items.
    UStrucFSA(item.data(), item.size(), keyIndex);
    // Resume at the byte that ended the field (a '{' is examined again).
    i = q > i ? q : i + 1;
  }
}

void UStruc::UStrucFichesSeparatorSupPoint(std::string& work) {
  const std::size_t n = work.size();
  std::size_t i = 0;
  while (i < n) {
    if (work[i] != '{') {
      ++i;
      continue;
    }
    // Unlike phase 1, the value stays in place and only its punctuation is blanked. The tag is
    // compared without regard to case, and the closing braces are not checked.
    const StructKey* match = nullptr;
    for (const auto& key : keys_) {
      if (key->separator == '.') continue;
      const std::size_t tagLength = static_cast<std::size_t>(key->tagLength);
      if (i + 2 + tagLength <= n &&
          equalsIgnoringCase(work.data() + i + 2, key->tag.data(), tagLength)) {
        match = key.get();
        break;
      }
    }
    if (match == nullptr) {
      ++i;
      continue;
    }
    // "{{", the tag, "}}" and ':' come before the value.
    std::size_t q = i + static_cast<std::size_t>(match->tagLength) + 5;
    for (; q < n; ++q) {
      const char c = work[q];
      if (c == '{' || static_cast<unsigned char>(c) >= kSecondMarker) break;
      if (c == '(' || c == ')' || c == ',' || c == '-' || c == '.') work[q] = ' ';
    }
    i = q > i ? q : i + 1;
  }
}

void UStruc::UStrucFSA(const char* item, std::size_t itemLength, std::size_t keyIndex) {
  std::string text(item, itemLength);
  // Japanese items are counted as given, with only empty ones dropped; all other items are
  // normalised first.
  if (language_ != LANG_JAPANESE) {
    if (text.empty()) return;
    if (text.size() > kMaxItemKept) text.resize(kMaxItemKept);
    if (text[0] == '/') return;
    for (std::size_t i = 1; i < text.size(); ++i) {
      // A '.' or '-' right after a blank is blanked, so "a -b" becomes "a  b".
      if ((text[i] == '.' || text[i] == '-') && text[i - 1] == ' ') text[i] = ' ';
    }

    int words = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (!isBlank(text[i]) && (i == 0 || isBlank(text[i - 1]))) ++words;
    }
    if (words == 0) return;
    if (words > kMaxItemWords) {
      int blanks = 0;
      for (std::size_t i = 0; i < text.size(); ++i) {
        if (isBlank(text[i]) && ++blanks == kMaxItemWords + 1) {
          text.resize(i);
          break;
        }
      }
    }

    while (text.size() > 2 && !alphab_->EstAlphaNum(text.back())) text.pop_back();
    // Parentheses and commas become blanks only when the text ends with an alphanumeric byte.
    if (!text.empty() && alphab_->EstAlphaNum(text.back())) {
      for (char& c : text) {
        if (c == '(' || c == ')' || c == ',') c = ' ';
      }
    }
    if (text.size() == 2 && !alphab_->EstAlphaNum(text[0])) return;

    // After lower-casing, words are rejoined with single blanks and outer blanks are dropped: " A
    // b " becomes "a b".
    alphab_->sMajusEnMinus(text);
    std::string joined;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (isBlank(text[i])) continue;
      if (!joined.empty() && isBlank(text[i - 1])) joined += ' ';
      joined += text[i];
    }
    text.swap(joined);
  }
  // An item made only of blanks is empty after joining and is not counted.
  if (text.empty()) return;

  structTermInfo& info = items_[text];
  // Only a fresh entry takes the key, so the first key that produced an item stays with it. Items
  // read from a term-info file with a positive count keep a null key.
  if (info.count == 0 && !info.key && keyIndex < keys_.size()) info.key = keys_[keyIndex];
  ++info.count;
}

}  // namespace PEMB
