// The items and iterators through which a linguistic resource
// (PEMB::IDvmResource, IDvmResource.h) hands out its structured content:
// concept types with their keywords and terms, forced-type terms,
// non-linguistic entity kinds with their regular-expression macros,
// expressions and normalisations, text-link variables, macros, pattern sets
// and patterns, and the settings of the JMA Japanese analyser.
//
// Protocol: call hasMore(), and next() only after hasMore() answered true;
// hasMore() may itself advance to the next candidate. The item next()
// returns lives in the iterator (or, for the built-in native types, in the
// library) and is overwritten by the next call of next(); the caller deletes
// every iterator it gets from a create... operation and never deletes an
// item. An iterator walks its resource in place: the resource must outlive
// it and must not change while it is in use.
//
// Thread-safety: an iterator and its items are used by one thread at a time.
//
// Errors: the getters here do not throw, except where an implementation
// says so (std::bad_alloc aside).
#ifndef PEMB_EXTRACTOR_DVMRESOURCEITEMS_H_
#define PEMB_EXTRACTOR_DVMRESOURCEITEMS_H_

#include <string>
#include <vector>

#include "common/Export.h"
#include "vornml/src/VORNMLTypes.h"

namespace PEMB {

// One entry of a type's keyword or term list. What each resource puts into
// generateFlexion and anchor is its own rule; anchor ANCHOR_NONE (-1) means
// no anchor.
struct PEMB_EXPORT DvmResourceTypeTerm {
  DvmResourceTypeTerm() : generateFlexion(0), anchor(ANCHOR_NONE) {}
  DvmResourceTypeTerm(const std::string& termText, int flexion, TypeAnchor termAnchor)
      : text(termText), generateFlexion(flexion), anchor(termAnchor) {}

  std::string text;
  int generateFlexion;
  TypeAnchor anchor;
};

// ------------------------------------------------------------ plain values

class PEMB_EXPORT IDvmResourceStringsIterator {
 public:
  virtual ~IDvmResourceStringsIterator() {}
  virtual bool hasMore() = 0;
  // The current text, held by the iterator until the next call.
  virtual const std::string& next() = 0;
};

class PEMB_EXPORT IDvmResourceIntsIterator {
 public:
  virtual ~IDvmResourceIntsIterator() {}
  virtual bool hasMore() = 0;
  virtual int next() = 0;
};

// ------------------------------------------------------------ types

class PEMB_EXPORT IDvmResourceType {
 public:
  virtual ~IDvmResourceType() {}
  virtual int getId() const = 0;
  virtual const std::string& getName() const = 0;
  virtual const std::string& getCode() const = 0;
  virtual const std::string& getColor() const = 0;
  virtual const std::string& getPoS() const = 0;
  virtual bool isNonLingEntity() const = 0;
  virtual bool isUserDefined() const = 0;
  virtual bool isPositive() const = 0;
  virtual int getGenerateFlexion() const = 0;
  virtual TypeAnchor getKWMatchPosition() const = 0;
  // Each empties `out`, then fills it with the type's keywords, respectively
  // its user terms.
  virtual void getKeyWords(std::vector<DvmResourceTypeTerm>& out) const = 0;
  virtual void getTerms(std::vector<DvmResourceTypeTerm>& out) const = 0;
};

// The fields every resource type has, with plain getters; each resource's
// subclass fills them and reads the keyword and term lists its own way.
class PEMB_EXPORT DvmResourceType : public IDvmResourceType {
 public:
  DvmResourceType(int id, const std::string& name, const std::string& code,
                  const std::string& color, const std::string& poS, bool userDefined, bool positive,
                  bool nonLingEntity, int generateFlexion, TypeAnchor kwMatchPosition)
      : id_(id),
        name_(name),
        code_(code),
        color_(color),
        poS_(poS),
        nonLingEntity_(nonLingEntity),
        userDefined_(userDefined),
        positive_(positive),
        generateFlexion_(generateFlexion),
        kwMatchPosition_(kwMatchPosition) {}
  ~DvmResourceType() override {}

