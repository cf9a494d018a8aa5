// The parameters file of the morvext-run driver, and the node's
// "Parameters" XML text made from it.
//
// Format: one parameter per line, in order; repeated names are all kept
// (the node decides which counts).
//   name=value   the value after the first "=", in which \n, \r, \t and \\ stand
//                for a line feed, a carriage return, a tab and a backslash;
//                any other backslash sequence is an error.
//   name<path    the value is the bytes of the file `path`, exactly (for
//                whole documents such as a template); a relative path is
//                taken from the parameters file's folder.
// The first "=" or "<" of the line ends the name; the name is taken as it
// stands (nothing trimmed, no escapes) and may not be empty. Blank lines
// (nothing, blanks or tabs) and lines starting with "#" are skipped. Lines
// end with LF or CRLF; the CR of a line end is not part of the value.
// Names and values are bytes, UTF-8 by convention: a name or value that is
// not valid UTF-8 or holds a character XML 1.0 cannot carry (U+0000, other
// controls but tab, line feed and carriage return, U+FFFE, U+FFFF) is an
// error.
//
// The XML text keeps every value byte for byte: line feeds, carriage
// returns and tabs are written as character references, which an XML
// parser does not turn into blanks inside attributes.
//
// Limits: ReadParametersFile reads regular files only, each opened without
// waiting and checked as opened (a FIFO, a device or a folder cannot be
// read), and at most 64 MiB in all: the parameters file and the value files
// its lines name, together.
//
// Errors: the functions answer false with a one-line message, "line N: ..."
// for a line of the file, naming any file that cannot be read or is past the
// bound; nothing is thrown but std::bad_alloc. Thread-safety: no state; calls
// may run at once.
#ifndef PEMB_PLATFORM_MORVEXT_PARAMETERSFILE_H_
#define PEMB_PLATFORM_MORVEXT_PARAMETERSFILE_H_

#include <functional>
#include <string>
#include <vector>

namespace morvext {

struct Parameter {
  std::string name;
  std::string value;
};

// Reads the file `path` of a "name<path" line whole into `content`; false
// when it cannot.
using ValueFileReader = std::function<bool(const std::string& path, std::string& content)>;

// Parses the text of a parameters file. Relative paths of "name<path" lines
// are put after `folder` + "/" (as given when `folder` is empty) and read
// through `read`. On failure `parameters` holds the lines before the bad
// one.
bool ParseParameters(const std::string& text, const std::string& folder,
                     const ValueFileReader& read, std::vector<Parameter>& parameters,
                     std::string& error);

// Reads the parameters file `path`, value files from the file system, within
// the limits above.
bool ReadParametersFile(const std::string& path, std::vector<Parameter>& parameters,
                        std::string& error);

// "<Parameters><Parameter name=".." value=".."/>...</Parameters>", in the
// order given. Names and values must have passed the checks above.
std::string ParametersXml(const std::vector<Parameter>& parameters);

}  // namespace morvext

#endif  // PEMB_PLATFORM_MORVEXT_PARAMETERSFILE_H_
