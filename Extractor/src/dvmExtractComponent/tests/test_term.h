// A dictionary entry for tests: a form held by the entry.
#ifndef PEMB_EXTRACTOR_TESTS_TEST_TERM_H_
#define PEMB_EXTRACTOR_TESTS_TEST_TERM_H_

#include <string>

#include "Extractor/src/dvmExtractComponent/MatchedElem.h"

namespace pemb_test {

class TestTerm : public PEMB::MatchedElem {
 public:
  TestTerm(std::string form, PEMB::MATCH_TYPE type)
      : PEMB::MatchedElem(type), form_(std::move(form)) {}
  const char* getForm() const override { return form_.c_str(); }

 private:
  std::string form_;
};

}  // namespace pemb_test

#endif  // PEMB_EXTRACTOR_TESTS_TEST_TERM_H_
