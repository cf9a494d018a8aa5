// The element classes of the text-model document.
//
// One class per kind of XML element, each ending in an underscore, plus five
// small bases. These definitions are shared by every deliverable that builds
// or reads text-model documents; no deliverable keeps a variant.
//
// Ownership: elements live on the heap and are held by boost::shared_ptr; a
// parent holds its children in vectors of shared pointers, in document order.
// Copying a list copies pointers, so the copies share the elements. No
// element points back to its parent; references between elements (a term's
// lead term, a concept's terms, a group's type) are bare int ids.
//
// Depth: categories, descriptor containers and definition groups nest as
// deep as the heap allows. Their destructors, the writer, the lookups and
// the merge walk nested elements with stacks of their own, never a call per
// level, so a small thread stack takes any depth.
//
// Text members hold text in the owning document's 8-bit encoding.
//
// Thread-safety: none. An element belongs to one thread at a time; elements
// shared between documents are shared mutable state.
//
// toXML writes the element's XML form; `output` is the PEMB::VORNMLOutput of
// the write in progress.
//
// merge(incoming, ...) folds an element of another document into this one:
// matched children take the incoming values, unmatched incoming children are
// added as the same shared objects. Names and roles match ignoring ASCII
// case; typeIdMap (receiving id -> incoming id) records types that a
// type-container merge matched under another id. A merge never changes the
// incoming element: where it would change an object the incoming side also
// holds, it changes a copy in its own list. PEMB::VORNML::merge describes the
// document-level rules.
#ifndef PEMB_VORNML_VORNMLELEMENTS_H_
#define PEMB_VORNML_VORNMLELEMENTS_H_

#include <boost/shared_ptr.hpp>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/Export.h"
#include "common/LanguageEncoding.h"
#include "vornml/src/VORNMLTypes.h"

namespace PEMB {

class Term_;
class Concept_;
class Type_;
class TypeContainer_;
class TermVector_;
class ConceptVector_;
class Cluster_;
class Descriptor_;
class DescriptorContainer_;
class Category_;
class Parameter_;
class ParameterContainer_;
class lexGroup_;
class defGroup_;
class Def_;
class Report_;
class TextService_;
class TextModel_;
class TextScore_;
class Index_;
class File_;
class Document_;
class Segment_;
class Match_;
class LocalRefObject_;
class VORNML;

// ---------------------------------------------------------------- bases

// Base of every element: its object-type bit and its id (-1 when it has none).
class PEMB_EXPORT Object_ {
 public:
  Object_(ObjectType objectType, int objectId = -1) : type(objectType), id(objectId) {}
  virtual ~Object_();

  ObjectType type;
  int id;
};

// Base of the elements that others refer to by id.
class PEMB_EXPORT RefObject_ : public Object_ {
 public:
  explicit RefObject_(ObjectType objectType, int objectId = -1) : Object_(objectType, objectId) {}
  ~RefObject_() override;
};

class PEMB_EXPORT Serializable_ {
 public:
  virtual ~Serializable_();
  // Writes the element to `out`; `output` is the write's PEMB::VORNMLOutput.
  virtual void toXML(std::ostream& out, void* output) = 0;
};

class PEMB_EXPORT Name_ {
 public:
  virtual ~Name_();
  std::string name;
};

class PEMB_EXPORT Role_ {
 public:
  virtual ~Role_();
  std::string role;
};

// ---------------------------------------------------------------- terms and types

// "tm": a term of a model or of a resource.
class PEMB_EXPORT Term_ : public RefObject_, public Serializable_ {
 public:
  Term_();
  ~Term_() override;
  void toXML(std::ostream& out, void* output) override;

  // The flags sit together at the end: a model holds many terms, and the
  // order leaves no padding.
  int pseudo;  // 1 for a pseudo term of the text-link patterns; not written
  int typeId;  // type of the lexGroup that holds the term; not written
  std::string form;
  std::string poses;
  short inf;       // -1 = none
  TypeAnchor kwa;  // -1 = none
  int occ;
  int nbD;
  int leadTermId;  // -1 = no lead term
  int sn;
  int gOcc;  // written only for terms without a lead term
  int gNbD;
  bool used;
  bool idx;
  bool xtr;

