/*
 * Wraps the host's C function tables for XML documents, XML iterators and the host itself in C++
 * types that throw XMLException on failure. Text from the host goes through ReadHostText, which
 * tries a first buffer and retries once at the size the host reports. XMLDocument and the counted
 * iterator share one host object among copies through a heap int count. A copy joins the count,
 * and the copy that leaves last releases the document or closes the iterator; destructors swallow
 * that failure. XMLElement's lookups build on the iterators, and HostHelper makes documents
 * through the host table.
 */
#include "nodes/helper/MorvextCppHelper.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace MorvextCppHelper {

namespace {

void* Allocate(unsigned long size) {
  // malloc(0) may answer null; one byte keeps a held buffer non-null.
  void* buffer = std::malloc(size == 0 ? 1 : size);
  // Allocation failure becomes std::bad_alloc instead of a null buffer.
  if (buffer == nullptr) throw std::bad_alloc();
  return buffer;
}

void Check(int result) {
  // Any non-OK result becomes a default XMLException, and the host's code is lost.
  if (result != MORVEXT_OK) throw XMLException();
}

// Returns its argument so a null check and a call can be written together; the overload below does
// the same for the host table.
MORVEXTXML* Table(MORVEXTXML* xml) {
  if (xml == nullptr) throw XMLException();
  return xml;
}

MORVEXTHost* Table(MORVEXTHost* host) {
  if (host == nullptr) throw XMLException();
  return host;
}

// Give up a host object at its last copy; a failure throws.
void ReleaseHost(MORVEXTXML* xml) { Check(xml->release(xml->handle)); }
void CloseHost(MORVEXTXMLIterator* iterator) { Check(iterator->close(iterator->handle)); }

// The counted-sharing scheme that documents and both iterators follow:
// joins `otherObject`'s count (making one of 1 when it has none).
template <typename Object>
void ShareCount(Object*& object, int*& count, Object* otherObject, int*& otherCount) {
  // A wrapper with no count, such as one that was default-made or disposed, gets one at 1 on the
  // spot, which then rises to 2 once this copy joins.
  if (otherCount == nullptr) otherCount = new int(1);
  object = otherObject;
  count = otherCount;
  ++*count;
}

// Takes this copy off `count`, freeing it at 0.
void DropCount(int*& count) {
  // At zero the count is freed; this wrapper's pointer is cleared either way.
  if (count != nullptr && --*count <= 0) delete count;
  count = nullptr;
}

// Leaves the count; at the last copy the host object is given up first by
// `giveUpObject`, which throws on failure (the wrapper is then unchanged).
template <typename Object, typename GiveUp>
void LeaveCount(Object*& object, int*& count, GiveUp giveUpObject) {
  // Gives up only when this is the sole copy. If giveUpObject throws, the exception leaves before
  // the next lines, so object and count are unchanged.
  if (count != nullptr && *count == 1 && object != nullptr) giveUpObject();
  object = nullptr;
  DropCount(count);
}

// A destructor's LeaveCount: a failed release or close keeps the count from
// leaking but is otherwise swallowed.
template <typename Object, typename GiveUp>
void LeaveQuietly(Object*& object, int*& count, GiveUp giveUpObject) {
  // Destructors must not throw, so a failed release or close is caught here.
  try {
    LeaveCount(object, count, giveUpObject);
  } catch (const XMLException&) {
    object = nullptr;
    DropCount(count);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// BufferHelper, AccessCount, ReadHostText

BufferHelper::BufferHelper(unsigned long size) : buffer_(Allocate(size)), size_(size) {}

BufferHelper::~BufferHelper() { std::free(buffer_); }

// The new buffer is allocated before the old one is freed, so bad_alloc leaves the old buffer and
// size in place; contents are not copied.
void BufferHelper::resize(unsigned long size) {
  void* buffer = Allocate(size);
  std::free(buffer_);
  buffer_ = buffer;
  size_ = size;
}

void* BufferHelper::allocate(unsigned long size) {
  buffer_ = Allocate(size);
  size_ = size;
  return buffer_;
}

void BufferHelper::clear() {
  std::free(buffer_);
  buffer_ = nullptr;
  size_ = 0;
}

AccessCount::~AccessCount() { delete count_; }

// The count is allocated lazily, so a null count_ means zero.
void AccessCount::inc() {
  if (count_ == nullptr) {
    count_ = new unsigned(1);
  } else {
    ++*count_;
  }
}

void AccessCount::dec() {
  if (count_ == nullptr) return;
  // When the count reaches zero it is freed again; dec on a null count does nothing.
  if (--*count_ == 0) {
    delete count_;
    count_ = nullptr;
  }
}

int ReadHostText(const TextFetch& fetch, unsigned long firstSize, std::string& text) {
  BufferHelper buffer(firstSize);
  unsigned long needed = 0;
  // With a first size of 64 and a 100-byte value, the host answers MORVEXT_BUFFER_TOO_SMALL with
  // needed 100; the buffer becomes 100 bytes and the fetch runs once more. A second shortage is
  // returned as it is.
  int result = fetch(buffer.data(), buffer.size(), &needed);
  if (result == MORVEXT_BUFFER_TOO_SMALL) {
    buffer.resize(needed);
    result = fetch(buffer.data(), buffer.size(), &needed);
  }
  // strnlen keeps the read inside the buffer even when it holds no zero byte.
  if (result == MORVEXT_OK) text.assign(buffer.data(), strnlen(buffer.data(), buffer.size()));
  return result;
}

// ---------------------------------------------------------------------------
// XMLElement

XMLElement::~XMLElement() = default;

void XMLElement::getName(std::string& name) const {
  MORVEXTXML* xml = Table(xml_);
  Check(ReadHostText(
      [xml](char* buffer, unsigned long size, unsigned long* needed) {
        return xml->getName(xml->handle, buffer, size, needed);
      },
      kNameFirstSize, name));
}

std::string XMLElement::getName() const {
  std::string name;
  getName(name);
  return name;
}

bool XMLElement::hasAttribute(const std::string& name) const {
  MORVEXTXML* xml = Table(xml_);
  int present = 0;
  Check(xml->hasAttribute(xml->handle, name.c_str(), &present));
  return present != 0;
}

void XMLElement::getAttribute(const std::string& name, std::string& value) const {
  MORVEXTXML* xml = Table(xml_);
  Check(ReadHostText(
      [xml, &name](char* buffer, unsigned long size, unsigned long* needed) {
        return xml->getAttribute(xml->handle, name.c_str(), buffer, size, needed);
      },
      kNameFirstSize, value));
}

std::string XMLElement::getAttribute(const std::string& name) const {
  std::string value;
  getAttribute(name, value);
  return value;
}

bool XMLElement::getAttribute(const std::string& name, double& value) const {
  const std::string text = getAttribute(name);
  double number = 0;
  // Only a leading number is needed: "2.5x" gives 2.5 and true, while "x" gives false and leaves
  // value alone. A host failure in getAttribute throws instead.
  if (std::sscanf(text.c_str(), "%lf", &number) != 1) return false;
  value = number;
  return true;
}

bool XMLElement::getAttribute(const std::string& name, long long& value) const {
  const std::string text = getAttribute(name);
  long long number = 0;
  // "12.7" reads as 12; the rest is ignored.
  if (std::sscanf(text.c_str(), "%lld", &number) != 1) return false;
  value = number;
  return true;
}

void XMLElement::addAttribute(const std::string& name, const std::string& value) {
  MORVEXTXML* xml = Table(xml_);
  Check(xml->addAttribute(xml->handle, name.c_str(), value.c_str()));
}

void XMLElement::addAttribute(const std::string& name, long long value) {
  // 32 characters hold any long long with its sign and the terminating zero.
  char text[32];
  std::snprintf(text, sizeof text, "%lld", value);
  addAttribute(name, std::string(text));
}

int XMLElement::removeAttribute(const std::string& name) {
  // Unlike the other members, this returns the host's code instead of throwing.
  if (xml_ == nullptr) return MORVEXT_BAD_ARGUMENT;
  return xml_->removeAttribute(xml_->handle, name.c_str());
}

XMLElementIterator XMLElement::getElements(const std::string& name) const {
  MORVEXTXML* xml = Table(xml_);
  MORVEXTXMLIterator* iterator = nullptr;
  Check(xml->getElements(xml->handle, name.c_str(), &iterator));
  return XMLElementIterator(iterator);
}

XMLTextIterator XMLElement::getTextSections() const {
  MORVEXTXML* xml = Table(xml_);
  MORVEXTXMLIterator* iterator = nullptr;
  Check(xml->getTextSections(xml->handle, &iterator));
  return XMLTextIterator(iterator);
}

XMLElement XMLElement::addElement(const std::string& name) {
  MORVEXTXML* xml = Table(xml_);
  MORVEXTXML* child = nullptr;
  Check(xml->addElement(xml->handle, name.c_str(), &child));
  return XMLElement(child);
}

void XMLElement::addText(const std::string& text) {
  MORVEXTXML* xml = Table(xml_);
  Check(xml->addText(xml->handle, text.c_str()));
}

namespace {

// Steps shared by both lookups: the walk over the children named `name`,
// open and known to hold at least one child.
XMLElementIterator OpenChildren(MORVEXTXML* xml, const std::string& name) {
  MORVEXTXMLIterator* iterator = nullptr;
  // A failed host call, a null iterator and an empty walk each throw with their own message.
  if (xml->getElements(xml->handle, name.c_str(), &iterator) != MORVEXT_OK) {
    throw XMLException("No such elements found.");
  }
  if (iterator == nullptr) throw XMLException();
  XMLElementIterator children(iterator);
  if (!children.hasMore()) {
    throw XMLException("No child elements with name '" + name + "' found.");
  }
  return children;
}

}  // namespace

XMLElement XMLElement::getElement(const std::string& name, int index) const {
  XMLElementIterator children = OpenChildren(Table(xml_), name);
  XMLElement result;
  try {
    // Index 2 calls next three times. Any failure from next is rethrown with the index. A negative
    // index runs no step and returns a default XMLElement.
    for (int i = 0; i <= index; ++i) result = children.next();
  } catch (...) {
    throw XMLException("Element at index '" + std::to_string(index) + "' not found.");
  }
  return result;
}

XMLElement FirstChild(const XMLElement& parent, const std::string& name) {
  XMLElementIterator children = parent.getElements(name);
  // No match gives a default XMLElement instead of throwing, but a failing getElements still
  // throws.
  return children.hasMore() ? children.next() : XMLElement();
}

XMLElement XMLElement::getElementByAttribute(const std::string& name,
                                             const std::string& attributeName,
                                             const std::string& attributeValue) const {
  XMLElementIterator children = OpenChildren(Table(xml_), name);
  while (children.hasMore()) {
    XMLElement child = children.next();
    // The host could not deliver this child: nothing to test, go on.
    if (!child.isValid()) continue;
    // hasAttribute is tested first, so a child without the attribute is never read through
    // getAttribute.
    if (child.hasAttribute(attributeName) && child.getAttribute(attributeName) == attributeValue) {
      return child;
    }
  }
  throw XMLException("No element with name '" + name + "' and attribute '" + attributeName +
                     "' found");
}

// ---------------------------------------------------------------------------
// XMLDocument

XMLDocument::XMLDocument(MORVEXTXML* document) : XMLElement(document), count_(new int(1)) {}

// Starts with no object and no count, then joins other's count.
XMLDocument::XMLDocument(const XMLDocument& other) : XMLElement(), count_(nullptr) {
  shareFrom(other);
}

XMLDocument& XMLDocument::operator=(const XMLDocument& other) {
  // Sharing what is held already would otherwise release it at count 1.
  if (this == &other || (count_ != nullptr && count_ == other.count_)) return *this;
  // Releases the held document when this was its last copy; if that throws, the assignment stops
  // there.
  giveUp();
  shareFrom(other);
  return *this;
}

XMLDocument::~XMLDocument() {
  // The host could not release it: nothing more can be done here.
  LeaveQuietly(xml_, count_, [this]() { ReleaseHost(xml_); });
}

void XMLDocument::shareFrom(const XMLDocument& other) {
  ShareCount(xml_, count_, other.xml_, other.count_);
}

void XMLDocument::giveUp() {
  LeaveCount(xml_, count_, [this]() { ReleaseHost(xml_); });
}

void XMLDocument::createNew(MORVEXTHost* host, const std::string& rootName) {
  Table(host);
  MORVEXTXML* document = nullptr;
  Check(host->createNew(host->handle, rootName.c_str(), &document));
  *this = XMLDocument(document);
}

void XMLDocument::createFromString(MORVEXTHost* host, const std::string& text) {
  Table(host);
  MORVEXTXML* document = nullptr;
  Check(host->createFromContents(host->handle, text.c_str(), &document));
  *this = XMLDocument(document);
}

void XMLDocument::doc2string(std::string& text) const {
  MORVEXTXML* xml = Table(xml_);
  Check(ReadHostText(
      [xml](char* buffer, unsigned long size, unsigned long* needed) {
        return xml->toString(xml->handle, buffer, size, needed);
      },
      kHostTextFirstSize, text));
}

std::string XMLDocument::doc2string() const {
  std::string text;
  doc2string(text);
  return text;
}

void XMLDocument::dispose() {
  // Releases at once whatever the count is; a throwing release leaves xml_ and count_ as they
  // were.
  if (xml_ == nullptr) return;
  ReleaseHost(xml_);
  xml_ = nullptr;
  DropCount(count_);
}

// ---------------------------------------------------------------------------
// Iterators

namespace {

MORVEXTXMLIterator* Open(MORVEXTXMLIterator* iterator) {
  // A null iterator throws a default XMLException before its table is touched.
  if (iterator == nullptr) throw XMLException();
  return iterator;
}

}  // namespace

namespace internal {

CountedHostIterator::CountedHostIterator(MORVEXTXMLIterator* iterator)
    : iterator_(iterator), count_(new int(1)) {}

CountedHostIterator::CountedHostIterator(const CountedHostIterator& other)
    : iterator_(nullptr), count_(nullptr) {
  ShareCount(iterator_, count_, other.iterator_, other.count_);
}

CountedHostIterator& CountedHostIterator::operator=(const CountedHostIterator& other) {
  if (this == &other || (count_ != nullptr && count_ == other.count_)) return *this;
  // At the last copy, close() both closes the host iterator and clears the pointer.
  LeaveCount(iterator_, count_, [this]() { close(); });
  ShareCount(iterator_, count_, other.iterator_, other.count_);
  return *this;
}

CountedHostIterator::~CountedHostIterator() {
  LeaveQuietly(iterator_, count_, [this]() { CloseHost(iterator_); });
}

void CountedHostIterator::close() {
  // Closes without touching count_.
  if (iterator_ == nullptr) return;
  CloseHost(iterator_);
  iterator_ = nullptr;
}

bool CountedHostIterator::hasMore() {
  MORVEXTXMLIterator* iterator = Open(iterator_);
  int more = 0;
  Check(iterator->hasMore(iterator->handle, &more));
  return more != 0;
}

void CountedHostIterator::deleteCurrentItem() {
  MORVEXTXMLIterator* iterator = Open(iterator_);
  Check(iterator->deleteCurrentItem(iterator->handle));
}

void* CountedHostIterator::nextItem() {
  MORVEXTXMLIterator* iterator = Open(iterator_);
  void* item = nullptr;
  // A failing next is reported as a null item, not as an exception.
  if (iterator->next(iterator->handle, &item) != MORVEXT_OK) return nullptr;
  return item;
}

}  // namespace internal

// ---------------------------------------------------------------------------
// HostHelper

HostHelper* HostHelper::create(MORVEXTHost* host) {
  // A null host gives nullptr; the helper is made with new and is not kept here.
  if (host == nullptr) return nullptr;
  return new HostHelper(host);
}

XMLDocument HostHelper::getHostInformation(int* errorDetail) {
  int ignored = 0;
  // errorDetail is optional; a local stands in when it is null.
  int* detail = errorDetail != nullptr ? errorDetail : &ignored;
  MORVEXTHost* host = host_;
  std::string text;
  const int result = ReadHostText(
      [host, detail](char* buffer, unsigned long size, unsigned long* needed) {
        return host->getHostInformation(host->handle, buffer, size, needed, detail);
      },
      kHostTextFirstSize, text);
  // A failed fetch gives an empty XMLDocument, while a failed parse in createFromContents throws.
  if (result != MORVEXT_OK) return XMLDocument();
  return createFromContents(text);
}

XMLDocument HostHelper::createNew(const std::string& rootName) {
  XMLDocument document;
  document.createNew(host_, rootName);
  return document;
}

XMLDocument HostHelper::createFromContents(const std::string& text) {
  XMLDocument document;
  document.createFromString(host_, text);
  return document;
}

}  // namespace MorvextCppHelper

void PlixUtil::addIntAttribute(MorvextCppHelper::XMLElement& element, const std::string& name,
                               int value) {
  // 16 characters hold any int of up to 32 bits with its sign and the zero.
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  element.addAttribute(name, std::string(text));
}
