/*
 * Builds the file-viewer node's HTML page from the run's input records and holds the peer's state
 * between host calls. configure must succeed first: it resolves the "doc_field" setting to a field
 * position in the input data model and keeps it. beginExecution then takes the output path and a
 * record helper and calls buildDocument, which streams the page through PageFile: a heading, one
 * entry per non-null value, then the closing markup. The atomic cancel flag is the only state
 * another thread touches, and endExecution or the destructor releases the record helper.
 */
#include "nodes/DocPeek/DocPeekPeer.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "nodes/DocPeek/DocPeekModule.h"
#include "nodes/helper/HostVocabulary.h"
#include "nodes/helper/NodeConventions.h"

namespace PEMB {

namespace {

using MorvextCppHelper::DataHelper;
using MorvextCppHelper::FirstChild;
using MorvextCppHelper::ReadNodeText;
using MorvextCppHelper::Refuse;
using MorvextCppHelper::XMLDocument;
using MorvextCppHelper::XMLElement;
using MorvextCppHelper::XMLElementIterator;
namespace Elements = MorvextCppHelper::XMLElements;
namespace Attributes = MorvextCppHelper::XMLAttributes;
namespace Entities = MorvextCppHelper::XMLEntities;

// The file-space entry the page goes to.
const char kPageEntry[] = "htmloutput";

// Closes the <p> and <font> that PageHeading leaves open for the entries.
const char kPageEnd[] = "\n</font></p></body></html>";

// The text as HTML text (and attribute value) content.
std::string EscapeHtml(const std::string& text) {
  std::string escaped;
  // Only a lower bound: each escaped character grows by up to five bytes.
  escaped.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

// Every byte but the unreserved ones of an address and "/" as %XX.
std::string PercentEncode(const std::string& bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(bytes.size());
  for (const char c : bytes) {
    const unsigned char b = static_cast<unsigned char>(c);
    // Kept bytes need no HTML escaping later, so PageEntry can put the target inside a quoted
    // attribute as it stands.
    if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' ||
        b == '.' || b == '_' || b == '~' || b == '/') {
      encoded += c;
    } else {
      encoded += '%';
      // High nibble, then low: a space (0x20) becomes "%20", and byte 0xC3 becomes "%C3".
      encoded += kHex[b >> 4];
      encoded += kHex[b & 0xF];
    }
  }
  return encoded;
}

// The process's working directory; false when it cannot be read (removed,
// or not searchable).
bool WorkingDirectory(std::string& directory) {
  std::vector<char> buffer(256);
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
      directory = buffer.data();
      return true;
    }
    // Any error but a too-small buffer ends the attempt; otherwise the buffer grows 256, 512, 1024
    // and so on until the path fits.
    if (errno != ERANGE) return false;
    buffer.resize(buffer.size() * 2);
  }
}

// The page's first piece and its heading under `title`, up to where the
// list begins.
std::string PageHeading(const std::string& title) {
  const std::string text = EscapeHtml(title);
  // The heading ends inside an open <p><font>, which the entries and then kPageEnd complete.
  return "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">\n"
         "<html><head><meta http-equiv=content-type content=\"text/html; charset=UTF-8\"><title>" +
         text +
         "</title></head><body bgcolor=\"#ffffff\"><table border=0><tr><td><b>"
         "<font face=Arial size=4>" +
         text + "</font></b></td></tr></table><p><font face=Arial size=2>";
}

// Only the displayed value is escaped here; the caller passes a target that is already
// percent-encoded.
std::string PageEntry(unsigned long number, const std::string& value, const std::string& target) {
  return "\n" + std::to_string(number) + " - <b><a href=\"" + target + "\">" + EscapeHtml(value) +
         "</a></b><br>&nbsp;<br>";
}

// The page file: every failure of writing, flushing or closing is seen.
class PageFile {
 public:
  PageFile() = default;
  // Covers early returns from buildDocument; there a close failure is not reported.
  ~PageFile() {
    if (file_ != nullptr) std::fclose(file_);
  }
  PageFile(const PageFile&) = delete;
  PageFile& operator=(const PageFile&) = delete;

  // Creates or empties the file.
  bool open(const std::string& path) {
    file_ = std::fopen(path.c_str(), "wb");
    return file_ != nullptr;
  }
  bool write(const std::string& text) {
    // Needs a file that open succeeded on; a short count is reported as failure.
    return std::fwrite(text.data(), 1, text.size(), file_) == text.size();
  }
  // A full device shows only when the buffered text is flushed.
  bool close() {
    const bool flushed = std::fflush(file_) == 0;
    // Both steps always run, and file_ is cleared so the destructor does not close the file a
    // second time.
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    return flushed && closed;
  }

