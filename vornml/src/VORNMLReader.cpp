// The document's reading entry points and the view setter the reader uses.
#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <new>
#include <set>
#include <utility>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/XMLException.hpp>

#include "common/CException.h"
#include "common/ICUEncodingConv.h"
#include "common/LanguageEncoding.h"
#include "common/StringUtil.h"
#include "vornml/src/SaxHandler.h"
#include "vornml/src/VORNML.h"
#include "vornml/src/VORNMLElements.h"

namespace PEMB {

void TextModel_::setView(boost::shared_ptr<ParameterContainer_> container) {
  view = std::move(container);
  if (view) view->kind = "view";
}

namespace {

// What a parse may change in a document, saved so a failed parse leaves the
// document as it was. A parse only appends to the two lists and replaces the
// model, the score and root fields; it never edits an element it did not make.
class ParseRollback {
 public:
  explicit ParseRollback(VORNML& doc)
      : doc_(doc),
        saved_(snapshot(doc)),
        services_(doc.textServices.size()),
        typeContainers_(doc.typeContainers.size()) {}

  ~ParseRollback() {
    if (committed_) return;
    restore(doc_, saved_);
    doc_.textServices.resize(services_);
    doc_.typeContainers.resize(typeContainers_);
  }

  void commit() { committed_ = true; }

 private:
  struct Root {
    boost::shared_ptr<TextModel_> textModel;
    boost::shared_ptr<TextScore_> textScore;
    std::string copyright, applicationName, applicationVersion, createdBy, projectName,
        referenceTime, sessionId, encoding, sessionHost, sessionUser, sessionPassword;
    eLang lang, locale;
    bool debug, sslEnabled, extracted;
    int sessionPort, statusPort;
    std::set<std::string> carried;
  };

  static Root snapshot(const VORNML& d) {
    return Root{d.textModel,
                d.textScore,
                d.copyright,
                d.applicationName,
                d.applicationVersion,
                d.createdBy,
                d.projectName,
                d.referenceTime,
                d.sessionId,
                d.encoding,
                d.sessionHost,
                d.sessionUser,
                d.sessionPassword,
                d.lang,
                d.locale,
                d.debug,
                d.sslEnabled,
                d.extracted,
                d.sessionPort,
                d.statusPort,
                d.carriedRootAttributes};
  }

  // Moves only, so restoring cannot throw.
  static void restore(VORNML& d, Root& r) {
    d.textModel = std::move(r.textModel);
    d.carriedRootAttributes = std::move(r.carried);
    d.textScore = std::move(r.textScore);
    d.copyright = std::move(r.copyright);
    d.applicationName = std::move(r.applicationName);
    d.applicationVersion = std::move(r.applicationVersion);
    d.createdBy = std::move(r.createdBy);
    d.projectName = std::move(r.projectName);
    d.referenceTime = std::move(r.referenceTime);
    d.sessionId = std::move(r.sessionId);
    d.encoding = std::move(r.encoding);
    d.sessionHost = std::move(r.sessionHost);
    d.sessionUser = std::move(r.sessionUser);
    d.sessionPassword = std::move(r.sessionPassword);
    d.lang = r.lang;
    d.locale = r.locale;
    d.debug = r.debug;
    d.sslEnabled = r.sslEnabled;
    d.extracted = r.extracted;
    d.sessionPort = r.sessionPort;
    d.statusPort = r.statusPort;
  }

  VORNML& doc_;
  Root saved_;
  std::size_t services_;
  std::size_t typeContainers_;
  bool committed_ = false;
};

}  // namespace

void VORNML::parseFromString(const std::string& text, int encodingId) {
  std::string name = getEncodingNameFromId(encodingId);
  if (encodingId == 238) {
    const std::string internal = ICUEncodingConv::getDefaultInternalEncoding();
    if (!internal.empty()) name = internal;
  }

  ParseRollback rollback(*this);
  encoding = name;
  try {
    SaxHandler handler(this);
    // The text ends at its first zero byte; the buffer stays ours.
    const xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(text.c_str()),
                                            std::strlen(text.c_str()), "XSECMem", false);
    handler.parseXML(source);
  } catch (const xercesc::OutOfMemoryException&) {
    throw std::bad_alloc();
  } catch (const xercesc::XMLException& e) {
    throw CException(104, xt::StringUtil::to_string(e.getMessage()), "src/VORNML", 198);
  }
  rollback.commit();
  dropIndexes();
}

void VORNML::parseFromFile(const std::string& path, int encodingId) {
  // Only a regular file: a directory or a pipe would make the read fail
  // badly or block.
  struct stat info;
  std::string content;
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
      xt::StringUtil::readFileToString(path, content) <= 0) {
    throw CException(105, "The text-model file cannot be read or is empty: " + path, "src/VORNML",
                     217);
  }
  parseFromString(content, encodingId);
}

}  // namespace PEMB
