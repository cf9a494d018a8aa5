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

#include <boost/shared_ptr.hpp>

#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "Extractor/src/dvmResource/DvmResourceItems.h"
#include "vornml/src/VORNMLElements.h"

namespace PEMB {

class DvmVORNMLResource;

// ------------------------------------------------------------ plain values

// Walks its own copy of a list of texts.
class IDvmVORNMLResourceListWordsIteratorImp : public IDvmResourceStringsIterator {
 public:
  explicit IDvmVORNMLResourceListWordsIteratorImp(const std::vector<std::string>& words);
  ~IDvmVORNMLResourceListWordsIteratorImp() override;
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
  ~IDvmVORNMLResourceListTypesIteratorImp() override;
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
  ~DvmVORNMLResourceType() override;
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
  ~DvmVORNMLResourceTypeIterator() override;
  bool hasMore() override;
  IDvmResourceType* next() override;

 private:
  bool isKnown(const std::string& name) const;

  DvmVORNMLResource* resource_;
  std::vector<boost::shared_ptr<TypeContainer_>> containers_;
  std::size_t containerPosition_;
  std::size_t typePosition_;
  bool structuredPhase_;
  std::vector<std::string> structuredNames_;
  std::size_t structuredPosition_;
  std::set<std::string> issuedCodes_;
  std::set<std::string> issuedNames_;
  int largestId_;
  DvmVORNMLResourceType item_;
};

// ------------------------------------------------------------ forced-type terms

class DvmVORNMLResourceForcedTypeTerm : public IDvmResourceForcedTypeTerm {
 public:
  DvmVORNMLResourceForcedTypeTerm();
  ~DvmVORNMLResourceForcedTypeTerm() override;
  const std::string& getTerm() const override;
  int getTypeId() const override;

  std::string term;
  int typeId;
};

// The terms of the "FORCED_TYPE_TERM" lexGroups of the resource language.
class DvmVORNMLResourceForcedTypeTermIterator : public IDvmResourceForcedTypeTermIterator {
 public:
  explicit DvmVORNMLResourceForcedTypeTermIterator(DvmVORNMLResource* resource);
  ~DvmVORNMLResourceForcedTypeTermIterator() override;
  bool hasMore() override;
  IDvmResourceForcedTypeTerm* next() override;

 private:
  DvmVORNMLResource* resource_;
  boost::shared_ptr<TextService_> service_;
  std::size_t groupPosition_;
  std::size_t elementPosition_;
  bool groupTaken_;
  DvmVORNMLResourceForcedTypeTerm item_;
};

// ------------------------------------------------------------ non-linguistic entities

class DvmVORNMLResourceNonLingEntity : public IDvmResourceNonLingEntity {
 public:
  DvmVORNMLResourceNonLingEntity();
  ~DvmVORNMLResourceNonLingEntity() override;
  const std::string& getName() const override;
  int getTypeId() const override;
  const std::string& getCode() const override;
  const std::string& getPoS() const override;

  std::string name;
  int typeId;
  std::string code;
  std::string poS;
};

// The types of the first "NONLING" type container of the document.
class DvmVORNMLResourceNonLingEntityIterator : public IDvmResourceNonLingEntityIterator {
 public:
  explicit DvmVORNMLResourceNonLingEntityIterator(boost::shared_ptr<TypeContainer_> container);
  ~DvmVORNMLResourceNonLingEntityIterator() override;
  bool hasMore() override;
  IDvmResourceNonLingEntity* next() override;

 private:
  boost::shared_ptr<TypeContainer_> container_;
  std::size_t position_;
  DvmVORNMLResourceNonLingEntity item_;
};

class DvmVORNMLResourceRegexpMacroImp : public IDvmResourceRegexpMacro {
 public:
  DvmVORNMLResourceRegexpMacroImp();
  ~DvmVORNMLResourceRegexpMacroImp() override;
  std::string getName() const override;
  std::string getValue() const override;

  std::string name;
  std::string value;
};

// Each def of a group: its name and first value.
class DvmVORNMLResourceRegexpMacroIteratorImp : public IDvmResourceRegexpMacroIterator {
 public:
  explicit DvmVORNMLResourceRegexpMacroIteratorImp(boost::shared_ptr<defGroup_> group);
  ~DvmVORNMLResourceRegexpMacroIteratorImp() override;
  bool hasMore() override;
  IDvmResourceRegexpMacro* next() override;

