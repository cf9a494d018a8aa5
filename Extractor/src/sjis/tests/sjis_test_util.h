// Helpers of the Shift_JIS tests: texts written as UTF-8, compared as the
// code page's bytes.
#ifndef PEMB_EXTRACTOR_SJIS_TESTS_SJIS_TEST_UTIL_H_
#define PEMB_EXTRACTOR_SJIS_TESTS_SJIS_TEST_UTIL_H_

#include <string>

#include "testsupport/CodePage.h"

namespace pemb_test {

inline std::string sj(const char* utf8) { return ToCodePage(utf8, "shift_jis"); }

}  // namespace pemb_test

#endif  // PEMB_EXTRACTOR_SJIS_TESTS_SJIS_TEST_UTIL_H_
