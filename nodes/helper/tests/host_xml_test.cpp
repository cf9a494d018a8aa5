// The host XML wrappers and the node conventions, driven through the
// stand-in host (and, where the stand-in cannot misbehave as needed, a small
// fake table).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <list>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "nodes/helper/DataHelper.h"
#include "nodes/helper/HostVocabulary.h"
#include "nodes/helper/MorvextCppHelper.h"
#include "nodes/helper/NodeConventions.h"
#include "platform/morvext/StandInHost.h"

namespace MorvextCppHelper {
namespace {

class HostXmlTest : public ::testing::Test {
 protected:
  HostXmlTest() : helper_(HostHelper::create(host_.host())) {}

  // The journal length now; calls made after it are picked out with SizesSince.
  size_t Mark() const { return host_.journal().size(); }

  // The buffer sizes of the calls of `function` journaled since `mark`.
  std::vector<unsigned long> SizesSince(size_t mark, const std::string& function) const {
    std::vector<unsigned long> sizes;
    const std::vector<morvext::Call>& journal = host_.journal();
    // Only calls of the named function are kept, in the order they were made.
    for (size_t i = mark; i < journal.size(); ++i) {
      if (journal[i].function == function) sizes.push_back(journal[i].size);
    }
    return sizes;
  }

  // Root with the children Item(key=ab), Item, Item(key=abc, id=3), Other.
  XMLDocument Items() {
    // The order of the children matters: among the "Item" elements, index 0 has key "ab", index 1
    // has no key, and index 2 has key "abc" and id 3.
    XMLDocument document = helper_->createNew("Root");
    document.addElement("Item").addAttribute("key", "ab");
    document.addElement("Item");
    XMLElement third = document.addElement("Item");
    third.addAttribute("key", "abc");
    third.addAttribute("id", "3");
    document.addElement("Other");
    return document;
  }