  // Takes occ, nbD, gOcc and gNbD; sets `used` when the incoming term's is
  // set (never clears it).
  void merge(boost::shared_ptr<Term_> incoming);
};

// "ct": a concept.
class PEMB_EXPORT Concept_ : public RefObject_, public Serializable_, public Name_ {
 public:
  Concept_();
  ~Concept_() override;
  void toXML(std::ostream& out, void* output) override;

  int occ;
  int nbD;
  std::vector<int> termIds;
  std::vector<int> sns;
};

// "type": a term type.
class PEMB_EXPORT Type_ : public RefObject_, public Serializable_, public Name_ {
 public:
  Type_();
  ~Type_() override;
  void toXML(std::ostream& out, void* output) override;

  bool used;
  std::string code;
  std::string color;
  std::string poses;
  short inf;
  TypeAnchor kwa;
  int occ;
  int nbD;
  bool xtr;

  // Takes id, name, code, color, kwa, inf, poses, occ and nbD; `used` only
  // turns on; `xtr` stays.
  void merge(boost::shared_ptr<Type_> incoming);
};

// "types": a container of types.
class PEMB_EXPORT TypeContainer_ : public Object_, public Serializable_, public Role_ {
 public:
  TypeContainer_();
  ~TypeContainer_() override;
  void toXML(std::ostream& out, void* output) override;

  eLang lang;
  bool userDefined;
  std::vector<boost::shared_ptr<Type_>> types;

  // Takes lang, role and userDefined; each incoming type merges into the
  // first own type of the same name (adding own id -> incoming id to
  // typeIdMap when they differ and the own id is not yet a key), or is
  // appended.
  void merge(boost::shared_ptr<TypeContainer_> incoming, std::map<int, int>& typeIdMap);
};

// "tv": a term vector (identifier prefix "r").
class PEMB_EXPORT TermVector_ : public RefObject_, public Serializable_ {
 public:
  TermVector_();
  ~TermVector_() override;
  void toXML(std::ostream& out, void* output) override;

  short arity;  // 0 = not set; the writer stores the length of termIds
  int occ;
  int nbD;
  bool used;
  int value;
  std::vector<int> termIds;

  // Sets `used` when the incoming vector's is set; nothing else changes.
  void merge(boost::shared_ptr<TermVector_> incoming);
};

// "cv": a concept vector.
class PEMB_EXPORT ConceptVector_ : public RefObject_, public Serializable_ {
 public:
  ConceptVector_();
  ~ConceptVector_() override;
  void toXML(std::ostream& out, void* output) override;

  short arity;
  int occ;
  int nbD;
  int value;
  std::vector<int> conceptIds;
};

// "cluster": two groups of elements.
class PEMB_EXPORT Cluster_ : public RefObject_, public Serializable_, public Name_ {
 public:
  Cluster_();
  ~Cluster_() override;
  void toXML(std::ostream& out, void* output) override;

  bool saturated;
  int threshold;  // -1 = none
  boost::shared_ptr<lexGroup_> firstGroup;
  boost::shared_ptr<lexGroup_> secondGroup;
};

// ---------------------------------------------------------------- categories

// "td", "cd", "yd", "sd" or "ld" by its kind: one descriptor of a category.
class PEMB_EXPORT Descriptor_ : public Object_, public Serializable_ {
 public:
  Descriptor_();
  ~Descriptor_() override;
  void toXML(std::ostream& out, void* output) override;

  BoolStat boolStat;
  int occ;
  int weight;
  bool unique;
  bool locked;
  ObjectType kind;   // 0x1, 0x2, 0x4, 0x8 or 0x40
  int refId;         // id of the named term, concept, type or cluster
  std::string text;  // the string of a string descriptor
  WildcardPos aStar;
  WildcardPos wStar;
  bool sel;
};

// "descriptors": descriptors and nested containers combined by `op`.
class PEMB_EXPORT DescriptorContainer_ : public RefObject_, public Serializable_ {
 public:
  DescriptorContainer_();
  ~DescriptorContainer_() override;
  void toXML(std::ostream& out, void* output) override;

  std::string creationTime;
  std::string modificationTime;
  BoolOp op;
  Scope scope;
  bool validated;
  bool userDefined;
  bool displayAsRule;
  bool xtr;
  int nbD;
  // Descriptor_ (0x400000) and DescriptorContainer_ (0x2000000) children.
  std::vector<boost::shared_ptr<Object_>> children;

