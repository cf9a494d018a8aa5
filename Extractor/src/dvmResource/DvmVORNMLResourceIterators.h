// The items and iterators of PEMB::DvmVORNMLResource.
//
// Each iterator walks the resource's document in place, by position, and
// keeps a shared reference to the group or container it walks; the document
// must not change, and the resource must stay alive, while an iterator or an
// item is in use. next() fills the iterator's one item and returns its
// address; the following next() overwrites it (see DvmResourceItems.h for
// the protocol). Iterators made by items are new objects the caller deletes.
//
// Thread-safety: none.
//
// Errors: the type iterator passes on failures of getDocumentType, getKeys
// and PEMB::UStruc::getTypes, the forced-type term iterator one of
// getLanguage (CException 1181); nothing else here throws (std::bad_alloc
// aside).
#ifndef PEMB_EXTRACTOR_DVMVORNMLRESOURCEITERATORS_H_
#define PEMB_EXTRACTOR_DVMVORNMLRESOURCEITERATORS_H_

#include <boost/pointer_cast.hpp>
#include <boost/shared_ptr.hpp>
#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "Extractor/src/dvmResource/DvmResourceItems.h"
#include "vornml/src/VORNMLElements.h"

namespace PEMB {

class DvmVORNMLResource;

// The term an element is, or null; only the object type decides.
inline boost::shared_ptr<Term_> asTerm(const boost::shared_ptr<RefObject_>& element) {
  if (!element || element->type != OBJECT_TERM) return boost::shared_ptr<Term_>();
  return boost::dynamic_pointer_cast<Term_>(element);
}

// ------------------------------------------------------------ plain values

// Walks its own copy of a list of texts.
class IDvmVORNMLResourceListWordsIteratorImp : public IDvmResourceStringsIterator {
 public:
  explicit IDvmVORNMLResourceListWordsIteratorImp(const std::vector<std::string>& words);
  bool hasMore() override;
  const std::string& next() override;

 private:
  std::vector<std::string> words_;
  std::size_t position_;
  std::string current_;
};

// Walks the type ids of a variable's defGroup.
class IDvmVORNMLResourceListTypesIteratorImp : public IDvmResourceIntsIterator {
 public:
  explicit IDvmVORNMLResourceListTypesIteratorImp(boost::shared_ptr<defGroup_> group);
  bool hasMore() override;
  int next() override;

 private:
  boost::shared_ptr<defGroup_> group_;
  std::size_t position_;
  int current_;
};

// ------------------------------------------------------------ types

class DvmVORNMLResourceType : public DvmResourceType {
 public:
  DvmVORNMLResourceType();
  void set(DvmVORNMLResource* resource, int id, const std::string& name, const std::string& code,
           const std::string& color, const std::string& poS, bool userDefined, bool positive,
           bool nonLingEntity, int generateFlexion, TypeAnchor kwMatchPosition);

  // From the "TYPE_TERM" lexGroups of the type's id in the resource
  // language: keywords are the terms anchored "A", "S", "E", "S_OR_E" or an
  // "ENT_" kind other than "ENT"; terms are those of an "ENT" kind (an
  // anchor-less term of an anchor-less type counts as "ENT").
  void getKeyWords(std::vector<DvmResourceTypeTerm>& out) const override;
  void getTerms(std::vector<DvmResourceTypeTerm>& out) const override;

 private:
  void collect(std::vector<DvmResourceTypeTerm>& out, bool keywords) const;

  DvmVORNMLResource* resource_;
};

// The document's own type containers, then, for structured text (document
// type 1), the types that the key definitions declare, numbered after the
// largest id handed out.
class DvmVORNMLResourceTypeIterator : public IDvmResourceTypeIterator {
 public:
  explicit DvmVORNMLResourceTypeIterator(DvmVORNMLResource* resource);
  bool hasMore() override;
  IDvmResourceType* next() override;

 private:
  bool isKnown(const std::string& name) const;

