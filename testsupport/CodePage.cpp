/*
 * Converts test text between UTF-8 and a named code page with ICU's ucnv_convert, then converts
 * the result back and fails the current gtest test unless the round trip gives the input again.
 * ToCodePage and FromCodePage only choose the direction, and both return the converted bytes.
 */
#include "testsupport/CodePage.h"

#include <gtest/gtest.h>
#include <unicode/ucnv.h>

namespace pemb_test {
namespace {

std::string Convert(const std::string& text, const char* from, const char* to) {
  // This allows four output bytes per input byte plus 16; a longer result makes ucnv_convert
  // report an overflow, which fails the test below and returns an empty string.
  std::string out(text.size() * 4 + 16, '\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t n = ucnv_convert(to, from, out.data(), static_cast<int32_t>(out.size()), text.data(),
                           static_cast<int32_t>(text.size()), &status);
  if (U_FAILURE(status)) {
    ADD_FAILURE() << "cannot convert \"" << text << "\" from " << from << " to " << to << ": "
                  << u_errorName(status);
    return std::string();
  }
  out.resize(static_cast<size_t>(n));
  // Round trip: a character with no byte in the code page comes back changed.
  std::string back(out.size() * 4 + 16, '\0');
  status = U_ZERO_ERROR;
  int32_t m = ucnv_convert(from, to, back.data(), static_cast<int32_t>(back.size()), out.data(),
                           n, &status);
  // A failed reverse conversion leaves `back` empty, so the check below then flags every non-empty
  // text.
  back.resize(U_SUCCESS(status) ? static_cast<size_t>(m) : 0);
  if (back != text) {
    ADD_FAILURE() << "\"" << text << "\" has no exact form in " << to;
  }
  return out;
}

}  // namespace

std::string ToCodePage(const std::string& utf8, const char* encoding) {
  return Convert(utf8, "UTF-8", encoding);
}

std::string FromCodePage(const std::string& bytes, const char* encoding) {
  return Convert(bytes, encoding, "UTF-8");
}

}  // namespace pemb_test
