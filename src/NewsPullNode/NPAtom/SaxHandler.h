// PEMB::NewsPullSaxHandler: the SAX2 handler behind NPAtom. It keeps no
// tree: a stack of the open entry, author and contributor elements and the
// character data since the last start tag, which an end tag hands to the
// innermost entry's field of that name.
//
// The current text is emptied at every start tag and never at an end tag, so
// an element with children keeps only the character data after its last
// child's start tag. An author's or contributor's name counts only when the
// author or contributor lies directly inside an entry.
//
// Each text is written into the result's encoding once, as the reader hands
// it over, and a field takes it once: an end tag notes which field takes how
// much of it, and the fields are filled when the next start tag empties the
// text (or the parse ends, however it ends). So a field element nested in
// itself costs no more than its text, at any depth: the outermost one's text
// is the field's, as when each end tag replaced it. Name elements nested in
// one author's (contributor's) name give one name, the outermost's.
//
// Ownership: the handler fills the NPAtom it is given, which outlives it;
// one handler serves one parse. Thread-safety: the thread of its parse only.
//
// Errors: PEMB::CException code 0 with the reader's message and the file
// name kHandlerFile for an error or fatal error the reader reports and for a
// SAX or XML exception leaving the parse, and with a message of its own for
// elements nested deeper than kDepthLimit; an XMLException while making the
// reader or the formatter passes to the caller. xerces-c running out of
// memory surfaces as std::bad_alloc.
#ifndef PEMB_NEWSPULLNODE_NPATOM_SAXHANDLER_H_
#define PEMB_NEWSPULLNODE_NPATOM_SAXHANDLER_H_

#include <boost/shared_ptr.hpp>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "src/NewsPullNode/NPAtom/NPAtom.h"
#include "src/NewsPullNode/NPAtom/SaxText.h"

XERCES_CPP_NAMESPACE_BEGIN
class InputSource;
XERCES_CPP_NAMESPACE_END

namespace PEMB {

class NewsPullSaxHandler : public SaxHandlerBase {
 public:
  static const char kHandlerFile[];
  // xerces-c looks up namespaces through every open element, so each level
  // makes every element below it dearer; results nest a few levels deep.
  static constexpr int kDepthLimit = 1000;

  explicit NewsPullSaxHandler(NPAtom& result);
  ~NewsPullSaxHandler() override;
  NewsPullSaxHandler(const NewsPullSaxHandler&) = delete;
  NewsPullSaxHandler& operator=(const NewsPullSaxHandler&) = delete;

  // One parse of `source` into the result; the reader's error count.
  int parseXML(const xercesc::InputSource& source);

  void characters(const XMLCh* const chars, const XMLSize_t length) override;
  void startElement(const XMLCh* const uri, const XMLCh* const localName, const XMLCh* const qName,
                    const xercesc::Attributes& attributes) override;
  void endElement(const XMLCh* const uri, const XMLCh* const localName,
                  const XMLCh* const qName) override;

 private:
  enum class Kind { kEntry, kAuthor, kContributor };
  // An author or contributor context holds no entry.
  struct Context {
    Kind kind;
    boost::shared_ptr<Entry> entry;
  };

  // A field of one entry that takes the first `length` bytes of written_:
  // a text, or (text null) the number of `number`.
  struct Taking {
    std::string* text;
    int* number;
    std::size_t length;
  };

  // The innermost entry, when an entry context is the innermost context.
  Entry* innermostEntry() const;
  // Notes that a field of `entry` takes the current text.
  void take(Entry& entry, std::string* text, int* number);
  bool taking(const std::string* text) const;
  // Fills the fields noted since the last start tag.
  void settle();

  NPAtom& result_;
  std::deque<Context> contexts_;
  int depth_ = 0;
  // Since the last start tag, as the reader gives it; written out up to the
  // last end tag of a field, so a character split over two reader calls
  // stays whole.
  std::u16string text_;
  std::size_t textWritten_ = 0;  // units of text_ in written_
  std::string written_;
  // The fields noted since the last start tag all belong to takingEntry_:
  // end tags only close elements, so once they reach an outer entry the
  // inner one takes nothing more.
  Entry* takingEntry_ = nullptr;
  std::vector<Taking> takings_;
  std::unique_ptr<SaxTextFormatter> formatter_;
};

}  // namespace PEMB

#endif  // PEMB_NEWSPULLNODE_NPATOM_SAXHANDLER_H_
