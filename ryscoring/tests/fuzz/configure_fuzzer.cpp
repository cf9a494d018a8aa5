// Configuration over arbitrary texts: the input is the settings document,
// a zero byte, then the input data model. Any result is fine; a crash, a
// leak or an exception through an entry point is not.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/wyframework/StandInHost.h"
#include "platform/wyframework/TwoCall.h"
#include "ryscoring/RYScoringModule.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\0');
  wyframework::StandInHost host;
  host.settingsText = input.substr(0, split);
  host.inputDataModelText = split == std::string::npos ? "<M/>" : input.substr(split + 1);
  if (host.inputDataModelText.empty()) host.inputDataModelText = "<M/>";
  wy_initialise(host.host());
  RYScoringPeer* peer = nullptr;
  if (wy_create_component(host.context(), nullptr, &peer) != 0) return 0;
  int detail = 0;
  wy_component_configure(peer, &detail);
  std::string text;
  wyframework::FetchText(
      [&](char* b, unsigned long s, unsigned long* n) {
        return wy_component_getDataModel(peer, 0, b, s, n, &detail);
      },
      64, text);
  wyframework::FetchText(
      [&](char* b, unsigned long s, unsigned long* n) {
        return wy_component_getMessages(peer, b, s, n, &detail);
      },
      64, text);
  wy_destroy_component(peer, &detail);
  return 0;
}
