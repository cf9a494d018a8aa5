// The stand-in host of the node interface: table layout, the two-call
// protocol of every text it hands out, its XML documents and iterators, the
// record iterator, faults on demand and the journal.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/morvext/MORVEXT.h"
#include "platform/morvext/StandInHost.h"
#include "platform/wyframework/Csv.h"
#include "platform/wyframework/TwoCall.h"
#include "testsupport/TempDir.h"

namespace {

using morvext::StandInHost;

// Every slot in these tables is one function pointer wide, so the slot numbered k starts k words
// from the start of its table. On a 64-bit build that puts slot 3 at byte 24.
constexpr size_t kWord = sizeof(void*);

// Nodes find each function at its word; a shifted slot is a silent crash.
static_assert(offsetof(MORVEXTHost, getHostInformation) == 1 * kWord, "");
static_assert(offsetof(MORVEXTHost, createNew) == 2 * kWord, "");
static_assert(offsetof(MORVEXTHost, createFromContents) == 3 * kWord, "");
static_assert(offsetof(MORVEXTXML, release) == 1 * kWord, "");
static_assert(offsetof(MORVEXTXML, toString) == 2 * kWord, "");
static_assert(offsetof(MORVEXTXML, getName) == 3 * kWord, "");
static_assert(offsetof(MORVEXTXML, hasAttribute) == 4 * kWord, "");
static_assert(offsetof(MORVEXTXML, getAttribute) == 5 * kWord, "");
static_assert(offsetof(MORVEXTXML, removeAttribute) == 6 * kWord, "");
static_assert(offsetof(MORVEXTXML, getElements) == 7 * kWord, "");
static_assert(offsetof(MORVEXTXML, getTextSections) == 8 * kWord, "");
static_assert(offsetof(MORVEXTXML, addAttribute) == 9 * kWord, "");
static_assert(offsetof(MORVEXTXML, addElement) == 10 * kWord, "");
static_assert(offsetof(MORVEXTXML, addText) == 11 * kWord, "");
static_assert(offsetof(MORVEXTXMLIterator, hasMore) == 1 * kWord, "");
static_assert(offsetof(MORVEXTXMLIterator, next) == 2 * kWord, "");
static_assert(offsetof(MORVEXTXMLIterator, deleteCurrentItem) == 3 * kWord, "");
static_assert(offsetof(MORVEXTXMLIterator, close) == 4 * kWord, "");
static_assert(offsetof(MORVEXTNode, reserved1) == 1 * kWord, "");
static_assert(offsetof(MORVEXTNode, getParameters) == 2 * kWord, "");
static_assert(offsetof(MORVEXTNode, getInputDataModel) == 3 * kWord, "");
static_assert(offsetof(MORVEXTNode, reserved4) == 4 * kWord, "");
// reserved4 is two words wide (the node test reads reserved4[0] and [1]), so it fills words 4 and
// 5 and getFileSpacePath lands at word 6. In the same way, reserved7 fills words 7 and 8, which
// puts getJavaEnvironment at word 9.
static_assert(offsetof(MORVEXTNode, getFileSpacePath) == 6 * kWord, "");
static_assert(offsetof(MORVEXTNode, reserved7) == 7 * kWord, "");
static_assert(offsetof(MORVEXTNode, getJavaEnvironment) == 9 * kWord, "");
static_assert(offsetof(MORVEXTNode, releaseJavaEnvironment) == 10 * kWord, "");
static_assert(offsetof(MORVEXTNode, reserved11) == 11 * kWord, "");
static_assert(offsetof(MORVEXTNode, checkFilePath) == 12 * kWord, "");
// This pins the node table's end as well as its slots. checkFilePath is the last slot at word 12,
// so 13 words leave no room for a trailing field or padding.
static_assert(sizeof(MORVEXTNode) == 13 * kWord, "");
static_assert(offsetof(MORVEXTIterator, nextRecord) == 1 * kWord, "");
static_assert(offsetof(MORVEXTIterator, getRecordValue) == 2 * kWord, "");
static_assert(offsetof(MORVEXTIterator, rewind) == 3 * kWord, "");
static_assert(offsetof(MORVEXTProgress, report) == 1 * kWord, "");

// ---- helpers over the C tables ----

MORVEXTXML* Parse(StandInHost& host, const std::string& text) {
  // If the host refuses the text, this records a failed expectation and returns null. Callers
  // dereference the result, so a refusal here ends the test with a crash rather than a quiet pass.
  MORVEXTXML* document = nullptr;
  EXPECT_EQ(host.host()->createFromContents(host.host()->handle, text.c_str(), &document), 0)
      << text;
  return document;
}

std::string ToString(MORVEXTXML* xml) {
  std::string text;
  // FetchText drives the two-call protocol from a 16-byte first buffer, so most documents here
  // take the too-small answer and a second, larger call.
  EXPECT_EQ(wyframework::FetchText(
                [xml](char* b, unsigned long s, unsigned long* n) {
                  return xml->toString(xml->handle, b, s, n);
                },
                16, text),
            0);
  return text;
}

std::string Name(MORVEXTXML* xml) {
  std::string text;
  EXPECT_EQ(
      wyframework::FetchText([xml](char* b, unsigned long s,
                                   unsigned long* n) { return xml->getName(xml->handle, b, s, n); },
                             16, text),
      0);
  return text;
}

std::string Attribute(MORVEXTXML* xml, const char* name) {
  std::string text;
  EXPECT_EQ(wyframework::FetchText(
                [xml, name](char* b, unsigned long s, unsigned long* n) {
                  return xml->getAttribute(xml->handle, name, b, s, n);
                },
                16, text),
            0)
      << name;
  return text;
}

MORVEXTXMLIterator* Elements(MORVEXTXML* xml, const char* name) {
  MORVEXTXMLIterator* iterator = nullptr;
  EXPECT_EQ(xml->getElements(xml->handle, name, &iterator), 0);
  return iterator;
}

MORVEXTXMLIterator* Texts(MORVEXTXML* xml) {
  MORVEXTXMLIterator* iterator = nullptr;
  EXPECT_EQ(xml->getTextSections(xml->handle, &iterator), 0);
  return iterator;
}

// The items of a whole walk: element names, or texts; the iterator closed.
std::vector<std::string> Walk(MORVEXTXMLIterator* iterator, bool texts) {
  std::vector<std::string> items;
  int more = 0;
  // The loop stops when hasMore fails or reports anything but 1. The caller must pass `texts` to
  // match the iterator's kind, because each item is read either as a C string or as an element
  // table.
  while (iterator->hasMore(iterator->handle, &more) == 0 && more == 1) {
    void* item = nullptr;
    EXPECT_EQ(iterator->next(iterator->handle, &item), 0);
    items.push_back(texts ? std::string(static_cast<const char*>(item))
                          : Name(static_cast<MORVEXTXML*>(item)));
  }
  // The iterator is closed here even on a short walk, so callers must not close it again.
  EXPECT_EQ(iterator->close(iterator->handle), 0);
  return items;
}

// ---- the two-call protocol ----

// One host function that hands out a text, set up to hand out `text`.
struct TextCase {
  // This is the name the host knows the function by. answerTooSmall takes it to pick which
  // function to force.
  const char* function;
  // Makes the host hand out a text of exactly `length` bytes; returns it.
  std::string (*prepare)(StandInHost& host, size_t length, MORVEXTXML** document);
  int (*call)(StandInHost& host, MORVEXTXML* document, char* buffer, unsigned long size,
              unsigned long* needed);
};

const TextCase kTextCases[] = {
    {"getHostInformation",
     [](StandInHost& host, size_t length, MORVEXTXML**) {
       // The assignment both sets the host's text and returns a copy of it, so the expected text
       // is exactly `length` bytes of 'h'.
       return host.hostInformationText = std::string(length, 'h');
     },
     [](StandInHost& host, MORVEXTXML*, char* b, unsigned long s, unsigned long* n) {
       int detail = 0;
       return host.host()->getHostInformation(host.host()->handle, b, s, n, &detail);
     }},
    {"getParameters",
     [](StandInHost& host, size_t length, MORVEXTXML**) {
       return host.parametersText = std::string(length, 'p');
     },
     [](StandInHost& host, MORVEXTXML*, char* b, unsigned long s, unsigned long* n) {
       int detail = 0;
       return host.node()->getParameters(host.node()->handle, b, s, n, &detail);
     }},
    {"getInputDataModel",
     [](StandInHost& host, size_t length, MORVEXTXML**) {
       return host.inputDataModelText = std::string(length, 'd');
     },
     [](StandInHost& host, MORVEXTXML*, char* b, unsigned long s, unsigned long* n) {
       int detail = 0;
       return host.node()->getInputDataModel(host.node()->handle, b, s, n, &detail);
     }},
    {"getFileSpacePath",
     [](StandInHost& host, size_t length, MORVEXTXML**) {
       // The path is "/" followed by length-8 'f's and then "/vornml", which is 7 bytes, for a
       // total of `length`. With length 64 that is 1 + 56 + 7 = 64. A length under 8 would
       // underflow.
       host.fileSpaceDir = "/" + std::string(length - 8, 'f');
       return host.fileSpaceDir + "/vornml";
     },
     [](StandInHost& host, MORVEXTXML*, char* b, unsigned long s, unsigned long* n) {
       int detail = 0;
       return host.node()->getFileSpacePath(host.node()->handle, "vornml", b, s, n, &detail);
     }},
    {"toString",
     [](StandInHost& host, size_t length, MORVEXTXML** document) {
       // The markup around the value takes 9 bytes: 6 for `<r a="` and 3 for `"/>`. So length 63
       // gives 54 't's. The written document carries no XML declaration, so toString returns this
       // text unchanged.
       const std::string text = "<r a=\"" + std::string(length - 9, 't') + "\"/>";
       *document = Parse(host, text);
       return text;
     },
     [](StandInHost&, MORVEXTXML* d, char* b, unsigned long s, unsigned long* n) {
       return d->toString(d->handle, b, s, n);
     }},
    {"getName",
     [](StandInHost& host, size_t length, MORVEXTXML** document) {
       const std::string name(length, 'n');
       *document = Parse(host, "<" + name + "/>");
       return name;
     },
     [](StandInHost&, MORVEXTXML* d, char* b, unsigned long s, unsigned long* n) {
       return d->getName(d->handle, b, s, n);
     }},
    {"getAttribute",
     [](StandInHost& host, size_t length, MORVEXTXML** document) {
       const std::string value(length, 'v');
       *document = Parse(host, "<r a=\"" + value + "\"/>");
       return value;
     },
     [](StandInHost&, MORVEXTXML* d, char* b, unsigned long s, unsigned long* n) {
       return d->getAttribute(d->handle, "a", b, s, n);
     }},
};

TEST(MorvextTwoCall, EveryTextFitsOnceOrAsksForItsSize) {
  for (const TextCase& c : kTextCases) {
    // The lengths sit around the 64-byte first buffer. A 63-byte text needs 64 bytes with its
    // terminator and just fits. A 64-byte text needs 65 and is one byte over. A 65-byte text needs
    // 66.
    for (size_t length : {63u, 64u, 65u}) {
      SCOPED_TRACE(std::string(c.function) + " length " + std::to_string(length));
      StandInHost host;
      MORVEXTXML* document = nullptr;
      const std::string expected = c.prepare(host, length, &document);
      ASSERT_EQ(expected.size(), length);

      // The '#' fill shows whether a too-small call wrote anything at all.
      std::vector<char> buffer(64, '#');
      unsigned long needed = 0;
      const int first = c.call(host, document, buffer.data(), buffer.size(), &needed);
      // The size is reported on success as well as on failure, always counting the terminator.
      EXPECT_EQ(needed, length + 1);
      if (length + 1 <= 64) {
        EXPECT_EQ(first, 0);
        EXPECT_EQ(std::string(buffer.data()), expected);
        continue;
      }
      // 13 is the too-small answer. The check below shows that such a call leaves the whole buffer
      // untouched, not just a prefix.
      EXPECT_EQ(first, 13);
      EXPECT_EQ(std::string(buffer.begin(), buffer.end()), std::string(64, '#'));
      // This is a buffer of exactly the reported size, so the retry tests the tightest fit the
      // protocol promises.
      buffer.assign(needed, '#');
      EXPECT_EQ(c.call(host, document, buffer.data(), buffer.size(), &needed), 0);
      EXPECT_EQ(std::string(buffer.data()), expected);
      // A buffer one byte short is still too small.
      EXPECT_EQ(c.call(host, document, buffer.data(), length, &needed), 13);
    }
  }
}

TEST(MorvextTwoCall, ForcedTooSmallAnswersWriteTheTrueSize) {
  for (const TextCase& c : kTextCases) {
    for (int times : {1, 2}) {
      SCOPED_TRACE(std::string(c.function) + " forced " + std::to_string(times));
      StandInHost host;
      MORVEXTXML* document = nullptr;
      const std::string expected = c.prepare(host, 70, &document);
      // The host answers 13 for the next `times` calls even though 8192 bytes would fit. Each
      // forced answer still reports the true size, 70 + 1 = 71, and writes nothing.
      host.answerTooSmall(c.function, times);
      std::vector<char> buffer(8192, '#');
      for (int i = 0; i < times; ++i) {
        unsigned long needed = 0;
        EXPECT_EQ(c.call(host, document, buffer.data(), buffer.size(), &needed), 13);
        EXPECT_EQ(needed, expected.size() + 1);
        EXPECT_EQ(buffer[0], '#');
      }
      unsigned long needed = 0;
      // Once the forced answers are used up, the same buffer succeeds without any other change.
      EXPECT_EQ(c.call(host, document, buffer.data(), buffer.size(), &needed), 0);
      EXPECT_EQ(std::string(buffer.data()), expected);
    }
  }
}

// ---- documents ----

TEST(MorvextXml, RefusesTextsThatDoNotParseOrReachOutside) {
  // The texts are, in order: empty, unclosed, mismatched tags, text with no element, and a control
  // character XML cannot carry. The last one nests entities ten levels deep, each level ten
  // references to the one below. Since a0 is 10 characters, a9 would expand to 10^10 characters.
  const char* const kRefused[] = {
      "",
      "<a>",
      "<a></b>",
      "plain",
      "<a>\x01</a>",
      "<!DOCTYPE a [<!ENTITY a0 \"xxxxxxxxxx\">"
      "<!ENTITY a1 \"&a0;&a0;&a0;&a0;&a0;&a0;&a0;&a0;&a0;&a0;\">"
      "<!ENTITY a2 \"&a1;&a1;&a1;&a1;&a1;&a1;&a1;&a1;&a1;&a1;\">"
      "<!ENTITY a3 \"&a2;&a2;&a2;&a2;&a2;&a2;&a2;&a2;&a2;&a2;\">"
      "<!ENTITY a4 \"&a3;&a3;&a3;&a3;&a3;&a3;&a3;&a3;&a3;&a3;\">"
      "<!ENTITY a5 \"&a4;&a4;&a4;&a4;&a4;&a4;&a4;&a4;&a4;&a4;\">"
      "<!ENTITY a6 \"&a5;&a5;&a5;&a5;&a5;&a5;&a5;&a5;&a5;&a5;\">"
      "<!ENTITY a7 \"&a6;&a6;&a6;&a6;&a6;&a6;&a6;&a6;&a6;&a6;\">"
      "<!ENTITY a8 \"&a7;&a7;&a7;&a7;&a7;&a7;&a7;&a7;&a7;&a7;\">"
      "<!ENTITY a9 \"&a8;&a8;&a8;&a8;&a8;&a8;&a8;&a8;&a8;&a8;\">]><a>&a9;</a>",
  };
  pemb_test::TempDir dir;
  const std::string secret = dir.writeFile("secret.txt", "secret");
  const std::string outsideEntity =
      "<!DOCTYPE a [<!ENTITY e SYSTEM \"file://" + secret + "\">]><a>&e;</a>";
  StandInHost host;
  for (const std::string& text :
       std::vector<std::string>(std::begin(kRefused), std::end(kRefused))) {
    MORVEXTXML* document = nullptr;
    // 5 is the answer for a text the host will not make into a document, and the out parameter
    // stays null.
    EXPECT_EQ(host.host()->createFromContents(host.host()->handle, text.c_str(), &document), 5)
        << text;
    EXPECT_EQ(document, nullptr) << text;
  }
  MORVEXTXML* document = nullptr;
  EXPECT_EQ(host.host()->createFromContents(host.host()->handle, outsideEntity.c_str(), &document),
            5);
  // Only documents actually made are counted, so none of the refused texts, the external-entity
  // one included, moved the count.
  EXPECT_EQ(host.documentsMade(), 0);

  // An outside DTD is named but never read: its attribute default is absent.
  const std::string dtd = dir.writeFile("a.dtd", "<!ATTLIST a x CDATA \"outside\">");
  // If the named DTD were read, its ATTLIST default would give `a` the attribute x="outside". The
  // absent attribute shows the DTD was never opened.
  document = Parse(host, "<!DOCTYPE a SYSTEM \"file://" + dtd + "\"><a/>");
  int present = -1;
  EXPECT_EQ(document->hasAttribute(document->handle, "x", &present), 0);
  EXPECT_EQ(present, 0);
}

TEST(MorvextXml, BadNamesAndTextsFailWithoutThrowing) {
  StandInHost host;
  MORVEXTXML* document = nullptr;
  // A name with a space is not an XML name. The answer is 2, with no document made.
  EXPECT_EQ(host.host()->createNew(host.host()->handle, "bad name", &document), 2);
  EXPECT_EQ(document, nullptr);
  document = Parse(host, "<r/>");
  MORVEXTXML* child = nullptr;
  EXPECT_EQ(document->addElement(document->handle, "<", &child), 2);
  // 0xff can never appear in UTF-8. 0xc3 alone, as in the addText call below, is a lead byte with
  // no continuation byte. All of these get 2.
  EXPECT_EQ(document->addElement(document->handle, "\xff", &child), 2);
  EXPECT_EQ(child, nullptr);
  EXPECT_EQ(document->addAttribute(document->handle, "a b", "v"), 2);
  EXPECT_EQ(document->addAttribute(document->handle, "a", "\xff"), 2);
  EXPECT_EQ(document->addText(document->handle, "\xc3"), 2);
  // Each refused edit left the document exactly as it was parsed.
  EXPECT_EQ(ToString(document), "<r/>");
  // A character XML cannot carry goes in, but the document no longer writes.
  EXPECT_EQ(document->addAttribute(document->handle, "c", "a\x01"), 0);
  unsigned long needed = 0;
  char buffer[64];
  EXPECT_EQ(document->toString(document->handle, buffer, sizeof buffer, &needed), 5);
}

TEST(MorvextXml, EditsAndWritesDocumentsThatReadBackTheSame) {
  StandInHost host;
  MORVEXTXML* document = nullptr;
  ASSERT_EQ(host.host()->createNew(host.host()->handle, "Root", &document), 0);
  EXPECT_EQ(Name(document), "Root");

  // Attribute values with line ends and tabs keep them through a re-parse.
  struct Case {
    const char* name;
    const char* value;
  };
  // A parser turns raw tabs and line ends in attribute values into spaces. These values come back
  // intact only if the written text escapes them, and markup characters, multibyte UTF-8 and an
  // empty value must survive too.
  const Case kValues[] = {
      {"plain", "x"},         {"lineFeed", "a\nb"}, {"carriageReturn", "a\r\nb"},
      {"tab", "\ta\t"},       {"markup", "<&\"'>"}, {"utf8", "\xc3\xa9\xe2\x82\xac"},
      {"spaces", "  a  b  "}, {"empty", ""},
  };
  MORVEXTXML* child = nullptr;
  ASSERT_EQ(document->addElement(document->handle, "Child", &child), 0);
  for (const Case& c : kValues) {
    EXPECT_EQ(child->addAttribute(child->handle, c.name, "earlier"), 0);
    // Adding a name that already exists replaces "earlier" instead of adding a duplicate. A
    // duplicate would make the written text fail to parse, and the read-back below expects the
    // second value.
    EXPECT_EQ(child->addAttribute(child->handle, c.name, c.value), 0) << c.name;
  }
  EXPECT_EQ(child->addText(child->handle, "one\r\ntwo\tthree"), 0);
  // An element's text is the whole document's.
  EXPECT_EQ(ToString(child), ToString(document));
  EXPECT_EQ(ToString(document).find("<?xml"), std::string::npos);

  MORVEXTXML* copy = Parse(host, ToString(document));
  MORVEXTXMLIterator* children = Elements(copy, "Child");
  void* item = nullptr;
  // next works without a hasMore call first. The first "Child" of the copy is the one that was
  // written.
  ASSERT_EQ(children->next(children->handle, &item), 0);
  MORVEXTXML* readBack = static_cast<MORVEXTXML*>(item);
  for (const Case& c : kValues) EXPECT_EQ(Attribute(readBack, c.name), c.value) << c.name;
  // A raw carriage return in element content would be turned into a line feed on re-parse, so this
  // checks that the writer escaped it as well.
  EXPECT_EQ(Walk(Texts(readBack), true), std::vector<std::string>{"one\r\ntwo\tthree"});
  EXPECT_EQ(children->close(children->handle), 0);

  int present = -1;
  EXPECT_EQ(child->hasAttribute(child->handle, "tab", &present), 0);
  EXPECT_EQ(present, 1);
  EXPECT_EQ(child->removeAttribute(child->handle, "tab"), 0);
  EXPECT_EQ(child->hasAttribute(child->handle, "tab", &present), 0);
  EXPECT_EQ(present, 0);
  // Absent attributes: removing or reading one fails.
  EXPECT_EQ(child->removeAttribute(child->handle, "tab"), 1);
  char buffer[64] = "#";
  unsigned long needed = 0;
  EXPECT_EQ(child->getAttribute(child->handle, "tab", buffer, sizeof buffer, &needed), 1);
  EXPECT_EQ(buffer[0], '#');
}

TEST(MorvextXml, WalksDirectChildrenAndTextSectionsAndDeletes) {
  StandInHost host;
  MORVEXTXML* document =
      Parse(host,
            "<r>one<f n=\"1\"/><g><f n=\"inner\"/></g><![CDATA[two<]]><f n=\"2\"/>three"
            "<f n=\"3\"/></r>");
  // Only direct children named "f" count. The one inside "g" is left out, so there are three, not
  // four. The CDATA section is given as one text with its '<' unescaped.
  EXPECT_EQ(Walk(Elements(document, "f"), false), (std::vector<std::string>{"f", "f", "f"}));
  EXPECT_EQ(Walk(Elements(document, "none"), false), std::vector<std::string>{});
  EXPECT_EQ(Walk(Texts(document), true), (std::vector<std::string>{"one", "two<", "three"}));

  // The second "f" goes; deleting twice, or before any next, fails.
  MORVEXTXMLIterator* walk = Elements(document, "f");
  // No item is current before the first next, so there is nothing to delete.
  EXPECT_EQ(walk->deleteCurrentItem(walk->handle), 1);
  void* first = nullptr;
  void* second = nullptr;
  ASSERT_EQ(walk->next(walk->handle, &first), 0);
  ASSERT_EQ(walk->next(walk->handle, &second), 0);
  EXPECT_EQ(Attribute(static_cast<MORVEXTXML*>(second), "n"), "2");
  EXPECT_EQ(walk->deleteCurrentItem(walk->handle), 0);
  // After a delete no item is current until the next call to next, so a second delete fails.
  EXPECT_EQ(walk->deleteCurrentItem(walk->handle), 1);
  // A removed element's table still answers until the document goes.
  EXPECT_EQ(Attribute(static_cast<MORVEXTXML*>(second), "n"), "2");
  void* third = nullptr;
  ASSERT_EQ(walk->next(walk->handle, &third), 0);
  void* past = &third;
  // At the end, next answers 1 and leaves the out parameter as it was. The pointer to `third`
  // stays in place.
  EXPECT_EQ(walk->next(walk->handle, &past), 1);
  EXPECT_EQ(past, &third);
  EXPECT_EQ(walk->close(walk->handle), 0);

  // One table per element, and one element only below "g".
  MORVEXTXMLIterator* again = Elements(document, "f");
  void* firstAgain = nullptr;
  ASSERT_EQ(again->next(again->handle, &firstAgain), 0);
  // The same element gives the same table pointer from every iterator, so callers may compare
  // pointers.
  EXPECT_EQ(firstAgain, first);
  EXPECT_EQ(again->close(again->handle), 0);
  MORVEXTXMLIterator* gs = Elements(document, "g");
  void* g = nullptr;
  ASSERT_EQ(gs->next(gs->handle, &g), 0);
  EXPECT_EQ(Walk(Elements(static_cast<MORVEXTXML*>(g), "f"), false), std::vector<std::string>{"f"});
  EXPECT_EQ(gs->close(gs->handle), 0);

  MORVEXTXMLIterator* texts = Texts(document);
  void* text = nullptr;
  ASSERT_EQ(texts->next(texts->handle, &text), 0);
  EXPECT_EQ(texts->deleteCurrentItem(texts->handle), 0);
  EXPECT_EQ(texts->close(texts->handle), 0);
  // The text pointer outlives both its deletion and the iterator's close, because the document
  // owns the storage.
  EXPECT_STREQ(static_cast<const char*>(text), "one");  // kept by the document
  // Only the deleted items are gone: the text "one" and the f with n="2". The CDATA section is
  // written back as CDATA.
  EXPECT_EQ(ToString(document),
            "<r><f n=\"1\"/><g><f n=\"inner\"/></g><![CDATA[two<]]>three<f n=\"3\"/></r>");
}

TEST(MorvextXml, CountsReleasesAndClosesAndFreesTheRestWithTheHost) {
  StandInHost host;
  MORVEXTXML* document = Parse(host, "<r><c/></r>");
  MORVEXTXML* kept = Parse(host, "<kept/>");
  MORVEXTXML* element = nullptr;
  ASSERT_EQ(document->addElement(document->handle, "e", &element), 0);
  // release is for documents. An element made by addElement answers 1 and stays part of its
  // document.
  EXPECT_EQ(element->release(element->handle), 1);

  MORVEXTXMLIterator* closed = Elements(document, "c");
  MORVEXTXMLIterator* orphan = Elements(document, "c");
  // Neither this iterator nor the "kept" document is ever released. The host frees them when it is
  // destroyed.
  Elements(kept, "x");  // left open for the host to free
  EXPECT_EQ(closed->close(closed->handle), 0);
  EXPECT_EQ(document->release(document->handle), 0);
  // An iterator over a released document answers 1, and still closes.
  int more = -1;
  // After the document's release, the iterator answers 1 and leaves `more` unwritten, but close
  // still works and counts.
  EXPECT_EQ(orphan->hasMore(orphan->handle, &more), 1);
  EXPECT_EQ(more, -1);
  EXPECT_EQ(orphan->close(orphan->handle), 0);

  // Only the two parsed documents count as made, not the added element. Of the three iterators
  // opened, two were closed; the third is the one over "kept".
  EXPECT_EQ(host.documentsMade(), 2);
  EXPECT_EQ(host.documentsReleased(), 1);
  EXPECT_EQ(host.iteratorsOpened(), 3);
  EXPECT_EQ(host.iteratorsClosed(), 2);
}

// ---- faults and journal ----

TEST(MorvextFaults, AFailedFunctionAnswersItsCodeAndDoesNothing) {
  struct Case {
    const char* function;
    int result;
    // Calls the function; answers its result.
    int (*call)(StandInHost& host, MORVEXTXML* document);
  };
  const Case kCases[] = {
      {"getElements", 7,
       [](StandInHost&, MORVEXTXML* d) {
         MORVEXTXMLIterator* iterator = nullptr;
         const int result = d->getElements(d->handle, "c", &iterator);
         // A failed getElements leaves the out parameter null, so the caller holds nothing to
         // close.
         EXPECT_EQ(iterator, nullptr);
         return result;
       }},
      {"addElement", 5,
       [](StandInHost&, MORVEXTXML* d) {
         MORVEXTXML* element = nullptr;
         return d->addElement(d->handle, "x", &element);
       }},
      {"next", 8,
       [](StandInHost&, MORVEXTXML* d) {
         // This succeeds because only "next" is set to fail, so the fault falls on the call under
         // test.
         MORVEXTXMLIterator* iterator = Elements(d, "c");
         void* item = nullptr;
         const int result = iterator->next(iterator->handle, &item);
         EXPECT_EQ(item, nullptr);
         return result;
       }},
      {"release", 6, [](StandInHost&, MORVEXTXML* d) { return d->release(d->handle); }},
      {"getParameters", 3,
       [](StandInHost& host, MORVEXTXML*) {
         char buffer[64];
         unsigned long needed = 0;
         int detail = -1;
         const int result =
             host.node()->getParameters(host.node()->handle, buffer, 64, &needed, &detail);
         // An injected failure answers its code but leaves the detail at 0.
         EXPECT_EQ(detail, 0);
         return result;
       }},
      {"nextRecord", 12,
       [](StandInHost& host, MORVEXTXML*) {
         int detail = 0;
         return host.iterator()->nextRecord(host.iterator()->handle, &detail);
       }},
      {"report", 4,
       [](StandInHost& host, MORVEXTXML*) {
         int detail = 0;
         const int result = host.progress()->report(host.progress()->handle, "<s/>", 4, &detail);
         // A refused report keeps no status, so nothing goes to statusDetails.
         EXPECT_TRUE(host.statusDetails.empty());
         return result;
       }},
  };
  for (const Case& c : kCases) {
    StandInHost host;
    // Each case gets a field and a record, so a nextRecord that was not forced to fail would have
    // something to read. recordsRead staying 0 shows that it read nothing.
    host.inputFields = {{"a"}};
    host.records = {{{false, "1"}}};
    MORVEXTXML* document = Parse(host, "<r><c/></r>");
    host.failFunction(c.function, c.result);
    EXPECT_EQ(c.call(host, document), c.result) << c.function;
    // A failed function keeps failing on every call, unlike answerTooSmall, which counts its
    // forced answers down.
    EXPECT_EQ(c.call(host, document), c.result) << c.function << " again";
    EXPECT_EQ(ToString(document), "<r><c/></r>") << c.function;
    EXPECT_EQ(host.documentsReleased(), 0) << c.function;
    EXPECT_EQ(host.recordsRead, 0) << c.function;
  }
}

TEST(MorvextFaults, TheJournalKeepsEveryCallWithItsBufferAndResult) {
  StandInHost host;
  host.parametersText = std::string(100, 'p');
  std::string text;
  int detail = 0;
  EXPECT_EQ(wyframework::FetchText(
                [&](char* b, unsigned long s, unsigned long* n) {
                  return host.node()->getParameters(host.node()->handle, b, s, n, &detail);
                },
                64, text),
            0);
  MORVEXTXML* document = Parse(host, "<r/>");
  EXPECT_EQ(document->release(document->handle), 0);
  // The host has no records, so the first nextRecord answers 9, the end of input.
  EXPECT_EQ(host.iterator()->nextRecord(host.iterator()->handle, &detail), 9);

  // The journal logs the buffer size each call was given. FetchText's first call at 64 got 13 for
  // the 100-byte text, and its retry was logged at 102. Calls without a buffer log size 0.
  const std::vector<morvext::Call> expected = {{"getParameters", 64, 13},
                                               {"getParameters", 102, 0},
                                               {"createFromContents", 0, 0},
                                               {"release", 0, 0},
                                               {"nextRecord", 0, 9}};
  ASSERT_EQ(host.journal().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(host.journal()[i].function, expected[i].function) << i;
    EXPECT_EQ(host.journal()[i].size, expected[i].size) << i;
    EXPECT_EQ(host.journal()[i].result, expected[i].result) << i;
  }
}

// ---- the node table ----

TEST(MorvextNode, HandsOutHostTextsPathsAndVerdicts) {
  StandInHost host;
  host.hostName = "morvserver";
  host.libraryPath = "/opt/lib/libnode.so";
  host.sslEnabled = "true";
  host.serverName = "srv";
  host.fileSpaceDir = "/tmp/space";
  host.refusedPaths = {"/secret"};
  host.inputFields = {{"id", "integer", "range", "in"}, {"body"}};
  int detail = 0;

  std::string text;
  ASSERT_EQ(wyframework::FetchText(
                [&](char* b, unsigned long s, unsigned long* n) {
                  return host.host()->getHostInformation(host.host()->handle, b, s, n, &detail);
                },
                8192, text),
            0);
  MORVEXTXML* information = Parse(host, text);
  EXPECT_EQ(Name(information), "HostInformation");
  struct Case {
    const char* element;
    const char* attribute;
    const char* value;
  };
  // appName is not set by the test, so "morvext-run" is the host's own value. The other values
  // come from the fields set above.
  const Case kInformation[] = {
      {"Host", "name", "morvserver"},
      {"Host", "appName", "morvext-run"},
      {"LibraryDetail", "path", "/opt/lib/libnode.so"},
      {"ConfigurationDetail", "sslEnabled", "true"},
      {"ConfigurationDetail", "serverName", "srv"},
  };
  for (const Case& c : kInformation) {
    MORVEXTXMLIterator* it = Elements(information, c.element);
    void* item = nullptr;
    ASSERT_EQ(it->next(it->handle, &item), 0) << c.element;
    EXPECT_EQ(Attribute(static_cast<MORVEXTXML*>(item), c.attribute), c.value) << c.attribute;
    EXPECT_EQ(it->close(it->handle), 0);
  }

  ASSERT_EQ(wyframework::FetchText(
                [&](char* b, unsigned long s, unsigned long* n) {
                  return host.node()->getInputDataModel(host.node()->handle, b, s, n, &detail);
                },
                8192, text),
            0);
  // The static builder gives the same text, so a test can predict the model from the fields alone.
  EXPECT_EQ(text, StandInHost::DataModelText(host.inputFields));
  MORVEXTXML* model = Parse(host, text);
  MORVEXTXMLIterator* lists = Elements(model, "Fields");
  void* list = nullptr;
  ASSERT_EQ(lists->next(lists->handle, &list), 0);
  // count is the number of fields. The second field, given only a name, still appears as an entry.
  EXPECT_EQ(Attribute(static_cast<MORVEXTXML*>(list), "count"), "2");
  MORVEXTXMLIterator* fields = Elements(static_cast<MORVEXTXML*>(list), "Field");
  void* field = nullptr;
  ASSERT_EQ(fields->next(fields->handle, &field), 0);
  MORVEXTXML* first = static_cast<MORVEXTXML*>(field);
  EXPECT_EQ(Attribute(first, "name"), "id");
  EXPECT_EQ(Attribute(first, "storage"), "integer");
  EXPECT_EQ(Attribute(first, "type"), "range");
  EXPECT_EQ(Attribute(first, "direction"), "in");
  ASSERT_EQ(fields->next(fields->handle, &field), 0);
  // A field given only its name gets "string" storage.
  EXPECT_EQ(Attribute(static_cast<MORVEXTXML*>(field), "storage"), "string");

  char path[64];
  unsigned long needed = 0;
  EXPECT_EQ(
      host.node()->getFileSpacePath(host.node()->handle, "vornml", path, 64, &needed, &detail), 0);
  // The path is the file space directory joined to the requested name with a '/'.
  EXPECT_STREQ(path, "/tmp/space/vornml");

  // The verdict does not depend on the buffer, which the node need not pass.
  EXPECT_EQ(
      host.node()->checkFilePath(host.node()->handle, "/secret", 0, nullptr, 0, &needed, &detail),
      25);
  EXPECT_EQ(
      host.node()->checkFilePath(host.node()->handle, "/secret/", 0, nullptr, 0, &needed, &detail),
      0);
  EXPECT_EQ(host.node()->checkFilePath(host.node()->handle, "/open", 0, path, 64, &needed, &detail),
            0);
  host.answerTooSmall("checkFilePath", 1);
  EXPECT_EQ(host.node()->checkFilePath(host.node()->handle, "/open", 0, path, 64, &needed, &detail),
            13);
  // The forced answer reports one more than the length of the path the last successful call left
  // in `path`.
  EXPECT_EQ(needed, std::strlen(path) + 1);

  // The Java environment itself is tested in a VM of its own (morvext_jni_tests).
  void* environment = nullptr;
  host.javaVmLibrary = "/nonexistent/libjvm.so";
  // With no VM library at that path, the answer is 1 and no environment is handed out. Releasing
  // the null environment then answers 2.
  EXPECT_EQ(host.node()->getJavaEnvironment(host.node()->handle, &environment, "", &detail), 1);
  EXPECT_EQ(host.node()->releaseJavaEnvironment(host.node()->handle, environment, &detail), 2);
  // Every reserved slot is left null, so a node that probes them finds nothing to call.
  EXPECT_EQ(host.node()->reserved1, nullptr);
  EXPECT_EQ(host.node()->reserved4[0], nullptr);
  EXPECT_EQ(host.node()->reserved4[1], nullptr);
  EXPECT_EQ(host.node()->reserved7[0], nullptr);
  EXPECT_EQ(host.node()->reserved7[1], nullptr);
  EXPECT_EQ(host.node()->reserved11, nullptr);
}

TEST(MorvextNode, KeepsEveryStatusReport) {
  StandInHost host;
  std::vector<std::string> seen;
  host.onStatus = [&seen](const std::string& text) { seen.push_back(text); };
  int detail = 0;
  const char kStatus[] = "<StatusDetail/>tail";
  // The length 15 covers only "<StatusDetail/>", so "tail" is ignored. The report is taken by its
  // length, not up to a terminator.
  EXPECT_EQ(host.progress()->report(host.progress()->handle, kStatus, 15, &detail), 0);
  EXPECT_EQ(host.statusDetails, std::vector<std::string>{"<StatusDetail/>"});
  EXPECT_EQ(seen, host.statusDetails);
}

// ---- the record iterator ----

class MorvextRecords : public ::testing::Test {
 protected:
  MorvextRecords() {
    // Each field is given as name and storage. "unknown" is not a storage the host converts, so
    // its values come out as text.
    host.inputFields = {
        {"text"}, {"count", "integer"}, {"score", "real"}, {"day", "date"}, {"odd", "unknown"}};
    // Each value is a pair of a null flag and its text. A row with fewer values than fields leaves
    // the missing ones null.
    host.records = {
        {{false, "abc"}, {false, " 42 "}, {false, "2.5"}, {false, "20240131"}, {false, "?"}},
        {{true, ""}, {true, ""}, {true, ""}, {true, ""}, {true, ""}},
        {{false, ""}, {false, "-7"}},  // shorter than the fields: the rest is null
        // Not numbers of their storage: a text date, a number with a tail.
        {{false, ""}, {false, "42x"}, {false, "1.5e"}, {false, "2024-01-31"}},
    };
  }
  int Next() { return host.iterator()->nextRecord(host.iterator()->handle, &detail); }
  int Value(unsigned long field, void** value, unsigned long* size) {
    return host.iterator()->getRecordValue(host.iterator()->handle, field, value, size, &detail);
  }