 private:
  std::FILE* file_ = nullptr;
};

}  // namespace

CDocPeekPeer::CDocPeekPeer(MORVEXTNode* node, MORVEXTHost* host, int /*peerKind*/)
    : node_(node), hostHelper_(MorvextCppHelper::HostHelper::create(host)) {
  // The entry point's CreatePeer turns this exception into a result, so no half-made peer reaches
  // the host.
  if (node_ == nullptr || hostHelper_ == nullptr) {
    throw MorvextCppHelper::XMLException("no host table");
  }
}

// The host may destroy a peer whose run it never ended.
CDocPeekPeer::~CDocPeekPeer() { delete data_; }

void CDocPeekPeer::setDataHelper(DataHelper* data) {
  // Without this guard, passing the held helper again would delete it and keep a dangling pointer.
  if (data == data_) return;
  delete data_;
  data_ = data;
}

// ---------------------------------------------------------------- configure

int CDocPeekPeer::FindDocField(const XMLDocument& model, const std::string& name, int& index,
                               int* errorDetail) {
  const XMLElement fields = FirstChild(model, Elements::Fields);
  if (!fields.isValid()) return Refuse(errorDetail, MORVEXT_BAD_ARGUMENT);
  index = -1;
  int position = 0;
  // The increment also runs after each continue, so position counts every Field element, skipped
  // ones included, and matches the field numbers the record helper uses.
  for (XMLElementIterator it = fields.getElements(Elements::Field); it.hasMore(); ++position) {
    const XMLElement field = it.next();
    if (!field.hasAttribute(Attributes::Name) || !field.hasAttribute(Attributes::Storage) ||
        !field.hasAttribute(Attributes::Type) || !field.hasAttribute(Attributes::Direction)) {
      continue;
    }
    if (field.getAttribute(Attributes::Name) != name) continue;
    // A same-named field with non-string storage refuses at once, even if a later one would
    // qualify.
    if (field.getAttribute(Attributes::Storage) != Entities::String) {
      return Refuse(errorDetail, MORVEXT_BAD_ARGUMENT);
    }
    // A name given twice: the later field counts.
    index = position;
  }
  return index >= 0 ? MORVEXT_OK : Refuse(errorDetail, MORVEXT_BAD_ARGUMENT);
}

int CDocPeekPeer::configure(int* errorDetail) {
  if (!hostHelper_->getHostInformation(errorDetail).isValid()) return MORVEXT_NOT_READY;

  std::string text;
  // The same buffer takes both reads; each document is built from it before the next read replaces
  // it.
  int result = ReadNodeText(node_, &MORVEXTNode::getParameters, errorDetail, text);
  if (result != MORVEXT_OK) return result;
  const XMLDocument parameters = hostHelper_->createFromContents(text);

  result = ReadNodeText(node_, &MORVEXTNode::getInputDataModel, errorDetail, text);
  if (result != MORVEXT_OK) return result;
  const XMLDocument model = hostHelper_->createFromContents(text);

  CParamHelper settings;
  XMLElementIterator elements = parameters.getElements(Elements::Parameter);
  const int parsed = settings.parseParameters(elements);
  // The nonzero result of parseParameters is passed to Refuse as the code.
  if (parsed != 0) return Refuse(errorDetail, parsed);
  if (settings.getDocField().empty()) return Refuse(errorDetail, MORVEXT_BAD_ARGUMENT);

  int index = -1;
  result = FindDocField(model, settings.getDocField(), index, errorDetail);
  if (result != MORVEXT_OK) return result;

  // Nothing is assigned until every check has passed, so a failed configure keeps the previous
  // settings and field in force.
  requirements_ = hostHelper_->createNew(Elements::ExecutionRequirements);
  settings_ = settings;
  docFieldName_ = settings.getDocField();
  docFieldIndex_ = index;
  return MORVEXT_OK;
}

int CDocPeekPeer::getExecutionRequirements(char* buffer, unsigned long size, unsigned long* needed,
                                           int* /*errorDetail*/) {
  if (!requirements_.isValid()) return MORVEXT_NOT_READY;
  return MorvextCppHelper::WriteDocument(requirements_, buffer, size, needed);
}

// ---------------------------------------------------------------- the run

