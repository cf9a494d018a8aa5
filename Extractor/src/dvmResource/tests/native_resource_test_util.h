// Helpers of the native resource's tests: the fixture resources and a
// resource set up over them that keeps its messages.
#ifndef PEMB_EXTRACTOR_DVMRESOURCE_TESTS_NATIVE_RESOURCE_TEST_UTIL_H_
#define PEMB_EXTRACTOR_DVMRESOURCE_TESTS_NATIVE_RESOURCE_TEST_UTIL_H_

#include <string>

#include "Extractor/src/dvmResource/DvmNativeResource.h"
#include "testsupport/RecordingCallback.h"
#include "testsupport/TempDir.h"

namespace pemb_test {

inline std::string NativeFixture(const std::string& name) {
  return SourcePath("Extractor/src/dvmResource/tests/fixtures/native/" + name);
}

class NativeResource {
 public:
  explicit NativeResource(std::string resourceDir, std::string projectDir = "",
                          std::string prefFile = "")
      : resource_(callback_) {
    resource_.setResourceWithNativeFiles(resourceDir, projectDir, prefFile);
  }
  PEMB::DvmNativeResource& operator*() { return resource_; }
  PEMB::DvmNativeResource* operator->() { return &resource_; }
  RecordingCallback& callback() { return callback_; }

 private:
  RecordingCallback callback_;
  PEMB::DvmNativeResource resource_;
};

}  // namespace pemb_test

#endif  // PEMB_EXTRACTOR_DVMRESOURCE_TESTS_NATIVE_RESOURCE_TEST_UTIL_H_
