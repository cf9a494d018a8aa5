#include "src/NewsPullNode/NPAtom/SaxHandler.h"

#include <boost/make_shared.hpp>
#include <string>
#include <xercesc/sax/InputSource.hpp>

#include "common/CException.h"
#include "src/NewsPullNode/NPAtom/SaxText.h"

namespace PEMB {

const char NewsPullSaxHandler::kHandlerFile[] = "src/NewsPullNode/NPAtom/SaxHandler";

NewsPullSaxHandler::NewsPullSaxHandler(NPAtom& result)
    : SaxHandlerBase(kHandlerFile), result_(result) {}

NewsPullSaxHandler::~NewsPullSaxHandler() = default;

int NewsPullSaxHandler::parseXML(const xercesc::InputSource& source) {
  formatter_.reset(new SaxTextFormatter(result_.m_encoding));
  return ParseWithSaxReader(*this, source, kHandlerFile);
}

void NewsPullSaxHandler::characters(const XMLCh* const chars, const XMLSize_t length) {
  text_.append(chars, length);
}

void NewsPullSaxHandler::startElement(const XMLCh* const, const XMLCh* const localName,
                                      const XMLCh* const, const xercesc::Attributes&) {
  if (++depth_ > kDepthLimit) {
    throw CException(0, "Elements nested more than " + std::to_string(kDepthLimit) + " deep",
                     kHandlerFile, __LINE__);
  }
  text_.clear();
  if (SameSaxName(localName, "entry")) {
    // Appended at once, so an entry cut off by a fault is still handed back.
    boost::shared_ptr<Entry> entry = boost::make_shared<Entry>();
    result_.m_entries.push_back(entry);
    contexts_.push_back(Context{Kind::kEntry, entry});
  } else if (SameSaxName(localName, "author")) {
    contexts_.push_back(Context{Kind::kAuthor, boost::shared_ptr<Entry>()});
  } else if (SameSaxName(localName, "contributor")) {
    contexts_.push_back(Context{Kind::kContributor, boost::shared_ptr<Entry>()});
  }
}

const std::string& NewsPullSaxHandler::currentText() {
  formatter_->assign(text_.data(), text_.size(), written_);
  return written_;
}

Entry* NewsPullSaxHandler::innermostEntry() const {
  if (contexts_.empty() || contexts_.back().kind != Kind::kEntry) return nullptr;
  return contexts_.back().entry.get();
}

void NewsPullSaxHandler::endElement(const XMLCh* const, const XMLCh* const localName,
                                    const XMLCh* const) {
  --depth_;
  const XMLCh* const name = localName;
  if (SameSaxName(name, "entry") || SameSaxName(name, "author") ||
      SameSaxName(name, "contributor")) {
    if (!contexts_.empty()) contexts_.pop_back();
    return;
  }
  if (SameSaxName(name, "name")) {
    const std::size_t depth = contexts_.size();
    if (depth < 2 || text_.empty() || contexts_[depth - 2].kind != Kind::kEntry) return;
    Entry& entry = *contexts_[depth - 2].entry;
    switch (contexts_.back().kind) {
      case Kind::kAuthor:
        entry.authors.push_back(currentText());
        break;
      case Kind::kContributor:
        entry.contributors.push_back(currentText());
        break;
      case Kind::kEntry:
        break;
    }
    return;
  }
  Entry* const entry = innermostEntry();
  if (entry == nullptr) return;
  if (SameSaxName(name, "title")) {
    entry->title = currentText();
  } else if (SameSaxName(name, "summary")) {
    entry->summary = currentText();
  } else if (SameSaxName(name, "content")) {
    entry->content = currentText();
  } else if (SameSaxName(name, "published")) {
    entry->published = currentText();
  } else if (SameSaxName(name, "updated")) {
    entry->updated = currentText();
  } else if (SameSaxName(name, "problem_msg")) {
    entry->problem_msg = currentText();
  } else if (SameSaxName(name, "problem_type")) {
    TakeLeadingNumber(currentText(), entry->problem_type);
  }
}

}  // namespace PEMB
