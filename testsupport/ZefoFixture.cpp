/*
 * Saves ZEFO, points it at the member TempDir's folder, and on destruction puts back the saved
 * value or its absence before the folder itself is removed.
 */
#include "testsupport/ZefoFixture.h"

#include <cstdlib>

#include "common/ICUEncodingConv.h"

namespace pemb_test {

ScopedZefo::ScopedZefo() {
  if (const char* old = std::getenv("ZEFO")) saved_ = old;
  setenv("ZEFO", dir_.path().c_str(), 1);
}

ScopedZefo::~ScopedZefo() {
  if (saved_) {
    setenv("ZEFO", saved_->c_str(), 1);
  } else {
    unsetenv("ZEFO");
  }
}

void ScopedZefo::setDefaultEncodingFile(const std::string& content) {
  dir_.writeFile(std::string(PEMB::PEMBSERVER_DIR + 1) + PEMB::ENCODING_PATH, content);
}

void ScopedZefo::unset() { unsetenv("ZEFO"); }

}  // namespace pemb_test
