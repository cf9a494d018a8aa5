// libNPAtom: reads the result document of the feed reader into a list of
// feed entries.
//
// The result names its entries with the Atom element names (entry, author,
// contributor, name, title, summary, content, published, updated) and adds
// problem_type and problem_msg, through which the feed reader reports errors
// (1), warnings (2) and information (3) among the entries (0). Names are
// matched by local name ignoring ASCII case; the root element, namespaces,
// attributes and every other element play no part. Bad content inside an
// entry (unknown elements, missing or empty fields, a problem_type that is
// not a number) never fails a parse; only a document that is not well-formed
// does. The reader loads no external DTD or entity and bounds entity
// expansion: at most 1000 expansions, and a DTD that declares an entity
// longer than 4096 characters, a parameter entity, or an attribute list
// after an entity is refused (common/XmlEntityBound.h). Reading costs time
// in proportion to the result's size at any nesting; name elements nested in
// one author's (contributor's) name give one name, the outermost's.
//
// Ownership: the entries are shared; a caller may keep one after its NPAtom
// is gone. Parses append to m_entries, which only destruction empties.
//
// Thread-safety: an NPAtom is used by one thread at a time. Each NPAtom
// holds one xerces-c initialisation (xerces-c counts them), so several
// objects and other xerces-c users of the process may coexist.
//
// Errors: PEMB::CException with code 0 and the reader's message; a result
// nested more than 1000 elements deep is refused the same way. A parse stops
// at the first error; the entries started before it stay, with the fields
// filled so far.
#ifndef PEMB_NEWSPULLNODE_NPATOM_NPATOM_H_
#define PEMB_NEWSPULLNODE_NPATOM_NPATOM_H_

#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include "common/Export.h"

namespace PEMB {

// One entry of the result. All texts are UTF-8 (the NPAtom's m_encoding).
struct Entry {
  std::string title;
  std::string summary;
  std::string content;
  std::string published;  // as the feed reader wrote it
  std::string updated;    // as the feed reader wrote it
  int problem_type = 0;   // 0 entry, 1 error, 2 warning, 3 information
  std::string problem_msg;
  std::vector<std::string> contributors;  // non-empty names, in document order
  std::vector<std::string> authors;       // non-empty names, in document order
};

class PEMB_EXPORT NPAtom {
 public:
  // Initialises xerces-c; a failure to do so is a CException.
  NPAtom();
  NPAtom(const NPAtom& other);
  NPAtom& operator=(const NPAtom& other);
  ~NPAtom();

  // Parses the result held in `xml`, up to its first zero byte. The
  // document's declaration or byte order mark decides how its bytes decode.
  void parseFromString(const std::string& xml);
  // Parses the whole file at `path`; "Invalid input file" when it cannot be
  // opened or is empty.
  void parseFromFile(const std::string& path);

  // In the order their start tags occur, over every parse.
  std::vector<boost::shared_ptr<Entry> > m_entries;
  // The encoding every text is written in.
  std::string m_encoding;
};

}  // namespace PEMB

#endif  // PEMB_NEWSPULLNODE_NPATOM_NPATOM_H_
