// The iterators and items of the native resource.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <map>
#include <optional>
#include <utility>

#include "Extractor/src/dvmResource/DvmNativeResource.h"
#include "Extractor/src/dvmResource/UStruc.h"
#include "common/FileUtil.h"
#include "common/StringUtil.h"

namespace PEMB {

namespace {

// Longest name, code and part of speech of an entity line.
const std::size_t kMaxEntityField = 31;

// The entity-line pattern "%[^\t]\t%d\t%s\t%s", each text field at most
// kMaxEntityField characters; a longer field fails the line.
bool parseEntityLine(const std::string& line, std::string& name, int& language, std::string& code,
                     std::string& poS) {
  // Matches the space character and the range tab through carriage return (tab, newline, vertical
  // tab, form feed, carriage return), the same set as isspace in the "C" locale.
  auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  const std::size_t tab = line.find('\t');
  // A tab at 0 means an empty name, and a tab past position 31 means a name longer than
  // kMaxEntityField; either case fails the whole line.
  if (tab == 0 || tab == std::string::npos || tab > kMaxEntityField) return false;
  name = line.substr(0, tab);

  // Scanning starts at the tab itself, so the skip consumes the separator along with any further
  // whitespace before the number, as a scanf "\t%d" would.
  std::size_t p = tab;
  while (p < line.size() && isSpace(line[p])) ++p;
  const char* start = line.c_str() + p;
  char* end = nullptr;
  // errno is cleared first so that the ERANGE test below reflects only this strtol call.
  errno = 0;
  const long number = std::strtol(start, &end, 10);
  // end == start means no digits were read. The INT_MIN/INT_MAX bounds also reject values that fit
  // in long but not in int where long is wider.
  if (end == start || errno == ERANGE || number < INT_MIN || number > INT_MAX) return false;
  language = static_cast<int>(number);
  // Moves p past exactly the characters strtol consumed, so the word scanner resumes right after
  // the number.
  p += static_cast<std::size_t>(end - start);

  auto word = [&](std::string& out) {
    while (p < line.size() && isSpace(line[p])) ++p;
    const std::size_t first = p;
    while (p < line.size() && !isSpace(line[p])) ++p;
    // An empty word (the line ended early) or one longer than 31 characters fails. Any text after
    // the part of speech is never examined.
    if (p == first || p - first > kMaxEntityField) return false;
    out = line.substr(first, p - first);
    return true;
  };
  // Example: "Person\t0\tPER\tNP" gives name "Person", language 0, code "PER" and poS "NP". The
  // code is read first, and poS is read only if the code succeeded.
  return word(code) && word(poS);
}

using Pair = std::pair<const std::string, std::string>;

// Walks the name/value pairs, in name order, of the sections of `file` that
// begin with a prefix; advance moves to the next pair.
class SectionPairWalk {
 public:
  // The prefix string is passed as a C string. Only its contents at construction are relevant to
  // the section filter.
  SectionPairWalk(Inifile& file, const std::string& prefix) : sections_(file, prefix.c_str()) {}

  // Calling this again while a pair is pending does nothing, so repeated hasMore calls never skip
  // a pair. The loop passes over sections whose maps are empty.
  bool advance() {
    if (pending_) return true;
    while (values_ == nullptr || next_ == values_->end()) {
      Section* section = nullptr;
      // A nonzero result from getNext ends the walk, and the walk stays at its end on later calls.
      if (sections_.getNext(section) != 0) return false;
      values_ = &section->getValues();
      next_ = values_->begin();
    }
    // current_ points into the section's own map, so the pair stays valid only while the Inifile
    // and that section are unchanged.
    current_ = &*next_++;
    pending_ = true;
    return true;
  }
  // Consumes the pending pair. Calling take without advance first also works, because it advances
  // on its own.
  const Pair* take() {
    if (!advance()) return nullptr;
    pending_ = false;
    return current_;
  }

