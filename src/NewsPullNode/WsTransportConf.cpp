/*
 * Loads the port and status-port numbers of the "http" and "https" transport receivers from an XML
 * configuration into a WsTransportConf, using a xerces-c SAX reader. parseFromFile reads the whole
 * file and hands it to parseFromString. parseFromString keeps xerces-c initialised for the length
 * of the parse and turns reader failures into std::bad_alloc or CException. The handler keeps a
 * stack of open receivers and flags for the open parameter, and collects text between tags. A
 * parameter's text is turned into a number when its end tag arrives.
 */
#include "src/NewsPullNode/WsTransportConf.h"

#include <boost/make_shared.hpp>
#include <cstring>
#include <new>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax/InputSource.hpp>
#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLException.hpp>

#include "common/CException.h"
#include "common/StringUtil.h"
#include "src/NewsPullNode/NPAtom/SaxText.h"

namespace PEMB {

const char WsTransportSaxHandler::kHandlerFile[] = "src/Common/WsTransportSaxHandler";

namespace {

CException Failure(const XMLCh* message, int line) {
  return SaxFailure(message, WsTransportSaxHandler::kHandlerFile, line);
}

// Holds xerces-c initialised for one parse, whichever way the parse ends.
class XercesSession {
 public:
  XercesSession() { InitialiseXerces(WsTransportSaxHandler::kHandlerFile); }
  ~XercesSession() { xercesc::XMLPlatformUtils::Terminate(); }
  XercesSession(const XercesSession&) = delete;
  XercesSession& operator=(const XercesSession&) = delete;
};

}  // namespace

void WsTransportConf::parseFromString(const std::string& xml) {
  // Declared before the try block so that Terminate runs only after the source and handler inside
  // it have been destroyed.
  const XercesSession xerces;
  try {
    const xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(xml.c_str()),
                                            std::strlen(xml.c_str()), "XSECMem", false);
    WsTransportSaxHandler handler(*this);
    handler.parseXML(source);
  } catch (const xercesc::OutOfMemoryException&) {
    throw std::bad_alloc();
  } catch (const xercesc::XMLException& e) {
    throw Failure(e.getMessage(), __LINE__);
  }
}

void WsTransportConf::parseFromFile(const std::string& path) {
  std::string xml;
  // A read result of zero or less counts as failure, before xerces-c is started.
  if (xt::StringUtil::readFileToString(path, xml) <= 0) {
    throw CException(0, "Invalid input file", WsTransportSaxHandler::kHandlerFile, __LINE__);
  }
  parseFromString(xml);
}

WsTransportSaxHandler::WsTransportSaxHandler(WsTransportConf& conf)
    : SaxHandlerBase(kHandlerFile), conf_(conf) {}

WsTransportSaxHandler::~WsTransportSaxHandler() = default;

int WsTransportSaxHandler::parseXML(const xercesc::InputSource& source) {
  // A new UTF-8 formatter is made for each parse.
  formatter_.reset(new SaxTextFormatter("utf-8"));
  return ParseWithSaxReader(*this, source, kHandlerFile);
}

void WsTransportSaxHandler::characters(const XMLCh* const chars, const XMLSize_t length) {
  text_.append(chars, length);
}

void WsTransportSaxHandler::startElement(const XMLCh* const, const XMLCh* const localName,
                                         const XMLCh* const,
                                         const xercesc::Attributes& attributes) {
  // Text is reset at every start tag, so only the text after the last opening tag reaches
  // endElement.
  text_.clear();
  portOpen_ = false;
  statusPortOpen_ = false;
  const XMLSize_t count = attributes.getLength();
  if (SameSaxName(localName, "transportReceiver")) {
    // The receiver is pushed even without an "http" or "https" name, so each end tag pops its own
    // entry. A receiver with another name then takes the parameters inside it but is never stored
    // in conf_.
    const boost::shared_ptr<TransportReceiver> receiver = boost::make_shared<TransportReceiver>();
    receivers_.push_back(receiver);
    for (XMLSize_t i = 0; i < count; ++i) {
      if (!SameSaxName(attributes.getLocalName(i), "name")) continue;
      const XMLCh* const value = attributes.getValue(i);
      if (SameSaxName(value, "http")) {
        conf_.m_http = receiver;
      } else if (SameSaxName(value, "https")) {
        conf_.m_https = receiver;
      }
      // Only the first "name" attribute is looked at.
      break;
    }
  } else if (SameSaxName(localName, "parameter")) {
    for (XMLSize_t i = 0; i < count; ++i) {
      if (!SameSaxName(attributes.getLocalName(i), "name")) continue;
      const XMLCh* const value = attributes.getValue(i);
      if (SameSaxName(value, "port")) portOpen_ = true;
      if (SameSaxName(value, "statusPort")) statusPortOpen_ = true;
    }
  }
}

void WsTransportSaxHandler::endElement(const XMLCh* const, const XMLCh* const localName,
                                       const XMLCh* const) {
  if (SameSaxName(localName, "transportReceiver")) {
    // The guard keeps an unbalanced end tag from popping an empty stack.
    if (!receivers_.empty()) receivers_.pop_back();
    return;
  }
  // Parameters outside any receiver, and parameters with no text, change nothing.
  if (!SameSaxName(localName, "parameter") || receivers_.empty() || text_.empty()) return;
  // Converts the collected UTF-16 text into UTF-8 in written_, which is then read as a number.
  formatter_->assign(text_.data(), text_.size(), written_);
  // The innermost open receiver gets the value.
  TransportReceiver& receiver = *receivers_.back();
  if (portOpen_) {
    TakeLeadingNumber(written_, receiver.port);
    // The flag is cleared so a later end tag does not write the number again.
    portOpen_ = false;
  }
  if (statusPortOpen_) {
    TakeLeadingNumber(written_, receiver.statusPort);
    statusPortOpen_ = false;
  }
}

}  // namespace PEMB
