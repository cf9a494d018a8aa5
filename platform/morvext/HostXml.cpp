/*
 * Serves a C-style XML interface over a Xerces DOM: each document, element and iterator is handed
 * out as a table of function pointers whose handle points back at the host struct that holds it.
 * Every entry point runs through CallLog::Run or CallLog::Text, which can force a failure or a
 * too-small answer by function name, turn exceptions into MORVEXT_FAILED and keep a journal of
 * calls. HostXml owns documents and iterators in maps keyed by their own addresses. Element tables
 * are made on first use and live until their document is released, which also detaches that
 * document's open iterators. Xerces is initialised in the constructor and terminated in the
 * destructor, after everything it built is freed.
 */
#include "platform/morvext/HostXml.h"

#include <cstring>
#include <list>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLString.hpp>

#include "platform/wyframework/SafeXml.h"
#include "platform/wyframework/TwoCall.h"

namespace morvext {

// ---- CallLog ----

void CallLog::answerTooSmall(const std::string& function, int count) {
  // Sets how many of the coming calls to the function answer too small; Take uses up one per call.
  tooSmall_[function] = count;
}

void CallLog::failFunction(const std::string& function, int result) {
  // A nonzero result is returned on every call until it is set back to 0, and it outranks any
  // too-small count.
  failures_[function] = result;
}

// Injected failures are checked before the too-small count. After answerTooSmall("getName", 2),
// the first two calls answer MORVEXT_BUFFER_TOO_SMALL and the third goes through.
int CallLog::Take(const std::string& function) {
  const auto failure = failures_.find(function);
  if (failure != failures_.end() && failure->second != 0) return failure->second;
  const auto tooSmall = tooSmall_.find(function);
  if (tooSmall != tooSmall_.end() && tooSmall->second > 0) {
    --tooSmall->second;
    return MORVEXT_BUFFER_TOO_SMALL;
  }
  return MORVEXT_OK;
}

int CallLog::Keep(const char* function, unsigned long size, int result) {
  if (keeping_) journal_.push_back(Call{function, size, result});
  return result;
}

// The body runs only when nothing was injected. Any exception from it, std::bad_alloc included,
// becomes MORVEXT_FAILED, and the result is journaled with the size either way.
int CallLog::Run(const char* function, unsigned long size, const std::function<int()>& body) {
  int result = Take(function);
  if (result == MORVEXT_OK) {
    try {
      result = body();
    } catch (...) {
      result = MORVEXT_FAILED;
    }
  }
  return Keep(function, size, result);
}

// Even under a forced too-small answer the text is still made, so that the real size needed can be
// reported.
int CallLog::Text(const char* function, char* buffer, unsigned long size, unsigned long* needed,
                  const std::function<int(std::string&)>& make, bool optional) {
  const int fault = Take(function);
  int result = fault;
  if (fault == MORVEXT_OK || fault == MORVEXT_BUFFER_TOO_SMALL) {
    try {
      std::string text;
      result = make(text);
      // A forced too-small answer reports the text's length plus its terminator, so "abc" gives
      // *needed = 4. An optional text gets this even when make itself failed.
      if ((result == MORVEXT_OK || optional) && fault == MORVEXT_BUFFER_TOO_SMALL) {
        if (needed != nullptr) *needed = text.size() + 1;
        result = MORVEXT_BUFFER_TOO_SMALL;
      } else if (optional) {
        // An optional text is copied only when the buffer holds the text and its terminator ("abc"
        // needs size 4 or more); otherwise only *needed is set. Either way make's own result is
        // returned.
        if (buffer != nullptr && size > text.size()) {
          wyframework::CopyOut(text, buffer, size, needed);
        } else if (needed != nullptr) {
          *needed = text.size() + 1;
        }
      } else if (result == MORVEXT_OK) {
        // For a required text, the result of CopyOut becomes the answer.
        result = wyframework::CopyOut(text, buffer, size, needed);
      }
    } catch (...) {
      result = MORVEXT_FAILED;
    }
  }
  return Keep(function, size, result);
}

// ---- Documents, elements, iterators ----

namespace {

// A UTF-8 text as the DOM's 16-bit text; throws xercesc::XMLException for a
// text that is not UTF-8.
class XStr {
 public:
  // The text must end in a NUL byte, because its length is taken with strlen.
  explicit XStr(const char* text)
      : text_(reinterpret_cast<const XMLByte*>(text), std::strlen(text), "UTF-8") {}
  const XMLCh* get() const { return text_.str(); }

