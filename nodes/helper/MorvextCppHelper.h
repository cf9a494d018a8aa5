// MorvextCppHelper: the node library's view of the host's plain function
// tables (MORVEXT.h) as small value classes whose failures are exceptions.
// Every node library compiles it in and reads its settings and host
// information, and builds every XML text it hands to the host, through it.
//
// Texts come from the host by the two-call protocol (ReadHostText): a first
// buffer of a fixed size, and on 13 exactly one more call with the size the
// host asked for; a second 13 is a failure.
//
// Ownership: the host owns its documents, elements and iterators. An
// XMLElement owns nothing. An XMLDocument or an iterator wrapper shares one
// heap-held count with its copies; the copy that brings the count from 1 to
// 0 releases the host document (or closes the host iterator), exactly once.
// A HostHelper is made on the heap by HostHelper::create and deleted by the
// node that made it; it does not own the host table.
//
// Thread-safety: none. A node uses these wrappers on the thread on which the
// host calls it; copies of one document or iterator share an unguarded count.
//
// Errors: a failing host call throws XMLException (by value), with an empty
// message unless the operation says otherwise; the exceptions to that rule
// (host information, iterator `next`, removeAttribute) are noted below.
// Destructors never throw: a release or close that fails at the last copy is
// swallowed there (a throwing destructor would end the host), while the same
// failure during an assignment throws. Allocation failures throw
// std::bad_alloc.
#ifndef PEMB_NODES_HELPER_MORVEXTCPPHELPER_H_
#define PEMB_NODES_HELPER_MORVEXTCPPHELPER_H_

#include <functional>
#include <string>

#include "platform/morvext/MORVEXT.h"

namespace MorvextCppHelper {

// First buffer sizes of the reading side of the two-call protocol.
enum : unsigned long {
  kHostTextFirstSize = 8192,  // host information, parameters, data models, documents
  kNameFirstSize = 64,        // element names and attribute values
  kPathFirstSize = 256,       // host file-space paths
};

// Thrown and caught by value. Most failures carry an empty message; the
// element lookups put a readable one in it.
class XMLException {
 public:
  XMLException() = default;
  explicit XMLException(std::string message) : message_(std::move(message)) {}

  const std::string& getMessage() const { return message_; }
  const char* what() const { return message_.c_str(); }

 private:
  std::string message_;
};

// A malloc'ed byte buffer and its size. Not copyable.
class BufferHelper {
 public:
  explicit BufferHelper(unsigned long size);
  ~BufferHelper();
  BufferHelper(const BufferHelper&) = delete;
  BufferHelper& operator=(const BufferHelper&) = delete;

  // Frees the buffer and allocates one of `size` bytes; the old contents are
  // not kept.
  void resize(unsigned long size);
  // Allocates a further buffer of `size` bytes and records it, without
  // freeing the one held so far: the caller must already own that one.
  void* allocate(unsigned long size);
  // Frees the buffer; the helper then holds none (size 0).
  void clear();

  char* data() const { return static_cast<char*>(buffer_); }
  unsigned long size() const { return size_; }
  operator char*() const { return data(); }
  operator void*() const { return buffer_; }
  operator unsigned long() const { return size_; }

 private:
  void* buffer_;
  unsigned long size_;
};

// A heap-held count: 1 after the first inc, freed when dec brings it to 0.
// The counted wrappers below keep the same scheme inline. Not copyable.
class AccessCount {
 public:
  AccessCount() = default;
  ~AccessCount();
  AccessCount(const AccessCount&) = delete;
  AccessCount& operator=(const AccessCount&) = delete;

  void inc();
  void dec();
  unsigned value() const { return count_ == nullptr ? 0 : *count_; }

