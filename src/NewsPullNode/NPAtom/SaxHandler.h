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

  // The current text in the result's encoding.
  const std::string& currentText();
  // The innermost entry, when an entry context is the innermost context.
  Entry* innermostEntry() const;

  NPAtom& result_;
  std::deque<Context> contexts_;
  int depth_ = 0;
  // Kept as the reader gives it and written out only for the fields that
  // take it, so a character split over two reader calls stays whole.
  std::u16string text_;
  std::string written_;
  std::unique_ptr<SaxTextFormatter> formatter_;
};

}  // namespace PEMB

#endif  // PEMB_NEWSPULLNODE_NPATOM_SAXHANDLER_H_