  StandInHost host;
  int detail = 0;
};

TEST_F(MorvextRecords, HandsOutTypedValuesNullsAndTheEnd) {
  void* value = nullptr;
  unsigned long size = 0;
  // getRecordValue answers 1 until nextRecord has made a record current.
  EXPECT_EQ(Value(0, &value, &size), 1);  // no current record yet

  ASSERT_EQ(Next(), 0);
  void* values[5];
  unsigned long sizes[5];
  for (unsigned long field = 0; field < 5; ++field) {
    ASSERT_EQ(Value(field, &values[field], &sizes[field]), 0) << field;
  }
  // Each value stays valid while others of the record are read.
  EXPECT_STREQ(static_cast<const char*>(values[0]), "abc");
  // A text's size is its byte count without the terminator. Integers come out as 8-byte long long
  // and reals as 8-byte double, and " 42 " is read as 42 after its spaces are trimmed.
  EXPECT_EQ(sizes[0], 3u);
  EXPECT_EQ(sizes[1], 8u);
  EXPECT_EQ(*static_cast<long long*>(values[1]), 42);
  EXPECT_EQ(sizes[2], 8u);
  EXPECT_EQ(*static_cast<double*>(values[2]), 2.5);
  // Date storage gives the digits as a whole number, so "20240131" becomes 20240131.
  EXPECT_EQ(*static_cast<long long*>(values[3]), 20240131);
  EXPECT_STREQ(static_cast<const char*>(values[4]), "?");
  // Field 5 is past the last of the five fields, so the answer is 2.
  EXPECT_EQ(Value(5, &value, &size), 2);

  ASSERT_EQ(Next(), 0);
  for (unsigned long field = 0; field < 5; ++field) {
    // Both outputs start with other values, so the checks show that a null value writes null and a
    // size of 0.
    value = &size;
    size = 99;
    ASSERT_EQ(Value(field, &value, &size), 0) << field;
    EXPECT_EQ(value, nullptr) << field;
    EXPECT_EQ(size, 0u) << field;
  }
  ASSERT_EQ(Next(), 0);
  ASSERT_EQ(Value(0, &value, &size), 0);
  // An empty text that is not flagged null comes out as "". Field 2 has no value in this shorter
  // record, so it comes out as null.
  EXPECT_STREQ(static_cast<const char*>(value), "");
  ASSERT_EQ(Value(1, &value, &size), 0);
  EXPECT_EQ(*static_cast<long long*>(value), -7);
  ASSERT_EQ(Value(2, &value, &size), 0);
  EXPECT_EQ(value, nullptr);

  ASSERT_EQ(Next(), 0);
  for (unsigned long field = 1; field < 4; ++field) {
    // Each of these three cells fails to convert and answers 1. The empty text field is not
    // checked.
    EXPECT_EQ(Value(field, &value, &size), 1) << field;
  }

  // The end answers 9 and keeps doing so. recordsRead counts all four records handed out,
  // including the one with cells that do not convert.
  EXPECT_EQ(Next(), 9);
  EXPECT_EQ(Next(), 9);
  EXPECT_EQ(Value(0, &value, &size), 1);
  EXPECT_TRUE(host.inputEnded);
  EXPECT_EQ(host.recordsRead, 4);

  // For in-memory records, rewind answers 0 and leaves no record current until the next
  // nextRecord, which starts again from the first record.
  EXPECT_EQ(host.iterator()->rewind(host.iterator()->handle, &detail), 0);
  EXPECT_EQ(Value(0, &value, &size), 1);
  ASSERT_EQ(Next(), 0);
  ASSERT_EQ(Value(0, &value, &size), 0);
  EXPECT_STREQ(static_cast<const char*>(value), "abc");
}

// Records read from a CSV one at a time: typed as from `records`, read
// once (no rewind), and a bad cell ends the input as failed, the reader
// saying where.
TEST_F(MorvextRecords, ReadsARecordSourceOnceAndStopsAtABadCell) {
  const std::string text = "text:string,count:integer\na,1\nb, 2 \nc,3x\nd,4\n";
  wyframework::CsvReader reader;
  ASSERT_TRUE(reader.OpenText(text));
  host.recordSource = &reader;
  host.inputFields = {{"text"}, {"count", "integer"}};
  void* value = nullptr;
  unsigned long size = 0;
  for (const long long expected : {1LL, 2LL}) {
    ASSERT_EQ(Next(), 0) << expected;
    ASSERT_EQ(Value(1, &value, &size), 0) << expected;
    EXPECT_EQ(*static_cast<long long*>(value), expected);
  }
  // A record source is read once, so rewind answers 3 and reading carries on from where it was.
  EXPECT_EQ(host.iterator()->rewind(host.iterator()->handle, &detail), 3);
  // The bad cell ends the input as failed. Every later nextRecord and getRecordValue answers 1,
  // and only the two good records are counted.
  EXPECT_EQ(Next(), 1);
  EXPECT_TRUE(host.inputFailed);
  EXPECT_EQ(Next(), 1);
  EXPECT_EQ(Value(1, &value, &size), 1);
  EXPECT_EQ(host.recordsRead, 2);
  EXPECT_EQ(reader.error(), "line 4: field \"count\" (integer): \"3x\" is not a whole number");
}

TEST_F(MorvextRecords, CancelsFromAnotherThreadBeforeTheRecordIsHandedOut) {
  // The flag is set on the cancelling thread and read on this one, hence the atomic.
  std::atomic<bool> cancelled(false);
  std::thread::id cancelThread;
  long readWhenCancelled = -1;
  // The callback runs on another thread when the second record is reached. The check after the
  // second nextRecord shows that the call waits for the callback to finish before it returns. By
  // the time the callback runs, recordsRead already counts that second record.
  host.cancelAtRecord(2, [&]() {
    cancelThread = std::this_thread::get_id();
    readWhenCancelled = host.recordsRead;
    cancelled = true;
  });
  ASSERT_EQ(Next(), 0);
  EXPECT_FALSE(cancelled);
  ASSERT_EQ(Next(), 0);
  EXPECT_TRUE(cancelled);
  EXPECT_NE(cancelThread, std::this_thread::get_id());
  EXPECT_EQ(readWhenCancelled, 2);
}

}  // namespace
