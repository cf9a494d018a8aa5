// WyCppHelperV1: the framework's C++ helpers for its XML documents and its
// record iterator, as our component-framework stand-in provides them.
//
// Documents: a HostHelper makes documents, new or parsed from text; an
// XMLDocument is a handle copied by value, and every copy (and every
// element taken from it) shares one document, freed with the last of them.
// Texts are UTF-8 both ways.
//
// Thread-safety: one thread at a time for the whole helper, as the
// framework calls its components: making and freeing documents starts and
// ends the XML library's use, which is not guarded.
//
// Errors: a text that does not parse, a missing child element, a name XML
// does not allow, a text that is not UTF-8 and a document holding a
// character XML cannot carry (when written) throw XMLException (by value)
// with a readable message; attribute reads answer
// false when the attribute is missing. Nothing else is thrown but
// std::bad_alloc.
#ifndef PEMB_PLATFORM_WYFRAMEWORK_WYCPPHELPER_H_
#define PEMB_PLATFORM_WYFRAMEWORK_WYCPPHELPER_H_

#include <memory>
#include <string>
#include <vector>
#include <xercesc/util/XercesDefs.hpp>

#include "platform/wyframework/WYTables.h"

XERCES_CPP_NAMESPACE_BEGIN
class DOMElement;
XERCES_CPP_NAMESPACE_END

namespace WyCppHelperV1 {

class XMLException {
 public:
  explicit XMLException(std::string message) : message_(std::move(message)) {}
  const std::string& getMessage() const { return message_; }
  const char* what() const { return message_.c_str(); }

 private:
  std::string message_;
};

// Root element names the framework knows.
namespace XMLElements {
extern const char* const Execution;
}

class DocumentHolder;
class XMLElementIterator;

class XMLElement {
 public:
  // First direct child named `name`; throws XMLException when there is none.
  XMLElement getElement(const std::string& name) const;
  // The direct children named `name`, in document order.
  XMLElementIterator getElementsDirect(const std::string& name) const;
  std::string getName() const;
  // False, `value` untouched, when the attribute is missing (or, for the
  // number, when it does not hold a decimal integer).
  bool getAttribute(const std::string& name, std::string& value) const;
  bool getAttribute(const std::string& name, long long& value) const;
  // Appends a new child element and returns it.
  XMLElement addElement(const std::string& name);
  // Sets the attribute, replacing an earlier value.
  void addAttribute(const std::string& name, const std::string& value);
  void addAttribute(const std::string& name, long long value);
  // The whole document this element belongs to, as XML text.
  std::string doc2string() const;

 private:
  friend class XMLDocument;
  friend class XMLElementIterator;
  XMLElement(std::shared_ptr<DocumentHolder> document, xercesc::DOMElement* element)
      : document_(std::move(document)), element_(element) {}

  std::shared_ptr<DocumentHolder> document_;
  xercesc::DOMElement* element_;
};

class XMLElementIterator {
 public:
  bool hasMore() const { return next_ < elements_.size(); }
  // Call only after hasMore() answered true.
  XMLElement next() { return elements_[next_++]; }
  // Ends the walk; hasMore() is false afterwards.
  void close() { next_ = elements_.size(); }

 private:
  friend class XMLElement;
  std::vector<XMLElement> elements_;
  size_t next_ = 0;
};

class XMLDocument {
 public:
  XMLElement getRootElement() const;
  std::string doc2string() const;

 private:
  friend class HostHelper;
  explicit XMLDocument(std::shared_ptr<DocumentHolder> document) : document_(std::move(document)) {}
  std::shared_ptr<DocumentHolder> document_;
};

// Makes the framework's documents; one per component, over the host table.
class HostHelper {
 public:
  // Null when `host` is null.
  static HostHelper* create(WYHost* host);
  ~HostHelper();
  HostHelper(const HostHelper&) = delete;
  HostHelper& operator=(const HostHelper&) = delete;

  // A new document holding only a root element named `rootName`.
  XMLDocument createNew(const std::string& rootName);
  // The document of an XML text; throws XMLException when it does not parse.
  XMLDocument createFromContents(const std::string& text);

 private:
  HostHelper();
};

}  // namespace WyCppHelperV1

#endif  // PEMB_PLATFORM_WYFRAMEWORK_WYCPPHELPER_H_