 private:
  boost::shared_ptr<defGroup_> group_;
  std::size_t position_;
  DvmVORNMLResourceRegexpMacroImp item_;
};

class DvmVORNMLResourceNonLingRegexpImp : public IDvmResourceNonLingRegexp {
 public:
  DvmVORNMLResourceNonLingRegexpImp();
  ~DvmVORNMLResourceNonLingRegexpImp() override;
  std::string getName() const override;
  std::string getValue() const override;

  std::string name;
  std::string value;
};

// Each def of a group: its name and first value.
class DvmVORNMLResourceNonLingRegexpIteratorImp : public IDvmResourceNonLingRegexpIterator {
 public:
  explicit DvmVORNMLResourceNonLingRegexpIteratorImp(boost::shared_ptr<defGroup_> group);
  ~DvmVORNMLResourceNonLingRegexpIteratorImp() override;
  bool hasMore() override;
  IDvmResourceNonLingRegexp* next() override;

 private:
  boost::shared_ptr<defGroup_> group_;
  std::size_t position_;
  DvmVORNMLResourceNonLingRegexpImp item_;
};

class DvmVORNMLResourceNonLingNormalizationImp : public IDvmResourceNonLingNormalization {
 public:
  DvmVORNMLResourceNonLingNormalizationImp();
  ~DvmVORNMLResourceNonLingNormalizationImp() override;
  const std::string& getValue() const override;

  std::string value;
};

// Each value of one def.
class DvmVORNMLResourceNonLingNormalizationIteratorImp
    : public IDvmResourceNonLingNormalizationIterator {
 public:
  explicit DvmVORNMLResourceNonLingNormalizationIteratorImp(boost::shared_ptr<Def_> def);
  ~DvmVORNMLResourceNonLingNormalizationIteratorImp() override;
  bool hasMore() override;
  IDvmResourceNonLingNormalization* next() override;

 private:
  boost::shared_ptr<Def_> def_;
  std::size_t position_;
  DvmVORNMLResourceNonLingNormalizationImp item_;
};

// ------------------------------------------------------------ text links

class DvmVORNMLResourceTlaVariableImp : public IDvmResourceTlaVariable {
 public:
  DvmVORNMLResourceTlaVariableImp();
  ~DvmVORNMLResourceTlaVariableImp();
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
  ~DvmVORNMLResourceTlaVariablesIteratorImp() override;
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
  ~DvmVORNMLResourceTlaMacroImp();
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
  ~DvmVORNMLResourceTlaMacrosIteratorImp() override;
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
  DvmVORNMLResourceTlaPatternImp();
  ~DvmVORNMLResourceTlaPatternImp();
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
  ~DvmVORNMLResourceTlaPatternsIteratorImp() override;
  bool hasMore() override;
  IDvmResourceTlaPattern* next() override;

 private:
  boost::shared_ptr<defGroup_> set_;
  std::size_t position_;
  DvmVORNMLResourceTlaPatternImp item_;
};

class DvmVORNMLResourceTlaSetImp : public IDvmResourceTlaSet {
 public:
  DvmVORNMLResourceTlaSetImp();
  ~DvmVORNMLResourceTlaSetImp();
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
  ~DvmVORNMLResourceTlaSetsIteratorImp() override;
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
  ~DvmVORNMLResourceTlaPatternOutputsIteratorImp() override;
  bool hasMore() override;
  const std::string& next() override;

 private:
  boost::shared_ptr<Def_> def_;
  std::size_t position_;
  std::string current_;
};

// ------------------------------------------------------------ JMA settings

class DvmVORNMLResourceJmaImp : public IDvmResourceJma {
 public:
  DvmVORNMLResourceJmaImp();
  ~DvmVORNMLResourceJmaImp() override;
  const std::string& getValue() const override;

  std::string value;
};

// Each value of one def of the "JMA" defGroup.
class DvmVORNMLResourceJmaIteratorImp : public IDvmResourceJmaIterator {
 public:
  explicit DvmVORNMLResourceJmaIteratorImp(boost::shared_ptr<Def_> def);
  ~DvmVORNMLResourceJmaIteratorImp() override;
  bool hasMore() override;
  IDvmResourceJma* next() override;

 private:
  boost::shared_ptr<Def_> def_;
  std::size_t position_;
  DvmVORNMLResourceJmaImp item_;
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_DVMVORNMLRESOURCEITERATORS_H_
