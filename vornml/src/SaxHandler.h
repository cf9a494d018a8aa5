// PEMB::SaxHandler: reads text-model XML into a PEMB::VORNML through the
// xerces-c SAX2 reader. PEMB::SaxUtil: static attribute helpers kept with it.
//
// The handler turns each element into the object its reading rule names,
// attaches it to the nearest enclosing container element and sets its fields
// from the attributes; element and attribute names are compared ignoring
// ASCII case, unknown names are ignored, values a conversion refuses leave
// the field at its default. Names and values are stored in the 8-bit encoding
// given to createFormatter (the document's `encoding`).
//
// Besides the names above the handler reads back everything the writer
// emits, so write -> read -> write gives the same text: the "text" and
// "translation" children of a document, a document's "id" and "date",
// "xtr", "nbD" of categories and descriptor containers, "userDefined" of
// descriptor containers, "matchesElemDescription", identifiers written with a
// negative number ("t-3"), and document references ("doc" inside "seg" or
// "match").
//
// Safety: the reader loads no schema, no external DTD and no external entity,
// stops a document after kXmlEntityExpansionLimit entity expansions and
// bounds what each adds (both in common/XmlEntityBound.h), so a document from outside
// opens nothing and its expansion stays bounded. Elements may nest to any
// depth.
//
// Ownership: the handler fills the document it is given and does not own it;
// it owns its formatter, format target and element stack, and shares the
// narrowing table of its encoding with every other handler of the process
// (made once, read-only after, guarded while it is made). One handler serves
// one parse (made by VORNML::parseFromString on its own stack).
//
// Thread-safety: a handler belongs to the thread that runs its parse; the
// static helpers keep no state.
//
// Errors (PEMB::CException): 101 an error reported by xerces-c, or a SAX
// exception leaving the parse; 102 a fatal XML error (not well-formed, empty,
// entity expansion limit exceeded, an entity declaration refused); 103 any
// other xerces-c exception while making the formatter or parsing (e.g. an
// encoding xerces-c cannot transcode into). The message is xerces-c's text
// (or the bound's). xerces-c running out of memory surfaces as
// std::bad_alloc.
#ifndef PEMB_VORNML_SAXHANDLER_H_
#define PEMB_VORNML_SAXHANDLER_H_

#include <boost/shared_ptr.hpp>
#include <deque>
#include <memory>
#include <string>
#include <vector>
#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>

#include "common/Export.h"

XERCES_CPP_NAMESPACE_BEGIN
class InputSource;
class MemBufFormatTarget;
class SAX2XMLReader;
class SecurityManager;
class XMLFormatter;
XERCES_CPP_NAMESPACE_END

namespace PEMB {

class VORNML;
class Document_;

class PEMB_EXPORT SaxHandler : public xercesc::DefaultHandler {
 public:
  // `document` must not be null.
  explicit SaxHandler(VORNML* document);
  ~SaxHandler() override;
  SaxHandler(const SaxHandler&) = delete;
  SaxHandler& operator=(const SaxHandler&) = delete;

  // One SAX2 parse of `source` into the document; returns the reader's error
  // count. Exceptions of xerces-c while making the reader are not caught.
  int parseXML(const xercesc::InputSource& source);

  // Applies the reader's settings: no validation, no schema or external DTD
  // loading, no default entity resolution, `security` as security manager
  // (which must outlive the parse). Shared with benchmarks so a bare parse
  // runs under the same settings.
  static void configureReader(xercesc::SAX2XMLReader& reader, xercesc::SecurityManager& security);

  // Replaces the formatter and target by new ones for `encoding`.
  void createFormatter(const std::string& encoding);
  // `out` becomes `text` in the handler's encoding (the document's encoding
  // when createFormatter was not called yet).
  void transcode(const XMLCh* text, std::string& out);

