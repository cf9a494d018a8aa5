/*
 * Wraps Xerces-C parsing and writing with fixed settings. ParseXml builds a HostDocumentParser,
 * which counts element depth on top of the entity-bounded reader. It attaches an ErrorCollector
 * and a SecurityManager, parses from memory, and adopts the document only when no error was seen
 * and a root element exists. WriteXml writes the node's owning document through an LS serializer
 * into a memory buffer. Failures from both are turned into text by XmlMessage.
 */
#include "platform/wyframework/SafeXml.h"

#include <memory>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufFormatTarget.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/TransService.hpp>

#include "common/XmlEntityBound.h"

namespace wyframework {

namespace {

// Host documents with bounded entity expansion and nesting.
class HostDocumentParser : public PEMB::EntityBoundedReader<xercesc::XercesDOMParser> {
 public:
  void startElement(const xercesc::XMLElementDecl& element, const unsigned int uriId,
                    const XMLCh* const prefix,
                    const xercesc::RefVectorOf<xercesc::XMLAttr>& attributes, const XMLSize_t count,
                    const bool isEmpty, const bool isRoot) override {
    // The limit is checked before counting. With a limit of 1000, the 1001st nested level meets
    // depth_ at 1000 and goes to refuse.
    if (depth_ == kXmlDepthLimit) {
      refuse(u"Elements nested more than " + Number(kXmlDepthLimit) + u" deep");
    }
    // Counted even when empty: the parser ends an empty element through
    // endElement, which releases the level.
    ++depth_;
    EntityBoundedReader::startElement(element, uriId, prefix, attributes, count, isEmpty, isRoot);
  }
  void endElement(const xercesc::XMLElementDecl& element, const unsigned int uriId,
                  const bool isRoot, const XMLCh* const prefix) override {
    // Keeps depth_ paired with startElement; both overrides forward to the base reader, so its
    // entity bounds still apply.
    --depth_;
    EntityBoundedReader::endElement(element, uriId, isRoot, prefix);
  }

 private:
  int depth_ = 0;
};

// Frees what the XML library made, as it asks.
struct Releaser {
  // Lets std::unique_ptr hold the serializer and output objects, which the library frees through
  // release(), not delete.
  template <typename T>
  void operator()(T* object) const {
    object->release();
  }
};

// Collects the first parse error instead of printing it.
class ErrorCollector : public xercesc::HandlerBase {
 public:
  void error(const xercesc::SAXParseException& e) override { Keep(e); }
  void fatalError(const xercesc::SAXParseException& e) override { Keep(e); }
  void warning(const xercesc::SAXParseException&) override {}
  // Keep always writes a text beginning with "line ", so an empty message_ means no error or fatal
  // error was reported.
  bool failed() const { return !message_.empty(); }
  const std::string& message() const { return message_; }