int CDocPeekPeer::beginExecution(MORVEXTIterator* records, MORVEXTProgress* listener,
                                 int* errorDetail) {
  // Without a field to read there is no page to write.
  if (docFieldIndex_ < 0) return MORVEXT_NOT_READY;
  std::string path;
  const int result = MorvextCppHelper::ReadFileSpacePath(node_, kPageEntry, errorDetail, path);
  if (result != MORVEXT_OK) return result;

  outputPath_ = path;
  // A helper left by a run that was never ended is deleted here by setDataHelper.
  setDataHelper(new DataHelper(records, true));
  listener_ = listener;
  cancelled_ = false;
  return buildDocument();
}

int CDocPeekPeer::buildDocument() {
  // buildDocument is public, so it checks again that a run and a field exist.
  if (data_ == nullptr || docFieldIndex_ < 0) return MORVEXT_NOT_READY;
  const std::string heading = PageHeading(settings_.getTitle());
  PageFile page;
  // If open fails, write is not tried; on any early return the PageFile destructor closes the
  // file.
  if (!page.open(outputPath_) || !page.write(heading)) return MORVEXT_OUTPUT_UNAVAILABLE;

  std::string workingDirectory;  // read at the first relative value
  unsigned long number = 0;
  while (data_->nextRecord()) {
    // The record read when the cancel is seen is not listed.
    if (cancelled_) break;
    const char* value = nullptr;
    bool isNull = false;
    // The cast holds because the check above proves docFieldIndex_ is not negative.
    data_->getInputStringValue(static_cast<unsigned long>(docFieldIndex_), value, isNull);
    if (isNull) continue;
    std::string path = value;
    // An empty value counts as relative: with working directory "/home" it becomes "/home/", and
    // "a.pdf" becomes "/home/a.pdf".
    if (path.empty() || path.front() != '/') {
      if (workingDirectory.empty() && !WorkingDirectory(workingDirectory)) {
        return MORVEXT_OUTPUT_UNAVAILABLE;
      }
      // workingDirectory is not empty here; a root of "/" gets no second slash.
      path.insert(0, workingDirectory.back() == '/' ? workingDirectory : workingDirectory + "/");
    }
    // "file:////host/x" opens as a network share on some systems: the path
    // keeps one leading slash.
    const size_t name = path.find_first_not_of('/');
    // The path begins with '/' here, so name is at least 1: "///a" gives name 3, erases 2, and
    // leaves "/a"; an all-slash path keeps one slash.
    path.erase(0, (name == std::string::npos ? path.size() : name) - 1);
    // Nothing more is read once the page cannot take it.
    if (!page.write(PageEntry(++number, value, "file://" + PercentEncode(path)))) {
      return MORVEXT_OUTPUT_UNAVAILABLE;
    }
  }
  // The closing markup is written after a cancel as well, so a cut-short page is still complete
  // HTML.
  if (!page.write(kPageEnd) || !page.close()) return MORVEXT_OUTPUT_UNAVAILABLE;
  return MORVEXT_OK;
}

int CDocPeekPeer::endExecution(int* /*errorDetail*/) {
  setDataHelper(nullptr);
  return MORVEXT_OK;
}

int CDocPeekPeer::cancelExecution(int* /*errorDetail*/) {
  // Only sets the flag; the loop sees it after its next nextRecord call.
  cancel();
  return MORVEXT_OK;
}

// ---------------------------------------------------------------- not offered

int CDocPeekPeer::getDataModel(int, char*, unsigned long, unsigned long*, int*) {
  return MORVEXT_NOT_SUPPORTED;
}

int CDocPeekPeer::nextRecord(int*) { return MORVEXT_NOT_SUPPORTED; }

int CDocPeekPeer::getRecordValue(unsigned long, void**, unsigned long*, int*) {
  return MORVEXT_NOT_SUPPORTED;
}

int CDocPeekPeer::getRequiredInputFields(char*, unsigned long, unsigned long*, int*) {
  return MORVEXT_OK;
}

// ---------------------------------------------------------------- status

int CDocPeekPeer::getErrorDetail(char* buffer, unsigned long size, unsigned long* needed,
                                 int* errorDetail) {
  // A null errorDetail is treated as code 0.
  return MorvextCppHelper::WriteErrorDetail(*hostHelper_, errorDetail == nullptr ? 0 : *errorDetail,
                                            buffer, size, needed);
}

void CDocPeekPeer::sendVersionInfo() {
  MorvextCppHelper::StatusDiagnostic diagnostic;
  diagnostic.severity = Entities::Information;
  diagnostic.message = std::string("DocPeek Version: ") + CDocPeekModule::MODULE_VERSION;
  // The parameter is sent empty.
  diagnostic.parameter = std::string();
  MorvextCppHelper::ReportStatus(listener_,
                                 MorvextCppHelper::MakeStatusDetail(*hostHelper_, diagnostic));
}

}  // namespace PEMB
