// What the feed-result reader and the server transport configuration reader
// share: the xerces-c SAX2 reader settings that keep a document from outside
// harmless, one parse with them that turns xerces-c's exceptions into the
// system's, the ASCII-case-blind comparison of element and attribute names,
// the leading number of a text, and SaxTextFormatter, which turns the
// reader's 16-bit texts into the bytes of one encoding.
//
// Header-only: libNPAtom and the web-feed node's parts each compile their
// own hidden copy, so nothing here crosses a library boundary.
//
// Safety: ConfigureSaxReader loads no schema, no external DTD and no
// external entity, and stops a document after kXmlEntityExpansionLimit
// entity expansions (the predefined entities and character references do
// not count); ParseWithSaxReader's reader also bounds what each expansion
// adds (common/XmlEntityBound.h). So neither a file nor an expansion
// blow-up can be reached through a document.
//
// Ownership: a formatter owns its xerces-c formatter and buffer. The caller
// keeps the security manager alive for the reader's parse.
//
// Thread-safety: xerces-c must be initialised while any of this runs; a
// formatter belongs to one thread, the free functions keep no state.
//
// Errors: the formatter's constructor throws xercesc::XMLException for an
// encoding xerces-c cannot write, and OutOfMemoryException as xerces-c does;
// ParseWithSaxReader throws PEMB::CException and std::bad_alloc (below);
// everything else throws only std::bad_alloc.
#ifndef PEMB_NEWSPULLNODE_NPATOM_SAXTEXT_H_
#define PEMB_NEWSPULLNODE_NPATOM_SAXTEXT_H_

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <xercesc/framework/MemBufFormatTarget.hpp>
#include <xercesc/framework/XMLFormatter.hpp>
#include <xercesc/sax/InputSource.hpp>
#include <xercesc/sax/SAXException.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "common/CException.h"
#include "common/StringUtil.h"
#include "common/XmlEntityBound.h"

namespace PEMB {

// Validation stays off (it would make xerces-c fetch schemas and DTDs);
// `security` must outlive the reader's parses.
inline void ConfigureSaxReader(xercesc::SAX2XMLReader& reader, xercesc::SecurityManager& security) {
  using xercesc::XMLUni;
  reader.setFeature(XMLUni::fgSAX2CoreValidation, false);
  reader.setFeature(XMLUni::fgXercesLoadSchema, false);
  reader.setFeature(XMLUni::fgXercesLoadExternalDTD, false);
  reader.setFeature(XMLUni::fgXercesDisableDefaultEntityResolution, true);
  security.setEntityExpansionLimit(kXmlEntityExpansionLimit);
  reader.setProperty(XMLUni::fgXercesSecurityManager, &security);
}

// A xerces-c message as the system's exception (code 0) of `file`.
inline CException SaxFailure(const XMLCh* message, const char* file, int line) {
  return CException(0, xt::StringUtil::to_string(message), file, line);
}

// One more xerces-c initialisation (the caller owes a Terminate); its
// failure as SaxFailure of `file`.
inline void InitialiseXerces(const char* file) {
  try {
    xercesc::XMLPlatformUtils::Initialize();
  } catch (const xercesc::XMLException& e) {
    throw SaxFailure(e.getMessage(), file, __LINE__);
  }
}

// Parses `source` with a reader set up by ConfigureSaxReader, `handler`
// taking its content and its errors; the reader's error count. xerces-c's
// out-of-memory becomes std::bad_alloc, its other exceptions SaxFailure of
// `file`; what the handler throws passes through.
inline int ParseWithSaxReader(xercesc::DefaultHandler& handler, const xercesc::InputSource& source,
                              const char* file) {
  std::unique_ptr<xercesc::SAX2XMLReader> reader(
      new EntityBoundedReader<xercesc::SAX2XMLReaderImpl>(
          xercesc::XMLPlatformUtils::fgMemoryManager));
  xercesc::SecurityManager security;
  ConfigureSaxReader(*reader, security);
  reader->setContentHandler(&handler);
  reader->setErrorHandler(&handler);
  try {
    reader->parse(source);
  } catch (const xercesc::OutOfMemoryException&) {
    throw std::bad_alloc();
  } catch (const xercesc::SAXException& e) {
    throw SaxFailure(e.getMessage(), file, __LINE__);
  } catch (const xercesc::XMLException& e) {
    throw SaxFailure(e.getMessage(), file, __LINE__);
  }
  return static_cast<int>(reader->getErrorCount());
}

// True when the reader's `name` equals `ascii` once ASCII letters are folded;
// a unit beyond ASCII never matches.
inline bool SameSaxName(const XMLCh* name, const char* ascii) {
  const auto fold = [](char16_t c) -> char16_t {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
  };
  for (; *ascii != '\0'; ++name, ++ascii) {
    if (fold(*name) != fold(static_cast<char16_t>(*ascii))) return false;
  }
  return *name == 0;
}

// `field` becomes the text's leading decimal number when the text begins
// with an ASCII digit, and keeps its value otherwise.
inline void TakeLeadingNumber(const std::string& text, int& field) {
  if (!text.empty() && xt::StringUtil::isDigit(text[0])) field = xt::StringUtil::toInt(text);
}

// What both handlers share: the notifications they ignore do nothing, a
// warning of the reader is ignored, and an error or fatal error throws
// SaxFailure of `file`, which stops the parse.
class SaxHandlerBase : public xercesc::DefaultHandler {
 public:
  explicit SaxHandlerBase(const char* file) : file_(file) {}

