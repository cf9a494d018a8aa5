#include "platform/morvext/ParametersFile.h"

#include <sys/stat.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <cstdio>
#include <utility>

#include "common/FileUtil.h"

namespace morvext {
namespace {

// This is XML 1.0's Char production: tab, LF, CR and every code point except the other controls,
// the surrogates and U+FFFE/U+FFFF.
bool IsXmlCharacter(int32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Empty when `text` can be an XML attribute value, else why not.
std::string XmlTextProblem(const std::string& text) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const int64_t length = static_cast<int64_t>(text.size());
  for (int64_t i = 0; i < length;) {
    const int64_t start = i;
    UChar32 c = 0;
    // U8_NEXT advances i past one code point and sets c negative for an ill-formed sequence, so
    // `start` is the offending byte; e.g. "a\xFFb" reports byte 1.
    U8_NEXT(bytes, i, length, c);
    if (c < 0) return "is not valid UTF-8 (byte " + std::to_string(start) + ")";
    if (!IsXmlCharacter(c)) {
      char code[16];
      // The code is padded to at least four hex digits, so a NUL reads U+0000. The largest code
      // point needs eight characters, which fit the buffer.
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
      return std::string("holds ") + code + ", which XML cannot carry (byte " +
             std::to_string(start) + ")";
    }
  }
  return std::string();
}

// The value of a "name=value" line with its escapes resolved.
bool Unescape(const std::string& text, std::string& value, std::string& problem) {
  value.clear();
  value.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      value += text[i];
      continue;
    }
    // A backslash needs a following character, so a value whose last character is a lone backslash
    // fails.
    if (++i == text.size()) {
      problem = "a backslash ends the line";
      return false;
    }
    switch (text[i]) {
      case 'n':
        value += '\n';
        break;
      case 'r':
        value += '\r';
        break;
      case 't':
        value += '\t';
        break;
      case '\\':
        value += '\\';
        break;
      default:
        problem = std::string("unknown escape \"\\") + text[i] + "\"";
        return false;
    }
  }
  return true;
}

bool IsBlank(const std::string& line) { return line.find_first_not_of(" \t") == std::string::npos; }

// Attribute text: besides the markup characters, the three whitespace
// characters go as character references, since a parser normalises literal
// ones to blanks. A serialiser of an XML library escapes only the markup.
void AppendAttribute(std::string& out, const std::string& text) {
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\n':
        out += "&#10;";
        break;
      case '\r':
        out += "&#13;";
        break;
      case '\t':
        out += "&#9;";
        break;
      default:
        out += c;
        break;
    }
  }
}

// kTooLarge is kept apart from kUnreadable so that error messages can name the bound.
enum class FileRead { kDone, kUnreadable, kTooLarge };
using BoundedReader = std::function<FileRead(const std::string& path, std::string& content)>;

// kPastTheBound repeats this figure in text, so the two must change together.
constexpr size_t kMaxParametersBytes = size_t{64} << 20;
constexpr char kPastTheBound[] = " takes the parameters past 64 MiB";

// The bytes of the regular file `path` when there are at most `limit`
// (openRegularFile: a FIFO or device is not read).
FileRead ReadBounded(const std::string& path, size_t limit, std::string& content) {
  const ScopedDescriptor file(openRegularFile(path));
  struct stat info;
  if (file.get() < 0 || ::fstat(file.get(), &info) != 0) return FileRead::kUnreadable;
  // An oversized file is refused before any of its bytes are read.
  if (static_cast<uintmax_t>(info.st_size) > limit) return FileRead::kTooLarge;
  std::string bytes;
  // One byte past the limit tells a file that grew since the fstat.
  if (!readOpenFile(file.get(), bytes, limit + 1)) return FileRead::kUnreadable;
  if (bytes.size() > limit) return FileRead::kTooLarge;
  content = std::move(bytes);
  return FileRead::kDone;
}