 private:
  void Keep(const xercesc::SAXParseException& e) {
    // Only the first error is kept; later ones are dropped.
    if (message_.empty()) {
      message_ = "line " + std::to_string(e.getLineNumber()) + ": " + XmlMessage(e.getMessage());
    }
  }
  std::string message_;
};

}  // namespace

std::string XmlToUtf8(const XMLCh* text) {
  // A null text answers empty and is never passed to the transcoder.
  if (text == nullptr) return std::string();
  xercesc::TranscodeToStr out(text, "UTF-8");
  // Built from the transcoded length, so the bytes are taken exactly as produced, with no search
  // for a terminator.
  return std::string(reinterpret_cast<const char*>(out.str()), out.length());
}

std::string XmlMessage(const XMLCh* message) {
  std::string text;
  try {
    text = XmlToUtf8(message);
  } catch (const xercesc::XMLException&) {
    return "(a message that is not text)";
  }
  for (char& c : text) {
    // Every byte below 0x20 becomes '?'; for example "a\nb" becomes "a?b", so the message stays on
    // one line.
    if (static_cast<unsigned char>(c) < 0x20) c = '?';
  }
  return text;
}

xercesc::DOMDocument* ParseXml(const std::string& text, std::string& error) {
  HostDocumentParser parser;
  ErrorCollector errors;
  // Sends errors and fatal errors to the collector, which supplies the error text when no
  // exception message does.
  parser.setErrorHandler(&errors);
  parser.setDoNamespaces(false);
  parser.setLoadExternalDTD(false);
  parser.setCreateEntityReferenceNodes(false);
  // Our texts never need outside entities; expansion stays bounded.
  parser.setDisableDefaultEntityResolution(true);
  // The security manager lives on this stack frame and so outlives parse, which uses it through a
  // pointer.
  xercesc::SecurityManager security;
  security.setEntityExpansionLimit(PEMB::kXmlEntityExpansionLimit);
  parser.setSecurityManager(&security);
  // Reads the string's bytes in place, without a copy. "contents" is the identifier given to this
  // source.
  const xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(text.data()),
                                          text.size(), "contents");
  std::string failure;
  try {
    parser.parse(source);
  } catch (const xercesc::SAXParseException&) {
    // A refusal of the parser's own, already with the errors.
  } catch (const xercesc::XMLException& e) {
    failure = XmlMessage(e.getMessage());
  } catch (const xercesc::DOMException& e) {
    failure = XmlMessage(e.getMessage());
  }
  // An exception's message takes precedence; only without one is the collector's first error used.
  if (failure.empty() && errors.failed()) failure = errors.message();
  // Even when neither source reports a problem, a missing document or missing root element is
  // still refused.
  if (failure.empty() &&
      (parser.getDocument() == nullptr || parser.getDocument()->getDocumentElement() == nullptr)) {
    failure = "no root element";
  }
  if (!failure.empty()) {
    error = failure;
    return nullptr;
  }
  // adoptDocument takes the document from the parser, so it survives the parser's destruction; the
  // caller then releases it.
  return parser.adoptDocument();
}

bool WriteXml(const xercesc::DOMNode* node, std::string& text, std::string& error) {
  // Hand-built XMLCh strings: "LS" asks the registry for the Load and Save implementation, and
  // "UTF-8" sets the output encoding.
  static const XMLCh kLs[] = {'L', 'S', 0};
  static const XMLCh kUtf8[] = {'U', 'T', 'F', '-', '8', 0};
  // A node that is not a document is written through its owner document, so the whole document is
  // always written, not just the subtree.
  const xercesc::DOMNode* document =
      node->getNodeType() == xercesc::DOMNode::DOCUMENT_NODE ? node : node->getOwnerDocument();
  xercesc::DOMImplementationLS* impl = static_cast<xercesc::DOMImplementationLS*>(
      xercesc::DOMImplementationRegistry::getDOMImplementation(kLs));
  std::unique_ptr<xercesc::DOMLSSerializer, Releaser> serializer(impl->createLSSerializer());
  std::unique_ptr<xercesc::DOMLSOutput, Releaser> output(impl->createLSOutput());
  xercesc::MemBufFormatTarget target;
  output->setByteStream(&target);
  output->setEncoding(kUtf8);
  // Turns off the XML declaration, so the text starts with the root element.
  serializer->getDomConfig()->setParameter(xercesc::XMLUni::fgDOMXMLDeclaration, false);
  std::string failure;
  try {
    // A write that answers false without throwing also counts as a failure.
    if (!serializer->write(document, output.get())) failure = "the serializer gave up";
  } catch (const xercesc::XMLException& e) {
    failure = XmlMessage(e.getMessage());
  } catch (const xercesc::DOMException& e) {
    failure = XmlMessage(e.getMessage());
  }
  if (!failure.empty()) {
    error = failure;
    return false;
  }
  // The buffer is copied by its length, and text is only touched on success.
  text.assign(reinterpret_cast<const char*>(target.getRawBuffer()), target.getLen());
  return true;
}

}  // namespace wyframework