  DvmVORNMLResource* resource_;
  std::vector<boost::shared_ptr<TypeContainer_>> containers_;
  std::size_t containerPosition_;
  std::size_t typePosition_;
  bool structuredPhase_;
  // The document type, read once on entering the structured phase.
  bool structuredText_;
  std::vector<std::string> structuredNames_;
  std::size_t structuredPosition_;
  std::set<std::string> issuedCodes_;
  std::set<std::string> issuedNames_;
  int largestId_;
  DvmVORNMLResourceType item_;
};

// ------------------------------------------------------------ forced-type terms

// The terms of the "FORCED_TYPE_TERM" lexGroups of the resource language.
class DvmVORNMLResourceForcedTypeTermIterator : public IDvmResourceForcedTypeTermIterator {
 public:
  explicit DvmVORNMLResourceForcedTypeTermIterator(DvmVORNMLResource* resource);
  bool hasMore() override;
  IDvmResourceForcedTypeTerm* next() override;

 private:
  DvmVORNMLResource* resource_;
  boost::shared_ptr<TextService_> service_;
  std::size_t groupPosition_;
  std::size_t elementPosition_;
  bool groupTaken_;
  DvmResourceForcedTypeTerm item_;
};

// ------------------------------------------------------------ non-linguistic entities

// The types of the first "NONLING" type container of the document.
class DvmVORNMLResourceNonLingEntityIterator : public IDvmResourceNonLingEntityIterator {
 public:
  explicit DvmVORNMLResourceNonLingEntityIterator(boost::shared_ptr<TypeContainer_> container);
  bool hasMore() override;
  IDvmResourceNonLingEntity* next() override;

 private:
  boost::shared_ptr<TypeContainer_> container_;
  std::size_t position_;
  DvmResourceNonLingEntity item_;
};

// Each def of a group: its name and first value.
template <class Iterator, class Item>
class DvmVORNMLResourceDefsIteratorImp : public Iterator {
 public:
  explicit DvmVORNMLResourceDefsIteratorImp(boost::shared_ptr<defGroup_> group)
      : group_(group), position_(0) {}
  bool hasMore() override {
    if (!group_) return false;
    while (position_ < group_->defs.size() && !group_->defs[position_]) ++position_;
    return position_ < group_->defs.size();
  }
  Item* next() override {
    const boost::shared_ptr<Def_>& def = group_->defs[position_++];
    item_.name = def->name;
    item_.value = def->values.empty() ? std::string() : def->values.front();
    return &item_;
  }

 private:
  boost::shared_ptr<defGroup_> group_;
  std::size_t position_;
  DvmResourceNameValue<Item> item_;
};

using DvmVORNMLResourceRegexpMacroIteratorImp =
    DvmVORNMLResourceDefsIteratorImp<IDvmResourceRegexpMacroIterator, IDvmResourceRegexpMacro>;
using DvmVORNMLResourceNonLingRegexpIteratorImp =
    DvmVORNMLResourceDefsIteratorImp<IDvmResourceNonLingRegexpIterator, IDvmResourceNonLingRegexp>;

// Each value of one def.
template <class Iterator, class Item>
class DvmVORNMLResourceDefValuesIteratorImp : public Iterator {
 public:
  explicit DvmVORNMLResourceDefValuesIteratorImp(boost::shared_ptr<Def_> def)
      : def_(def), position_(0) {}
  bool hasMore() override { return def_ && position_ < def_->values.size(); }
  Item* next() override {
    item_.value = def_->values[position_++];
    return &item_;
  }

 private:
  boost::shared_ptr<Def_> def_;
  std::size_t position_;
  DvmResourceValue<Item> item_;
};

using DvmVORNMLResourceNonLingNormalizationIteratorImp =
    DvmVORNMLResourceDefValuesIteratorImp<IDvmResourceNonLingNormalizationIterator,
                                          IDvmResourceNonLingNormalization>;
using DvmVORNMLResourceJmaIteratorImp =
    DvmVORNMLResourceDefValuesIteratorImp<IDvmResourceJmaIterator, IDvmResourceJma>;

// ------------------------------------------------------------ text links

class DvmVORNMLResourceTlaVariableImp : public IDvmResourceTlaVariable {
 public:
  // The name and words of the group's first def; its type ids.
  const std::string& getName() const override;
  IDvmResourceStringsIterator* createListWordsIterator() const override;
  IDvmResourceIntsIterator* createListTypesIterator() const override;

  void set(boost::shared_ptr<defGroup_> group);

 private:
  boost::shared_ptr<defGroup_> group_;
  std::string name_;
};

// The "VARIABLE" children of the "TLA" defGroup.
class DvmVORNMLResourceTlaVariablesIteratorImp : public IDvmResourceTlaVariablesIterator {
 public:
  explicit DvmVORNMLResourceTlaVariablesIteratorImp(boost::shared_ptr<defGroup_> tla);
  bool hasMore() override;
  IDvmResourceTlaVariable* next() override;