 private:
  Inifile::prefix_iter sections_;
  const std::map<std::string, std::string>* values_ = nullptr;
  std::map<std::string, std::string>::const_iterator next_;
  // Null until the first pair is found. After that it points at the most recent pair.
  const Pair* current_ = nullptr;
  // True between an advance that found a pair and the take that hands it out.
  bool pending_ = false;
};

// Overload for name/value items: the pair's key becomes the name.
template <class Item>
void fill(DvmResourceNameValue<Item>& item, const Pair& pair) {
  item.name = pair.first;
  item.value = pair.second;
}

// Overload chosen for value-only items, such as the normalization iterator's items.
template <class Item>
void fill(DvmResourceValue<Item>& item, const Pair& pair) {
  item.value = pair.second;  // a raw line: name and value alike
}

// One item per pair of the walked sections.
template <class Iterator, class Fields>
class SectionPairsIterator : public Iterator {
 public:
  // One generic iterator serves regex macros, non-linguistic regexes and normalizations. Only the
  // interface type, the item type and the prefix differ.
  SectionPairsIterator(Inifile& file, const std::string& prefix) : walk_(file, prefix) {}
  bool hasMore() override { return walk_.advance(); }
  Fields* next() override {
    const Pair* pair = walk_.take();
    if (pair == nullptr) return nullptr;
    // Every call refills the single item_, so the pointer returned by the previous next() now
    // shows the new pair.
    fill(item_, *pair);
    return &item_;
  }

 private:
  SectionPairWalk walk_;
  Fields item_;
};

// Walks the sections of `file` that begin with a prefix; advance stops at
// the next one `take` accepts (take fills the caller's current value).
class SectionWalk {
 public:
  // Same prefix filter as SectionPairWalk, but it yields whole sections instead of their pairs.
  SectionWalk(Inifile& file, const std::string& prefix) : sections_(file, prefix.c_str()) {}

  // `take` is called on each section in turn until it accepts one. It must store whatever it
  // needs, because only the accept flag is kept here.
  template <class Take>
  bool advance(Take take) {
    Section* section = nullptr;
    while (!pending_ && sections_.getNext(section) == 0) pending_ = take(*section);
    // While a section is pending, further advance calls return true without calling take again,
    // which keeps hasMore idempotent.
    return pending_;
  }
  // Must follow each handed-out item. Otherwise the walk stays on the same section forever.
  void consume() { pending_ = false; }

 private:
  Inifile::prefix_iter sections_;
  bool pending_ = false;
};

// The value of an input section of that kind, else null.
const char* inputValue(const Section& section, const char* kind) {
  // Both keys must be present and the type must equal `kind` exactly. A section with only one of
  // the two keys is rejected.
  const char* type = section.getValue("type");
  const char* value = section.getValue("value");
  if (type == nullptr || value == nullptr || std::string(type) != kind) return nullptr;
  return value;
}

// LANG_ALL uses the bare entity name as the prefix. Any other language gives "<native language
// name>/<entity>".
std::string sectionPrefix(eLang language, const std::string& entityName) {
  if (language == LANG_ALL) return entityName;
  return getLanguageNameForNativeFile(language) + "/" + entityName;
}

// A missing key reads as an empty string rather than null.
std::string valueOr(const Section& section, const char* name) {
  const char* value = section.getValue(name);
  return value != nullptr ? value : std::string();
}

}  // namespace

// ------------------------------------------------------------ types

DvmNativeResourceType::DvmNativeResourceType(int id, const std::string& name,
                                             const std::string& fileBase, const std::string& code,
                                             bool userDefined, bool positive, bool nonLingEntity,
                                             int generateFlexion, TypeAnchor kwMatchPosition)
    : DvmResourceType(id, name, code, std::string(), std::string(), userDefined, positive,
                      nonLingEntity, generateFlexion, kwMatchPosition),
      fileBase_(fileBase),
      resource_(nullptr) {}

// out is emptied first, so callers always get only this file's lines. Non-linguistic types, types
// without a file base and types without an attached resource yield an empty list.
void DvmNativeResourceType::readTerms(const char* extension, TypeAnchor anchor,
                                      std::vector<DvmResourceTypeTerm>& out) const {
  out.clear();
  if (nonLingEntity_ || fileBase_.empty() || resource_ == nullptr) return;
  std::string path;
  // The file name is the file base plus the extension, for example "person" with ".kw" gives
  // "person.kw"; selectResourceFile turns that name into the full path.
  resource_->selectResourceFile(path, fileBase_ + extension);
  std::vector<std::string> lines;
  readLineFile(path, lines, false);
  // A generateFlexion of -1 is passed on to the terms as 0.
  const int flexion = generateFlexion_ == -1 ? 0 : generateFlexion_;
  for (const std::string& line : lines) out.emplace_back(line, flexion, anchor);
}

void DvmNativeResourceType::getKeyWords(std::vector<DvmResourceTypeTerm>& out) const {
  // Keywords fall back to anchor A when the type has no keyword anchor; other anchors pass through
  // unchanged.
  readTerms(".kw", kwMatchPosition_ == ANCHOR_NONE ? ANCHOR_A : kwMatchPosition_, out);
}

void DvmNativeResourceType::getTerms(std::vector<DvmResourceTypeTerm>& out) const {
  // Added terms never carry an anchor.
  readTerms(".add", ANCHOR_NONE, out);
}

namespace {

class DvmResourceTypeIterator : public IDvmResourceTypeIterator {
 public:
  explicit DvmResourceTypeIterator(DvmNativeResource& resource) : resource_(resource) {
    // The type file is read (and announced) before the entity file.
    std::string path;
    resource_.selectResourceFile(path, "TermTypingConf.txt");
    readLineFile(path, lines_, true);
    // The entity iterator is created here, so its file is read during construction, right after
    // the type file.
    entities_.reset(resource_.createNonLingEntityIterator());
  }

