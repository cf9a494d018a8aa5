// A FakeResource that also hands out types and text-link macros, variables
// and pattern sets from public fields, for the matcher's tests. Call
// initTypeInfo() after filling `types` so that type lookups answer.
#ifndef PEMB_EXTRACTOR_PATTERNS_TESTS_TLARESOURCE_H_
#define PEMB_EXTRACTOR_PATTERNS_TESTS_TLARESOURCE_H_

#include <string>
#include <vector>

#include "Extractor/src/dvmResource/DvmResourceItems.h"
#include "testsupport/FakeResource.h"

namespace pemb_test {

// id, name and code are what the type iterator reports; every other property of a type answers a
// fixed default.
struct TlaType {
  int id;
  std::string name;
  std::string code;
};
struct TlaMacro {
  std::string name;
  std::string value;
  int typeId;
};
struct TlaVariable {
  std::string name;
  std::vector<std::string> words;
  std::vector<int> types;
};
// `order` is reported as the pattern's order name; outputs and outputDics are each handed out
// through a new string iterator.
struct TlaPattern {
  std::string name;
  std::string order;
  std::string value;
  std::vector<std::string> outputs;
  std::vector<std::string> outputDics;
};
struct TlaSet {
  std::string name;
  std::vector<TlaPattern> patterns;
};

class TlaResource : public FakeResource {
 public:
  // textLink is inherited from FakeResource and is set on from construction.
  TlaResource() { textLink = true; }

  int getNbThreads() override { return threads; }
  bool getTextLinkManageDBL() override { return manageDBL; }
  // Each create call returns a new heap iterator that holds a reference to the field's vector, so
  // the resource must outlive it and the vector must not change while it is walked.
  PEMB::IDvmResourceTypeIterator* createTypeIterator() override {
    return new Iterator<PEMB::IDvmResourceTypeIterator, TypeItem, TlaType>(types);
  }
  PEMB::IDvmResourceTlaMacrosIterator* createTlaMacrosIterator() override {
    return new Iterator<PEMB::IDvmResourceTlaMacrosIterator, MacroItem, TlaMacro>(macros);
  }
  PEMB::IDvmResourceTlaVariablesIterator* createTlaVariablesIterator() override {
    return new Iterator<PEMB::IDvmResourceTlaVariablesIterator, VariableItem, TlaVariable>(
        variables);
  }
  PEMB::IDvmResourceTlaSetsIterator* createTlaSetsIterator() override {
    return new Iterator<PEMB::IDvmResourceTlaSetsIterator, SetItem, TlaSet>(sets);
  }

  int threads = 1;
  bool manageDBL = false;
  std::vector<TlaType> types;
  std::vector<TlaMacro> macros;
  std::vector<TlaVariable> variables;
  std::vector<TlaSet> sets;

 private:
  // Unlike Iterator, it copies the values. A Strings made from an item therefore stays valid after
  // the outer Iterator's next() overwrites that item, and next() returns a reference into that
  // copy.
  class Strings : public PEMB::IDvmResourceStringsIterator {
   public:
    explicit Strings(const std::vector<std::string>& values) : values_(values) {}
    bool hasMore() override { return position_ < values_.size(); }
    const std::string& next() override { return values_[position_++]; }

   private:
    std::vector<std::string> values_;
    size_t position_ = 0;
  };
  class Ints : public PEMB::IDvmResourceIntsIterator {
   public:
    explicit Ints(const std::vector<int>& values) : values_(values) {}
    bool hasMore() override { return position_ < values_.size(); }
    int next() override { return values_[position_++]; }

   private:
    std::vector<int> values_;
    size_t position_ = 0;
  };

  // One Item is reused: each next() copies the following value into item_ and returns item_'s
  // address. A pointer from an earlier next() therefore shows the newer value.
  template <class Interface, class Item, class Value>
  class Iterator : public Interface {
   public:
    explicit Iterator(const std::vector<Value>& values) : values_(values) {}
    bool hasMore() override { return position_ < values_.size(); }
    // Only while hasMore(); the position is not checked.
    Item* next() override {
      item_.value = values_[position_++];
      return &item_;
    }

   private:
    const std::vector<Value>& values_;
    size_t position_ = 0;
    Item item_;
  };

  struct TypeItem : PEMB::IDvmResourceType {
    int getId() const override { return value.id; }
    const std::string& getName() const override { return value.name; }
    const std::string& getCode() const override { return value.code; }
    // Color and part of speech are the empty member string; types are user-defined and positive,
    // with no keywords, terms, flexion or anchor.
    const std::string& getColor() const override { return empty; }
    const std::string& getPoS() const override { return empty; }
    bool isNonLingEntity() const override { return false; }
    bool isUserDefined() const override { return true; }
    bool isPositive() const override { return true; }
    int getGenerateFlexion() const override { return 0; }
    PEMB::TypeAnchor getKWMatchPosition() const override { return PEMB::ANCHOR_NONE; }
    // Both term lists are cleared and left empty.
    void getKeyWords(std::vector<PEMB::DvmResourceTypeTerm>& out) const override { out.clear(); }
    void getTerms(std::vector<PEMB::DvmResourceTypeTerm>& out) const override { out.clear(); }
    TlaType value;
    std::string empty;
  };
  struct MacroItem : PEMB::IDvmResourceTlaMacro {
    std::string getName() const override { return value.name; }
    std::string getValue() const override { return value.value; }
    int getTypeId() const override { return value.typeId; }
    TlaMacro value;
  };
  struct VariableItem : PEMB::IDvmResourceTlaVariable {
    const std::string& getName() const override { return value.name; }
    PEMB::IDvmResourceStringsIterator* createListWordsIterator() const override {
      return new Strings(value.words);
    }
    PEMB::IDvmResourceIntsIterator* createListTypesIterator() const override {
      return new Ints(value.types);
    }
    TlaVariable value;
  };
  struct PatternItem : PEMB::IDvmResourceTlaPattern {
    std::string getName() const override { return value.name; }
    std::string getValue() const override { return value.value; }
    std::string getOrderName() const override { return value.order; }
    PEMB::IDvmResourceStringsIterator* createTlaPatternOutputsIterator() const override {
      return new Strings(value.outputs);
    }
    PEMB::IDvmResourceStringsIterator* createTlaPatternOutputDicsIterator() const override {
      return new Strings(value.outputDics);
    }
    TlaPattern value;
  };
  struct SetItem : PEMB::IDvmResourceTlaSet {
    std::string getName() const override { return value.name; }
    PEMB::IDvmResourceTlaPatternsIterator* createTlaPatternsIterator() const override {
      // The patterns iterator refers to this item's value.patterns. Once the sets iterator's
      // next() assigns the following set, the same iterator walks the new set's patterns, so it
      // must be used up first.
      return new Iterator<PEMB::IDvmResourceTlaPatternsIterator, PatternItem, TlaPattern>(
          value.patterns);
    }
    TlaSet value;
  };
};

}  // namespace pemb_test

#endif  // PEMB_EXTRACTOR_PATTERNS_TESTS_TLARESOURCE_H_
