// PEMB::DvmIndexedRelation and PEMB::DvmPseudoType: the text-link relations
// of a run and the types that text-link hits introduce.
//
// A relation is one text-link key of the dictionary ("tt" and the slot
// values): the pattern that first produced it, its elements (the concepts
// filling the hit's parts, pseudo terms for forms that are no concept) and
// how often and in how many documents it occurred. A hit's type field that
// is no type of the resource becomes a pseudo type with an id of 200 or
// more, from one counter for the whole process.
//
// Input: a hit's output line, tab-separated pairs of form and type field.
//
// Ownership: the dictionary owns its relations and pseudo types; a relation
// keeps a plain reference to its dictionary, which must outlive it.
//
// Thread-safety: a relation is used by one thread. The pseudo-type counter
// is atomic, so dictionaries on different threads never share an id.
//
// Errors: none; a type field that names nothing gives a pseudo type, a form
// that is no concept a pseudo term.
#ifndef PEMB_EXTRACTOR_DVMRELATION_H_
#define PEMB_EXTRACTOR_DVMRELATION_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace PEMB {

class DvmDico;
class Sentence;

// The first pseudo-type id of the process.
constexpr int kFirstPseudoTypeId = 200;

// The next pseudo-type id of the process; each call takes a new one.
int takePseudoTypeId();

class DvmPseudoType {
 public:
  DvmPseudoType() = default;
  void init(int id, const std::string& name) {
    id_ = id;
    name_ = name;
    code_.clear();
  }
  int getId() const { return id_; }
  const std::string& getName() const { return name_; }
  const std::string& getCode() const { return code_; }

 private:
  int id_ = -1;
  std::string name_;
  std::string code_;  // always empty
};

// One element of a relation.
struct DvmRelationEl {
  int conceptId;
  int typeId;
  bool pseudo;  // a pseudo term
};

class DvmIndexedRelation {
 public:
  DvmIndexedRelation(DvmDico& dictionary, int id, const std::string& stringId,
                     const std::string& groupName);

  int getId() const { return id_; }
  const std::string& getStringId() const { return stringId_; }
  const std::string& getGrpName() const { return groupName_; }
  int64_t getNbOcc() const { return nbOcc_; }
  int64_t getNbDocs() const { return nbDocs_; }
  int getNbSlots() const { return static_cast<int>(elements_.size()); }
  const std::vector<DvmRelationEl>& getEls() const { return elements_; }

  // One occurrence; one more document when `document` differs from the
  // last one counted.
  void incrementCounter(int document);
  // Reads up to `count` pairs of the line; types the fields and makes pseudo
  // terms (counting them) on every call, but keeps the elements of the first
  // call only. The other arguments are not consulted.
  void createEls(const std::string& output, Sentence* sentence, int document,
                 const std::string& secondText, int count);
  // The type id of a hit's type field: a resource type by number, code or
  // name, else the pseudo type of that text (made on first use).
  static int getTypeId(DvmDico& dictionary, const std::string& field);

  // The element concept ids joined by one blank.
  std::string getElsString() const;
  void getElsPairs(std::vector<std::pair<int, int>>& pairs) const;
  void getPseudoElsPairs(std::vector<std::pair<int, int>>& pairs) const;
  // "id type id type ...".
  std::string getElsPairsString() const;

 private:
  std::vector<DvmRelationEl> elements_;
  DvmDico& dictionary_;
  int id_;
  std::string stringId_;
  std::string groupName_;
  int64_t nbOcc_ = 0;
  int64_t nbDocs_ = 0;
  int lastDocument_ = -1;
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_DVMRELATION_H_