 private:
  xercesc::TranscodeFromStr text_;
};

// Runs an edit; what the caller got wrong (a bad name, a text that is not
// UTF-8) answers 2 instead of an exception.
template <typename F>
int Edit(F edit) {
  // Only the two Xerces exception kinds are mapped here. Anything else reaches the enclosing Run
  // or Text and becomes MORVEXT_FAILED.
  try {
    edit();
    return MORVEXT_OK;
  } catch (const xercesc::XMLException&) {
    return MORVEXT_BAD_ARGUMENT;
  } catch (const xercesc::DOMException&) {
    return MORVEXT_BAD_ARGUMENT;
  }
}

// CDATA sections count as text, so a text iterator lists them together with plain text nodes.
bool IsText(const xercesc::DOMNode* node) {
  return node->getNodeType() == xercesc::DOMNode::TEXT_NODE ||
         node->getNodeType() == xercesc::DOMNode::CDATA_SECTION_NODE;
}

}  // namespace

// The table's handle is this struct's address, so an Element must never move. Element tables live
// behind unique_ptr, and the root's sits inside its Document.
struct HostXml::Element {
  MORVEXTXML table;
  HostXml::Document* document;
  xercesc::DOMElement* element;
};

struct HostXml::Document {
  HostXml* owner;
  xercesc::DOMDocument* dom;
  // Only this table is accepted by Release, and it acts on the document's root element.
  HostXml::Element self;  // the document's own table, acting on the root element
  // One table per DOM element: TableOf reuses an entry, so the same element always gives back the
  // same table pointer.
  std::map<xercesc::DOMElement*, std::unique_ptr<HostXml::Element>> elements;
  // A std::list never moves its strings, so the pointers handed out by Next stay valid as more are
  // added, until the document goes.
  std::list<std::string> texts;  // text sections handed out

  // Releasing the DOM frees every node; the element tables in `elements` are destroyed together
  // with the Document.
  ~Document() { dom->release(); }
};

struct HostXml::Iterator {
  MORVEXTXMLIterator table;
  HostXml* owner;
  Document* document;  // null once the document was released
  bool texts;
  // The matching children are captured when the iterator opens, so children added later are not
  // seen.
  std::vector<xercesc::DOMNode*> items;
  size_t next = 0;
  // This is the node last returned by Next, which DeleteCurrentItem acts on. It is cleared after a
  // delete, so a second delete fails.
  xercesc::DOMNode* current = nullptr;
};

struct HostXml::Tables {
  static Element* Of(void* handle) { return static_cast<Element*>(handle); }
  static HostXml::Iterator* IteratorOf(void* handle) {
    return static_cast<HostXml::Iterator*>(handle);
  }
  // The log is reached through the document's owner, so the handle must belong to a document that
  // is still held.
  static CallLog& Log(void* handle) { return Of(handle)->document->owner->log_; }

  // The function pointers are listed in the field order of MORVEXTXML, with the handle first.
  static void Fill(Element& element, HostXml::Document* document, xercesc::DOMElement* dom) {
    element.table = MORVEXTXML{&element,        Release,      ToString,        GetName,
                               HasAttribute,    GetAttribute, RemoveAttribute, GetElements,
                               GetTextSections, AddAttribute, AddElement,      AddText};
    element.document = document;
    element.element = dom;
  }

  static MORVEXTXML* TableOf(HostXml::Document* document, xercesc::DOMElement* dom) {
    // The first lookup of an element inserts an empty pointer, which is filled here.
    std::unique_ptr<Element>& element = document->elements[dom];
    if (!element) {
      element.reset(new Element());
      Fill(*element, document, dom);
    }
    return &element->table;
  }