  int getId() const override { return id_; }
  const std::string& getName() const override { return name_; }
  const std::string& getCode() const override { return code_; }
  const std::string& getColor() const override { return color_; }
  const std::string& getPoS() const override { return poS_; }
  bool isNonLingEntity() const override { return nonLingEntity_; }
  bool isUserDefined() const override { return userDefined_; }
  bool isPositive() const override { return positive_; }
  int getGenerateFlexion() const override { return generateFlexion_; }
  TypeAnchor getKWMatchPosition() const override { return kwMatchPosition_; }

 protected:
  int id_;
  std::string name_;
  std::string code_;
  std::string color_;
  std::string poS_;
  bool nonLingEntity_;
  bool userDefined_;
  bool positive_;
  int generateFlexion_;
  TypeAnchor kwMatchPosition_;
};

class PEMB_EXPORT IDvmResourceTypeIterator {
 public:
  virtual ~IDvmResourceTypeIterator() {}
  virtual bool hasMore() = 0;
  virtual IDvmResourceType* next() = 0;
};

// ------------------------------------------------------------ forced-type terms

class PEMB_EXPORT IDvmResourceForcedTypeTerm {
 public:
  virtual ~IDvmResourceForcedTypeTerm() {}
  virtual const std::string& getTerm() const = 0;
  virtual int getTypeId() const = 0;
};

class PEMB_EXPORT IDvmResourceForcedTypeTermIterator {
 public:
  virtual ~IDvmResourceForcedTypeTermIterator() {}
  virtual bool hasMore() = 0;
  virtual IDvmResourceForcedTypeTerm* next() = 0;
};

// The plain item; its iterator fills the fields.
class PEMB_EXPORT DvmResourceForcedTypeTerm : public IDvmResourceForcedTypeTerm {
 public:
  const std::string& getTerm() const override { return term; }
  int getTypeId() const override { return typeId; }

  std::string term;
  int typeId = -1;
};

// ------------------------------------------------------------ non-linguistic entities

class PEMB_EXPORT IDvmResourceNonLingEntity {
 public:
  virtual ~IDvmResourceNonLingEntity() {}
  // Also the key of the kind's expressions and normaliser.
  virtual const std::string& getName() const = 0;
  virtual int getTypeId() const = 0;
  virtual const std::string& getCode() const = 0;
  virtual const std::string& getPoS() const = 0;
};

// The plain item; its iterator fills the fields.
class PEMB_EXPORT DvmResourceNonLingEntity : public IDvmResourceNonLingEntity {
 public:
  const std::string& getName() const override { return name; }
  int getTypeId() const override { return typeId; }
  const std::string& getCode() const override { return code; }
  const std::string& getPoS() const override { return poS; }

  std::string name;
  int typeId = -1;
  std::string code;
  std::string poS;
};

class PEMB_EXPORT IDvmResourceNonLingEntityIterator {
 public:
  virtual ~IDvmResourceNonLingEntityIterator() {}
  virtual bool hasMore() = 0;
  virtual IDvmResourceNonLingEntity* next() = 0;
};

class PEMB_EXPORT IDvmResourceRegexpMacro {
 public:
  virtual ~IDvmResourceRegexpMacro() {}
  virtual std::string getName() const = 0;
  virtual std::string getValue() const = 0;
};

class PEMB_EXPORT IDvmResourceRegexpMacroIterator {
 public:
  virtual ~IDvmResourceRegexpMacroIterator() {}
  virtual bool hasMore() = 0;
  virtual IDvmResourceRegexpMacro* next() = 0;
};

// One expression item of an entity kind ("regexp", "caseSensitive", ...).
class PEMB_EXPORT IDvmResourceNonLingRegexp {
 public:
  virtual ~IDvmResourceNonLingRegexp() {}
  virtual std::string getName() const = 0;
  virtual std::string getValue() const = 0;
};

class PEMB_EXPORT IDvmResourceNonLingRegexpIterator {
 public:
  virtual ~IDvmResourceNonLingRegexpIterator() {}
  virtual bool hasMore() = 0;
  virtual IDvmResourceNonLingRegexp* next() = 0;
};

// One normalisation line of an entity normaliser.
class PEMB_EXPORT IDvmResourceNonLingNormalization {
 public:
  virtual ~IDvmResourceNonLingNormalization() {}
  virtual const std::string& getValue() const = 0;
};

class PEMB_EXPORT IDvmResourceNonLingNormalizationIterator {
 public:
  virtual ~IDvmResourceNonLingNormalizationIterator() {}
  virtual bool hasMore() = 0;
  virtual IDvmResourceNonLingNormalization* next() = 0;
};

// The plain item of an interface whose getters are getName and getValue,
// respectively getValue alone; its iterator fills the fields.
template <class Item>
class DvmResourceNameValue : public Item {
 public:
  std::string getName() const override { return name; }
  std::string getValue() const override { return value; }