  // A small state machine. Each pass either sets pending_ or moves to the next phase, and the
  // order is configured types, entities, predefined types, structured types. Once in kDone it
  // returns false for good.
  bool hasMore() override {
    while (pending_ == nullptr) {
      switch (phase_) {
        case kConfigured:
          if (!nextConfigured()) phase_ = kEntities;
          break;
        case kEntities:
          if (!nextEntity()) phase_ = kBuiltIn;
          break;
        case kBuiltIn:
          if (builtIn_ < resource_.getPredefinedTypes().size()) {
            // Predefined types are handed out by pointer from the resource, not rebuilt into own_.
            pending_ = resource_.getPredefinedTypes()[builtIn_++].get();
          } else {
            phase_ = kStructured;
          }
          break;
        case kStructured:
          if (!nextStructured()) phase_ = kDone;
          break;
        default:
          return false;
      }
    }
    return true;
  }

  // The code and name of every type returned are recorded, so nextStructured can skip structured
  // names already covered by earlier types.
  IDvmResourceType* next() override {
    if (!hasMore()) return nullptr;
    IDvmResourceType* type = pending_;
    pending_ = nullptr;
    codes_.insert(type->getCode());
    names_.insert(type->getName());
    return type;
  }

 private:
  enum Phase { kConfigured, kEntities, kBuiltIn, kStructured, kDone };

  // Each call destroys the previously built type and builds a new one in the same storage, so only
  // the most recently returned self-built type stays alive.
  void make(int id, const std::string& name, const std::string& fileBase, const std::string& code,
            bool userDefined, bool positive, bool nonLingEntity, int generateFlexion,
            TypeAnchor position) {
    own_.emplace(id, name, fileBase, code, userDefined, positive, nonLingEntity, generateFlexion,
                 position);
    // Attaches the resource so the type's readTerms can locate its keyword and term files.
    own_->setResource(&resource_);
    pending_ = &*own_;
  }

