// Test texts in the engine's 8-bit code pages, written as UTF-8 literals so a
// test reads like the text it checks.
#ifndef PEMB_TESTSUPPORT_CODEPAGE_H_
#define PEMB_TESTSUPPORT_CODEPAGE_H_

#include <string>

namespace pemb_test {

// The bytes of `utf8` in `encoding` ("windows-1252", "windows-1250",
// "shift_jis", any name ICU knows), converted by ICU. Fails the test when the
// name is unknown or a character has no byte in that code page.
std::string ToCodePage(const std::string& utf8, const char* encoding = "windows-1252");

// The UTF-8 text of `bytes` read in `encoding`; the inverse of ToCodePage.
std::string FromCodePage(const std::string& bytes, const char* encoding = "windows-1252");

}  // namespace pemb_test

#endif  // PEMB_TESTSUPPORT_CODEPAGE_H_