  // Text-link rule: the operator SEQUENCE or TL, or the scope TL, here or in
  // a nested container (descriptors do not count).
  bool checkForTLADescriptors();
  // A string descriptor ("sd") here or in a nested container.
  bool checkForStringDescriptors();
};

// "category".
class PEMB_EXPORT Category_ : public RefObject_, public Serializable_, public Name_ {
 public:
  Category_();
  ~Category_() override;
  void toXML(std::ostream& out, void* output) override;

  std::string creationTime;
  std::string modificationTime;
  std::string annotation;
  bool validated;
  bool userDefinedParent;
  bool sel;
  std::string iCode;
  int nbD;
  std::string label;
  bool displayLabel;
  std::vector<boost::shared_ptr<Category_>> subCategories;
  std::vector<boost::shared_ptr<DescriptorContainer_>> descriptors;

  // Appends every descendant category, depth-first, each before its own
  // sub-categories.
  void getSubCategories(std::vector<boost::shared_ptr<Category_>>& out);
  // The container test of DescriptorContainer_ holds for one of the
  // category's containers, or for a descendant category.
  bool checkForTLADescriptors();
  bool checkForStringDescriptors();
};

// ---------------------------------------------------------------- settings

// "param": a named list of values.
class PEMB_EXPORT Parameter_ : public Object_, public Serializable_, public Name_ {
 public:
  Parameter_();
  Parameter_(const std::string& name, const std::string& value);
  // The value as decimal text: 5 gives "5", -3 gives "-3".
  Parameter_(const std::string& name, int value);
  ~Parameter_() override;
  void toXML(std::ostream& out, void* output) override;

  std::vector<std::string> values;

  // Takes the incoming name and a copy of its values.
  void merge(boost::shared_ptr<Parameter_> incoming);
};

// "parameters", or "view" when `kind` is exactly "view".
class PEMB_EXPORT ParameterContainer_ : public Object_, public Serializable_, public Name_ {
 public:
  ParameterContainer_();
  explicit ParameterContainer_(const std::string& name);
  ~ParameterContainer_() override;
  void toXML(std::ostream& out, void* output) override;

  std::string kind;
  std::vector<boost::shared_ptr<Parameter_>> parameters;

  // Append a new parameter with the one value (an int as decimal text) and
  // return it; parameters of the same name stay.
  boost::shared_ptr<Parameter_> addParameter(const std::string& name, const std::string& value);
  boost::shared_ptr<Parameter_> addParameter(const std::string& name, int value);
  // Takes the incoming name; each incoming parameter merges into the first
  // own one of the same name or is appended; own parameters it does not name
  // stay.
  void merge(boost::shared_ptr<ParameterContainer_> incoming);
};

// "lexGroup": an ordered list of elements of one kind.
class PEMB_EXPORT lexGroup_ : public Object_, public Serializable_, public Name_, public Role_ {
 public:
  lexGroup_();
  ~lexGroup_() override;
  void toXML(std::ostream& out, void* output) override;

  eLang lang;
  bool userDefined;
  bool ordered;
  int nbElements;        // 0 or less = not set; the writer stores the count
  int nbRecursElements;  // role "TAXONOMY" only
  int typeId;            // -1 = none
  ObjectType elem;       // kind of the elements
  std::string origin;
  std::string prop;
  std::vector<boost::shared_ptr<RefObject_>> elements;

  // Takes every attribute of the incoming group, and its elements (the same
  // objects) in place of its own.
  void merge(boost::shared_ptr<lexGroup_> incoming);

  // Clears the extraction flag of every term whose id is above maxId.
  void findAndOrphanizedLeadTermIdGreaterThan(int maxId);
  // Appends, once each, the id of every concept with a term id above maxId.
  void getConceptsHavingLeadTermIdGreaterThan(int maxId, std::vector<int>& out);
  // Replaces each term id of the concepts that is a key of idMap by its
  // value, and appends (concept, `self`) for every concept that changed.
  // `self` is this group, as the caller holds it.
  void getConceptsHavingTermWithNewType(
      boost::shared_ptr<lexGroup_> self, std::map<int, int>& idMap,
      std::vector<std::pair<boost::shared_ptr<Concept_>, boost::shared_ptr<lexGroup_>>>& out);
};

// The order of TextModel_::sortLexGroups: term groups first, in descending
// byte order of their role, then by ascending element type.
PEMB_EXPORT bool lexGroupSortPredicate(boost::shared_ptr<lexGroup_> a,
                                       boost::shared_ptr<lexGroup_> b);

// "defGroup": definitions that apply to a set of types.
class PEMB_EXPORT defGroup_ : public Object_, public Serializable_, public Name_, public Role_ {
 public:
  defGroup_();
  ~defGroup_() override;
  void toXML(std::ostream& out, void* output) override;