  bool nextConfigured() {
    while (line_ < lines_.size()) {
      std::vector<std::string> fields;
      split(lines_[line_++], fields, "\t");
      // Lines without exactly six tab-separated fields are skipped silently, comments and blank
      // lines included.
      if (fields.size() != 6) continue;
      TypeAnchor position = ANCHOR_A;
      std::string anchor = fields[3];
      // Anchor words are compared case-insensitively. Anything other than "start" or "end" gives
      // anchor A.
      xt::StringUtil::tolower(anchor);
      if (anchor == "start") {
        position = ANCHOR_S;
      } else if (anchor == "end") {
        position = ANCHOR_E;
      }
      // Field order is code, name, file base, anchor, positive flag ("1" means true), flexion.
      // Example: "PER\tPerson\tperson\tEnd\t1\t2" becomes code PER, name Person, ANCHOR_E,
      // positive, flexion 2, id 1000 if it is the first one.
      make(nextId_++, fields[1], fields[2], fields[0], true, fields[4] == "1", false,
           xt::StringUtil::toInt(fields[5]), position);
      return true;
    }
    return false;
  }

  bool nextEntity() {
    if (!entities_->hasMore()) return false;
    IDvmResourceNonLingEntity* entity = entities_->next();
    // Entity types keep the entity's own id, have no file base and are marked non-linguistic, so
    // their keyword and term lists are always empty.
    make(entity->getTypeId(), entity->getName(), std::string(), entity->getCode(), false, false,
         true, 0, ANCHOR_A);
    return true;
  }

  bool nextStructured() {
    // The structured type list is built once, on the first call, and only for structured-text
    // documents. For every other kind of document this phase yields nothing.
    if (!structuredRead_) {
      structuredRead_ = true;
      if (resource_.getDocumentType() == DVM_DOCUMENT_TYPE_STRUCTURED_TEXT) {
        std::vector<std::string> keys;
        resource_.getKeys(keys);
        UStruc::getTypes(keys, structured_, names_);
      }
    }
    while (structuredNext_ < structured_.size()) {
      const std::string& name = structured_[structuredNext_++];
      // A single-character name is checked against the codes already returned, a longer name
      // against the names. For example, "P" is skipped if some earlier type had code "P".
      const bool known = name.size() == 1 ? codes_.count(name) != 0 : names_.count(name) != 0;
      if (known) continue;
      // Structured types have no keyword or term files.
      make(nextId_++, name, std::string(), name.size() == 1 ? name : std::string(), true, false,
           false, 0, ANCHOR_A);
      return true;
    }
    return false;
  }

  DvmNativeResource& resource_;
  std::unique_ptr<IDvmResourceNonLingEntityIterator> entities_;
  std::vector<std::string> lines_;
  std::size_t line_ = 0;
  std::set<std::string> codes_;
  std::set<std::string> names_;
  // Configured and structured types share this counter, so their ids run on from 1000 in the order
  // they are produced.
  int nextId_ = 1000;
  Phase phase_ = kConfigured;
  std::size_t builtIn_ = 0;
  bool structuredRead_ = false;
  std::vector<std::string> structured_;
  std::size_t structuredNext_ = 0;
  std::optional<DvmNativeResourceType> own_;
  IDvmResourceType* pending_ = nullptr;
};

}  // namespace

IDvmResourceTypeIterator* DvmNativeResource::createTypeIterator() {
  // The resource is initialized before any of its files are read.
  initialize();
  return new DvmResourceTypeIterator(*this);
}

void DvmNativeResource::typeCode2typeIds(const std::string& code, std::vector<int>& ids) {
  // Builds and walks a complete type iterator on each call, re-reading its files every time.
  std::unique_ptr<IDvmResourceTypeIterator> types(createTypeIterator());
  while (types->hasMore()) {
    const IDvmResourceType* type = types->next();
    // Every type with a matching code is appended in iterator order. ids is never cleared, so
    // earlier contents remain.
    if (type->getCode() == code) ids.push_back(type->getId());
  }
}

// ------------------------------------------------------------ forced type terms

namespace {

class DvmResourceForcedTypeTermIterator : public IDvmResourceForcedTypeTermIterator {
 public:
  explicit DvmResourceForcedTypeTermIterator(DvmNativeResource& resource) {
    std::string path;
    resource.selectResourceFile(path, "globalcat.txt");
    readLineFile(path, lines_, true);
    // An empty or missing forced-term file leaves the iterator empty and skips the type walk
    // entirely.
    if (lines_.empty()) return;
    // One walk over the types serves every line: the first id per code.
    std::unique_ptr<IDvmResourceTypeIterator> types(resource.createTypeIterator());
    while (types->hasMore()) {
      const IDvmResourceType* type = types->next();
      idByCode_.emplace(type->getCode(), type->getId());
    }
  }