  static int Release(void* handle) {
    return Log(handle).Run("release", 0, [handle]() -> int {
      Element* element = Of(handle);
      // A table reached through getElements or addElement answers MORVEXT_FAILED; only the
      // document's own table releases it.
      if (element != &element->document->self) return MORVEXT_FAILED;
      HostXml* owner = element->document->owner;
      for (auto& iterator : owner->iterators_) {
        // Open iterators are detached before the document is erased, so that later calls on them
        // answer MORVEXT_FAILED instead of touching freed nodes.
        if (iterator.second->document == element->document) iterator.second->document = nullptr;
      }
      ++owner->documentsReleased_;
      // Erasing destroys the Document, its DOM and every element table, including the one behind
      // `handle`. Log(handle) was resolved before the body ran, so journaling afterwards does not
      // touch it.
      owner->documents_.erase(element->document);
      return MORVEXT_OK;
    });
  }

  static int ToString(void* handle, char* buffer, unsigned long size, unsigned long* needed) {
    return Log(handle).Text("toString", buffer, size, needed, [handle](std::string& text) -> int {
      std::string error;
      // The whole document is written, whichever element's table is called, and the writer's error
      // text is dropped.
      return wyframework::WriteXml(Of(handle)->document->dom, text, error) ? MORVEXT_OK
                                                                           : MORVEXT_XML_FAILED;
    });
  }

  static int GetName(void* handle, char* buffer, unsigned long size, unsigned long* needed) {
    return Log(handle).Text("getName", buffer, size, needed, [handle](std::string& text) -> int {
      text = wyframework::XmlToUtf8(Of(handle)->element->getTagName());
      return MORVEXT_OK;
    });
  }

  static int HasAttribute(void* handle, const char* name, int* present) {
    return Log(handle).Run("hasAttribute", 0, [=]() -> int {
      // The null checks sit inside Run, so refused calls are journaled as well.
      if (name == nullptr || present == nullptr) return MORVEXT_BAD_ARGUMENT;
      bool found = false;
      const int result =
          Edit([&]() { found = Of(handle)->element->hasAttribute(XStr(name).get()); });
      // `present` is written only on success.
      if (result == MORVEXT_OK) *present = found ? 1 : 0;
      return result;
    });
  }

  static int GetAttribute(void* handle, const char* name, char* buffer, unsigned long size,
                          unsigned long* needed) {
    return Log(handle).Text("getAttribute", buffer, size, needed, [=](std::string& text) -> int {
      if (name == nullptr) return MORVEXT_BAD_ARGUMENT;
      const xercesc::DOMAttr* attribute = nullptr;
      const int result =
          Edit([&]() { attribute = Of(handle)->element->getAttributeNode(XStr(name).get()); });
      if (result != MORVEXT_OK) return result;
      // A missing attribute answers MORVEXT_FAILED, while one with an empty value answers
      // MORVEXT_OK with "".
      if (attribute == nullptr) return MORVEXT_FAILED;
      text = wyframework::XmlToUtf8(attribute->getValue());
      return MORVEXT_OK;
    });
  }

  static int RemoveAttribute(void* handle, const char* name) {
    return Log(handle).Run("removeAttribute", 0, [=]() -> int {
      if (name == nullptr) return MORVEXT_BAD_ARGUMENT;
      bool found = false;
      const int result = Edit([&]() {
        const XStr wanted(name);
        xercesc::DOMElement* element = Of(handle)->element;
        found = element->hasAttribute(wanted.get());
        if (found) element->removeAttribute(wanted.get());
      });
      if (result != MORVEXT_OK) return result;
      // Removing an attribute that is absent answers MORVEXT_FAILED.
      return found ? MORVEXT_OK : MORVEXT_FAILED;
    });
  }