  eLang lang;
  BoolOp typesOp;
  bool ordered;
  std::vector<int> typeIds;
  std::vector<boost::shared_ptr<Def_>> defs;
  std::vector<boost::shared_ptr<defGroup_>> subGroups;

  // Takes lang, typesOp, name, ordered, role and the type ids; merges the
  // incoming sub-groups into its own; its defs become the incoming ones,
  // those of the same name (ASCII case ignored) collapsing into the first,
  // which ends with the last one's name and values.
  void merge(boost::shared_ptr<defGroup_> incoming, std::map<int, int>& typeIdMap);
};

// "def": a named list of values.
class PEMB_EXPORT Def_ : public Object_, public Serializable_, public Name_ {
 public:
  Def_();
  ~Def_() override;
  void toXML(std::ostream& out, void* output) override;

  std::vector<std::string> values;

  // Takes the incoming name and a copy of its values.
  void merge(boost::shared_ptr<Def_> incoming);
};

// "report": figures of a run; negative = not set.
class PEMB_EXPORT Report_ : public Object_, public Serializable_, public Name_ {
 public:
  Report_();
  ~Report_() override;
  void toXML(std::ostream& out, void* output) override;

  int cpu;
  int memPeak;
  int value;

  // Takes name, cpu, memPeak and value.
  void merge(boost::shared_ptr<Report_> incoming);
};

// "textService": the named settings block of one engine service.
class PEMB_EXPORT TextService_ : public Object_, public Serializable_, public Name_ {
 public:
  TextService_();
  explicit TextService_(const std::string& name);
  ~TextService_() override;
  void toXML(std::ostream& out, void* output) override;

  std::vector<boost::shared_ptr<ParameterContainer_>> parameterContainers;
  std::vector<boost::shared_ptr<TypeContainer_>> typeContainers;
  std::vector<boost::shared_ptr<defGroup_>> defGroups;
  std::vector<boost::shared_ptr<lexGroup_>> lexGroups;
  std::vector<boost::shared_ptr<Report_>> reports;

  // Appends a new empty parameter container with that name and returns it.
  boost::shared_ptr<ParameterContainer_> addParameter(const std::string& name);
  // Takes the incoming name, then merges in order its type containers, its
  // lexGroups, its defGroups, its parameter containers and its reports; the
  // service's own lexGroups and defGroups are renumbered through typeIdMap
  // once, after the type containers.
  void merge(boost::shared_ptr<TextService_> incoming, std::map<int, int>& typeIdMap);
};

// ---------------------------------------------------------------- model and score

// "textModel".
class PEMB_EXPORT TextModel_ : public Object_, public Serializable_ {
 public:
  TextModel_();
  ~TextModel_() override;
  void toXML(std::ostream& out, void* output) override;

  // Makes `container` the view (releasing the previous one) and sets its
  // kind to "view", so it is written as a "view" element.
  void setView(boost::shared_ptr<ParameterContainer_> container);

  TextModelRole role;
  int nbTermsSeen;      // -1 = not set
  int nbTermsOccTotal;  // -1 = not set
  bool bOntologyLinksAvailable;
  boost::shared_ptr<Index_> index;
  boost::shared_ptr<ParameterContainer_> view;
  // Caches of the term queries; never written.
  std::multimap<int, std::pair<boost::shared_ptr<Term_>, int>> followTermsMap;
  std::multimap<std::string, boost::shared_ptr<Term_>> leadTermsMap;
  std::vector<boost::shared_ptr<lexGroup_>> lexGroups;

  // Takes role, nbTermsSeen, nbTermsOccTotal and bOntologyLinksAvailable,
  // merges the incoming lexGroups, then the view (an own view of another
  // name stays) and the index. The term maps are not touched.
  void merge(boost::shared_ptr<TextModel_> incoming);

