// A dictionary entry for tests: a form held by the entry.
#ifndef PEMB_EXTRACTOR_TESTS_TEST_TERM_H_
#define PEMB_EXTRACTOR_TESTS_TEST_TERM_H_

#include <string>
#include <utility>

#include "Extractor/src/dvmExtractComponent/MatchedElem.h"
#include "Extractor/src/dvmExtractComponent/TermMatcher.h"

namespace pemb_test {

class TestTerm : public PEMB::MatchedElem {
 public:
  TestTerm(std::string form, PEMB::MATCH_TYPE type)
      : PEMB::MatchedElem(type), form_(std::move(form)) {}
  const char* getForm() const override { return form_.c_str(); }
  // Takes another form while stored in `matcher`, as a concept taking
  // another surface does.
  void setForm(PEMB::TermMatcher& matcher, std::string form) {
    matcher.formChanging(*this);
    form_ = std::move(form);
    setHasAposS(true);
    matcher.formChanged(*this);
  }

 private:
  std::string form_;
};

}  // namespace pemb_test

#endif  // PEMB_EXTRACTOR_TESTS_TEST_TERM_H_
