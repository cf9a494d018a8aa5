// PEMB::VORNML: the text-model document.
//
// Holds the root attributes, the text model, the text score, the text
// services and the top-level type containers of one document. The object
// belongs to whoever declares it; its elements are shared (see
// VORNMLElements.h): a copy of a document shares every element with the
// original, so a change through either shows in both.
//
// Text members of the document and its elements are 8-bit text in
// `encoding`; the writer transcodes it to UTF-8.
//
// Every document calls xercesc::XMLPlatformUtils::Initialize when it is made
// (copies included) and Terminate when it is destroyed; xerces-c counts the
// calls, so documents, readers and writers may be made and destroyed in any
// order. The first document also takes one initialisation that is held until
// the process ends, so later documents do not initialise xerces-c anew.
//
// Thread-safety: a document is used by one thread at a time.
//
// Errors: the writer throws PEMB::CException with code 106 when its output
// cannot be made for the document's encoding or the target file cannot be
// written.
#ifndef PEMB_VORNML_VORNML_H_
#define PEMB_VORNML_VORNML_H_

#include <boost/shared_ptr.hpp>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "common/Export.h"
#include "common/LanguageEncoding.h"
#include "vornml/src/VORNMLElements.h"

namespace PEMB {

class PEMB_EXPORT VORNML {
 public:
  // An empty document; `encoding` is the configured internal encoding.
  VORNML();
  ~VORNML();
  // Member by member: the copy shares the element objects.
  VORNML(const VORNML& other) = default;
  VORNML& operator=(const VORNML& other) = default;

  // ------------------------------------------------------------ writer
  // Writes the whole document to `out`; `output` is a PEMB::VORNMLOutput*
  // made for `encoding`.
  void generateXML(std::ostream& out, void* output);
  // Replaces `text` by the whole document as UTF-8 XML.
  void writeToString(std::string& text);
  // Writes the whole document to `path`. The text is built first and
  // replaces the file only once it is complete; on failure the old file is
  // left as it was and CException 106 names the path.
  void writeToFile(const std::string& path);

  // ------------------------------------------------------------ reader
  // Parses `text` into this document, adding to what it holds. `encodingId`
  // names the 8-bit encoding of the document's texts (238: the configured
  // internal encoding). Throws CException 101-104; on failure the document
  // keeps what it held before the parse.
  void parseFromString(const std::string& text, int encodingId);
  // Reads the whole file and parses it; CException 105 when the file cannot
  // be read or is empty.
  void parseFromFile(const std::string& path, int encodingId);

  // Forgets the lookup indexes so the next lookup rebuilds them. Every
  // operation of the document that changes it (parse, merge, addTextService)
  // calls this; a caller that changes elements directly, or through the
  // builders of the element classes, calls it before its next lookup.
  void dropIndexes();

  // ------------------------------------------------------------ lookups
  // Names, roles, identifier texts and parameter names compare as exact byte
  // strings. Results are shared references, in collection order (the order
  // of getObjects); equal keys keep that order. The name, role, id and
  // parameter lookups answer from indexes built on their first call (so they
  // write to the document) and dropped whenever the document changes through
  // its own operations. Nothing here reports an error: what is absent yields
  // nothing, an empty pointer or 0.

  // Empties `out`, then collects the objects whose type bit is in `mask`.
  // `scope` 0 looks everywhere; 0x8000 only into the text model, 0x4000 the
  // text services, 0x10000 the text score, 0x800 the view, for lexicon
  // elements, types, index contents, lexGroups, indexes, parameter
  // containers and type containers. Text services, the text model, the text
  // score, the view, parameters, reports, defGroups and defs are collected
  // whatever the scope.
  void getObjects(int mask, std::vector<boost::shared_ptr<Object_>>& out, ObjectType scope);
  // Append to `out` every object of exactly `type` with that name (concepts,
  // types, clusters, categories, lexGroups, text services, parameters,
  // reports, defs, defGroups, parameter containers) or role (lexGroups,
  // indexes, defGroups, type containers).
  void findObjectsByName(const std::string& name, ObjectType type,
                         std::vector<boost::shared_ptr<Object_>>& out);
  void findObjectsByRole(const std::string& role, ObjectType type,
                         std::vector<boost::shared_ptr<Object_>>& out);
  // The object whose identifier text ("t12", "cat3") is `idText`: terms,
  // concepts, types, concept and term vectors, clusters, categories,
  // documents and descriptor containers; the first in collection order wins.
  boost::shared_ptr<Object_> findObjectByID(const std::string& idText);
  boost::shared_ptr<Object_> findObjectByID(int id, ObjectType type);
  // Appends every value of every parameter named `name`, in the text
  // services and the view.
  void getParamValues(const std::string& name, std::vector<std::string>& values);

