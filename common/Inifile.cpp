/*
 * Reads INI-style settings files into Section objects of name/value pairs and answers lookups over
 * them. Each reader opens a first implicit section, adopts it into the owning Inifile whenever a
 * header begins a new one, and adopts the last one at end of file. Every section lives in owned_,
 * is indexed by name in the multimap, and in file order in the list only for loadFile. Lookups and
 * prefix_iter walk that multimap, so a name shared by several sections answers with the one read
 * first.
 */
#include "common/Inifile.h"

#include <iostream>

#include "common/StringUtil.h"
#include "common/Tokenizer.h"
#include "common/XMLCharData.h"

namespace {

// Held by the unique_ptr in read, so the file is closed on every return, early errors included.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

void ReportLineError(const char* path, const char* what, long lineNumber) {
  std::cerr << path << what << lineNumber << '\n' << std::flush;
}

}  // namespace

Section::Section(const char* name) : name_(xt::StringUtil::orEmpty(name)) {}

Section::Section(const std::string& name) : name_(name) {}

void Section::init(const char* name) {
  name_ = xt::StringUtil::orEmpty(name);
  values_.clear();
}

// A name shorter than the prefix compares unequal; an empty prefix matches every section.
bool Section::isNameStartWith(const std::string& prefix) const {
  return name_.compare(0, prefix.size(), prefix) == 0;
}

int Section::addNameValue(const std::string& name, const std::string& value) {
  values_.emplace(name, value);  // no-op when the name is present
  return 0;
}

const char* Section::getValue(const char* name) const {
  // A null name finds nothing rather than building a std::string from null.
  if (name == nullptr) return nullptr;
  const auto it = values_.find(name);
  return it == values_.end() ? nullptr : it->second.c_str();
}

void Section::toXml(std::ostream& out) const {
  out << "<section name=\"" << name_ << "\">";
  std::string escaped;
  for (const auto& [name, value] : values_) {
    // The buffer is reused across pairs.
    DV::XML::toCharData(escaped, value.c_str(), 0);
    out << "<param name=\"" << name << "\">" << escaped << "</param>";
  }
  out << "</section>";
}

Inifile::~Inifile() = default;

// A null prefix becomes empty, so the iterator then yields every section.
Inifile::prefix_iter::prefix_iter(Inifile& file, const char* prefix)
    : sections_(file.byName_),
      next_(file.byName_.begin()),
      prefix_(xt::StringUtil::orEmpty(prefix)) {}

int Inifile::prefix_iter::getNext(Section*& section) {
  while (next_ != sections_.end()) {
    // The post-increment moves past the candidate before it is tested, so the next call resumes
    // after a returned section.
    Section* candidate = (next_++)->second;
    if (candidate->isNameStartWith(prefix_)) {
      section = candidate;
      return 0;
    }
  }
  return -1;
}

int Inifile::getLine(std::FILE* file, std::string& line, std::size_t maxLength) {
  line.clear();
  if (file == nullptr) return kNullFile;
  bool readAny = false;
  bool tooLong = false;
  int c;
  while ((c = std::getc(file)) != EOF) {
    readAny = true;
    if (c == '\n') break;
    // One byte beyond the limit may still be a carriage return to drop.
    if (line.size() <= maxLength) {
      line.push_back(static_cast<char>(c));
    } else {
      tooLong = true;
    }
  }
  if (!readAny) return kEndOfFile;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (tooLong || line.size() > maxLength) {
    line.resize(maxLength);
    return kLineTooLong;
  }
  return 0;
}

// owned_ takes ownership; the map and list only hold the raw pointer.
Section* Inifile::adopt(std::unique_ptr<Section> section, bool addToList) {
  Section* raw = section.get();
  owned_.push_back(std::move(section));
  byName_.emplace(raw->getName(), raw);  // after any section of equal name
  if (addToList) inOrder_.push_back(raw);
  return raw;
}

int Inifile::loadFile(const char* path, bool raw) { return read(path, Reader::kLoadFile, raw); }

