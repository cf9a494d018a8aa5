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
  xercesc::XMLPlatformUtils::Initialize();
}

VORNML::VORNML(const VORNML& other)
    : textModel(other.textModel),
      textScore(other.textScore),
      copyright(other.copyright),
      applicationName(other.applicationName),
      applicationVersion(other.applicationVersion),
      createdBy(other.createdBy),
      projectName(other.projectName),
      referenceTime(other.referenceTime),
      sessionId(other.sessionId),
      lang(other.lang),
      locale(other.locale),
      encoding(other.encoding),
      debug(other.debug),
      sslEnabled(other.sslEnabled),
      sessionHost(other.sessionHost),
      sessionPort(other.sessionPort),
      statusPort(other.statusPort),
      sessionUser(other.sessionUser),
      sessionPassword(other.sessionPassword),
      extracted(other.extracted),
      nameIndex(other.nameIndex),
      roleIndex(other.roleIndex),
      idIndex(other.idIndex),
      idIndexBuilt(other.idIndexBuilt),
      paramIndex(other.paramIndex),
      typeIdMap(other.typeIdMap),
      textServices(other.textServices),
      typeContainers(other.typeContainers),
      writeSessionPassword(other.writeSessionPassword),
      carriedRootAttributes(other.carriedRootAttributes) {
  // Every document, copies included, balances its own Terminate.
  xercesc::XMLPlatformUtils::Initialize();
}

VORNML& VORNML::operator=(const VORNML& other) {
  if (this == &other) return *this;
  textModel = other.textModel;
  textScore = other.textScore;
  copyright = other.copyright;
  applicationName = other.applicationName;
  applicationVersion = other.applicationVersion;
  createdBy = other.createdBy;
  projectName = other.projectName;
  referenceTime = other.referenceTime;
  sessionId = other.sessionId;
  lang = other.lang;
  locale = other.locale;
  encoding = other.encoding;
  debug = other.debug;
  sslEnabled = other.sslEnabled;
  sessionHost = other.sessionHost;
  sessionPort = other.sessionPort;
  statusPort = other.statusPort;
  sessionUser = other.sessionUser;
  sessionPassword = other.sessionPassword;
  extracted = other.extracted;
  nameIndex = other.nameIndex;
  roleIndex = other.roleIndex;
  idIndex = other.idIndex;
  idIndexBuilt = other.idIndexBuilt;
  paramIndex = other.paramIndex;
  typeIdMap = other.typeIdMap;
  textServices = other.textServices;
  typeContainers = other.typeContainers;
  writeSessionPassword = other.writeSessionPassword;
  carriedRootAttributes = other.carriedRootAttributes;
  return *this;
}

VORNML::~VORNML() { xercesc::XMLPlatformUtils::Terminate(); }

void VORNML::dropIndexes() {
  nameIndex.clear();
  roleIndex.clear();
  idIndex.clear();
  idIndexBuilt = false;
  paramIndex.clear();
}

}  // namespace PEMB
