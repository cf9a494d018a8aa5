#include "vornml/src/VORNML.h"

#include <xercesc/util/PlatformUtils.hpp>

#include "common/ICUEncodingConv.h"

namespace PEMB {

namespace {

const char kDefaultCopyright[] = "Text model written by the PEMB text-mining engine";

}  // namespace

VORNML::VORNML()
    : copyright(kDefaultCopyright),
      applicationName("PEMB"),
      applicationVersion("18.0"),
      lang(LANG_ENGLISH),
      locale(LANG_ENGLISH),
      encoding("windows-1252"),
      debug(false),
      sslEnabled(false),
      sessionPort(-1),
      statusPort(-1),
      extracted(false),
      idIndexBuilt(false),
      writeSessionPassword(false) {
  const std::string internal = ICUEncodingConv::getDefaultInternalEncoding();
  if (!internal.empty()) encoding = internal;
}

VORNML::XmlLibraryUse::XmlLibraryUse() { xercesc::XMLPlatformUtils::Initialize(); }
VORNML::XmlLibraryUse::XmlLibraryUse(const XmlLibraryUse&) {
  xercesc::XMLPlatformUtils::Initialize();
}
VORNML::XmlLibraryUse::~XmlLibraryUse() { xercesc::XMLPlatformUtils::Terminate(); }

VORNML::~VORNML() {}

void VORNML::dropIndexes() {
  nameIndex.clear();
  roleIndex.clear();
  idIndex.clear();
  idIndexBuilt = false;
  paramIndex.clear();
}

}  // namespace PEMB
