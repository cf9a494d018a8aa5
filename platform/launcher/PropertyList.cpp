/*
 * Parses an XML property list into an InfoDictionary. ParsePropertyList starts the XML library for
 * the one call, parses the text, then walks the DOM. The root must be <plist> holding a single
 * <dict>, whose element children alternate <key> and value. A <string> value becomes Text, an
 * <array> of only <string> items becomes List, and any other element becomes Other under its name.
 * The first problem found ends the walk and is reported in `error`.
 */
#include "platform/launcher/PropertyList.h"

#include <memory>
#include <vector>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLException.hpp>

#include "platform/wyframework/SafeXml.h"

namespace morvb {

namespace {

using xercesc::DOMElement;
using xercesc::DOMNode;

// Keeps the XML library up for one parse.
class XmlSession {
 public:
  // When Initialize throws, up_ stays false so the destructor does not call Terminate, and the
  // exception's message is kept for the caller.
  XmlSession() {
    try {
      xercesc::XMLPlatformUtils::Initialize();
      up_ = true;
    } catch (const xercesc::XMLException& e) {
      failure_ = wyframework::XmlMessage(e.getMessage());
    }
  }
  ~XmlSession() {
    if (up_) xercesc::XMLPlatformUtils::Terminate();
  }
  XmlSession(const XmlSession&) = delete;
  XmlSession& operator=(const XmlSession&) = delete;
  bool up() const { return up_; }
  const std::string& failure() const { return failure_; }

 private:
  bool up_ = false;
  std::string failure_;
};

// Parsed documents are freed with release(), not delete; this lets unique_ptr own them.
struct Releaser {
  void operator()(xercesc::DOMDocument* document) const { document->release(); }
};

std::string NameOf(const DOMNode* node) { return wyframework::XmlToUtf8(node->getNodeName()); }

// The element children of `parent`; false when it holds text other than
// white space (comments and processing instructions are passed over).
bool ElementChildren(const DOMNode* parent, std::vector<const DOMElement*>& children,
                     std::string& error) {
  for (const DOMNode* child = parent->getFirstChild(); child != nullptr;
       child = child->getNextSibling()) {
    // Comments and processing instructions fall through to the default case and are skipped.
    switch (child->getNodeType()) {
      case DOMNode::ELEMENT_NODE:
        children.push_back(static_cast<const DOMElement*>(child));
        break;
      case DOMNode::TEXT_NODE:
      case DOMNode::CDATA_SECTION_NODE: {
        const std::string text = wyframework::XmlToUtf8(child->getNodeValue());
        if (text.find_first_not_of(" \t\r\n") != std::string::npos) {
          error = "text directly inside <" + NameOf(parent) + ">";
          return false;
        }
        break;
      }
      default:
        break;
    }
  }
  return true;
}

// The text of a <key> or <string>; false when it holds elements.
bool TextOf(const DOMElement* element, std::string& text, std::string& error) {
  if (element->getFirstElementChild() != nullptr) {
    error = "an element inside <" + NameOf(element) + ">";
    return false;
  }
  // With no element children, the text content is the joined text of the element's own text and
  // CDATA nodes.
  text = wyframework::XmlToUtf8(element->getTextContent());
  return true;
}

bool ValueOf(const DOMElement* element, InfoValue& value, std::string& error) {
  const std::string name = NameOf(element);
  if (name == "string") {
    std::string text;
    if (!TextOf(element, text, error)) return false;
    value = InfoValue::Text(std::move(text));
    return true;
  }
  if (name == "array") {
    std::vector<const DOMElement*> items;
    if (!ElementChildren(element, items, error)) return false;
    std::vector<std::string> texts;
    for (const DOMElement* item : items) {
      // The first item that is not a string turns the whole array into Other. For example,
      // <array><string/><integer/></array> gives Other("array of integer"), and later items are
      // not checked.
      if (NameOf(item) != "string") {
        value = InfoValue::Other("array of " + NameOf(item));
        return true;
      }
      std::string text;
      if (!TextOf(item, text, error)) return false;
      texts.push_back(std::move(text));
    }
    value = InfoValue::List(std::move(texts));
    return true;
  }
  if (name == "key") {
    error = "<key> where a value belongs";
    return false;
  }
  // Any other element, such as <true/>, is kept as Other("true") without looking at its content.
  value = InfoValue::Other(name);
  return true;
}

bool ReadDocument(const xercesc::DOMDocument& document, InfoDictionary& dictionary,
                  std::string& error) {
  const DOMElement* root = document.getDocumentElement();
  if (NameOf(root) != "plist") {
    error = "the root element is <" + NameOf(root) + ">, not <plist>";
    return false;
  }
  std::vector<const DOMElement*> top;
  if (!ElementChildren(root, top, error)) return false;
  if (top.size() != 1 || NameOf(top[0]) != "dict") {
    error = "<plist> does not hold one <dict>";
    return false;
  }
  std::vector<const DOMElement*> entries;
  if (!ElementChildren(top[0], entries, error)) return false;
  InfoDictionary read;
  // Steps by two over key/value pairs. With [key, string, key, array], i takes 0 and 2. An odd
  // count leaves a final key with no value.
  for (size_t i = 0; i < entries.size(); i += 2) {
    if (NameOf(entries[i]) != "key") {
      error = "<" + NameOf(entries[i]) + "> where a <key> belongs";
      return false;
    }
    std::string key;
    if (!TextOf(entries[i], key, error)) return false;
    if (i + 1 == entries.size()) {
      error = "the key \"" + key + "\" has no value";
      return false;
    }
    InfoValue value;
    if (!ValueOf(entries[i + 1], value, error)) return false;
    // A repeated key replaces its earlier value.
    read[key] = std::move(value);
  }
  // Assigned only after every entry has read, so on failure the caller's dictionary is left as it
  // was.
  dictionary = std::move(read);
  return true;
}

}  // namespace

bool ParsePropertyList(const std::string& text, InfoDictionary& dictionary, std::string& error) {
  XmlSession session;
  if (!session.up()) {
    error = session.failure();
    return false;
  }
  std::string failure;
  // Declared after the session, so the document is released before the library is terminated.
  std::unique_ptr<xercesc::DOMDocument, Releaser> document(wyframework::ParseXml(text, failure));
  bool read = document != nullptr;
  if (read) {
    try {
      read = ReadDocument(*document, dictionary, failure);
    } catch (const xercesc::XMLException& e) {
      // A text that does not transcode to UTF-8.
      failure = wyframework::XmlMessage(e.getMessage());
      read = false;
    }
  }
  // `error` is written only on failure; on success it keeps whatever the caller put there.
  if (!read) error = failure;
  return read;
}

}  // namespace morvb
