// Inifile and Section: INI-style settings files read into named sections.
//
// Format: "[name]" opens a section, "name = value" is a pair, lines whose
// first character is "#" or ";" are comments; pairs before the first header
// belong to "general" ("setup" for `load`). Lines are trimmed and unescaped
// with Token::sanitize unless read raw.
//
// Ownership: an Inifile owns every section it creates, whichever container
// (if any) holds it, and deletes them with itself; the Section pointers it
// hands out stay valid as long as it lives. Not copyable.
//
// Errors: the readers never throw for bad input (only std::bad_alloc). A file
// that cannot be opened gives -1; a header without a name, a pair without a
// name (`load` only) or a line longer than kMaxLineLength bytes writes
// "<path>: syntax error line <n>" (or "<path>: line too long line <n>") to
// standard error and gives a negative result, keeping the sections completed
// before it.
//
// Threads: one thread at a time per object; const lookups may run together.
#ifndef PEMB_COMMON_INIFILE_H_
#define PEMB_COMMON_INIFILE_H_

#include <cstddef>
#include <cstdio>
#include <list>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "common/Export.h"

class PEMB_EXPORT Section {
 public:
  explicit Section(const char* name);
  explicit Section(const std::string& name);

  // Renames the section and removes all its values.
  void init(const char* name);

  const std::string& getName() const { return name_; }
  bool isNameStartWith(const std::string& prefix) const;

  // Keeps the first value given for a name; returns 0.
  int addNameValue(const std::string& name, const std::string& value);
  // Null when the name is absent.
  const char* getValue(const char* name) const;
  // Every pair, in name order.
  const std::map<std::string, std::string>& getValues() const { return values_; }

  // <section name="..."><param name="...">value</param>...</section>, pairs
  // in name order, values escaped as XML character data, names unescaped.
  void toXml(std::ostream& out) const;

 private:
  std::map<std::string, std::string> values_;
  std::string name_;
};

class PEMB_EXPORT Inifile {
 public:
  using SectionMap = std::multimap<std::string, Section*>;
  using SectionList = std::list<Section*>;

  // Longest line the readers accept, without its line end.
  static constexpr std::size_t kMaxLineLength = 1 << 20;

  // getLine results besides 0.
  static constexpr int kNullFile = -1;
  static constexpr int kEndOfFile = -2;
  static constexpr int kLineTooLong = -3;

  // loadFile / load results besides 0.
  static constexpr int kCannotOpen = -1;
  static constexpr int kSyntaxError = -2;

  class PEMB_EXPORT prefix_iter {
   public:
    // Sections of `file` whose name begins with `prefix`, in name order.
    prefix_iter(Inifile& file, const char* prefix);
    // Stores the next matching section; 0, or -1 when none is left.
    int getNext(Section*& section);

   private:
    const SectionMap& sections_;
    SectionMap::const_iterator next_;
    std::string prefix_;
  };

  Inifile() = default;
  ~Inifile();
  Inifile(const Inifile&) = delete;
  Inifile& operator=(const Inifile&) = delete;

  // Reads up to a line feed (dropped) or the end of the file and removes one
  // trailing carriage return. 0, kEndOfFile when nothing was left, kNullFile
  // for a null file, kLineTooLong when the line exceeds `maxLength`: `line`
  // then holds its first `maxLength` bytes and the rest of it is skipped.
  static int getLine(std::FILE* file, std::string& line, std::size_t maxLength = kMaxLineLength);

  // Adds the sections of the file at `path`; `raw` keeps lines unsanitized
  // and stores every pair line whole as name and value. 0 on success.
  int loadFile(const char* path, bool raw);
  // The second reader: first section "setup", sections in the map only,
  // "dvEmptyToken" right after "=" reads as the empty value, a pair without
  // a name is a syntax error. The file name is not recorded. 0 on success.
  int load(const char* path);

  // Lookups in the first section of that name; null when absent.
  const char* getValueString(const char* section, const char* name) const;
  // atoi of the value (clamped to int), -1 when absent.
  int getValueInt(const char* section, const char* name) const;
  // Stores the number and returns true when the value exists and is not empty.
  bool getValueInt(const char* section, const char* name, int* value) const;
  // True when the value begins with T, Y, t, y or 1; false also when absent.
  bool getValueBool(const char* section, const char* name, bool* value) const;

  // <inifile> and every section of the map in name order </inifile>.
  void toXml(std::ostream& out) const;

  const SectionMap& getMapSection() const { return byName_; }
  const SectionList& getListSection() const { return inOrder_; }
  const char* getFileName() const { return fileName_.c_str(); }

 private:
  enum class Reader { kLoadFile, kLoad };
  int read(const char* path, Reader reader, bool raw);
  Section* adopt(std::unique_ptr<Section> section, bool addToList);

  SectionMap byName_;
  SectionList inOrder_;
  std::string fileName_;
  std::vector<std::unique_ptr<Section>> owned_;
};

#endif  // PEMB_COMMON_INIFILE_H_
