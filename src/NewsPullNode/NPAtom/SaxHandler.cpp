/*
 * Fills an NPAtom from SAX events, writing each text into the output encoding once. characters
 * gathers raw 16-bit text. An end tag of a field formats only the part not yet written and notes
 * in takings_ how many bytes of written_ that field takes. settle copies those bytes into the
 * fields when the next start tag clears the text, or when parseXML ends. contexts_ tracks the open
 * entry, author and contributor elements, so names and fields reach the right entry.
 */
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
  // One formatter per parse, in the result's encoding. Its constructor's XMLException for an
  // unknown encoding leaves parseXML before any reading starts.
  formatter_.reset(new SaxTextFormatter(result_.m_encoding));
  int errors = 0;
  try {
    errors = ParseWithSaxReader(*this, source, kHandlerFile);
  } catch (...) {
    // The entries cut off by a fault keep the fields read before it.
    settle();
    throw;
  }
  settle();
  return errors;
}

void NewsPullSaxHandler::characters(const XMLCh* const chars, const XMLSize_t length) {
  text_.append(chars, length);
}

void NewsPullSaxHandler::startElement(const XMLCh* const, const XMLCh* const localName,
                                      const XMLCh* const, const xercesc::Attributes&) {
  // The depth is counted before anything else, so element 1001 of a nest fails before it is
  // stacked or its entry is made.
  if (++depth_ > kDepthLimit) {
    throw CException(0, "Elements nested more than " + std::to_string(kDepthLimit) + " deep",
                     kHandlerFile, __LINE__);
  }
  // The noted fields hold only lengths into written_, so they must be filled before text_ and
  // written_ are emptied below.
  settle();
  text_.clear();
  textWritten_ = 0;
  written_.clear();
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

Entry* NewsPullSaxHandler::innermostEntry() const {
  if (contexts_.empty() || contexts_.back().kind != Kind::kEntry) return nullptr;
  return contexts_.back().entry.get();
}

void NewsPullSaxHandler::take(Entry& entry, std::string* text, int* number) {
  // Notes made for another entry are settled first, so takings_ only ever points into one entry.
  if (&entry != takingEntry_) {
    settle();
    takingEntry_ = &entry;
  }
  // Only the units added since the last field's end tag are formatted. In
  // <title><title>abc</title></title> the inner end tag writes 3 bytes, and the outer one writes
  // none and keeps length 3.
  formatter_->append(text_.data() + textWritten_, text_.size() - textWritten_, written_);
  textWritten_ = text_.size();
  for (Taking& noted : takings_) {
    // A field already noted just takes the longer prefix; no second note is added.
    if (noted.text == text && noted.number == number) {
      noted.length = written_.size();
      return;
    }
  }
  takings_.push_back(Taking{text, number, written_.size()});
}

bool NewsPullSaxHandler::taking(const std::string* text) const {
  for (const Taking& noted : takings_) {
    if (noted.text == text) return true;
  }
  return false;
}

void NewsPullSaxHandler::settle() {
  for (const Taking& noted : takings_) {
    if (noted.text != nullptr) {
      noted.text->assign(written_, 0, noted.length);
    } else {
      // problem_type reads the leading number of its prefix. A text with no leading digit leaves
      // the earlier value.
      TakeLeadingNumber(written_.substr(0, noted.length), *noted.number);
    }
  }
  takings_.clear();
  takingEntry_ = nullptr;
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
    // A name counts only with text, and only inside an author or contributor whose parent context
    // is an entry. In contributor>author>name the parent is a contributor, so the name is skipped.
    if (depth < 2 || text_.empty() || contexts_[depth - 2].kind != Kind::kEntry) return;
    Entry& entry = *contexts_[depth - 2].entry;
    const Kind kind = contexts_.back().kind;
    if (kind == Kind::kEntry) return;
    std::vector<std::string>& names = kind == Kind::kAuthor ? entry.authors : entry.contributors;
    // Only the last name can be taking the text; a new one goes after it.
    if (takingEntry_ != &entry || names.empty() || !taking(&names.back())) names.emplace_back();
    // In <name><name>n</name></name> the inner end tag adds a name. The outer one finds that name
    // still taking and reuses it, giving one name.
    take(entry, &names.back(), nullptr);
    return;
  }
  // Other fields count only when an entry is the innermost context, so a title inside an author is
  // ignored.
  Entry* const entry = innermostEntry();
  if (entry == nullptr) return;
  if (SameSaxName(name, "title")) {
    take(*entry, &entry->title, nullptr);
  } else if (SameSaxName(name, "summary")) {
    take(*entry, &entry->summary, nullptr);
  } else if (SameSaxName(name, "content")) {
    take(*entry, &entry->content, nullptr);
  } else if (SameSaxName(name, "published")) {
    take(*entry, &entry->published, nullptr);
  } else if (SameSaxName(name, "updated")) {
    take(*entry, &entry->updated, nullptr);
  } else if (SameSaxName(name, "problem_msg")) {
    take(*entry, &entry->problem_msg, nullptr);
  } else if (SameSaxName(name, "problem_type")) {
    // A null text marks a number field for settle.
    take(*entry, nullptr, &entry->problem_type);
  }
}

}  // namespace PEMB