 private:
  boost::shared_ptr<defGroup_> tla_;
  std::size_t position_;
  DvmVORNMLResourceTlaVariableImp item_;
};

class DvmVORNMLResourceTlaMacroImp : public IDvmResourceTlaMacro {
 public:
  DvmVORNMLResourceTlaMacroImp();
  std::string getName() const override;
  std::string getValue() const override;
  // The macro group's one type id; -1 unless it has exactly one.
  int getTypeId() const override;

  std::string name;
  std::string value;
  int typeId;
};

// The defs of every "MACRO" child of the "TLA" defGroup.
class DvmVORNMLResourceTlaMacrosIteratorImp : public IDvmResourceTlaMacrosIterator {
 public:
  explicit DvmVORNMLResourceTlaMacrosIteratorImp(boost::shared_ptr<defGroup_> tla);
  bool hasMore() override;
  IDvmResourceTlaMacro* next() override;

 private:
  boost::shared_ptr<defGroup_> tla_;
  std::size_t groupPosition_;
  std::size_t defPosition_;
  DvmVORNMLResourceTlaMacroImp item_;
};

class DvmVORNMLResourceTlaPatternImp : public IDvmResourceTlaPattern {
 public:
  std::string getName() const override;
  std::string getValue() const override;
  std::string getOrderName() const override;
  IDvmResourceStringsIterator* createTlaPatternOutputsIterator() const override;
  IDvmResourceStringsIterator* createTlaPatternOutputDicsIterator() const override;

  // Takes the group's name and the first values of its last "value" and
  // "order" defs (empty when missing).
  void set(boost::shared_ptr<defGroup_> pattern);

 private:
  boost::shared_ptr<defGroup_> pattern_;
  std::string name_;
  std::string value_;
  std::string orderName_;
};

// The "PATTERN" children of one pattern set.
class DvmVORNMLResourceTlaPatternsIteratorImp : public IDvmResourceTlaPatternsIterator {
 public:
  explicit DvmVORNMLResourceTlaPatternsIteratorImp(boost::shared_ptr<defGroup_> set);
  bool hasMore() override;
  IDvmResourceTlaPattern* next() override;

 private:
  boost::shared_ptr<defGroup_> set_;
  std::size_t position_;
  DvmVORNMLResourceTlaPatternImp item_;
};

class DvmVORNMLResourceTlaSetImp : public IDvmResourceTlaSet {
 public:
  std::string getName() const override;
  IDvmResourceTlaPatternsIterator* createTlaPatternsIterator() const override;

  void set(boost::shared_ptr<defGroup_> set);

 private:
  boost::shared_ptr<defGroup_> set_;
};

// The "PATTERN_SET" children of the first "PATTERN_SETS" child of "TLA",
// only the one named by the filter when it is not empty.
class DvmVORNMLResourceTlaSetsIteratorImp : public IDvmResourceTlaSetsIterator {
 public:
  DvmVORNMLResourceTlaSetsIteratorImp(boost::shared_ptr<defGroup_> sets,
                                      const std::string& nameFilter);
  bool hasMore() override;
  IDvmResourceTlaSet* next() override;

 private:
  boost::shared_ptr<defGroup_> sets_;
  std::string nameFilter_;
  std::size_t position_;
  DvmVORNMLResourceTlaSetImp item_;
};

// Which def of a pattern an outputs iterator walks.
enum _E_OUTPUTFMT_TYPE : int {
  E_OUTPUTFMT_OUTPUT = 0,     // "output"
  E_OUTPUTFMT_OUTPUTDIC = 1,  // "outputdic"
};

// The values of the pattern's last def of that kind, each trimmed and
// unescaped (Token::sanitize).
class DvmVORNMLResourceTlaPatternOutputsIteratorImp : public IDvmResourceStringsIterator {
 public:
  DvmVORNMLResourceTlaPatternOutputsIteratorImp(boost::shared_ptr<defGroup_> pattern,
                                                _E_OUTPUTFMT_TYPE kind);
  bool hasMore() override;
  const std::string& next() override;

 private:
  boost::shared_ptr<Def_> def_;
  std::size_t position_;
  std::string current_;
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_DVMVORNMLRESOURCEITERATORS_H_
