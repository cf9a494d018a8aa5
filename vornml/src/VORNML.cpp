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

namespace {

// Initialising xerces-c from nothing costs about a millisecond, as much as
// reading a small document; one initialisation held from the first document
// to the end of the process keeps later documents from paying it again. A
// function-local static made inside the first document's construction is
// destroyed after every document made before it completed.
class ProcessXmlLibrary {
 public:
  ProcessXmlLibrary() { xercesc::XMLPlatformUtils::Initialize(); }
  ~ProcessXmlLibrary() { xercesc::XMLPlatformUtils::Terminate(); }
};

void initialiseXmlLibrary() {
  static const ProcessXmlLibrary held;
  xercesc::XMLPlatformUtils::Initialize();
}

}  // namespace

VORNML::XmlLibraryUse::XmlLibraryUse() { initialiseXmlLibrary(); }
VORNML::XmlLibraryUse::XmlLibraryUse(const XmlLibraryUse&) { initialiseXmlLibrary(); }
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