  // ---------------------------------------------------------- term queries
  // Groups are found by their role, compared exactly: "XT_LEAD_TERMS",
  // "XT_FOLLOW_TERMS", "TLA_PSEUDO_TERM", "TLA_RELATION". Results are added
  // to what the caller's container holds unless said otherwise; pairs carry
  // the type id of the term's group. Elements of another kind than the role
  // says are skipped.
  typedef std::pair<boost::shared_ptr<Term_>, int> TermAndType;

  // Adds leadTermId -> (term, group type id) for every follow term; loading
  // twice adds everything twice.
  void loadFollowTermsInMap();
  void unloadFollowTermsMap();
  // Empties `out`, then lists the loaded follow terms of that lead term.
  void findTermsHavingLeadTerm(int leadId, std::vector<TermAndType>& out);
  // Adds form -> term for every lead term.
  void loadLeadTermsInMap();
  void unloadLeadTermsMap();
  // `out` becomes the last loaded lead term with that exact form whose type
  // id equals `typeId`; unchanged when there is none.
  void findLeadTermByForm(std::string form, int typeId, boost::shared_ptr<Term_>& out);

  // Every lead term in group order, each followed by its follow terms; a
  // lead term in two groups is listed twice, a follow term whose lead term is
  // absent not at all. Uses the follow map and leaves it empty.
  void getLeadFollowTerms(std::vector<TermAndType>& out);
  // Every pseudo term, in group order.
  void getPseudoTerms(std::vector<TermAndType>& out);
  void getLeadTermIDs(std::vector<int>& out);
  void getLeadTermForms(std::set<std::string>& forms);
  void getLeadTermAndPseudoTermForms(std::set<std::string>& forms);
  // Returns the size of `forms` afterwards.
  int getPseudoTermForms(std::set<std::string>& forms);
  // Lead term id -> its group's type among the document's own type
  // containers (empty pointer when absent); ids already present stay.
  void getTermTypeMap(VORNML& document, std::map<int, boost::shared_ptr<Type_>>& out);
  // Sets the four counters to the element counts of the groups of each role.
  void getTermCounts(int& lead, int& follow, int& pseudo, int& relation);
  // Adds id -> element for the elements of the first group with that role
  // and type id; ids already present stay.
  void getTermSetForType(std::map<int, boost::shared_ptr<RefObject_>>& out, int typeId,
                         const std::string& role);
  // Every blank-separated word of the lead and follow terms' forms.
  void getTermTokens(std::set<std::string>& tokens);

  // Type ids named by type descriptors, each once, a container's own before
  // those of its nested containers; over the descriptor containers of the
  // categories of the category groups.
  void getTypeIDsInCategories(std::vector<int>& out);
  void getTypeDescriptors(boost::shared_ptr<DescriptorContainer_> container, std::vector<int>& out);
  // The names of those types, from every type container of `document` that
  // holds the id.
  void getTypeNamesInCategories(VORNML& document, std::set<std::string>& names);
  // The operator SEQUENCE or TL, or the scope TL, in the container or a
  // nested one; the second asks it of every category's containers.
  bool isSeqOpDefinedInDescriptorContainer(boost::shared_ptr<DescriptorContainer_> container);
  bool isSequenceOpDefinedInCategories();

  // Walks every child of the container and of its nested containers: a term
  // descriptor whose id is a key of termIdMap takes the mapped id. True when
  // any descriptor is an orphan: a type absent from validTypeIds, a concept
  // present in removedConceptIds, or an unmapped term above maxTermId.
  bool orphanizeDescriptors(boost::shared_ptr<DescriptorContainer_> container,
                            std::vector<int>& validTypeIds, std::vector<int>& removedConceptIds,
                            int maxTermId, std::map<int, int> termIdMap);
  // The same over every descriptor container of every category.
  void orphanizeDescriptors(std::vector<int>& validTypeIds, std::vector<int>& removedConceptIds,
                            int maxTermId, std::map<int, int> termIdMap);
  // Clears the extraction flag of lead and pseudo terms whose id is above
  // maxId.
  void orphanizeLeadTermsHavingIdGreaterThan(int maxId);
  // Over the concept groups, see lexGroup_.
  void getConceptsHavingLeadTermIdGreaterThan(int maxId, std::vector<int>& out);
  void getConceptsHavingTermWithNewType(
      std::map<int, int>& idMap,
      std::vector<std::pair<boost::shared_ptr<Concept_>, boost::shared_ptr<lexGroup_>>>& out);

