/*
 * Shared code behind the morvext_ entry points: node texts and file-space paths are read through
 * ReadHostText with a lambda that calls the host, and texts and documents are written back through
 * wyframework::CopyOut. The module information, error detail and status detail documents are built
 * on a HostHelper as a new root plus one child. A document is turned into text by doc2string only
 * at the moment it is written or reported.
 */
#include "nodes/helper/NodeConventions.h"

#include <memory>

#include "nodes/helper/HostVocabulary.h"
#include "platform/wyframework/TwoCall.h"

namespace MorvextCppHelper {

// WriteText passes CopyOut's result on unchanged as a MORVEXT code, which holds only while these
// two results agree in both hosts.
static_assert(int{MORVEXT_OK} == int{WY_OK} &&
                  int{MORVEXT_BUFFER_TOO_SMALL} == int{WY_BUFFER_TOO_SMALL},
              "both hosts share the two-call results");

int Refuse(int* errorDetail, int detail) {
  if (errorDetail != nullptr) *errorDetail = detail;
  return MORVEXT_FAILED;
}

int ReadNodeText(MORVEXTNode* node, NodeTextFunction function, int* errorDetail,
                 std::string& text) {
  return ReadHostText(
      [&](char* buffer, unsigned long size, unsigned long* needed) {
        // The lambda captures by reference, so both calls of the protocol get the same
        // errorDetail, and the second call may overwrite what the first wrote.
        return (node->*function)(node->handle, buffer, size, needed, errorDetail);
      },
      kHostTextFirstSize, text);
}

int ReadFileSpacePath(MORVEXTNode* node, const char* name, int* errorDetail, std::string& path) {
  return ReadHostText(
      [&](char* buffer, unsigned long size, unsigned long* needed) {
        return node->getFileSpacePath(node->handle, name, buffer, size, needed, errorDetail);
      },
      kPathFirstSize, path);
}

int WriteText(const std::string& text, char* buffer, unsigned long size, unsigned long* needed) {
  return wyframework::CopyOut(text, buffer, size, needed);
}

int WriteDocument(const XMLDocument& document, char* buffer, unsigned long size,
                  unsigned long* needed) {
  return WriteText(document.doc2string(), buffer, size, needed);
}

XMLDocument MakeModuleInformation(HostHelper& host, const ModuleInformation& module) {
  XMLDocument document = host.createNew(XMLElements::ModuleInformation);
  XMLElement entry = document.addElement(XMLElements::Module);
  entry.addAttribute(XMLAttributes::Name, module.name);
  entry.addAttribute(XMLAttributes::Provider, module.provider);
  entry.addAttribute(XMLAttributes::Version, module.version);
  entry.addAttribute(XMLAttributes::Copyright, module.copyright);
  return document;
}

int WriteModuleInformation(MORVEXTHost* host, const ModuleInformation& module, char* buffer,
                           unsigned long size, unsigned long* needed) {
  // The unique_ptr deletes the helper on every way out, including when building or serialising the
  // document throws; the host table itself is not released.
  std::unique_ptr<HostHelper> helper(HostHelper::create(host));
  if (helper == nullptr) return MORVEXT_NO_HOST_HELPER;
  return WriteDocument(MakeModuleInformation(*helper, module), buffer, size, needed);
}

XMLDocument MakeErrorDetail(HostHelper& host, int code) {
  XMLDocument document = host.createNew(XMLElements::ErrorDetail);
  XMLElement diagnostic = document.addElement(XMLElements::Diagnostic);
  diagnostic.addAttribute(XMLAttributes::Severity, std::string(XMLEntities::Error));
  PlixUtil::addIntAttribute(diagnostic, XMLAttributes::Code, code);
  return document;
}

int WriteErrorDetail(HostHelper& host, int code, char* buffer, unsigned long size,
                     unsigned long* needed) {
  return WriteDocument(MakeErrorDetail(host, code), buffer, size, needed);
}

XMLDocument MakeStatusDetail(HostHelper& host, const StatusDiagnostic& diagnostic) {
  XMLDocument document = host.createNew(XMLElements::StatusDetail);
  XMLElement element = document.addElement(XMLElements::Diagnostic);
  // A message that is present but empty still gives a Message element, only without text; a
  // nullopt gives no element.
  if (diagnostic.message) {
    XMLElement message = element.addElement(XMLElements::Message);
    if (!diagnostic.message->empty()) message.addText(*diagnostic.message);
  }
  if (diagnostic.parameter) {
    XMLElement parameter = element.addElement(XMLElements::Parameter);
    if (!diagnostic.parameter->empty()) parameter.addText(*diagnostic.parameter);
  }
  // The attributes are added after both children, in the order code, subCode, severity.
  if (diagnostic.code) PlixUtil::addIntAttribute(element, XMLAttributes::Code, *diagnostic.code);
  if (diagnostic.subCode) {
    PlixUtil::addIntAttribute(element, XMLAttributes::SubCode, *diagnostic.subCode);
  }
  if (diagnostic.severity) element.addAttribute(XMLAttributes::Severity, *diagnostic.severity);
  return document;
}

void ReportStatus(MORVEXTProgress* listener, const XMLDocument& document) {
  if (listener == nullptr) return;
  // The listener is checked before doc2string, so a null listener never pays for serialising;
  // ReportStatusText checks again for its direct callers.
  ReportStatusText(listener, document.doc2string());
}

void ReportStatusText(MORVEXTProgress* listener, const std::string& text) {
  if (listener == nullptr) return;
  // The detail the listener writes lands in this local and is dropped, as is report's result.
  int errorDetail = 0;
  listener->report(listener->handle, text.c_str(), text.size(), &errorDetail);
}

}  // namespace MorvextCppHelper