  bool hasMore() override {
    while (!pending_ && next_ < lines_.size()) {
      const std::string& line = lines_[next_++];
      // The last comma splits the line, so terms may themselves contain commas: "Smith, John,PER"
      // gives the term "Smith, John" with code PER.
      const std::size_t comma = line.rfind(',');
      if (comma == std::string::npos) continue;
      const auto id = idByCode_.find(line.substr(comma + 1));
      // Lines whose code matches no type are dropped.
      if (id == idByCode_.end()) continue;
      item_.term = line.substr(0, comma);
      item_.typeId = id->second;
      pending_ = true;
    }
    return pending_;
  }

  IDvmResourceForcedTypeTerm* next() override {
    if (!hasMore()) return nullptr;
    pending_ = false;
    return &item_;
  }

 private:
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
  std::map<std::string, int> idByCode_;
  DvmResourceForcedTypeTerm item_;
  bool pending_ = false;
};

}  // namespace

IDvmResourceForcedTypeTermIterator* DvmNativeResource::createForcedTypeTermIterator() {
  initialize();
  return new DvmResourceForcedTypeTermIterator(*this);
}

// ------------------------------------------------------------ non-linguistic entities

namespace {

class DvmResourceNonLingEntityIterator : public IDvmResourceNonLingEntityIterator {
 public:
  explicit DvmResourceNonLingEntityIterator(DvmNativeResource& resource) : resource_(resource) {
    std::string path;
    resource_.selectResourceFile(path, "NonLingEntitiesConf.txt");
    readLineFile(path, lines_, true);
  }

  // line_ moves past a matching line only in next(), so repeated hasMore calls stay on it. Ids
  // from 5000 upward are handed out in the order lines are accepted.
  bool hasMore() override {
    while (!pending_ && line_ < lines_.size()) {
      std::string name;
      std::string code;
      std::string poS;
      int language = 0;
      if (parseEntityLine(lines_[line_], name, language, code, poS) &&
          (language == LANG_ALL || language == resource_.getLanguage())) {
        item_.name = name;
        item_.typeId = nextId_++;
        item_.code = code;
        item_.poS = poS;
        pending_ = true;
      } else {
        ++line_;
      }
    }
    return pending_;
  }

  IDvmResourceNonLingEntity* next() override {
    if (!hasMore()) return nullptr;
    pending_ = false;
    ++line_;
    return &item_;
  }

 private:
  DvmNativeResource& resource_;
  std::vector<std::string> lines_;
  std::size_t line_ = 0;
  int nextId_ = 5000;
  DvmResourceNonLingEntity item_;
  bool pending_ = false;
};

}  // namespace

IDvmResourceNonLingEntityIterator* DvmNativeResource::createNonLingEntityIterator() {
  initialize();
  return new DvmResourceNonLingEntityIterator(*this);
}

// ------------------------------------------------------------ regular expressions

IDvmResourceRegexpMacroIterator* DvmNativeResource::createRegexpMacroIterator() {
  // Every pair in sections starting with "macros" becomes one named macro.
  return new SectionPairsIterator<IDvmResourceRegexpMacroIterator,
                                  DvmResourceNameValue<IDvmResourceRegexpMacro>>(getRegExpFile(),
                                                                                 "macros");
}

IDvmResourceNonLingRegexpIterator* DvmNativeResource::createNonLingRegexpIterator(
    eLang language, const std::string& entityName) {
  // The prefix comes from sectionPrefix, so a specific language reads only sections
  // "<language>/<entity>...".
  return new SectionPairsIterator<IDvmResourceNonLingRegexpIterator,
                                  DvmResourceNameValue<IDvmResourceNonLingRegexp>>(
      getRegExpFile(), sectionPrefix(language, entityName));
}

IDvmResourceNonLingNormalizationIterator* DvmNativeResource::createNonLingNormalizationIterator(
    eLang language, const std::string& entityName) {
  return new SectionPairsIterator<IDvmResourceNonLingNormalizationIterator,
                                  DvmResourceValue<IDvmResourceNonLingNormalization>>(
      getNormalizationFile(), sectionPrefix(language, entityName));
}

// ------------------------------------------------------------ text-link variables

namespace {

// The inputs of one variable: sections "<variable section>/input...".
class IDvmResourceListWordsIteratorImp : public IDvmResourceStringsIterator {
 public:
  IDvmResourceListWordsIteratorImp(Inifile& file, const std::string& prefix)
      : walk_(file, prefix) {}