int Inifile::load(const char* path) { return read(path, Reader::kLoad, false); }

int Inifile::read(const char* path, Reader reader, bool raw) {
  const bool isLoadFile = reader == Reader::kLoadFile;
  path = xt::StringUtil::orEmpty(path);
  // Recorded before the open, so a file that fails to open still leaves its path as the file name.
  if (isLoadFile) fileName_ = path;
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "rb"));
  if (!file) return kCannotOpen;

  // This first section is adopted even when no pair precedes the first header, so "general" or
  // "setup" always exists after a successful read.
  auto current = std::make_unique<Section>(isLoadFile ? "general" : "setup");
  std::string line;
  std::string name;
  std::string separator;
  std::string value;
  long lineNumber = 0;
  for (;;) {
    const int status = getLine(file.get(), line);
    if (status == kEndOfFile) break;
    ++lineNumber;
    if (status == kLineTooLong) {
      ReportLineError(path, ": line too long line ", lineNumber);
      return kSyntaxError;
    }
    if (!raw) Token::sanitize(line);
    // Comment markers are tested after sanitizing, so leading blanks before "#" or ";" still mark
    // a comment unless reading raw.
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;

    if (line[0] == '[') {
      // The section read so far is complete even when this header is bad.
      adopt(std::move(current), isLoadFile);
      Tokenizer tokenizer(line, "[]");
      if (tokenizer.getNextTokenType(name, Token::TOK_WORD) != Token::TOK_WORD) {
        ReportLineError(path, ": syntax error line ", lineNumber);
        return kSyntaxError;
      }
      current = std::make_unique<Section>(name);
      continue;
    }

    if (raw) {
      // The whole line serves as name and value; a repeated line keeps its first copy.
      current->addNameValue(line, line);
      continue;
    }
    Tokenizer tokenizer(line, "=");
    // Only load rejects a pair line that does not start with a word; loadFile goes on and stores
    // it.
    if (tokenizer.getNextTokenType(name, Token::TOK_WORD) != Token::TOK_WORD && !isLoadFile) {
      ReportLineError(path, ": syntax error line ", lineNumber);
      return kSyntaxError;  // `current` is dropped, not added
    }
    tokenizer.getNextTokenType(separator, Token::TOK_SEP);
    // With the delimiter cleared, a further "=" no longer ends the value token.
    tokenizer.setTokenDelimiter("");
    tokenizer.getNextToken(value);
    if (!isLoadFile && value == "dvEmptyToken") value.clear();
    current->addNameValue(Token::sanitize(name), Token::sanitize(value));
  }
  adopt(std::move(current), isLoadFile);
  return 0;
}

const char* Inifile::getValueString(const char* section, const char* name) const {
  if (section == nullptr || name == nullptr) return nullptr;
  // multimap::find may answer any of several equal names; lower_bound is the first.
  const auto it = byName_.lower_bound(section);
  if (it == byName_.end() || it->first != section) return nullptr;
  return it->second->getValue(name);
}

int Inifile::getValueInt(const char* section, const char* name) const {
  const char* text = getValueString(section, name);
  // A stored value of "-1" reads the same as an absent one.
  if (text == nullptr) return -1;
  return xt::StringUtil::toInt(text);
}

bool Inifile::getValueInt(const char* section, const char* name, int* value) const {
  const char* text = getValueString(section, name);
  // An empty value returns false and leaves *value untouched.
  if (text == nullptr || *text == '\0') return false;
  if (value != nullptr) *value = getValueInt(section, name);
  return true;
}

bool Inifile::getValueBool(const char* section, const char* name, bool* value) const {
  const char* text = getValueString(section, name);
  const bool result = text != nullptr && xt::StringUtil::isTrue(text);
  if (value != nullptr) *value = result;
  return result;
}

void Inifile::toXml(std::ostream& out) const {
  out << "<inifile>";
  // Map order, not file order; sections sharing a name are each written.
  for (const auto& entry : byName_) entry.second->toXml(out);
  out << "</inifile>";
}