 private:
  unsigned* count_ = nullptr;
};

// Calls `fetch` with a buffer of `firstSize` bytes and, when it answers 13,
// once more with a buffer of the size it wrote to `needed`. Returns the last
// result; on 0 `text` is the buffer up to its first zero byte, otherwise it
// is left as it was.
using TextFetch = std::function<int(char* buffer, unsigned long size, unsigned long* needed)>;
int ReadHostText(const TextFetch& fetch, unsigned long firstSize, std::string& text);

class XMLElementIterator;
class XMLTextIterator;

// One host element (or a document, read as its root element). A null table
// is an invalid element: every host operation on it throws.
class XMLElement {
 public:
  XMLElement() : xml_(nullptr) {}
  explicit XMLElement(MORVEXTXML* xml) : xml_(xml) {}
  XMLElement(const XMLElement&) = default;
  XMLElement& operator=(const XMLElement&) = default;
  virtual ~XMLElement();

  bool isValid() const { return xml_ != nullptr; }
  // The host table; not owned. Null for an invalid element.
  MORVEXTXML* xml() const { return xml_; }

  void getName(std::string& name) const;
  std::string getName() const;

  bool hasAttribute(const std::string& name) const;
  void getAttribute(const std::string& name, std::string& value) const;
  std::string getAttribute(const std::string& name) const;
  // The value read with "%lf" / "%lld": true and `value` set only when
  // exactly one number was read ("12ab" gives 12); otherwise false and
  // `value` untouched. A missing attribute throws like any failed read.
  bool getAttribute(const std::string& name, double& value) const;
  bool getAttribute(const std::string& name, long long& value) const;

  // Sets the attribute, replacing an earlier value.
  void addAttribute(const std::string& name, const std::string& value);
  void addAttribute(const std::string& name, long long value);  // "%lld"
  // Passes the host's result on (MORVEXT_BAD_ARGUMENT for an invalid
  // element); throws nothing.
  int removeAttribute(const std::string& name);

  // The direct children named `name`, in document order.
  XMLElementIterator getElements(const std::string& name) const;
  XMLTextIterator getTextSections() const;
  // Appends a child and returns it.
  XMLElement addElement(const std::string& name);
  // Appends a text section.
  void addText(const std::string& text);

  // The index'th direct child named `name` (0 the first): invalid, without
  // an exception, past the last child or for a negative index. Throws with
  // "No such elements found." when the host cannot list the children, "No
  // child elements with name '<name>' found." when there is none, "Element at
  // index '<index>' not found." when the host's walk throws.
  XMLElement getElement(const std::string& name) const { return getElement(name, 0); }
  XMLElement getElement(const std::string& name, int index) const;
  // The first direct child named `name` whose attribute `attributeName` is
  // byte for byte `attributeValue`. The first two messages of getElement,
  // and "No element with name '<name>' and attribute '<attributeName>'
  // found" when no child matches. A child the host cannot deliver is
  // skipped.
  XMLElement getElementByAttribute(const std::string& name, const std::string& attributeName,
                                   const std::string& attributeValue) const;

 protected:
  MORVEXTXML* xml_;
};

// A host document, shared by its copies (see the file comment). Element
// operations act on the root element.
class XMLDocument : public XMLElement {
 public:
  // Takes over `document` (may be null: an invalid document) with a new
  // count of 1.
  explicit XMLDocument(MORVEXTXML* document = nullptr);
  XMLDocument(const XMLDocument& other);
  // Gives up the current document (released when this was its last copy)
  // and shares `other`'s. Sharing the document it already holds changes
  // nothing. Throws XMLException when the release fails; this wrapper then
  // still holds its document.
  XMLDocument& operator=(const XMLDocument& other);
  // Releases the document at the last copy; a failure is swallowed.
  ~XMLDocument() override;

  // Replace the held document (as assignment does) by a new one holding only
  // a root element `rootName`, or by the document of `text`.
  void createNew(MORVEXTHost* host, const std::string& rootName);
  void createFromString(MORVEXTHost* host, const std::string& text);

  // The whole document as XML text.
  void doc2string(std::string& text) const;
  std::string doc2string() const;

  // Releases the host document at once, whatever the count, and leaves this
  // wrapper invalid. Only for a document without other copies: they would
  // keep the released table.
  void dispose();

