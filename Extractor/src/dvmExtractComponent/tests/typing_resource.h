// A resource with concept types and forced-type terms for the typing tests.
#ifndef PEMB_EXTRACTOR_TESTS_TYPING_RESOURCE_H_
#define PEMB_EXTRACTOR_TESTS_TYPING_RESOURCE_H_

#include <memory>
#include <string>
#include <vector>

#include "Extractor/src/dvmResource/DvmResourceItems.h"
#include "testsupport/FakeResource.h"

namespace pemb_test {

// A resource type with given term and keyword lists.
class ListedType : public PEMB::DvmResourceType {
 public:
  // Only the id, name, code and the two flags vary; the other base-class arguments are fixed, and
  // the fourth is the name with "c" in front.
  ListedType(int id, const std::string& name, const std::string& code, bool userDefined = false,
             bool nonLingEntity = false)
      : DvmResourceType(id, name, code, "c" + name, "pos", userDefined, true, nonLingEntity, 0,
                        PEMB::ANCHOR_NONE) {}
  // Returns *this so that setup chains, as in addType(1, "org", "O").term("Acme").keyword("Inc",
  // anchor).
  ListedType& term(const std::string& text) {
    terms.emplace_back(text, 0, PEMB::ANCHOR_NONE);
    return *this;
  }
  ListedType& keyword(const std::string& text, PEMB::TypeAnchor anchor, int flexion = 0) {
    keywords.emplace_back(text, flexion, anchor);
    return *this;
  }
  // Replaces the contents of `out` with a copy of the list rather than appending to it.
  void getKeyWords(std::vector<PEMB::DvmResourceTypeTerm>& out) const override { out = keywords; }
  void getTerms(std::vector<PEMB::DvmResourceTypeTerm>& out) const override { out = terms; }

  std::vector<PEMB::DvmResourceTypeTerm> terms;
  std::vector<PEMB::DvmResourceTypeTerm> keywords;
};

// A fake resource that serves the types and forced terms the test adds, and reports a fixed thread
// count of 2.
class TypingResource : public FakeResource {
 public:
  ListedType& addType(int id, const std::string& name, const std::string& code,
                      bool userDefined = false, bool nonLingEntity = false) {
    // Each type is held by a unique_ptr, so the returned reference stays valid when later calls
    // grow the vector.
    types.push_back(std::make_unique<ListedType>(id, name, code, userDefined, nonLingEntity));
    return *types.back();
  }
  void force(const std::string& term, int typeId) {
    forced.emplace_back();
    forced.back().term = term;
    forced.back().typeId = typeId;
  }

  // Each call makes a new iterator, and the caller must delete it.
  PEMB::IDvmResourceTypeIterator* createTypeIterator() override { return new Types(*this); }
  PEMB::IDvmResourceForcedTypeTermIterator* createForcedTypeTermIterator() override {
    return new Forced(*this);
  }
  int getNbThreads() override { return 2; }

  std::vector<std::unique_ptr<ListedType>> types;
  std::vector<PEMB::DvmResourceForcedTypeTerm> forced;

 private:
  // Reads the resource's vector by index on every call, so types added during a walk are still
  // reached.
  struct Types : PEMB::IDvmResourceTypeIterator {
    explicit Types(TypingResource& r) : resource(r) {}
    bool hasMore() override { return next_ < resource.types.size(); }
    PEMB::IDvmResourceType* next() override { return resource.types[next_++].get(); }
    TypingResource& resource;
    std::size_t next_ = 0;
  };
  struct Forced : PEMB::IDvmResourceForcedTypeTermIterator {
    explicit Forced(TypingResource& r) : resource(r) {}
    bool hasMore() override { return next_ < resource.forced.size(); }
    // The returned pointer is into `forced`, so it stays valid only until the next force() call
    // grows that vector.
    PEMB::IDvmResourceForcedTypeTerm* next() override { return &resource.forced[next_++]; }
    TypingResource& resource;
    std::size_t next_ = 0;
  };
};

}  // namespace pemb_test

#endif  // PEMB_EXTRACTOR_TESTS_TYPING_RESOURCE_H_