  // The iterator is built first and registered only on success. If the scan is refused or throws,
  // the unique_ptr frees it. Only direct children are scanned, and elements are matched by their
  // exact node name.
  static int Open(void* handle, bool texts, const char* name, MORVEXTXMLIterator** iterator) {
    Element* element = Of(handle);
    HostXml* owner = element->document->owner;
    std::unique_ptr<HostXml::Iterator> made(new HostXml::Iterator());
    made->table = MORVEXTXMLIterator{made.get(), HasMore, Next, DeleteCurrentItem, Close};
    made->owner = owner;
    made->document = element->document;
    made->texts = texts;
    const int result = Edit([&]() {
      std::unique_ptr<XStr> wanted(texts ? nullptr : new XStr(name));
      for (xercesc::DOMNode* child = element->element->getFirstChild(); child != nullptr;
           child = child->getNextSibling()) {
        const bool match =
            texts ? IsText(child)
                  : child->getNodeType() == xercesc::DOMNode::ELEMENT_NODE &&
                        xercesc::XMLString::equals(child->getNodeName(), wanted->get());
        if (match) made->items.push_back(child);
      }
    });
    if (result != MORVEXT_OK) return result;
    *iterator = &made->table;
    ++owner->iteratorsOpened_;
    // Ownership moves into the map, keyed by the iterator's own address, which is what Close
    // erases by.
    owner->iterators_[made.get()] = std::move(made);
    return MORVEXT_OK;
  }

  static int GetElements(void* handle, const char* name, MORVEXTXMLIterator** iterator) {
    return Log(handle).Run("getElements", 0, [=]() -> int {
      if (name == nullptr || iterator == nullptr) return MORVEXT_BAD_ARGUMENT;
      // A null name is refused here, since XStr would take its length.
      return Open(handle, false, name, iterator);
    });
  }

  static int GetTextSections(void* handle, MORVEXTXMLIterator** iterator) {
    return Log(handle).Run("getTextSections", 0, [=]() -> int {
      if (iterator == nullptr) return MORVEXT_BAD_ARGUMENT;
      return Open(handle, true, nullptr, iterator);
    });
  }

  static int AddAttribute(void* handle, const char* name, const char* value) {
    return Log(handle).Run("addAttribute", 0, [=]() -> int {
      if (name == nullptr || value == nullptr) return MORVEXT_BAD_ARGUMENT;
      return Edit(
          [&]() { Of(handle)->element->setAttribute(XStr(name).get(), XStr(value).get()); });
    });
  }

  static int AddElement(void* handle, const char* name, MORVEXTXML** element) {
    return Log(handle).Run("addElement", 0, [=]() -> int {
      if (name == nullptr || element == nullptr) return MORVEXT_BAD_ARGUMENT;
      Element* parent = Of(handle);
      xercesc::DOMElement* child = nullptr;
      const int result = Edit([&]() {
        child = parent->document->dom->createElement(XStr(name).get());
        parent->element->appendChild(child);
      });
      // The table for the new child is made now and kept until the document is released.
      if (result == MORVEXT_OK) *element = TableOf(parent->document, child);
      return result;
    });
  }

  static int AddText(void* handle, const char* text) {
    return Log(handle).Run("addText", 0, [=]() -> int {
      if (text == nullptr) return MORVEXT_BAD_ARGUMENT;
      Element* element = Of(handle);
      return Edit([&]() {
        element->element->appendChild(element->document->dom->createTextNode(XStr(text).get()));
      });
    });
  }

  static CallLog& IteratorLog(void* handle) { return IteratorOf(handle)->owner->log_; }

  static int HasMore(void* handle, int* more) {
    return IteratorLog(handle).Run("hasMore", 0, [=]() -> int {
      HostXml::Iterator* iterator = IteratorOf(handle);
      if (more == nullptr) return MORVEXT_BAD_ARGUMENT;
      // Once the document is released, the iterator answers MORVEXT_FAILED instead of looking at
      // its items.
      if (iterator->document == nullptr) return MORVEXT_FAILED;
      *more = iterator->next < iterator->items.size() ? 1 : 0;
      return MORVEXT_OK;
    });
  }

