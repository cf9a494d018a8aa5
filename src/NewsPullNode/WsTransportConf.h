// PEMB::WsTransportConf: reads a web-service server's configuration file for
// its "http" and "https" transport receivers and their "port" and
// "statusPort" parameters. Internal to the web-feed node's library; nothing
// exports it.
//
// Element, attribute and parameter names and the receiver names are
// compared ignoring ASCII case. A later receiver of the same name replaces
// an earlier one; parameters outside a receiver, receivers of other names
// and receivers without a name change nothing. A parameter text that does
// not begin with a digit leaves its number at 0.
//
// The reader loads no external DTD or entity and bounds entity expansion.
//
// Ownership: the receivers are shared; a caller may keep one after its
// configuration is gone. Thread-safety: one thread at a time per object;
// each parse initialises xerces-c for its own duration (xerces-c counts
// initialisations), so other xerces-c users may run beside it.
//
// Errors: PEMB::CException with code 0, the reader's message and the file
// name "src/Common/WsTransportSaxHandler", for a document that is not
// well-formed or that xerces-c cannot read; "Invalid input file" for a file
// that cannot be opened or is empty. The receivers found before a fault
// stay.
#ifndef PEMB_NEWSPULLNODE_WSTRANSPORTCONF_H_
#define PEMB_NEWSPULLNODE_WSTRANSPORTCONF_H_

#include <boost/shared_ptr.hpp>
#include <deque>
#include <memory>
#include <string>

#include "src/NewsPullNode/NPAtom/SaxText.h"

XERCES_CPP_NAMESPACE_BEGIN
class InputSource;
XERCES_CPP_NAMESPACE_END

namespace PEMB {


struct TransportReceiver {
  int port = 0;
  int statusPort = 0;
};

class WsTransportConf {
 public:
  void parseFromString(const std::string& xml);
  void parseFromFile(const std::string& path);

  // Empty until a receiver of that name is read.
  boost::shared_ptr<TransportReceiver> m_http;
  boost::shared_ptr<TransportReceiver> m_https;
};

class WsTransportSaxHandler : public SaxHandlerBase {
 public:
  static const char kHandlerFile[];

  explicit WsTransportSaxHandler(WsTransportConf& conf);
  ~WsTransportSaxHandler() override;
  WsTransportSaxHandler(const WsTransportSaxHandler&) = delete;
  WsTransportSaxHandler& operator=(const WsTransportSaxHandler&) = delete;

  // One parse of `source` into the configuration; the reader's error count.
  int parseXML(const xercesc::InputSource& source);

  void characters(const XMLCh* const chars, const XMLSize_t length) override;
  void startElement(const XMLCh* const uri, const XMLCh* const localName, const XMLCh* const qName,
                    const xercesc::Attributes& attributes) override;
  void endElement(const XMLCh* const uri, const XMLCh* const localName,
                  const XMLCh* const qName) override;

 private:
  WsTransportConf& conf_;
  // The open transport receivers, innermost last.
  std::deque<boost::shared_ptr<TransportReceiver> > receivers_;
  std::u16string text_;
  std::string written_;
  bool portOpen_ = false;
  bool statusPortOpen_ = false;
  std::unique_ptr<SaxTextFormatter> formatter_;
};

}  // namespace PEMB

#endif  // PEMB_NEWSPULLNODE_WSTRANSPORTCONF_H_