  // Merges a term group into the first group of the same type id and the
  // same term role. `replace`: that group takes the incoming elements.
  // Otherwise incoming terms merge into own terms of the same id (relations
  // into the first own relation with the same term ids, or are dropped) and
  // new ones are appended. Without such a group, a lead, follow or pseudo
  // term group is appended itself; any other group changes nothing.
  void mergeTermLexGroups(boost::shared_ptr<lexGroup_> incoming, bool replace);
  // Sorts the lexGroups by lexGroupSortPredicate; equal groups end in no
  // fixed order.
  void sortLexGroups();
};

// "textScore".
class PEMB_EXPORT TextScore_ : public Object_, public Serializable_ {
 public:
  TextScore_();
  ~TextScore_() override;
  void toXML(std::ostream& out, void* output) override;

  boost::shared_ptr<Index_> index;
  std::vector<boost::shared_ptr<lexGroup_>> lexGroups;

  // Merges the incoming lexGroups, then the index.
  void merge(boost::shared_ptr<TextScore_> incoming);
};

// "index": the files, documents and segments of a run.
class PEMB_EXPORT Index_ : public Object_, public Serializable_, public Role_ {
 public:
  Index_();
  ~Index_() override;
  void toXML(std::ostream& out, void* output) override;

  int nbFiles;     // 0 = count the files
  int nbDocsSeen;  // 0 = count the documents of the files
  int nbSegsSeen;  // 0 = count the segments of those documents
  int nbDocsSkipped;
  int nbDocsTotal;
  int nbDocsUncategorized;
  int nbDocsUncategorizable;
  bool writeChildren;  // false writes the index without files and matches
  std::vector<boost::shared_ptr<File_>> files;
  std::vector<boost::shared_ptr<Match_>> matches;

  // Takes role and the seven counts; writeChildren, files and matches stay.
  void merge(boost::shared_ptr<Index_> incoming);
};

// "file".
class PEMB_EXPORT File_ : public Object_, public Serializable_ {
 public:
  File_();
  ~File_() override;
  void toXML(std::ostream& out, void* output) override;

  std::string path;
  std::string fPath;
  int enc;  // encoding id; 0 = unknown
  int nbDocsSkipped;
  std::vector<boost::shared_ptr<Document_>> docs;
};

// "doc".
class PEMB_EXPORT Document_ : public RefObject_, public Serializable_ {
 public:
  Document_();
  ~Document_() override;
  void toXML(std::ostream& out, void* output) override;

  std::string extracId;
  int offset;
  int len;
  eLang lang;
  eLang srcLang;
  std::string tPath;
  std::string date;
  std::string error;
  std::string text;
  std::string translation;
  bool hasNoConcept;
  std::vector<boost::shared_ptr<Segment_>> segments;
};

// "seg".
class PEMB_EXPORT Segment_ : public Object_, public Serializable_ {
 public:
  Segment_();
  ~Segment_() override;
  void toXML(std::ostream& out, void* output) override;

  int nbW;
  int tmOcc;
  std::vector<boost::shared_ptr<LocalRefObject_>> refs;
  std::vector<boost::shared_ptr<Match_>> matches;
};

// "match": one scoring result.
class PEMB_EXPORT Match_ : public Object_, public Serializable_ {
 public:
  Match_();
  ~Match_() override;
  void toXML(std::ostream& out, void* output) override;

  int conf;
  int matchedId;  // -1 = none
  ObjectType matchedType;
  BoolQualifier boolQual;
  bool matchesElemDescription;
  std::vector<boost::shared_ptr<LocalRefObject_>> refs;
};

// "t", "c", "y", "r" or "doc": a reference to another element; `type` and
// `id` are those of the element referred to.
class PEMB_EXPORT LocalRefObject_ : public RefObject_, public Serializable_ {
 public:
  LocalRefObject_();
  LocalRefObject_(ObjectType referredType, int referredId);
  ~LocalRefObject_() override;
  void toXML(std::ostream& out, void* output) override;

  int occ;
  int weight;
};

}  // namespace PEMB

#endif  // PEMB_VORNML_VORNMLELEMENTS_H_