  // ---------------------------------------------------------------- SAX2
  void startDocument() override {}
  void endDocument() override {}
  void ignorableWhitespace(const XMLCh* const, const XMLSize_t) override {}
  void processingInstruction(const XMLCh* const, const XMLCh* const) override {}
  void startElement(const XMLCh* const uri, const XMLCh* const localName, const XMLCh* const qName,
                    const xercesc::Attributes& attributes) override;
  void endElement(const XMLCh* const uri, const XMLCh* const localName,
                  const XMLCh* const qName) override;
  // Collects the content of a document's "text" and "translation" only.
  void characters(const XMLCh* const chars, const XMLSize_t length) override;
  void warning(const xercesc::SAXParseException&) override {}
  void error(const xercesc::SAXParseException& exc) override;
  void fatalError(const xercesc::SAXParseException& exc) override;

 private:
  struct Frame {
    boost::shared_ptr<void> object;
    const char* name;  // one of the handler's canonical name constants
  };

  // The value of attribute `index`, transcoded into value_.
  const std::string& value(const xercesc::Attributes& attributes, XMLSize_t index);
  const Frame* top() const { return stack_.empty() ? nullptr : &stack_.back(); }
  void push(const boost::shared_ptr<void>& object, const char* name);

  void readRoot(const xercesc::Attributes& a);
  void readElement(int rule, const xercesc::Attributes& a);
  void startCapture(std::string* target);
  void finishCapture();

  std::deque<Frame> stack_;
  VORNML* document_;
  std::string encoding_;
  xercesc::XMLFormatter* formatter_;
  xercesc::MemBufFormatTarget* target_;

  // The encoding writes ASCII unchanged, so ASCII values skip the formatter.
  bool asciiIdentity_;
  // For a single-byte encoding: the byte of each UTF-16 unit that the
  // formatter writes as one byte of its own; values made only of such units
  // skip the formatter. Shared by every handler of the encoding.
  struct NarrowTable;
  static std::unique_ptr<NarrowTable> makeNarrowTable(const std::string& encoding,
                                                      xercesc::XMLFormatter& formatter,
                                                      xercesc::MemBufFormatTarget& target);
  std::shared_ptr<const NarrowTable> narrow_;
  std::vector<char> narrowed_ = std::vector<char>(256);
  bool replaceSub_;  // windows-1250: byte 0x1A becomes '?'
  std::string value_;

  // Character data of an open "text" or "translation" of a document.
  std::string* capture_;
  boost::shared_ptr<Document_> captureOwner_;
  int captureDepth_;
  std::u16string captured_;
  int depth_;
  // Per open element: whether its start pushed a frame.
  std::vector<char> pushed_;
};

// Attribute helpers for other readers of SAX2 attribute lists; the handler's
// own reading does not use them. Narrow texts come from xerces-c's local code
// page transcoder; blanks are stripped on both sides.
class PEMB_EXPORT SaxUtil {
 public:
  // The value of the attribute with qualified name `name`, or `def` when it
  // is absent or cannot be transcoded.
  static std::string getAttrValue(const xercesc::Attributes& attributes, const std::string& name,
                                  const std::string& def);
  static std::string getAttrValue(const xercesc::Attributes& attributes, const std::string& name,
                                  const char* def);
  // atoi of the value; `def` when it is absent or empty.
  static int getAttrValue(const xercesc::Attributes& attributes, const std::string& name, int def);
  // atoi of the value is not 0; `def` when it is absent or empty.
  static bool getAttrValue(const xercesc::Attributes& attributes, const std::string& name,
                           bool def);
  // The value decoded from UTF-16; `def` when it is absent.
  static std::wstring getAttrValue(const xercesc::Attributes& attributes, const std::string& name,
                                   const std::wstring& def);

  // `out` becomes name="value" pairs in document order, separated by one
  // blank; stops at the first attribute that cannot be transcoded.
  static void getAttributesAsString(const xercesc::Attributes& attributes, std::string& out);
  static void getAttributesAsString(const xercesc::Attributes& attributes, std::wstring& out);
};

}  // namespace PEMB

#endif  // PEMB_VORNML_SAXHANDLER_H_