 private:
  void giveUp();
  void shareFrom(const XMLDocument& other);

  mutable int* count_;
};

namespace internal {

// What both iterator wrappers below share: the host walk, its count and
// every operation but `next`. Only a base of those two; not used alone.
class CountedHostIterator {
 public:
  // Declared before close: the virtual slots are the destructor, then close.
  // Closes the walk at the last copy; a failure is swallowed.
  virtual ~CountedHostIterator();
  // Closes the host iterator; nothing when already closed.
  virtual void close();

  bool isClosed() const { return iterator_ == nullptr; }
  bool hasMore();
  // Removes the item `next` gave last from the document.
  void deleteCurrentItem();

 protected:
  explicit CountedHostIterator(MORVEXTXMLIterator* iterator);
  CountedHostIterator(const CountedHostIterator& other);
  // Closes the current walk when this was its last copy (a failure throws
  // and leaves this wrapper as it was), then shares `other`'s. Sharing the
  // walk it already holds changes nothing.
  CountedHostIterator& operator=(const CountedHostIterator& other);

  // The host's next item; null when the host cannot deliver one.
  void* nextItem();

 private:
  MORVEXTXMLIterator* iterator_;
  mutable int* count_;
};

}  // namespace internal

// A walk over the direct children of one name, shared by its copies (copy
// and assignment as described on internal::CountedHostIterator). After close
// (on this copy) every operation but close throws XMLException. Close only a
// wrapper without other copies: they would keep the closed table.
class XMLElementIterator : private internal::CountedHostIterator {
 public:
  explicit XMLElementIterator(MORVEXTXMLIterator* iterator = nullptr)
      : CountedHostIterator(iterator) {}

  using CountedHostIterator::close;
  using CountedHostIterator::deleteCurrentItem;
  using CountedHostIterator::hasMore;
  using CountedHostIterator::isClosed;
  // The next child; invalid when the host cannot deliver one.
  XMLElement next() { return XMLElement(static_cast<MORVEXTXML*>(nextItem())); }
};

// The same over an element's text sections. A text stays valid until the
// document changes.
class XMLTextIterator : private internal::CountedHostIterator {
 public:
  explicit XMLTextIterator(MORVEXTXMLIterator* iterator = nullptr)
      : CountedHostIterator(iterator) {}

  using CountedHostIterator::close;
  using CountedHostIterator::deleteCurrentItem;
  using CountedHostIterator::hasMore;
  using CountedHostIterator::isClosed;
  // The next text section; null when the host cannot deliver one.
  const char* next() { return static_cast<const char*>(nextItem()); }
};

// The first direct child of `parent` named `name`; an invalid element when
// there is none (where getElement throws). Throws when the host cannot list
// the children.
XMLElement FirstChild(const XMLElement& parent, const std::string& name);

// The host table of one node library, made into documents.
class HostHelper {
 public:
  // Null when `host` is null (no helper can be made).
  static HostHelper* create(MORVEXTHost* host);
  HostHelper(const HostHelper&) = delete;
  HostHelper& operator=(const HostHelper&) = delete;

  MORVEXTHost* host() const { return host_; }

  // The host information as a document; an invalid document, without an
  // exception, when the host cannot hand the text out (`errorDetail`, when
  // given, holds what the host wrote). A text that does not parse throws.
  XMLDocument getHostInformation(int* errorDetail);
  XMLDocument createNew(const std::string& rootName);
  XMLDocument createFromContents(const std::string& text);

 private:
  explicit HostHelper(MORVEXTHost* host) : host_(host) {}

  MORVEXTHost* host_;
};

}  // namespace MorvextCppHelper

namespace PlixUtil {

// Adds `value` formatted with "%d" as attribute `name`.
void addIntAttribute(MorvextCppHelper::XMLElement& element, const std::string& name, int value);

}  // namespace PlixUtil

#endif  // PEMB_NODES_HELPER_MORVEXTCPPHELPER_H_