  // Input sections whose type is not "list", or that lack a value, are skipped.
  bool hasMore() override {
    return walk_.advance([this](const Section& section) {
      const char* value = inputValue(section, "list");
      if (value != nullptr) current_ = value;
      return value != nullptr;
    });
  }

  const std::string& next() override {
    // At the end this returns an empty string. The returned reference is to the iterator's own
    // member and changes on each call.
    if (!hasMore()) current_.clear();
    walk_.consume();
    return current_;
  }

 private:
  SectionWalk walk_;
  std::string current_;
};

class IDvmResourceListTypesIteratorImp : public IDvmResourceIntsIterator {
 public:
  IDvmResourceListTypesIteratorImp(DvmNativeResource& resource, const std::string& prefix)
      : resource_(resource), walk_(resource.getTextLinkFile(), prefix) {}

  bool hasMore() override {
    return walk_.advance([this](const Section& section) {
      const char* value = inputValue(section, "tag");
      if (value == nullptr) return false;
      std::vector<int> ids;
      resource_.typeCode2typeIds(value, ids);
      // The tag is read as a type code and mapped to the first matching type id, or -1 when no
      // type has that code. Each such lookup builds a full type iterator.
      current_ = ids.empty() ? -1 : ids.front();
      return true;
    });
  }

  int next() override {
    // -1 marks the end, which cannot be told apart from a tag whose code matched no type.
    if (!hasMore()) return -1;
    walk_.consume();
    return current_;
  }

 private:
  DvmNativeResource& resource_;
  SectionWalk walk_;
  int current_ = -1;
};

class DvmNativeResourceTlaVariableImp : public IDvmResourceTlaVariable {
 public:
  explicit DvmNativeResourceTlaVariableImp(DvmNativeResource& resource) : resource_(resource) {}

  const std::string& getName() const override { return name_; }
  IDvmResourceStringsIterator* createListWordsIterator() const override {
    // Inputs are the sections named after this variable's section followed by "/input", for
    // example "variable3/input1".
    return new IDvmResourceListWordsIteratorImp(resource_.getTextLinkFile(),
                                                sectionName_ + "/input");
  }
  IDvmResourceIntsIterator* createListTypesIterator() const override {
    return new IDvmResourceListTypesIteratorImp(resource_, sectionName_ + "/input");
  }

  void set(const std::string& sectionName, const std::string& name) {
    sectionName_ = sectionName;
    name_ = name;
  }

 private:
  DvmNativeResource& resource_;
  std::string sectionName_;
  std::string name_;
};

class DvmNativeResourceTlaVariablesIteratorImp : public IDvmResourceTlaVariablesIterator {
 public:
  explicit DvmNativeResourceTlaVariablesIteratorImp(DvmNativeResource& resource)
      : walk_(resource.getTextLinkFile(), "variable"), item_(resource) {}

  bool hasMore() override {
    return walk_.advance([this](const Section& section) {
      const char* name = section.getValue("name");
      // Sections with no "name" key are skipped. The single item_ is reused, so each next()
      // overwrites the previous variable.
      if (name != nullptr) item_.set(section.getName(), name);
      return name != nullptr;
    });
  }

  IDvmResourceTlaVariable* next() override {
    if (!hasMore()) return nullptr;
    walk_.consume();
    return &item_;
  }