  std::string name;
  std::string value;
};

template <class Item>
class DvmResourceValue : public Item {
 public:
  const std::string& getValue() const override { return value; }

  std::string value;
};

// ------------------------------------------------------------ text links
// The four text-link items live only inside their iterators: their
// destructors are protected and not virtual, so nobody deletes them through
// these interfaces.

class PEMB_EXPORT IDvmResourceTlaVariable {
 public:
  virtual const std::string& getName() const = 0;
  // Word-list entries; "|" separates the words of one entry.
  virtual IDvmResourceStringsIterator* createListWordsIterator() const = 0;
  // Type ids; -1 means none.
  virtual IDvmResourceIntsIterator* createListTypesIterator() const = 0;

 protected:
  ~IDvmResourceTlaVariable() {}
};

class PEMB_EXPORT IDvmResourceTlaVariablesIterator {
 public:
  virtual ~IDvmResourceTlaVariablesIterator() {}
  virtual bool hasMore() = 0;
  virtual IDvmResourceTlaVariable* next() = 0;
};

class PEMB_EXPORT IDvmResourceTlaMacro {
 public:
  virtual std::string getName() const = 0;
  virtual std::string getValue() const = 0;
  virtual int getTypeId() const = 0;

 protected:
  ~IDvmResourceTlaMacro() {}
};

class PEMB_EXPORT IDvmResourceTlaMacrosIterator {
 public:
  virtual ~IDvmResourceTlaMacrosIterator() {}
  virtual bool hasMore() = 0;
  virtual IDvmResourceTlaMacro* next() = 0;
};

class IDvmResourceTlaPatternsIterator;

class PEMB_EXPORT IDvmResourceTlaSet {
 public:
  virtual std::string getName() const = 0;
  virtual IDvmResourceTlaPatternsIterator* createTlaPatternsIterator() const = 0;

 protected:
  ~IDvmResourceTlaSet() {}
};

class PEMB_EXPORT IDvmResourceTlaSetsIterator {
 public:
  virtual ~IDvmResourceTlaSetsIterator() {}
  virtual bool hasMore() = 0;
  virtual IDvmResourceTlaSet* next() = 0;
};

class PEMB_EXPORT IDvmResourceTlaPattern {
 public:
  virtual std::string getName() const = 0;
  virtual std::string getValue() const = 0;
  virtual std::string getOrderName() const = 0;
  // Output formats, respectively output-dictionary formats.
  virtual IDvmResourceStringsIterator* createTlaPatternOutputsIterator() const = 0;
  virtual IDvmResourceStringsIterator* createTlaPatternOutputDicsIterator() const = 0;

 protected:
  ~IDvmResourceTlaPattern() {}
};

class PEMB_EXPORT IDvmResourceTlaPatternsIterator {
 public:
  virtual ~IDvmResourceTlaPatternsIterator() {}
  virtual bool hasMore() = 0;
  virtual IDvmResourceTlaPattern* next() = 0;
};

// ------------------------------------------------------------ JMA settings

// One setting line of a group of the JMA Japanese analyser.
class PEMB_EXPORT IDvmResourceJma {
 public:
  virtual ~IDvmResourceJma() {}
  virtual const std::string& getValue() const = 0;
};

class PEMB_EXPORT IDvmResourceJmaIterator {
 public:
  virtual ~IDvmResourceJmaIterator() {}
  virtual bool hasMore() = 0;
  virtual IDvmResourceJma* next() = 0;
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_DVMRESOURCEITEMS_H_
