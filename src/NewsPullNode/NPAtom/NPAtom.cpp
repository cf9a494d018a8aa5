/*
 * Parses feed-reader results into this NPAtom. Every constructor, the copy included, takes its own
 * xerces-c initialisation, and the destructor gives it back. Both parse calls end in a
 * NewsPullSaxHandler that appends to m_entries.
 */
#include "src/NewsPullNode/NPAtom/NPAtom.h"

#include <cstring>
#include <new>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLException.hpp>

#include "common/CException.h"
#include "common/StringUtil.h"
#include "src/NewsPullNode/NPAtom/SaxHandler.h"
#include "src/NewsPullNode/NPAtom/SaxText.h"

namespace PEMB {

namespace {

const char kFile[] = "src/NewsPullNode/NPAtom/NPAtom";

}  // namespace

NPAtom::NPAtom() : m_encoding("utf-8") { InitialiseXerces(kFile); }

NPAtom::NPAtom(const NPAtom& other) : m_entries(other.m_entries), m_encoding(other.m_encoding) {
  InitialiseXerces(kFile);
}

// Copies the shared entry pointers and the encoding. The initialisation count is left alone,
// because each side already holds one.
NPAtom& NPAtom::operator=(const NPAtom& other) = default;

NPAtom::~NPAtom() { xercesc::XMLPlatformUtils::Terminate(); }

void NPAtom::parseFromString(const std::string& xml) {
  try {
    // strlen stops at the first zero byte, so anything after it is never read; false leaves the
    // buffer owned by xml.
    const xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(xml.c_str()),
                                            std::strlen(xml.c_str()), "XSECMem", false);
    NewsPullSaxHandler handler(*this);
    handler.parseXML(source);
  } catch (const xercesc::OutOfMemoryException&) {
    throw std::bad_alloc();
  } catch (const xercesc::XMLException& e) {
    // Faults of the reader already arrive as the handler's CException. An XMLException reaching
    // here comes from making the formatter, as for an encoding xerces-c cannot write, so it
    // carries this file's name.
    throw SaxFailure(e.getMessage(), kFile, __LINE__);
  }
}

void NPAtom::parseFromFile(const std::string& path) {
  std::string xml;
  // A missing file and an empty one both give a result of zero or less and are refused alike.
  if (xt::StringUtil::readFileToString(path, xml) <= 0) {
    throw CException(0, "Invalid input file", kFile, __LINE__);
  }
  parseFromString(xml);
}

}  // namespace PEMB