 private:
  SectionWalk walk_;
  DvmNativeResourceTlaVariableImp item_;
};

}  // namespace

IDvmResourceTlaVariablesIterator* DvmNativeResource::createTlaVariablesIterator() {
  return new DvmNativeResourceTlaVariablesIteratorImp(*this);
}

// ------------------------------------------------------------ text-link macros

namespace {

class DvmNativeResourceTlaMacroImp : public IDvmResourceTlaMacro {
 public:
  std::string getName() const override { return name_; }
  std::string getValue() const override { return value_; }
  // The pattern file gives macros no type.
  int getTypeId() const override { return -1; }
  std::string name_;
  std::string value_;
};

class DvmNativeResourceTlaMacrosIteratorImp : public IDvmResourceTlaMacrosIterator {
 public:
  explicit DvmNativeResourceTlaMacrosIteratorImp(Inifile& file) : walk_(file, "macro") {}

  bool hasMore() override {
    return walk_.advance([this](const Section& section) {
      // Every "macro" section is accepted, and a missing name or value becomes an empty string.
      item_.name_ = valueOr(section, "name");
      item_.value_ = valueOr(section, "value");
      return true;
    });
  }

  IDvmResourceTlaMacro* next() override {
    if (!hasMore()) return nullptr;
    walk_.consume();
    return &item_;
  }

 private:
  SectionWalk walk_;
  DvmNativeResourceTlaMacroImp item_;
};

}  // namespace

IDvmResourceTlaMacrosIterator* DvmNativeResource::createTlaMacrosIterator() {
  return new DvmNativeResourceTlaMacrosIteratorImp(getTextLinkFile());
}

// ------------------------------------------------------------ text-link sets and patterns

namespace {

// The place in the pattern file, in file order, that a sets iterator shares
// with the pattern iterators of its sets.
struct TlaPosition {
  // Holds a reference to the file's section list, so the Inifile must outlive the sets iterator
  // and every pattern iterator made from it.
  explicit TlaPosition(const Inifile::SectionList& sections)
      : list(sections), at(sections.begin()) {}
  const Inifile::SectionList& list;
  Inifile::SectionList::const_iterator at;
  // Once any set has been handed out, pattern sections met by the sets iterator are skipped
  // instead of opening an implicit "set 0".
  bool setTaken = false;
};

class TlaPatternOutputsIteratorImp : public IDvmResourceStringsIterator {
 public:
  TlaPatternOutputsIteratorImp(const Section& section, const std::string& key)
      : section_(section), key_(key) {}

  // The key itself answers once; otherwise key(1), key(2), ... up to the
  // first number missing.
  bool hasMore() override {
    if (pending_) return true;
    const char* value = nullptr;
    if (number_ == 0) {
      value = section_.getValue(key_.c_str());
      if (value != nullptr) {
        // When the bare key exists, numbered keys are never read afterwards.
        number_ = -1;
      } else {
        number_ = 1;
      }
    }
    if (value == nullptr && number_ > 0) {
      value = section_.getValue((key_ + "(" + std::to_string(number_) + ")").c_str());
      // Example: with output(1) and output(2) present and output(3) missing, the values come in
      // that order, and then number_ becomes -2.
      number_ = value != nullptr ? number_ + 1 : -2;
    }
    if (value == nullptr) return false;
    current_ = value;
    pending_ = true;
    return true;
  }

  const std::string& next() override {
    if (!hasMore()) current_.clear();
    pending_ = false;
    return current_;
  }

 private:
  const Section& section_;
  std::string key_;
  // 0 not started, > 0 the next number to try, -1 after the bare key, -2 done.
  int number_ = 0;
  std::string current_;
  bool pending_ = false;
};

class DvmNativeResourceTlaPatternImp : public IDvmResourceTlaPattern {
 public:
  // Each getter reads the current section again, so the values follow whichever section set() last
  // stored.
  std::string getName() const override { return valueOr(*section_, "name"); }
  std::string getValue() const override { return valueOr(*section_, "value"); }
  std::string getOrderName() const override { return section_->getName(); }
  IDvmResourceStringsIterator* createTlaPatternOutputsIterator() const override {
    return new TlaPatternOutputsIteratorImp(*section_, "output");
  }
  IDvmResourceStringsIterator* createTlaPatternOutputDicsIterator() const override {
    return new TlaPatternOutputsIteratorImp(*section_, "outputdic");
  }
  void set(const Section* section) { section_ = section; }