  void startDocument() override {}
  void endDocument() override {}
  void ignorableWhitespace(const XMLCh* const, const XMLSize_t) override {}
  void processingInstruction(const XMLCh* const, const XMLCh* const) override {}
  void warning(const xercesc::SAXParseException&) override {}
  void error(const xercesc::SAXParseException& exc) override {
    throw SaxFailure(exc.getMessage(), file_, __LINE__);
  }
  void fatalError(const xercesc::SAXParseException& exc) override {
    throw SaxFailure(exc.getMessage(), file_, __LINE__);
  }

 private:
  const char* file_;
};

// Writes 16-bit texts in one encoding, markup characters as they are, a
// character the encoding cannot hold as the transcoder's replacement.
class SaxTextFormatter {
 public:
  explicit SaxTextFormatter(const std::string& encoding)
      : target_(1023),
        formatter_(encoding.c_str(), &target_, xercesc::XMLFormatter::NoEscapes,
                   xercesc::XMLFormatter::UnRep_Replace) {
    // Encodings that write ASCII as it is let ASCII texts skip the formatter,
    // which is most of what feeds and configurations hold.
    std::u16string probe = u"\t\n\r";
    std::string expected = "\t\n\r";
    for (char c = 0x20; c < 0x7f; ++c) {
      probe.push_back(static_cast<char16_t>(c));
      expected.push_back(c);
    }
    std::string written;
    append(probe.data(), probe.size(), written);
    asciiAsIs_ = written == expected;
  }
  SaxTextFormatter(const SaxTextFormatter&) = delete;
  SaxTextFormatter& operator=(const SaxTextFormatter&) = delete;

  // `out` becomes the first `length` units of `text` in the encoding.
  void assign(const XMLCh* text, std::size_t length, std::string& out) {
    out.clear();
    append(text, length, out);
  }

  // The first `length` units of `text`, in the encoding, are appended to
  // `out`; `text` must not end inside a surrogate pair.
  void append(const XMLCh* text, std::size_t length, std::string& out) {
    if (asciiAsIs_) {
      std::size_t ascii = 0;
      while (ascii < length && text[ascii] < 0x80) ++ascii;
      if (ascii == length) {
        const std::size_t start = out.size();
        out.resize(start + length);
        for (std::size_t i = 0; i < length; ++i) out[start + i] = static_cast<char>(text[i]);
        return;
      }
    }
    formatter_.formatBuf(text, length, xercesc::XMLFormatter::NoEscapes,
                         xercesc::XMLFormatter::UnRep_Replace);
    out.append(reinterpret_cast<const char*>(target_.getRawBuffer()), target_.getLen());
    target_.reset();
  }

 private:
  xercesc::MemBufFormatTarget target_;
  xercesc::XMLFormatter formatter_;
  bool asciiAsIs_ = false;
};

}  // namespace PEMB

#endif  // PEMB_NEWSPULLNODE_NPATOM_SAXTEXT_H_