  morvext::StandInHost host_;
  std::unique_ptr<HostHelper> helper_;
};

// Joins every text section of the element, in order; an element without text gives "".
std::string Texts(const XMLElement& element) {
  std::string text;
  XMLTextIterator sections = element.getTextSections();
  while (sections.hasMore()) text += sections.next();
  return text;
}

// ---------------------------------------------------------------------------
// Reading side of the two-call protocol

TEST_F(HostXmlTest, NamesAndValuesTakeASecondCallFrom64Bytes) {
  // A name or attribute value is first read into 64 bytes. For example, 63 characters plus the
  // terminator fit in one call, while 64 characters need 65 bytes, so a second call is made with
  // exactly the size the host asked for.
  struct Case {
    size_t length;
    std::vector<unsigned long> sizes;
  };
  const Case cases[] = {{63, {64}}, {64, {64, 65}}, {65, {64, 66}}, {1, {64}}};
  for (const Case& c : cases) {
    const std::string text(c.length, 'n');
    XMLDocument document = helper_->createNew(text);
    size_t mark = Mark();
    EXPECT_EQ(text, document.getName()) << c.length << " bytes";
    EXPECT_EQ(c.sizes, SizesSince(mark, "getName")) << c.length << " bytes";

    document.addAttribute("value", text);
    mark = Mark();
    EXPECT_EQ(text, document.getAttribute("value")) << c.length << " bytes";
    EXPECT_EQ(c.sizes, SizesSince(mark, "getAttribute")) << c.length << " bytes";
  }
}

// The serialised document is first read into 8192 bytes. With a 9000-character attribute a second
// call of the text's length plus one is made, and the returned string holds no terminator.
TEST_F(HostXmlTest, DocumentTextStartsWith8192Bytes) {
  XMLDocument document = helper_->createNew("Root");
  size_t mark = Mark();
  const std::string small = document.doc2string();
  EXPECT_NE(std::string::npos, small.find("<Root/>")) << small;
  EXPECT_EQ(std::vector<unsigned long>{8192}, SizesSince(mark, "toString"));

  document.addAttribute("big", std::string(9000, 'x'));
  mark = Mark();
  const std::string big = document.doc2string();
  EXPECT_EQ(std::string::npos, big.find('\0'));
  EXPECT_EQ((std::vector<unsigned long>{8192, big.size() + 1}), SizesSince(mark, "toString"));
}

// When the host answers "too small" even to the size it asked for, the read throws XMLException
// after exactly two calls.
TEST_F(HostXmlTest, HostThatAnswersTooSmallTwiceFailsTheRead) {
  XMLDocument document = helper_->createNew("Root");
  document.addAttribute("a", "v");
  const struct {
    const char* function;
    std::function<void()> read;
  } cases[] = {
      {"getName", [&]() { document.getName(); }},
      {"getAttribute", [&]() { document.getAttribute("a"); }},
      {"toString", [&]() { document.doc2string(); }},
  };
  for (const auto& c : cases) {
    host_.answerTooSmall(c.function, 2);
    const size_t mark = Mark();
    EXPECT_THROW(c.read(), XMLException) << c.function;
    EXPECT_EQ(2u, SizesSince(mark, c.function).size()) << c.function << ": never a third call";
  }
}

// Host information is read like the other texts, but failures give an invalid document rather than
// an exception. Only a text the host cannot parse throws.
TEST_F(HostXmlTest, HostInformation) {
  // One 13: read again with the size asked for.
  host_.applicationName = "Quelvar Server";
  // A single result 13 is answered by a second call with the size the host reported, which is less
  // than 8192 here.
  host_.answerTooSmall("getHostInformation", 1);
  size_t mark = Mark();
  int detail = -1;
  XMLDocument information = helper_->getHostInformation(&detail);
  ASSERT_TRUE(information.isValid());
  EXPECT_EQ("Quelvar Server", information.getElement(XMLElements::Host).getAttribute("appName"));
  const std::vector<unsigned long> sizes = SizesSince(mark, "getHostInformation");
  ASSERT_EQ(2u, sizes.size());
  EXPECT_EQ(8192u, sizes[0]);
  EXPECT_LT(sizes[1], 8192u);

  // Two 13s or a failure: an invalid document, no exception.
  host_.answerTooSmall("getHostInformation", 2);
  // Two "too small" answers in a row give an invalid document, with no exception.
  EXPECT_FALSE(helper_->getHostInformation(&detail).isValid());
  host_.failFunction("getHostInformation", 7);
  // A failing result gives an invalid document too, and a null detail pointer is accepted.
  EXPECT_FALSE(helper_->getHostInformation(nullptr).isValid());
  host_.failFunction("getHostInformation", 0);

  // A text the host cannot parse throws.
  host_.hostInformationText = "<HostInformation>";
  EXPECT_THROW(helper_->getHostInformation(&detail), XMLException);
}

// create with no host gives no helper at all.
TEST(HostHelperTest, NoHelperWithoutAHost) { EXPECT_EQ(nullptr, HostHelper::create(nullptr)); }

// ---------------------------------------------------------------------------
// Sharing of documents

TEST_F(HostXmlTest, CopiesReleaseTheDocumentOnceAtTheLastDestruction) {
  std::vector<int> order = {0, 1, 2, 3};
  do {
    const int released = host_.documentsReleased();
    std::unique_ptr<XMLDocument> copies[4];
    copies[0].reset(new XMLDocument(helper_->createNew("Root")));
    for (int i = 1; i < 4; ++i) copies[i].reset(new XMLDocument(*copies[i - 1]));
    std::string orderText;
    for (int i : order) orderText += std::to_string(i);
    for (size_t step = 0; step < order.size(); ++step) {
      EXPECT_EQ("Root", copies[order[step]]->getName()) << "order " << orderText;
      copies[order[step]].reset();
      // The count rises only at the fourth step.
      const int expected = step + 1 == order.size() ? released + 1 : released;
      EXPECT_EQ(expected, host_.documentsReleased()) << "order " << orderText << " step " << step;
    }
  } while (std::next_permutation(order.begin(), order.end()));
}

// Assignment releases the document it gives up only when no other wrapper still holds it. Each
// block's expected count adds the releases made by the blocks before it.
TEST_F(HostXmlTest, AssignmentGivesUpOnlyTheLastCopy) {
  const int released = host_.documentsReleased();
  {
    // Copy to copy of the same document, and a wrapper to itself.
    XMLDocument a = helper_->createNew("A");
    XMLDocument b(a);
    // Assigning between copies of one document, and a wrapper to itself, releases nothing.
    a = b;
    b = a;
    XMLDocument& self = a;
    a = self;
    EXPECT_EQ(released, host_.documentsReleased());
    EXPECT_EQ("A", a.getName());
    EXPECT_EQ("A", b.getName());
  }
  EXPECT_EQ(released + 1, host_.documentsReleased());
  {
    XMLDocument alone = helper_->createNew("Alone");
    XMLDocument& self = alone;
    alone = self;
    EXPECT_EQ("Alone", alone.getName());
    EXPECT_EQ(released + 1, host_.documentsReleased());
  }
  EXPECT_EQ(released + 2, host_.documentsReleased());
  {
    // The last copy of A is released at once; a shared one is kept.
    XMLDocument a = helper_->createNew("A");
    XMLDocument b = helper_->createNew("B");
    XMLDocument kept(b);
    // b gives up B, but kept still holds B, so nothing is released yet.
    b = a;
    EXPECT_EQ(released + 2, host_.documentsReleased());
    EXPECT_EQ("B", kept.getName());
    // kept held the last copy of B, so B is released here; A is released when the block ends.
    kept = a;
    EXPECT_EQ(released + 3, host_.documentsReleased());
    EXPECT_EQ("A", kept.getName());
  }
  EXPECT_EQ(released + 4, host_.documentsReleased());
  {
    // An invalid document takes part like any other.
    XMLDocument empty;
    XMLDocument a = helper_->createNew("A");
    empty = a;
    XMLDocument copy(XMLDocument{});
    a = copy;
    EXPECT_EQ("A", empty.getName());
    // a gave up A to an invalid copy, yet A is still held by empty and is released when the block
    // ends.
    EXPECT_FALSE(a.isValid());
  }
  EXPECT_EQ(released + 5, host_.documentsReleased());
}

// When the host's release fails, assignment throws and the wrapper keeps its document. Destruction
// swallows the failure, including during unwinding.
TEST_F(HostXmlTest, FailedReleaseThrowsFromAssignmentButNotFromTheDestructor) {
  const int released = host_.documentsReleased();
  XMLDocument other = helper_->createNew("Other");
  std::unique_ptr<XMLDocument> held(new XMLDocument(helper_->createNew("Held")));
  // Kept so the test can check that the failed assignment left the wrapper on the same host
  // object.
  MORVEXTXML* table = held->xml();

  host_.failFunction("release", 1);
  EXPECT_THROW(*held = other, XMLException);
  EXPECT_EQ(table, held->xml());
  EXPECT_EQ("Held", held->getName());
  EXPECT_NO_THROW(held.reset());
  // While another exception unwinds, too: a throw here would end the process.
  try {
    XMLDocument doomed = helper_->createNew("Doomed");
    throw std::runtime_error("unwinding");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(released, host_.documentsReleased());
  host_.failFunction("release", 0);
}

// createNew and createFromString release the document held before. A text that cannot be parsed,
// or a null host, throws and keeps the old document; dispose releases it and leaves the wrapper
// invalid.
TEST_F(HostXmlTest, CreateReplacesTheHeldDocument) {
  const int released = host_.documentsReleased();
  XMLDocument document;
  document.createNew(host_.host(), "First");
  document.createFromString(host_.host(), "<Second a='1'/>");
  EXPECT_EQ(released + 1, host_.documentsReleased());
  EXPECT_EQ("Second", document.getName());
  EXPECT_THROW(document.createFromString(host_.host(), "<Broken"), XMLException);
  EXPECT_THROW(document.createNew(nullptr, "Root"), XMLException);
  EXPECT_EQ("Second", document.getName());

  document.dispose();
  EXPECT_FALSE(document.isValid());
  EXPECT_EQ(released + 2, host_.documentsReleased());
}

// ---------------------------------------------------------------------------
// Element operations

TEST_F(HostXmlTest, InvalidElementThrowsOnEveryHostOperation) {
  // A default-built element is invalid; every host operation on it throws, except removeAttribute,
  // which returns MORVEXT_BAD_ARGUMENT.
  XMLElement invalid;
  XMLDocument none;
  EXPECT_FALSE(invalid.isValid());
  EXPECT_THROW(invalid.getName(), XMLException);
  EXPECT_THROW(invalid.hasAttribute("a"), XMLException);
  EXPECT_THROW(invalid.addElement("a"), XMLException);
  EXPECT_THROW(invalid.getElement("a"), XMLException);
  EXPECT_THROW(none.doc2string(), XMLException);
  EXPECT_EQ(MORVEXT_BAD_ARGUMENT, invalid.removeAttribute("a"));
}

// Numbers are read from the leading part of the value only. For example, "2.5x" reads as the
// integer 2 and the real 2.5, and "1e3" as 1 and 1000. A value with no leading number returns
// false and leaves the target at -1.
TEST_F(HostXmlTest, NumbersReadAsScanfReadsThem) {
  struct Case {
    const char* text;
    bool integerRead;
    long long integer;
    bool realRead;
    double real;
  };
  const Case cases[] = {
      {"12ab", true, 12, true, 12}, {"ab", false, -1, false, -1}, {"", false, -1, false, -1},
      {" -7", true, -7, true, -7},  {"2.5x", true, 2, true, 2.5}, {"1e3", true, 1, true, 1000},
  };
  XMLDocument document = helper_->createNew("Root");
  for (const Case& c : cases) {
    // Each case adds "n" again; the read that follows sees the new value.
    document.addAttribute("n", c.text);
    long long integer = -1;
    double real = -1;
    EXPECT_EQ(c.integerRead, document.getAttribute("n", integer)) << '"' << c.text << '"';
    EXPECT_EQ(c.integer, integer) << '"' << c.text << '"';
    EXPECT_EQ(c.realRead, document.getAttribute("n", real)) << '"' << c.text << '"';
    EXPECT_DOUBLE_EQ(c.real, real) << '"' << c.text << '"';
  }
  long long untouched = 5;
  // A missing attribute throws, and the target keeps its value.
  EXPECT_THROW(document.getAttribute("missing", untouched), XMLException);
  EXPECT_EQ(5, untouched);
}

// Integers are written as decimal text, down to -9000000000 for a long long. removeAttribute
// passes on the host's result, while reading a removed attribute or adding one with a space in its
// name throws.
TEST_F(HostXmlTest, AttributesWrittenAndRemoved) {
  XMLDocument document = helper_->createNew("Root");
  PlixUtil::addIntAttribute(document, "int", -5);
  document.addAttribute("long", -9000000000LL);
  EXPECT_EQ("-5", document.getAttribute("int"));
  EXPECT_EQ("-9000000000", document.getAttribute("long"));
  EXPECT_TRUE(document.hasAttribute("int"));

  EXPECT_EQ(MORVEXT_OK, document.removeAttribute("int"));
  EXPECT_FALSE(document.hasAttribute("int"));
  // A second removal fails at the host, and the non-zero result is returned without an exception.
  EXPECT_NE(MORVEXT_OK, document.removeAttribute("int"));  // the host's answer, no exception
  EXPECT_THROW(document.getAttribute("int"), XMLException);
  EXPECT_THROW(document.addAttribute("bad name", "v"), XMLException);
}

// Each addText appends a section to its element: the child holds "one two" as two sections, and
// the root holds none of its own.
TEST_F(HostXmlTest, ElementsAndTexts) {
  XMLDocument document = helper_->createNew("Root");
  XMLElement child = document.addElement("Child");
  child.addText("one ");
  child.addText("two");
  EXPECT_EQ("Child", child.getName());
  EXPECT_EQ("one two", Texts(child));
  EXPECT_EQ("", Texts(document));
  EXPECT_NE(std::string::npos, document.doc2string().find("<Child>one two</Child>"));
}

// ---------------------------------------------------------------------------
// Lookups

TEST_F(HostXmlTest, ElementByIndex) {
  // The index counts only children with the given name. Past the last one, or below zero, the
  // element comes back invalid without an exception, and every lookup closes its child walk
  // exactly once.
  XMLDocument document = Items();
  struct Case {
    int index;
    bool valid;
    const char* key;
  };
  const Case cases[] = {
      {0, true, "ab"}, {2, true, "abc"}, {3, false, ""}, {9, false, ""}, {-1, false, ""}};
  for (const Case& c : cases) {
    const int closed = host_.iteratorsClosed();
    XMLElement element;
    EXPECT_NO_THROW(element = document.getElement("Item", c.index)) << "index " << c.index;
    EXPECT_EQ(c.valid, element.isValid()) << "index " << c.index;
    if (c.valid) {
      EXPECT_EQ(c.key, element.getAttribute("key")) << "index " << c.index;
    }
    EXPECT_EQ(closed + 1, host_.iteratorsClosed()) << "index " << c.index << ": walk closed";
  }
  // Without an index, the first child of that name is returned.
  EXPECT_EQ("Other", document.getElement("Other").getName());
}

TEST_F(HostXmlTest, LookupMessages) {
  XMLDocument document = Items();
  struct Case {
    const char* what;
    std::function<void()> lookup;
    // The fault is made to fail with result 1 for that case only, then reset to 0.
    const char* fault;  // a host function made to fail first, or null
    std::string message;
  };
  // A missing name and a value that matches no child give their own messages. A failing child
  // listing gives "No such elements found.", and a failing walk or attribute test gives an empty
  // message.
  const Case cases[] = {
      {"no child by index", [&]() { document.getElement("Missing", 1); }, nullptr,
       "No child elements with name 'Missing' found."},
      {"no child by attribute", [&]() { document.getElementByAttribute("Missing", "k", "v"); },
       nullptr, "No child elements with name 'Missing' found."},
      {"no match", [&]() { document.getElementByAttribute("Item", "key", "a"); }, nullptr,
       "No element with name 'Item' and attribute 'key' found"},
      {"prefix is no match", [&]() { document.getElementByAttribute("Item", "key", "abcd"); },
       nullptr, "No element with name 'Item' and attribute 'key' found"},
      {"children not listed", [&]() { document.getElement("Item"); }, "getElements",
       "No such elements found."},
      {"children not listed by attribute",
       [&]() { document.getElementByAttribute("Item", "key", "ab"); }, "getElements",
       "No such elements found."},
      {"walk fails", [&]() { document.getElement("Item"); }, "hasMore", ""},
      {"attribute test fails", [&]() { document.getElementByAttribute("Item", "key", "ab"); },
       "hasAttribute", ""},
  };
  for (const Case& c : cases) {
    if (c.fault != nullptr) host_.failFunction(c.fault, 1);
    try {
      c.lookup();
      ADD_FAILURE() << c.what << ": no exception";
    } catch (const XMLException& e) {
      EXPECT_EQ(c.message, e.getMessage()) << c.what;
    }
    if (c.fault != nullptr) host_.failFunction(c.fault, 0);
  }
  // Every walk that was opened was closed, even on the failing paths.
  EXPECT_EQ(host_.iteratorsOpened(), host_.iteratorsClosed());
}

// Values are compared whole: "abc" finds only the third Item, and "ab" finds the first one, which
// has no id.
TEST_F(HostXmlTest, ElementByAttributeComparesWholeValues) {
  XMLDocument document = Items();
  EXPECT_EQ("3", document.getElementByAttribute("Item", "key", "abc").getAttribute("id"));
  EXPECT_FALSE(document.getElementByAttribute("Item", "key", "ab").hasAttribute("id"));
  EXPECT_EQ(host_.iteratorsOpened(), host_.iteratorsClosed());
}

// A parent whose child walk is a fake: `items` in order, a null item standing
// for a child the host cannot deliver; `next` may throw instead.
struct FakeWalk {
  // A default-built table with only the handle and getElements set, so any other operation through
  // it is left unset.
  MORVEXTXML parent;
  MORVEXTXMLIterator iterator;
  std::vector<MORVEXTXML*> items;
  size_t position = 0;
  bool nextThrows = false;
  int closes = 0;

  FakeWalk() {
    parent = MORVEXTXML();
    parent.handle = this;
    // A lambda without captures converts to the plain function pointer the table needs.
    parent.getElements = [](void* handle, const char*, MORVEXTXMLIterator** out) {
      *out = &static_cast<FakeWalk*>(handle)->iterator;
      return 0;
    };
    // The fourth entry of the iterator table is left null.
    iterator = MORVEXTXMLIterator{this, HasMore, Next, nullptr, Close};
  }
  static FakeWalk* Of(void* handle) { return static_cast<FakeWalk*>(handle); }
  // hasMore counts null items too, so a walk can report more and then fail to deliver.
  static int HasMore(void* handle, int* more) {
    *more = Of(handle)->position < Of(handle)->items.size();
    return 0;
  }
  static int Next(void* handle, void** item) {
    FakeWalk* walk = Of(handle);
    // A C++ exception thrown from inside the host table, to show how the lookup handles it.
    if (walk->nextThrows) throw std::runtime_error("host fault");
    if (walk->position >= walk->items.size()) return 1;
    MORVEXTXML* delivered = walk->items[walk->position++];
    // A null item still uses up its position, and the call returns 1.
    if (delivered == nullptr) return 1;
    *item = delivered;
    return 0;
  }
  static int Close(void* handle) {
    ++Of(handle)->closes;
    return 0;
  }
};

// A child that the walk fails to deliver is passed over, and the next one matches; the walk is
// closed once. With only an undeliverable child left, the lookup throws.
TEST_F(HostXmlTest, LookupByAttributeSkipsAChildTheHostCannotDeliver) {
  XMLDocument document = helper_->createNew("Root");
  XMLElement wanted = document.addElement("Item");
  wanted.addAttribute("key", "k");
  FakeWalk walk;
  walk.items = {nullptr, wanted.xml()};
  XMLElement parent(&walk.parent);
  EXPECT_EQ(wanted.xml(), parent.getElementByAttribute("Item", "key", "k").xml());
  EXPECT_EQ(1, walk.closes);

  // The position is reset by hand, because the fake walk is reused.
  walk.position = 0;
  walk.items = {nullptr};
  EXPECT_THROW(parent.getElementByAttribute("Item", "key", "k"), XMLException);
}

// An exception from the walk's Next becomes XMLException with an index message, and the walk is
// still closed once.
TEST_F(HostXmlTest, LookupByIndexTurnsAThrowingWalkIntoItsMessage) {
  FakeWalk walk;
  walk.items = {nullptr, nullptr};
  walk.nextThrows = true;
  XMLElement parent(&walk.parent);
  try {
    parent.getElement("Item", 1);
    ADD_FAILURE() << "no exception";
  } catch (const XMLException& e) {
    EXPECT_EQ("Element at index '1' not found.", e.getMessage());
  }
  EXPECT_EQ(1, walk.closes);

  // A host that lists children without a walk.
  walk.parent.getElements = [](void*, const char*, MORVEXTXMLIterator** out) {
    *out = nullptr;
    return 0;
  };
  try {
    parent.getElement("Item");
    ADD_FAILURE() << "no exception";
  } catch (const XMLException& e) {
    EXPECT_EQ("", e.getMessage());
  }
}

// ---------------------------------------------------------------------------
// Iterators

TEST_F(HostXmlTest, ClosedIteratorsThrowAndCloseOnce) {
  // After close, every use of an element or text iterator throws, while a second close is
  // accepted. The host sees one close per walk, and destruction adds none.
  XMLDocument document = Items();
  document.addText("text");
  const int closed = host_.iteratorsClosed();
  {
    XMLElementIterator elements = document.getElements("Item");
    ASSERT_TRUE(elements.hasMore());
    elements.close();
    EXPECT_TRUE(elements.isClosed());
    EXPECT_THROW(elements.hasMore(), XMLException);
    EXPECT_THROW(elements.next(), XMLException);
    EXPECT_THROW(elements.deleteCurrentItem(), XMLException);
    EXPECT_NO_THROW(elements.close());

    XMLTextIterator texts = document.getTextSections();
    ASSERT_TRUE(texts.hasMore());
    texts.close();
    EXPECT_THROW(texts.hasMore(), XMLException);
    EXPECT_THROW(texts.next(), XMLException);
    EXPECT_THROW(texts.deleteCurrentItem(), XMLException);
    EXPECT_NO_THROW(texts.close());
    EXPECT_EQ(closed + 2, host_.iteratorsClosed());
  }
  EXPECT_EQ(closed + 2, host_.iteratorsClosed());
}

// Three copies of each walk are destroyed in all six orders. The element walk and the text walk
// are closed only when their last copy goes, so the count rises by 2 at the final step only.
TEST_F(HostXmlTest, IteratorCopiesCloseOnceInAnyOrder) {
  XMLDocument document = Items();
  std::vector<int> order = {0, 1, 2};
  do {
    const int closed = host_.iteratorsClosed();
    std::unique_ptr<XMLElementIterator> elements[3];
    std::unique_ptr<XMLTextIterator> texts[3];
    elements[0].reset(new XMLElementIterator(document.getElements("Item")));
    texts[0].reset(new XMLTextIterator(document.getTextSections()));
    for (int i = 1; i < 3; ++i) {
      elements[i].reset(new XMLElementIterator(*elements[i - 1]));
      texts[i].reset(new XMLTextIterator(*texts[i - 1]));
    }
    for (size_t step = 0; step < order.size(); ++step) {
      EXPECT_TRUE(elements[order[step]]->hasMore());
      elements[order[step]].reset();
      texts[order[step]].reset();
      const int expected = step + 1 == order.size() ? closed + 2 : closed;
      EXPECT_EQ(expected, host_.iteratorsClosed()) << "step " << step;
    }
  } while (std::next_permutation(order.begin(), order.end()));

  // Assignment closes the walk it gives up, unless it is shared.
  const int closed = host_.iteratorsClosed();
  XMLElementIterator a = document.getElements("Item");
  XMLElementIterator b = document.getElements("Other");
  XMLElementIterator shared(b);
  XMLElementIterator& self = a;
  // Assigning to itself closes nothing.
  a = self;
  EXPECT_EQ(closed, host_.iteratorsClosed());
  // a held the only copy of its "Item" walk, so that walk is closed.
  a = b;
  EXPECT_EQ(closed + 1, host_.iteratorsClosed());
  // shared and a now hold the same "Other" walk, so nothing is closed, and the walk still delivers
  // its element.
  shared = a;
  EXPECT_EQ(closed + 1, host_.iteratorsClosed());
  EXPECT_EQ("Other", shared.next().getName());
}

// When the host's close fails, assignment throws and the iterator stays open and usable.
// Destruction swallows the failure, and no close is counted.
TEST_F(HostXmlTest, FailedCloseThrowsFromAssignmentButNotFromTheDestructor) {
  XMLDocument document = Items();
  const int closed = host_.iteratorsClosed();
  XMLElementIterator other = document.getElements("Other");
  std::unique_ptr<XMLElementIterator> held(new XMLElementIterator(document.getElements("Item")));
  std::unique_ptr<XMLTextIterator> texts(new XMLTextIterator(document.getTextSections()));
  XMLTextIterator otherTexts = document.getTextSections();

  host_.failFunction("close", 1);
  EXPECT_THROW(*held = other, XMLException);
  EXPECT_FALSE(held->isClosed());
  EXPECT_TRUE(held->hasMore());
  EXPECT_THROW(*texts = otherTexts, XMLException);
  EXPECT_FALSE(texts->isClosed());
  EXPECT_NO_THROW(held.reset());
  EXPECT_NO_THROW(texts.reset());
  host_.failFunction("close", 0);
  EXPECT_EQ(closed, host_.iteratorsClosed());
}

// Walking the Items and deleting the one without a key leaves "abc" at index 1. A call past the
// end gives an invalid element, and a text walk gives a null pointer there.
TEST_F(HostXmlTest, WalkAndDelete) {
  XMLDocument document = Items();
  XMLElementIterator items = document.getElements("Item");
  std::vector<std::string> keys;
  while (items.hasMore()) {
    XMLElement item = items.next();
    keys.push_back(item.hasAttribute("key") ? item.getAttribute("key") : "-");
    if (keys.back() == "-") items.deleteCurrentItem();
  }
  EXPECT_EQ((std::vector<std::string>{"ab", "-", "abc"}), keys);
  EXPECT_FALSE(items.next().isValid());  // past the end: invalid, no exception
  EXPECT_EQ("abc", document.getElement("Item", 1).getAttribute("key"));

  document.addText("a");
  XMLTextIterator texts = document.getTextSections();
  EXPECT_STREQ("a", texts.next());
  EXPECT_EQ(nullptr, texts.next());
}

// ---------------------------------------------------------------------------
// Vocabulary

TEST(HostVocabularyTest, ValuesAndTheirExceptions) {
  // ConfigServerName and ServerName share the value "serverName".
  struct Case {
    const char* constant;
    const char* value;
  };
  const Case cases[] = {
      {XMLElements::ModuleInformation, "ModuleInformation"},
      {XMLElements::PSM, "PSM"},
      {XMLElements::WorkerResult, "WorkerResult"},
      {XMLAttributes::Name, "name"},
      {XMLAttributes::SubCode, "subCode"},
      {XMLAttributes::SSLEnabled, "sslEnabled"},
      {XMLAttributes::ConfigServerName, "serverName"},
      {XMLAttributes::ServerName, "serverName"},
      {XMLAttributes::DirectoryPath, "directoryPath"},
      {XMLEntities::Information, "information"},
      {XMLEntities::OrderedSet, "orderedSet"},
      {XMLEntities::Morvrtl, "morvrtl"},
  };
  for (const Case& c : cases) EXPECT_STREQ(c.value, c.constant);
}

// ---------------------------------------------------------------------------
// Node conventions

// A host table over the stand-in's that notes, in order, every element
// added ("Parent/Child"), attribute added ("Element@name") and text added
// ("Element#text"): what a serialised document (attributes sorted) hides.
class RecordingHost {
 public:
  // Wraps the inner host so that every document and element it hands out goes through a table
  // whose add operations note an event before forwarding.
  explicit RecordingHost(MORVEXTHost* inner) : inner_(inner) {
    table_ = MORVEXTHost{this, GetHostInformation, CreateNew, CreateFromContents};
  }
  // Each wrapped table refers back to this object through its owner, so a copy would leave those
  // references on the original.
  RecordingHost(const RecordingHost&) = delete;
  RecordingHost& operator=(const RecordingHost&) = delete;

  MORVEXTHost* host() { return &table_; }
  // The events whose text starts with `prefix`.
  std::vector<std::string> Events(const std::string& prefix) const {
    std::vector<std::string> matching;
    for (const std::string& event : events_) {
      if (event.compare(0, prefix.size(), prefix) == 0) matching.push_back(event);
    }
    return matching;
  }

 private:
  // The handle of `table` is this Wrapped itself. `name` is the element name used in events, and
  // "?" is used for a parsed document.
  struct Wrapped {
    MORVEXTXML table;
    MORVEXTXML* inner;
    RecordingHost* owner;
    std::string name;
  };

  // wrapped_ is a std::list, so adding an entry never moves the earlier ones, and the table
  // addresses already handed out stay valid.
  MORVEXTXML* Wrap(MORVEXTXML* inner, const std::string& name) {
    wrapped_.push_back(Wrapped{MORVEXTXML(), inner, this, name});
    Wrapped& w = wrapped_.back();
    // The entries follow the member order of MORVEXTXML, since the table is filled by position.
    w.table = MORVEXTXML{&w,           Release,         ToString,    GetName,         HasAttribute,
                         GetAttribute, RemoveAttribute, GetElements, GetTextSections, AddAttribute,
                         AddElement,   AddText};
    return &w.table;
  }
  // Of is used with the host table's handle, and W and In with a wrapped table's handle.
  static RecordingHost* Of(void* handle) { return static_cast<RecordingHost*>(handle); }
  static Wrapped* W(void* handle) { return static_cast<Wrapped*>(handle); }
  static MORVEXTXML* In(void* handle) { return W(handle)->inner; }

  static int GetHostInformation(void* handle, char* buffer, unsigned long size,
                                unsigned long* needed, int* detail) {
    MORVEXTHost* inner = Of(handle)->inner_;
    return inner->getHostInformation(inner->handle, buffer, size, needed, detail);
  }
  static int CreateNew(void* handle, const char* rootName, MORVEXTXML** document) {
    MORVEXTHost* inner = Of(handle)->inner_;
    const int result = inner->createNew(inner->handle, rootName, document);
    // Only a document the inner host did create is wrapped, and it is named after its root.
    if (result == 0) *document = Of(handle)->Wrap(*document, rootName);
    return result;
  }
  static int CreateFromContents(void* handle, const char* text, MORVEXTXML** document) {
    MORVEXTHost* inner = Of(handle)->inner_;
    const int result = inner->createFromContents(inner->handle, text, document);
    if (result == 0) *document = Of(handle)->Wrap(*document, "?");
    return result;
  }
  static int Release(void* h) { return In(h)->release(In(h)->handle); }
  static int ToString(void* h, char* buffer, unsigned long size, unsigned long* needed) {
    return In(h)->toString(In(h)->handle, buffer, size, needed);
  }
  static int GetName(void* h, char* buffer, unsigned long size, unsigned long* needed) {
    return In(h)->getName(In(h)->handle, buffer, size, needed);
  }
  static int HasAttribute(void* h, const char* name, int* present) {
    return In(h)->hasAttribute(In(h)->handle, name, present);
  }
  static int GetAttribute(void* h, const char* name, char* buffer, unsigned long size,
                          unsigned long* needed) {
    return In(h)->getAttribute(In(h)->handle, name, buffer, size, needed);
  }
  static int RemoveAttribute(void* h, const char* name) {
    return In(h)->removeAttribute(In(h)->handle, name);
  }
  static int GetElements(void* h, const char* name, MORVEXTXMLIterator** iterator) {
    return In(h)->getElements(In(h)->handle, name, iterator);
  }
  static int GetTextSections(void* h, MORVEXTXMLIterator** iterator) {
    return In(h)->getTextSections(In(h)->handle, iterator);
  }
  static int AddAttribute(void* h, const char* name, const char* value) {
    // The event is noted before the call is forwarded, so a failing add is still recorded.
    W(h)->owner->events_.push_back(W(h)->name + "@" + name);
    return In(h)->addAttribute(In(h)->handle, name, value);
  }
  static int AddElement(void* h, const char* name, MORVEXTXML** element) {
    W(h)->owner->events_.push_back(W(h)->name + "/" + name);
    const int result = In(h)->addElement(In(h)->handle, name, element);
    // Each new child is wrapped too, so the adds made to it are noted under its own name.
    if (result == 0) *element = W(h)->owner->Wrap(*element, name);
    return result;
  }
  static int AddText(void* h, const char* text) {
    W(h)->owner->events_.push_back(W(h)->name + "#" + text);
    return In(h)->addText(In(h)->handle, text);
  }

  MORVEXTHost* inner_;
  MORVEXTHost table_;
  std::list<Wrapped> wrapped_;
  std::vector<std::string> events_;
};

// WriteText always reports the needed size, the text length plus one. It writes into the buffer
// only when that size fits, and answers 13 otherwise; for this 14-character text, sizes 0 and 14
// fail and 15 fits.
TEST(WriteTextTest, NeededSizeAlwaysAndTheBufferOnlyWhenItFits) {
  const std::string text = "<ErrorDetail/>";
  const unsigned long length = text.size();
  struct Case {
    unsigned long size;
    int result;
  };
  const Case cases[] = {{0, 13}, {length, 13}, {length + 1, 0}, {length + 40, 0}};
  for (const Case& c : cases) {
    // One extra byte past the given size shows whether anything was written beyond it.
    std::vector<char> buffer(c.size + 1, 'x');
    unsigned long needed = 0;
    EXPECT_EQ(c.result, WriteText(text, buffer.data(), c.size, &needed)) << "size " << c.size;
    EXPECT_EQ(length + 1, needed) << "size " << c.size;
    if (c.result == 0) {
      EXPECT_STREQ(text.c_str(), buffer.data()) << "size " << c.size;
    } else {
      EXPECT_EQ(std::string(c.size + 1, 'x'), std::string(buffer.begin(), buffer.end()))
          << "size " << c.size << ": untouched";
    }
  }
}

TEST_F(HostXmlTest, ModuleInformation) {
  ModuleInformation module;
  module.name = "PEMB Model";
  unsigned long needed = 0;
  char probe[1] = {'x'};
  // No host table means MORVEXT_NO_HOST_HELPER.
  EXPECT_EQ(MORVEXT_NO_HOST_HELPER, WriteModuleInformation(nullptr, module, probe, 1, &needed));

  // Probing with one byte reports the needed size.
  EXPECT_EQ(MORVEXT_BUFFER_TOO_SMALL,
            WriteModuleInformation(host_.host(), module, probe, 1, &needed));
  // The needed size includes the terminator, so the text is one byte shorter.
  const unsigned long length = needed - 1;
  std::vector<char> buffer(needed, 'x');
  // One byte short still fails, and the buffer is left as it was.
  EXPECT_EQ(MORVEXT_BUFFER_TOO_SMALL,
            WriteModuleInformation(host_.host(), module, buffer.data(), length, &needed));
  EXPECT_EQ(length + 1, needed);
  EXPECT_EQ('x', buffer[0]);
  ASSERT_EQ(MORVEXT_OK,
            WriteModuleInformation(host_.host(), module, buffer.data(), length + 1, &needed));
  const std::string text(buffer.data());
  EXPECT_EQ(length, text.size());
  // Every document made while writing has been released again.
  EXPECT_EQ(host_.documentsMade(), host_.documentsReleased());

  XMLDocument parsed = helper_->createFromContents(text);
  EXPECT_EQ("ModuleInformation", parsed.getName());
  XMLElement entry = parsed.getElement("Module");
  EXPECT_EQ("PEMB Model", entry.getAttribute("name"));
  EXPECT_EQ("VORN", entry.getAttribute("provider"));
  EXPECT_EQ("1.0.0.0", entry.getAttribute("version"));
  EXPECT_FALSE(entry.getAttribute("copyright").empty());

  RecordingHost recording(host_.host());
  ASSERT_EQ(MORVEXT_OK,
            WriteModuleInformation(recording.host(), module, buffer.data(), length + 1, &needed));
  EXPECT_EQ((std::vector<std::string>{"ModuleInformation/Module", "Module@name", "Module@provider",
                                      "Module@version", "Module@copyright"}),
            recording.Events(""));
}

TEST_F(HostXmlTest, ErrorDetail) {
  std::vector<char> buffer(kHostTextFirstSize);
  unsigned long needed = 0;
  // kHostTextFirstSize is enough for an error detail with code 17.
  ASSERT_EQ(MORVEXT_OK, WriteErrorDetail(*helper_, 17, buffer.data(), buffer.size(), &needed));
  XMLDocument parsed = helper_->createFromContents(buffer.data());
  EXPECT_EQ("ErrorDetail", parsed.getName());
  XMLElement diagnostic = parsed.getElement("Diagnostic");
  EXPECT_EQ("17", diagnostic.getAttribute("code"));
  EXPECT_EQ("error", diagnostic.getAttribute("severity"));
}

// A status detail adds code, subCode and severity in that order, then Message and Parameter; an
// empty parameter still gives an empty element. Reporting serialises the document once and hands
// the host its text.
TEST_F(HostXmlTest, StatusDetailShapeAndReport) {
  RecordingHost recording(host_.host());
  std::unique_ptr<HostHelper> helper(HostHelper::create(recording.host()));
  StatusDiagnostic full;
  full.code = 10;
  full.subCode = -3;
  full.severity = "information";
  full.message = "hello";
  full.parameter = "";
  XMLDocument document = MakeStatusDetail(*helper, full);
  EXPECT_EQ(
      (std::vector<std::string>{"Diagnostic@code", "Diagnostic@subCode", "Diagnostic@severity"}),
      recording.Events("Diagnostic@"));
  EXPECT_EQ((std::vector<std::string>{"Diagnostic/Message", "Diagnostic/Parameter"}),
            recording.Events("Diagnostic/"));
  const std::string text = document.doc2string();
  EXPECT_NE(std::string::npos, text.find("<StatusDetail><Diagnostic ")) << text;
  EXPECT_NE(std::string::npos, text.find("<Message>hello</Message><Parameter/>")) << text;
  EXPECT_EQ("-3", document.getElement("Diagnostic").getAttribute("subCode"));
  EXPECT_EQ("information", document.getElement("Diagnostic").getAttribute("severity"));

  ReportStatus(nullptr, document);  // nothing, not even serialised
  const size_t mark = Mark();
  // One serialisation and one status text, equal to the document's own text.
  ReportStatus(host_.progress(), document);
  EXPECT_EQ(1u, SizesSince(mark, "toString").size());
  ASSERT_EQ(1u, host_.statusDetails.size());
  EXPECT_EQ(text, host_.statusDetails[0]);  // the length given excludes the zero

  // With code, subCode and parameter left at their defaults, none of them appears in the document.
  StatusDiagnostic sparse;
  sparse.severity = "warning";
  sparse.message = "w";
  XMLDocument sparseDocument = MakeStatusDetail(*helper_, sparse);
  XMLElement diagnostic = sparseDocument.getElement("Diagnostic");
  EXPECT_FALSE(diagnostic.hasAttribute("code"));
  EXPECT_FALSE(diagnostic.hasAttribute("subCode"));
  EXPECT_THROW(diagnostic.getElement("Parameter"), XMLException);
}

// RunEntryPoint passes a returned result on as it is. An XMLException becomes MORVEXT_XML_FAILED,
// and any other exception, even a thrown int, becomes MORVEXT_FAILED.
TEST(EntryPointGuardTest, ExceptionsBecomeResults) {
  struct Case {
    const char* what;
    std::function<int()> body;
    int result;
  };
  const Case cases[] = {
      {"plain result", []() { return 9; }, 9},
      {"host XML", []() -> int { throw XMLException("x"); }, MORVEXT_XML_FAILED},
      {"record helper", []() -> int { throw DataHelper::DataHelperException(7, 1, "f"); },
       MORVEXT_FAILED},
      {"standard", []() -> int { throw std::runtime_error("x"); }, MORVEXT_FAILED},
      {"anything", []() -> int { throw 3; }, MORVEXT_FAILED},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, RunEntryPoint(c.body)) << c.what;

  struct Peer {
    int calls = 0;
  } peer;
  auto configure = [](Peer& p) -> int {
    ++p.calls;
    throw XMLException();
  };
  // A null peer gives MORVEXT_BAD_ARGUMENT without calling the body, so the call count stays at 1
  // after the next line.
  EXPECT_EQ(MORVEXT_BAD_ARGUMENT, RunPeerEntryPoint(static_cast<Peer*>(nullptr), configure));
  EXPECT_EQ(MORVEXT_XML_FAILED, RunPeerEntryPoint(&peer, configure));
  EXPECT_EQ(1, peer.calls);
  // The body's result is passed on, here 1 - 1 = 0.
  EXPECT_EQ(0, RunPeerEntryPoint(&peer, [](Peer& p) { return p.calls - 1; }));
}

}  // namespace
}  // namespace MorvextCppHelper