  static int Next(void* handle, void** item) {
    return IteratorLog(handle).Run("next", 0, [=]() -> int {
      HostXml::Iterator* iterator = IteratorOf(handle);
      if (item == nullptr) return MORVEXT_BAD_ARGUMENT;
      if (iterator->document == nullptr || iterator->next >= iterator->items.size()) {
        return MORVEXT_FAILED;
      }
      xercesc::DOMNode* node = iterator->items[iterator->next];
      if (iterator->texts) {
        // The text is converted to UTF-8 and stored in the document, so the returned pointer
        // outlives the iterator and stays valid until the document is released.
        iterator->document->texts.push_back(wyframework::XmlToUtf8(node->getNodeValue()));
        *item = const_cast<char*>(iterator->document->texts.back().c_str());
      } else {
        *item = TableOf(iterator->document, static_cast<xercesc::DOMElement*>(node));
      }
      ++iterator->next;
      iterator->current = node;
      return MORVEXT_OK;
    });
  }

  static int DeleteCurrentItem(void* handle) {
    return IteratorLog(handle).Run("deleteCurrentItem", 0, [=]() -> int {
      HostXml::Iterator* iterator = IteratorOf(handle);
      // `current` is null before the first Next and after a delete; a null parent means the node
      // was already removed.
      if (iterator->document == nullptr || iterator->current == nullptr ||
          iterator->current->getParentNode() == nullptr) {
        return MORVEXT_FAILED;
      }
      // Not released: a table handed out for it stays usable until the
      // document goes.
      iterator->current->getParentNode()->removeChild(iterator->current);
      iterator->current = nullptr;
      return MORVEXT_OK;
    });
  }

  static int Close(void* handle) {
    // The owner is read before Run, because erasing the iterator destroys the struct behind the
    // handle. Closing is accepted even after the document was released.
    HostXml* owner = IteratorOf(handle)->owner;
    return owner->log_.Run("close", 0, [=]() -> int {
      ++owner->iteratorsClosed_;
      owner->iterators_.erase(IteratorOf(handle));
      return MORVEXT_OK;
    });
  }
};

// Each HostXml pairs this Initialize with the Terminate in its destructor.
HostXml::HostXml(CallLog& log) : log_(log) { xercesc::XMLPlatformUtils::Initialize(); }

HostXml::~HostXml() {
  // Iterators and documents are freed first, because releasing a DOM needs Xerces still
  // initialised.
  iterators_.clear();
  documents_.clear();
  xercesc::XMLPlatformUtils::Terminate();
}

MORVEXTXML* HostXml::Adopt(xercesc::DOMDocument* dom) {
  std::unique_ptr<Document> document;
  try {
    // If the Document cannot be allocated, the DOM is released so it is not lost, and the rethrow
    // reaches Run as MORVEXT_FAILED.
    document.reset(new Document());
  } catch (...) {
    dom->release();
    throw;
  }
  document->owner = this;
  document->dom = dom;
  Tables::Fill(document->self, document.get(), dom->getDocumentElement());
  MORVEXTXML* table = &document->self.table;
  // The key is taken before the move empties `document`.
  Document* key = document.get();
  documents_[key] = std::move(document);
  ++documentsMade_;
  return table;
}

int HostXml::CreateNew(const char* rootName, MORVEXTXML** document) {
  return log_.Run("createNew", 0, [=]() -> int {
    if (rootName == nullptr || document == nullptr) return MORVEXT_BAD_ARGUMENT;
    static const XMLCh kCore[] = {'C', 'o', 'r', 'e', 0};
    xercesc::DOMImplementation* impl =
        xercesc::DOMImplementationRegistry::getDOMImplementation(kCore);
    xercesc::DOMDocument* dom = nullptr;
    const int result =
        Edit([&]() { dom = impl->createDocument(nullptr, XStr(rootName).get(), nullptr); });
    if (result != MORVEXT_OK) return result;
    *document = Adopt(dom);
    return MORVEXT_OK;
  });
}

int HostXml::CreateFromContents(const char* text, MORVEXTXML** document) {
  return log_.Run("createFromContents", 0, [=]() -> int {
    if (text == nullptr || document == nullptr) return MORVEXT_BAD_ARGUMENT;
    std::string error;
    xercesc::DOMDocument* dom = wyframework::ParseXml(text, error);
    // The parser's error text is dropped; the caller sees only MORVEXT_XML_FAILED.
    if (dom == nullptr) return MORVEXT_XML_FAILED;
    *document = Adopt(dom);
    return MORVEXT_OK;
  });
}

}  // namespace morvext