  // True for a Japanese document (lang 12), a "Language" parameter value
  // exactly "jp", or a defGroup whose role is "TLA".
  bool checkForTLAPatterns();
  // Flags of the text model's category groups holding a category whose rules
  // qualify: 1 for a "GETVIEW" group, 2 for a "TAXONOMY" group (roles ignore
  // ASCII case). Text-link descriptors: a container with the operator
  // SEQUENCE or TL, or the scope TL. String descriptors: an "sd" descriptor.
  int checkForTLADescriptors();
  int checkForStringDescriptors();
  // Adds type id -> type name for the types of the document's own type
  // containers; ids already in `types` keep their name.
  void getTypesMap(std::map<int, std::string>& types);
  // From the first "TAXONOMY" lexGroup of the text model (ASCII case
  // ignored): 0 none, 1 boolean by document frequency, 2 boolean otherwise,
  // 3 any other property.
  int getModelType();

  // Appends a new text service with that name (an existing one of the same
  // name is not looked for) and returns it.
  boost::shared_ptr<TextService_> addTextService(const std::string& name);

  // ------------------------------------------------------------ merge
  // Folds `other` into this document. Root attributes: only those `other`
  // carries (below) are taken, except referenceTime, encoding and
  // sslEnabled, which stay. Then the text model, the text score, the
  // document's own type containers and the text services are merged element
  // by element. With `forced`, this document's own type containers and the
  // lists of its "EXTRACTOR" services are emptied first, and so are the
  // parameters of those services' containers other than the six settings
  // containers. Types matched by name under another id take the incoming id
  // and the receiving references are renumbered through typeIdMap, each list
  // once per merge. Added elements are shared with `other`, never copied;
  // `other` itself is left as it was: where the merge must change an element
  // `other` also holds, it changes a copy.
  void merge(VORNML& other, bool forced);
  // Merges one incoming object by its type: text model, text score, text
  // service, lexGroup, report, defGroup, parameter container or type
  // container. `scope` places lexGroups (0x4000 every text service, 0x10000
  // the text score, 0x8000 the text model), parameter containers (0x4000
  // every text service, 0x8000 the view) and type containers (0x4000 every
  // text service, otherwise the document's own). Other objects, and
  // lexGroups with scope 0, change nothing.
  void merge(boost::shared_ptr<Object_>& object, ObjectType scope);

  // ------------------------------------------------------------ carried root attributes
  // Which root attributes this document carries, by their names in the
  // format ("lang", "locale", "sessionPort", ...). The reader marks each one
  // it reads (and "locale" with "lang"), a merge marks each one it takes, and
  // a caller that assigns an attribute member directly marks it so a merge
  // passes it on. A new document carries none.
  void markRootAttribute(const std::string& name);
  bool carriesRootAttribute(const std::string& name) const;

  // ------------------------------------------------------------ content
  boost::shared_ptr<TextModel_> textModel;
  boost::shared_ptr<TextScore_> textScore;
  std::string copyright;
  std::string applicationName;
  std::string applicationVersion;
  std::string createdBy;
  std::string projectName;
  std::string referenceTime;
  std::string sessionId;
  eLang lang;
  eLang locale;  // read only; the reader also sets it from "lang"
  std::string encoding;
  bool debug;
  bool sslEnabled;
  std::string sessionHost;
  int sessionPort;  // negative = none
  int statusPort;   // negative = none
  std::string sessionUser;
  // A password: written only when writeSessionPassword is set, and never
  // logged.
  std::string sessionPassword;
  bool extracted;

  // Lookup caches, filled on first use and dropped by dropIndexes.
  std::multimap<std::string, boost::shared_ptr<Object_>> nameIndex;
  std::multimap<std::string, boost::shared_ptr<Object_>> roleIndex;
  std::map<std::string, boost::shared_ptr<Object_>> idIndex;
  bool idIndexBuilt;
  std::multimap<std::string, std::string> paramIndex;
  // Type-id renumbering of merges: receiving id -> incoming id; the first
  // mapping of an id stays, and the map only grows.
  std::map<int, int> typeIdMap;

  std::vector<boost::shared_ptr<TextService_>> textServices;
  std::vector<boost::shared_ptr<TypeContainer_>> typeContainers;

  // Off by default: the writer leaves "sessionPassword" out unless the
  // caller asks for it, e.g. for a request that must carry it.
  bool writeSessionPassword;

  // Names of the root attributes the document carries (see above).
  std::set<std::string> carriedRootAttributes;

 private:
  // Holds one use of the XML library: made last (copies included) and
  // destroyed first, so every document balances its own Terminate.
  class XmlLibraryUse {
   public:
    XmlLibraryUse();
    XmlLibraryUse(const XmlLibraryUse&);
    XmlLibraryUse& operator=(const XmlLibraryUse&) { return *this; }
    ~XmlLibraryUse();
  };
  XmlLibraryUse xmlLibraryUse_;
};

}  // namespace PEMB

#endif  // PEMB_VORNML_VORNML_H_