bool Parse(const std::string& text, const std::string& folder, const BoundedReader& read,
           std::vector<Parameter>& parameters, std::string& error) {
  parameters.clear();
  size_t lineNumber = 0;
  // Lines split on LF, and a trailing CR is dropped, so CRLF text parses the same way. A final
  // line without LF is still read. A line is a comment only when # is its first character, so "
  // #x" is parsed as a parameter.
  for (size_t start = 0; start < text.size();) {
    ++lineNumber;
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (IsBlank(line) || line[0] == '#') continue;

    const std::string where = "line " + std::to_string(lineNumber) + ": ";
    // The first = or < splits the line, so a name can hold neither but a value can: "a=b=c" gives
    // name a and value "b=c". Nothing is trimmed, so "a = b" gives name "a " and value " b".
    const size_t split = line.find_first_of("=<");
    if (split == std::string::npos) {
      error = where + "no \"=\" or \"<\" after the name";
      return false;
    }
    if (split == 0) {
      error = where + "the name is empty";
      return false;
    }
    Parameter parameter;
    parameter.name = line.substr(0, split);
    std::string problem = XmlTextProblem(parameter.name);
    if (!problem.empty()) {
      error = where + "the name " + problem;
      return false;
    }
    const std::string rest = line.substr(split + 1);
    if (line[split] == '=') {
      if (!Unescape(rest, parameter.value, problem)) {
        error = where + problem;
        return false;
      }
      problem = XmlTextProblem(parameter.value);
      if (!problem.empty()) {
        error = where + "the value " + problem;
        return false;
      }
    } else {
      if (rest.empty()) {
        error = where + "no file after \"<\"";
        return false;
      }
      std::string path = rest;
      // A relative file name is resolved against `folder`; e.g. folder "/etc" with "v.txt" gives
      // "/etc/v.txt", and folder "/" gives "/v.txt".
      if (rest[0] != '/' && !folder.empty()) {
        path = folder.back() == '/' ? folder + rest : folder + "/" + rest;
      }
      // File contents are taken raw, with no escape processing, but they still pass the XML check
      // below.
      const FileRead got = read(path, parameter.value);
      if (got != FileRead::kDone) {
        error = where + (got == FileRead::kTooLarge ? "the file " + path + kPastTheBound
                                                    : "cannot read the file " + path);
        return false;
      }
      problem = XmlTextProblem(parameter.value);
      if (!problem.empty()) {
        error = where + "the file " + path + " " + problem;
        return false;
      }
    }
    parameters.push_back(std::move(parameter));
  }
  return true;
}

}  // namespace

bool ParseParameters(const std::string& text, const std::string& folder,
                     const ValueFileReader& read, std::vector<Parameter>& parameters,
                     std::string& error) {
  // The caller's reader reports only success or failure, so any failure shows as unreadable and no
  // size bound applies.
  return Parse(
      text, folder,
      [&read](const std::string& path, std::string& content) {
        return read(path, content) ? FileRead::kDone : FileRead::kUnreadable;
      },
      parameters, error);
}

bool ReadParametersFile(const std::string& path, std::vector<Parameter>& parameters,
                        std::string& error) {
  std::string text;
  const FileRead got = ReadBounded(path, kMaxParametersBytes, text);
  if (got != FileRead::kDone) {
    error = got == FileRead::kTooLarge ? path + kPastTheBound : "cannot read " + path;
    return false;
  }
  // Derives the parameters file's folder; e.g. "/a/b.txt" gives "/a", "/b.txt" gives "/" (a slash
  // at 0 keeps one character), and "b.txt" gives ".".
  const size_t slash = path.rfind('/');
  const std::string folder =
      slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
  // The value files share what the parameters file left of the bound.
  size_t left = kMaxParametersBytes - text.size();
  // `left` shrinks by each value file read; e.g. a 10 MiB parameters file leaves 54 MiB, and after
  // a 50 MiB value file any later file over 4 MiB is refused. A failed read leaves `left`
  // unchanged.
  return Parse(
      text, folder,
      [&left](const std::string& valuePath, std::string& content) {
        const FileRead read = ReadBounded(valuePath, left, content);
        if (read == FileRead::kDone) left -= content.size();
        return read;
      },
      parameters, error);
}

// Records are written in order, with no whitespace between elements; e.g. name a and value "x<y"
// give <Parameters><Parameter name="a" value="x&lt;y"/></Parameters>. Characters are not checked
// here, only escaped.
std::string ParametersXml(const std::vector<Parameter>& parameters) {
  std::string xml = "<Parameters>";
  for (const Parameter& parameter : parameters) {
    xml += "<Parameter name=\"";
    AppendAttribute(xml, parameter.name);
    xml += "\" value=\"";
    AppendAttribute(xml, parameter.value);
    xml += "\"/>";
  }
  xml += "</Parameters>";
  return xml;
}

}  // namespace morvext
