// The XML library's settings that every document of our stand-in hosts is
// read and written with, kept in one place: texts parse without outside
// entities, with entity expansion bounded as common/XmlEntityBound.h says and
// with elements nested at most kXmlDepthLimit deep, so the recursive writer
// never runs out of stack on a document that parsed; they write back as UTF-8
// without an XML declaration (line feeds, carriage returns and tabs inside
// attribute values come out as character references).
//
// Ownership: ParseXml hands out a document the caller frees with its
// `release()`. Thread-safety: the XML library must be initialised
// (XMLPlatformUtils::Initialize) while any of these run; calls on different
// documents may run at once.
//
// Errors: ParseXml, WriteXml and XmlMessage throw nothing but std::bad_alloc;
// a failure answers null or false with a message free of control characters,
// so that the message can itself travel in an XML attribute. XmlToUtf8
// throws the XML library's xercesc::XMLException for a text it cannot
// transcode.
#ifndef PEMB_PLATFORM_WYFRAMEWORK_SAFEXML_H_
#define PEMB_PLATFORM_WYFRAMEWORK_SAFEXML_H_

#include <string>
#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMDocument;
class DOMNode;
XERCES_CPP_NAMESPACE_END

namespace wyframework {

// Levels of elements a parsed document may have.
constexpr int kXmlDepthLimit = 1000;

// The document of `text`, or null with the first error in `error`. A text
// without a root element, or nested deeper than kXmlDepthLimit, is refused.
xercesc::DOMDocument* ParseXml(const std::string& text, std::string& error);

// The whole document of `node` (or `node` itself when it is a document) as
// UTF-8 XML text. False, `text` untouched, when it holds a character XML
// cannot carry.
bool WriteXml(const xercesc::DOMNode* node, std::string& text, std::string& error);

// A text of the XML library as UTF-8; null is the empty text.
std::string XmlToUtf8(const XMLCh* text);

// A message of the XML library, as UTF-8, control characters turned to '?'.
std::string XmlMessage(const XMLCh* message);

}  // namespace wyframework

#endif  // PEMB_PLATFORM_WYFRAMEWORK_SAFEXML_H_
