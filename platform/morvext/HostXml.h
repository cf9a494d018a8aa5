// The stand-in host's XML documents, elements and iterators behind the
// MORVEXTXML and MORVEXTXMLIterator tables, on a xerces-c DOM; and the
// fault switches and journal (CallLog) that every host table function
// consults. Internal to morvext::StandInHost.
//
// Documents: a document's table acts on its root element for the element
// operations and is the only table whose `release` succeeds (an element's
// answers 1). `toString` of any table gives the whole document. Each
// element handed out has one table, valid until its document's release;
// an element removed by `deleteCurrentItem` stays readable (detached) until
// then. Text sections (text and CDATA children) are handed out as UTF-8
// copies kept by the document, valid until its release.
//
// Iterators walk a snapshot taken when they were opened: the direct child
// elements of a name, or the text sections. `next` past the end answers 1
// and leaves the item untouched; `deleteCurrentItem` removes the item
// `next` gave last (1 when there is none, or it was removed already). An
// iterator whose document was released answers 1 to all but `close`.
//
// Results: 0 success; 2 a null argument, a name XML does not allow or a
// text that is not UTF-8; 5 a text that does not parse or a document that
// holds a character XML cannot carry (toString); 13 too small by the
// two-call protocol; 1 anything else: an attribute that is absent
// (getAttribute, removeAttribute), a release of an element, an exhausted
// iterator. No C function throws.
//
// Ownership: HostXml owns every table it hands out; documents not released
// and iterators not closed are freed with it. It keeps the XML library
// initialised while it lives. Thread-safety: one thread at a time.
#ifndef PEMB_PLATFORM_MORVEXT_HOSTXML_H_
#define PEMB_PLATFORM_MORVEXT_HOSTXML_H_

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include <xercesc/util/XercesDefs.hpp>

#include "platform/morvext/MORVEXT.h"
#include "platform/morvext/StandInHost.h"

XERCES_CPP_NAMESPACE_BEGIN
class DOMDocument;
XERCES_CPP_NAMESPACE_END

namespace morvext {

// The faults asked of the host's functions and the journal of their calls.
class CallLog {
 public:
  void answerTooSmall(const std::string& function, int count);
  void failFunction(const std::string& function, int result);
  const std::vector<Call>& journal() const { return journal_; }
  // Calls are journaled while keeping (the default).
  void keepJournal(bool keeping) { keeping_ = keeping; }

  // Runs `body` as the call of `function` unless a fault answers instead
  // (a forced 13 included); a thrown exception answers 1. Journals the call.
  int Run(const char* function, unsigned long size, const std::function<int()>& body);
  // The two-call answer of the text `make` gives (when it answers 0); a
  // forced 13 writes the text's true needed size. An `optional` text is
  // written only when it fits and leaves `make`'s result as it is. Journals
  // the call.
  int Text(const char* function, char* buffer, unsigned long size, unsigned long* needed,
           const std::function<int(std::string&)>& make, bool optional = false);

 private:
  // The fault result for this call of `function`, 0 for none.
  int Take(const std::string& function);
  int Keep(const char* function, unsigned long size, int result);

  std::map<std::string, int> tooSmall_;
  std::map<std::string, int> failures_;
  std::vector<Call> journal_;
  bool keeping_ = true;
};

class HostXml {
 public:
  explicit HostXml(CallLog& log);
  ~HostXml();
  HostXml(const HostXml&) = delete;
  HostXml& operator=(const HostXml&) = delete;

  // The host table's document makers (journaled as "createNew" and
  // "createFromContents").
  int CreateNew(const char* rootName, MORVEXTXML** document);
  int CreateFromContents(const char* text, MORVEXTXML** document);

  int documentsMade() const { return documentsMade_; }
  int documentsReleased() const { return documentsReleased_; }
  int iteratorsOpened() const { return iteratorsOpened_; }
  int iteratorsClosed() const { return iteratorsClosed_; }

 private:
  struct Document;
  struct Element;
  struct Iterator;
  struct Tables;  // the C functions of the tables

  // Takes `dom`, also when it throws.
  MORVEXTXML* Adopt(xercesc::DOMDocument* dom);

  CallLog& log_;
  std::map<Document*, std::unique_ptr<Document>> documents_;
  std::map<Iterator*, std::unique_ptr<Iterator>> iterators_;
  int documentsMade_ = 0;
  int documentsReleased_ = 0;
  int iteratorsOpened_ = 0;
  int iteratorsClosed_ = 0;
};

}  // namespace morvext

#endif  // PEMB_PLATFORM_MORVEXT_HOSTXML_H_