 private:
  const Section* section_ = nullptr;
};

class DvmNativeResourceTlaPatternsIteratorImp : public IDvmResourceTlaPatternsIterator {
 public:
  explicit DvmNativeResourceTlaPatternsIteratorImp(std::shared_ptr<TlaPosition> position)
      : position_(std::move(position)) {}

  // Stops at the next set, where the sets iterator goes on.
  bool hasMore() override {
    TlaPosition& p = *position_;
    while (!pending_ && p.at != p.list.end()) {
      const Section* section = *p.at;
      // Breaks without advancing, so the sets iterator still finds this set section. All sets
      // share one position, so a set's patterns must be walked before the sets iterator moves on.
      if (xt::StringUtil::startsWith(section->getName().c_str(), "set")) break;
      ++p.at;
      // Sections that are neither sets nor patterns are passed over.
      if (!xt::StringUtil::startsWith(section->getName().c_str(), "pattern")) continue;
      item_.set(section);
      pending_ = true;
    }
    return pending_;
  }

  IDvmResourceTlaPattern* next() override {
    if (!hasMore()) return nullptr;
    pending_ = false;
    return &item_;
  }

 private:
  std::shared_ptr<TlaPosition> position_;
  DvmNativeResourceTlaPatternImp item_;
  bool pending_ = false;
};

class DvmNativeResourceTlaSetImp : public IDvmResourceTlaSet {
 public:
  std::string getName() const override { return name_; }
  IDvmResourceTlaPatternsIterator* createTlaPatternsIterator() const override {
    return new DvmNativeResourceTlaPatternsIteratorImp(position_);
  }
  void set(const std::string& name, std::shared_ptr<TlaPosition> position) {
    name_ = name;
    position_ = std::move(position);
  }

 private:
  std::string name_;
  std::shared_ptr<TlaPosition> position_;
};

class DvmNativeResourceTlaSetsIteratorImp : public IDvmResourceTlaSetsIterator {
 public:
  explicit DvmNativeResourceTlaSetsIteratorImp(Inifile& file)
      : position_(std::make_shared<TlaPosition>(file.getListSection())) {}

  bool hasMore() override {
    TlaPosition& p = *position_;
    // Example: sections "pattern1, setA, pattern2" give "set 0" holding pattern1, then "setA"
    // holding pattern2. The position is not moved here on a match, so next() decides whether to
    // step past it.
    while (!pending_ && p.at != p.list.end()) {
      const std::string& name = (*p.at)->getName();
      if (xt::StringUtil::startsWith(name.c_str(), "set")) {
        name_ = name;
        pending_ = true;
      } else if (xt::StringUtil::startsWith(name.c_str(), "pattern") && !p.setTaken) {
        name_ = "set 0";
        pending_ = true;
      } else {
        // Also skips patterns nobody walked, once setTaken is true, so unread patterns never
        // produce a further implicit set.
        ++p.at;
      }
    }
    return pending_;
  }

  IDvmResourceTlaSet* next() override {
    if (!hasMore()) return nullptr;
    pending_ = false;
    TlaPosition& p = *position_;
    p.setTaken = true;
    // The set's patterns start after its own section.
    if (xt::StringUtil::startsWith((*p.at)->getName().c_str(), "set")) ++p.at;
    // The set keeps a share of the same position, so its pattern iterator starts exactly where
    // this iterator stopped.
    item_.set(name_, position_);
    return &item_;
  }

 private:
  std::shared_ptr<TlaPosition> position_;
  std::string name_;
  DvmNativeResourceTlaSetImp item_;
  bool pending_ = false;
};

}  // namespace

IDvmResourceTlaSetsIterator* DvmNativeResource::createTlaSetsIterator() {
  return new DvmNativeResourceTlaSetsIteratorImp(getTextLinkFile());
}

}  // namespace PEMB
