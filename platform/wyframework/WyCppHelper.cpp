/*
 * Wraps Xerces DOM documents for the helper's handles. HostHelper starts the XML library with
 * Initialize, then builds or parses a DOMDocument and hands it to a shared DocumentHolder. Every
 * XMLDocument and XMLElement copy holds that pointer, so the document is released and Terminate
 * called when the last copy goes. Lookups walk an element's direct children, comparing tag names
 * converted from UTF-8 by XStr. Each Initialize meets exactly one Terminate: in the holder's
 * destructor, or in the create functions when no holder gets made.
 */
#include "platform/wyframework/WyCppHelper.h"

#include <cerrno>
#include <cstdlib>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLString.hpp>

#include "platform/wyframework/SafeXml.h"

namespace WyCppHelperV1 {

namespace XMLElements {
const char* const Execution = "Execution";
}

namespace {

using xercesc::XMLString;

// The helper's one exception for whatever the XML library throws.
template <typename F>
auto Guarded(const char* what, F f) -> decltype(f()) {
  // Only the library's XMLException and DOMException are turned into the helper's XMLException,
  // prefixed with `what`; any other exception passes through unchanged.
  try {
    return f();
  } catch (const xercesc::XMLException& e) {
    throw XMLException(std::string(what) + ": " + wyframework::XmlMessage(e.getMessage()));
  } catch (const xercesc::DOMException& e) {
    throw XMLException(std::string(what) + ": " + wyframework::XmlMessage(e.getMessage()));
  }
}

// UTF-8 <-> the parser's 16-bit texts.
class XStr {
 public:
  // A text that cannot be converted from UTF-8 throws XMLException through Guarded; get() stays
  // valid only while this XStr lives.
  explicit XStr(const std::string& text)
      : transcoder_(Guarded("text is not UTF-8", [&text]() {
          return std::make_shared<xercesc::TranscodeFromStr>(
              reinterpret_cast<const XMLByte*>(text.c_str()), text.size(), "UTF-8");
        })) {}
  const XMLCh* get() const { return transcoder_->str(); }

 private:
  std::shared_ptr<xercesc::TranscodeFromStr> transcoder_;
};

}  // namespace

// One parsed or new document; keeps the XML library in use while it lives.
class DocumentHolder {
 public:
  explicit DocumentHolder(xercesc::DOMDocument* document) : document_(document) {}
  // The document is released before Terminate, since it belongs to the library whose use Terminate
  // ends.
  ~DocumentHolder() {
    document_->release();
    xercesc::XMLPlatformUtils::Terminate();
  }
  DocumentHolder(const DocumentHolder&) = delete;
  DocumentHolder& operator=(const DocumentHolder&) = delete;
  xercesc::DOMDocument* get() const { return document_; }

  std::string ToText() const {
    // A text holding a character XML cannot carry is refused.
    std::string text;
    std::string error;
    if (!wyframework::WriteXml(document_, text, error)) {
      throw XMLException("the document cannot be written: " + error);
    }
    return text;
  }

