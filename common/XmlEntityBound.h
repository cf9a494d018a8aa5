// What entity expansion may add to a document read with xerces-c, bounded in
// one place for every reader of outside XML (text models, feed results, host
// documents, settings and property lists).
//
// xerces-c's SecurityManager stops a document after kXmlEntityExpansionLimit
// expansions of general entities in content and attribute values, but it
// does not weigh them, and it counts neither parameter-entity references nor
// the general references of an attribute-list default. So a reader made as
// EntityBoundedReader<Parser> (Parser: xercesc::XercesDOMParser or
// xercesc::SAX2XMLReaderImpl), with a SecurityManager at that limit, refuses
// when the DTD declares it, before anything is expanded:
// - an internal entity whose replacement text is longer than
//   kXmlEntityTextLimit characters;
// - a parameter entity;
// - an attribute-list declaration that follows an internal general entity's.
// Each counted expansion then adds at most kXmlEntityTextLimit characters,
// a whole document at most kXmlEntityExpansionLimit times that (4,096,000).
// A document without a DTD, or whose DTD only names an outside one (the
// DOCTYPE line of a property list), is not touched.
//
// Header-only: each library compiles its own hidden copy.
//
// Errors: a refusal goes where the reader's own fatal errors go: to its
// error handler's fatalError, as a xercesc::SAXParseException; when the
// handler returns, that exception is thrown out of the parse.
//
// Thread-safety: a reader serves one parse at a time, as xerces-c's do.
#ifndef PEMB_COMMON_XMLENTITYBOUND_H_
#define PEMB_COMMON_XMLENTITYBOUND_H_

#include <string>
#include <type_traits>
#include <utility>
#include <xercesc/internal/XMLScanner.hpp>
#include <xercesc/parsers/AbstractDOMParser.hpp>
#include <xercesc/parsers/SAX2XMLReaderImpl.hpp>
#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/util/XMLUni.hpp>
#include <xercesc/validators/DTD/DTDElementDecl.hpp>
#include <xercesc/validators/DTD/DTDEntityDecl.hpp>

namespace PEMB {

// General-entity expansions one document may have (the SecurityManager's).
const unsigned int kXmlEntityExpansionLimit = 1000;
// Characters of an internal entity's replacement text.
const XMLSize_t kXmlEntityTextLimit = 4096;

template <class Parser>
class EntityBoundedReader : public Parser {
 public:
  template <class... Arguments>
  explicit EntityBoundedReader(Arguments&&... arguments)
      : Parser(std::forward<Arguments>(arguments)...) {
    // The SAX2 reader reads the DTD's declarations only for a handler of them.
    if constexpr (std::is_base_of<xercesc::SAX2XMLReaderImpl, Parser>::value) {
      this->setDeclarationHandler(&declarations_);
    }
  }

  void startIntSubset() override {
    entityDeclared_ = false;
    Parser::startIntSubset();
  }

  void entityDecl(const xercesc::DTDEntityDecl& entity, const bool isPEDecl,
                  const bool isIgnored) override {
    if (isPEDecl) {
      refuse(u"Parameter entity '" + std::u16string(entity.getName()) +
             u"' refused: parameter entities are not read");
    }
    if (!entity.isExternal()) {
      if (entity.getValueLen() > kXmlEntityTextLimit) {
        refuse(u"Entity '" + std::u16string(entity.getName()) + u"' refused: its text has " +
               Number(entity.getValueLen()) + u" characters, more than the " +
               Number(kXmlEntityTextLimit) + u" an entity may have");
      }
      entityDeclared_ = true;
    }
    Parser::entityDecl(entity, isPEDecl, isIgnored);
  }

  void startAttList(const xercesc::DTDElementDecl& element) override {
    if (entityDeclared_) {
      refuse(
          u"Attribute-list declaration after an entity declaration refused: its defaults "
          u"would expand entities uncounted");
    }
    Parser::startAttList(element);
  }

 protected:
  // Reports `message` as a fatal error of the document, at the place read.
  [[noreturn]] void refuse(const std::u16string& message) {
    const xercesc::SAXParseException failure = Where(message.c_str());
    if (xercesc::ErrorHandler* const handler = this->getErrorHandler()) {
      handler->fatalError(failure);
    }
    throw failure;
  }

  // `number` in decimal, for messages.
  static std::u16string Number(XMLSize_t number) {
    const std::string digits = std::to_string(number);
    return std::u16string(digits.begin(), digits.end());
  }

 private:
  xercesc::SAXParseException Where(const XMLCh* text) const {
    // Only the DOM parser lets its scanner, which knows the place, be seen.
    if constexpr (std::is_base_of<xercesc::AbstractDOMParser, Parser>::value) {
      if (const xercesc::Locator* const place = this->getScanner()->getLocator()) {
        return xercesc::SAXParseException(text, *place);
      }
    }
    return xercesc::SAXParseException(text, xercesc::XMLUni::fgZeroLenString,
                                      xercesc::XMLUni::fgZeroLenString, 0, 0);
  }

  xercesc::DefaultHandler declarations_;
  bool entityDeclared_ = false;
};

}  // namespace PEMB

#endif  // PEMB_COMMON_XMLENTITYBOUND_H_