 private:
  xercesc::DOMDocument* document_;
};

XMLElement XMLElement::getElement(const std::string& name) const {
  const XStr wanted(name);
  for (xercesc::DOMElement* child = element_->getFirstElementChild(); child != nullptr;
       child = child->getNextElementSibling()) {
    // Exact, case-sensitive comparison; the first matching child in document order wins.
    if (XMLString::equals(child->getTagName(), wanted.get())) return XMLElement(document_, child);
  }
  throw XMLException("element \"" + getName() + "\" has no child \"" + name + "\"");
}

XMLElementIterator XMLElement::getElementsDirect(const std::string& name) const {
  XMLElementIterator it;
  const XStr wanted(name);
  for (xercesc::DOMElement* child = element_->getFirstElementChild(); child != nullptr;
       child = child->getNextElementSibling()) {
    if (XMLString::equals(child->getTagName(), wanted.get())) {
      it.elements_.push_back(XMLElement(document_, child));
    }
  }
  return it;
}

std::string XMLElement::getName() const { return wyframework::XmlToUtf8(element_->getTagName()); }

bool XMLElement::getAttribute(const std::string& name, std::string& value) const {
  const xercesc::DOMAttr* attribute = element_->getAttributeNode(XStr(name).get());
  if (attribute == nullptr) return false;
  value = wyframework::XmlToUtf8(attribute->getValue());
  return true;
}

bool XMLElement::getAttribute(const std::string& name, long long& value) const {
  std::string text;
  // The empty check is needed because strtoll on "" leaves `end` at the zero byte and would pass
  // as 0.
  if (!getAttribute(name, text) || text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long long number = std::strtoll(text.c_str(), &end, 10);
  // "12" gives 12; "12x" stops at 'x' and fails; an overflow sets ERANGE and fails. Leading spaces
  // and a sign are accepted by strtoll.
  if (errno != 0 || *end != '\0') return false;
  value = number;
  return true;
}

XMLElement XMLElement::addElement(const std::string& name) {
  // A name XML does not allow throws a DOMException from createElement, which Guarded reports as
  // "bad element name"; the child goes last among its siblings.
  xercesc::DOMElement* child = Guarded(
      "bad element name", [&]() { return document_->get()->createElement(XStr(name).get()); });
  element_->appendChild(child);
  return XMLElement(document_, child);
}

void XMLElement::addAttribute(const std::string& name, const std::string& value) {
  Guarded("bad attribute", [&]() {
    element_->setAttribute(XStr(name).get(), XStr(value).get());
    return 0;
  });
}

void XMLElement::addAttribute(const std::string& name, long long value) {
  // Written in decimal, so the long long getAttribute reads it back as the same number.
  addAttribute(name, std::to_string(value));
}

std::string XMLElement::doc2string() const { return document_->ToText(); }

XMLElement XMLDocument::getRootElement() const {
  return XMLElement(document_, document_->get()->getDocumentElement());
}

std::string XMLDocument::doc2string() const { return document_->ToText(); }

HostHelper* HostHelper::create(WYHost* host) {
  // The host table is only checked for null; the helper keeps nothing of it.
  return host == nullptr ? nullptr : new HostHelper();
}

HostHelper::HostHelper() {}
HostHelper::~HostHelper() {}

XMLDocument HostHelper::createNew(const std::string& rootName) {
  // Must come before any library call. The catch below balances it when no holder will exist to do
  // so.
  xercesc::XMLPlatformUtils::Initialize();
  xercesc::DOMDocument* document = nullptr;
  try {
    xercesc::DOMImplementation* impl =
        xercesc::DOMImplementationRegistry::getDOMImplementation(XStr("Core").get());
    document = Guarded("bad root element name", [&]() {
      return impl->createDocument(nullptr, XStr(rootName).get(), nullptr);
    });
  } catch (...) {
    xercesc::XMLPlatformUtils::Terminate();
    throw;
  }
  // From here the holder's destructor owns the matching Terminate.
  return XMLDocument(std::make_shared<DocumentHolder>(document));
}

XMLDocument HostHelper::createFromContents(const std::string& text) {
  xercesc::XMLPlatformUtils::Initialize();
  std::string failure;
  xercesc::DOMDocument* document = nullptr;
  try {
    document = wyframework::ParseXml(text, failure);
  } catch (...) {
    xercesc::XMLPlatformUtils::Terminate();
    throw;
  }
  // A text that does not parse comes back as null with the reason in `failure`, not as an
  // exception.
  if (document == nullptr) {
    xercesc::XMLPlatformUtils::Terminate();
    throw XMLException("XML text does not parse: " + failure);
  }
  return XMLDocument(std::make_shared<DocumentHolder>(document));
}

}  // namespace WyCppHelperV1
