// The text-model writer: every element's toXML and the document's entry
// points. The layout (attribute order, what is left out at its default) is
// the format's own and must not change.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <typeinfo>
#include <vector>

#include "common/CException.h"
#include "common/LanguageEncoding.h"
#include "common/Prefetch.h"
#include "common/StringUtil.h"
#include "vornml/src/VORNML.h"
#include "vornml/src/VORNMLElements.h"
#include "vornml/src/VORNMLOutput.h"
#include "vornml/src/VORNMLUtil.h"

namespace PEMB {

namespace {

// One element being written: its start tag, attributes and end. Its bytes
// stay in the output until the outermost element closes (or the buffer is
// large), so a write does not pass every fragment through the stream.
class Tag {
 public:
  // For a null output, printStartElement is called only to raise error 106, so the constructor
  // goes no further. name_ keeps the pointer without copying it, so the name must outlive the tag;
  // every caller passes a literal.
  Tag(std::ostream& out, void* output, const char* name) : out_(out), name_(name) {
    // Null output: the print helper throws the writer's error.
    if (output == nullptr) VORNMLUtil::printStartElement(name, out, output);
    o_ = static_cast<VORNMLOutput*>(output);
    o_->openElement();  // NOLINT(clang-analyzer-core.CallAndMessage): null refused above
    fragment("<", "");
  }
  // open_ is still set only when neither end nor closeEmpty ran, which means an exception is
  // unwinding. Closing here keeps the output's nesting balanced, and the result is ignored so
  // nothing more is written to the stream.
  ~Tag() {
    if (open_) o_->closeElement();  // left by an exception
  }
  Tag(const Tag&) = delete;
  Tag& operator=(const Tag&) = delete;

  // Left out when empty.
  void text(const char* name, const std::string& value) {
    o_->AVP(name, std::strlen(name), value.data(), value.size(), false);
  }
  // Written even when empty.
  void forcedText(const char* name, const std::string& value) {
    o_->AVP(name, std::strlen(name), value.data(), value.size(), true);
  }
  void number(const char* name, int value) {
    char digits[16];
    // Sixteen bytes hold any int's eleven characters, such as "-2147483648", so to_chars cannot
    // run short here.
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    o_->AVP(name, std::strlen(name), digits, static_cast<std::size_t>(end - digits), false);
  }
  // "1" or "0"; callers leave out the default.
  void flag(const char* name, bool value) {
    o_->AVP(name, std::strlen(name), value ? "1" : "0", 1, false);
  }
  void id(const char* name, const char* prefix, int value) {
    char identifier[48];
    const std::size_t length = std::strlen(prefix);
    // The prefix and up to sixteen digit characters must fit in the 48-byte buffer. A longer
    // prefix falls back to the string path. Either way "clr" with -12 writes "clr-12".
    if (length + 16 > sizeof identifier) {
      std::string text;
      VORNMLUtil::setIDToString(prefix, value, text);
      this->text(name, text);
      return;
    }
    std::memcpy(identifier, prefix, length);
    const auto end = std::to_chars(identifier + length, identifier + sizeof identifier, value).ptr;
    o_->AVP(name, std::strlen(name), identifier, static_cast<std::size_t>(end - identifier), false);
  }
  // One blank between items; plain numbers when `prefix` is empty.
  void tuple(const char* name, const char* prefix, const std::vector<int>& values) {
    // An empty list joins to an empty text, which text() leaves out, so no attribute is written.
    // For {3, 7} with prefix "t" the value is "t3 t7".
    std::string joined;
    char digits[16];
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (i > 0) joined += ' ';
      joined += prefix;
      joined.append(digits, std::to_chars(digits, digits + sizeof digits, values[i]).ptr);
    }
    text(name, joined);
  }
  // If LanguageIDToStr gives an empty text, the attribute is left out like any other empty text.
  void language(const char* name, eLang value) { text(name, LanguageIDToStr(value)); }

  // ">" and a line feed: children follow.
  void open() { o_->S(">\n", 2); }
  // Exactly one of end and closeEmpty must run, once. Both clear open_ through close, which stops
  // the destructor from closing again.
  void end() {
    fragment("</", ">\n");
    close();
  }
  void closeEmpty() {
    o_->S("/>\n", 3);
    close();
  }

  std::ostream& out() { return out_; }
  void* output() { return o_; }

 private:
  // `before`, the name and `after` as one fragment of the output.
  void fragment(const char* before, const char* after) {
    // Names that fit build the fragment in a 64-byte stack buffer with no terminator, and the
    // length is passed explicitly. Anything longer goes through a std::string.
    char text[64];
    const std::size_t b = std::strlen(before), n = std::strlen(name_), a = std::strlen(after);
    if (b + n + a > sizeof text) {
      const std::string whole = std::string(before) + name_ + after;
      o_->S(whole.data(), whole.size());
      return;
    }
    std::memcpy(text, before, b);
    std::memcpy(text + b, name_, n);
    std::memcpy(text + b + n, after, a);
    o_->S(text, b + n + a);
  }
  void close() {
    // Cleared before the write, so a stream that throws does not lead the destructor to close the
    // element a second time.
    open_ = false;
    // Only when closeElement returns true is the buffered text written to the stream, in one call,
    // and then reset.
    if (o_->closeElement()) {
      out_.write(o_->getBuffer(), static_cast<std::streamsize>(o_->getBufferLength()));
      o_->resetBuffer();
    }
  }

  std::ostream& out_;
  VORNMLOutput* o_;
  const char* name_;
  bool open_ = true;
};

template <typename T>
void writeAll(const std::vector<boost::shared_ptr<T>>& items, std::ostream& out, void* output) {
  // Null entries are skipped, and the rest keep their list order.
  for (const auto& item : items) {
    if (item) item->toXML(out, output);
  }
}

template <typename T>
void writeAs(Object_* object, std::ostream& out, void* output) {
  // The object type alone does not prove the class (a local reference carries
  // the type of what it names).
  // The exact class is the common case and needs no search of the bases.
  if (typeid(*object) == typeid(T)) {
    static_cast<T*>(object)->toXML(out, output);
  } else if (T* element = dynamic_cast<T*>(object)) {
    element->toXML(out, output);
  }
}

// An element of a lexGroup: only the six kinds a group can hold are written.
void writeGroupElement(RefObject_* element, std::ostream& out, void* output) {
  // Any other type, such as OBJECT_TYPE, is skipped silently.
  switch (element->type) {
    case OBJECT_TERM:
      writeAs<Term_>(element, out, output);
      break;
    case OBJECT_CONCEPT:
      writeAs<Concept_>(element, out, output);
      break;
    case OBJECT_CONCEPT_VECTOR:
      writeAs<ConceptVector_>(element, out, output);
      break;
    case OBJECT_TERM_VECTOR:
      writeAs<TermVector_>(element, out, output);
      break;
    case OBJECT_CLUSTER:
      writeAs<Cluster_>(element, out, output);
      break;
    case OBJECT_CATEGORY:
      writeAs<Category_>(element, out, output);
      break;
    default:
      break;
  }
}

void writeValues(const std::vector<std::string>& values, std::ostream& out, void* output) {
  for (const std::string& value : values) {
    Tag val(out, output, "val");
    // v is forced, so an empty value still writes v="".
    val.forcedText("v", value);
    val.closeEmpty();
  }
}

// "<name>", a line feed, the escaped text and "</name>"; nothing when empty.
void writeCharacterData(const char* name, const std::string& text, std::ostream& out,
                        void* output) {
  // Returning before the tag is built means an empty text writes no element at all.
  if (text.empty()) return;
  Tag tag(out, output, name);
  tag.open();
  VORNMLOutput* o = static_cast<VORNMLOutput*>(output);  // not null: the tag was written
  o->E(text);
  tag.end();
}

// Writes `text` into the file at `path` so that the file is either the old
// one or the complete new one: a temporary file beside it is renamed over it.
void replaceFile(const std::string& path, const std::string& text) {
  // Shared by every thread of the process and combined with the process id, so concurrent writers
  // of one path get distinct temporary names. The `& INT_MAX` keeps the int passed to itos
  // non-negative.
  static std::atomic<unsigned> counter(0);

  // Always throws CException 106, so a call to fail never returns.
  auto fail = [&path](const char* what, int error) {
    throw CException(
        106,
        "Cannot write the text-model file \"" + path + "\": " + what + ": " + std::strerror(error),
        "src/VORNMLWriter", __LINE__);
  };

  // Write through a symbolic link, as opening the path would.
  std::string destination = path;
  struct stat linkInfo;
  // A rename onto the link would replace the link itself, so the target is resolved first. If
  // realpath fails, for example on a dangling link, the path itself is replaced.
  if (::lstat(path.c_str(), &linkInfo) == 0 && S_ISLNK(linkInfo.st_mode)) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved != nullptr) {
      destination = resolved;
      std::free(resolved);
    }
  }

  std::string temporary;
  int fd = -1;
  // O_EXCL never reuses an existing file. Only EEXIST moves on to the next name, for up to 100
  // names such as "model.xml.tmp4211_0"; any other error stops at once.
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = destination + ".tmp" + xt::StringUtil::itos(static_cast<int>(::getpid())) + "_" +
                xt::StringUtil::itos(static_cast<int>(counter++ & INT_MAX));
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) fail("cannot create a temporary file", errno);

  // errno is saved first because close and unlink may change it. The temporary file is then
  // removed before the error is thrown.
  auto abandon = [&](const char* what) {
    const int error = errno;
    if (fd >= 0) ::close(fd);
    ::unlink(temporary.c_str());
    fail(what, error);
  };

  // The new file keeps the mode of the one it replaces.
  struct stat info;
  // Only the permission bits are copied. When the destination does not exist yet, the file keeps
  // the 0666 it was created with, less the umask.
  if (::stat(destination.c_str(), &info) == 0 && ::fchmod(fd, info.st_mode & 07777) != 0) {
    abandon("cannot keep the file mode");
  }

  const char* data = text.data();
  std::size_t left = text.size();
  // Loops over short writes and retries on EINTR until every byte is written.
  while (left > 0) {
    const ssize_t written = ::write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      abandon("cannot write");
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  // The data reaches the disk before the name points at it, so after the rename the path never
  // shows a partly written file.
  if (::fsync(fd) != 0) abandon("cannot flush");
  const int closed = ::close(fd);
  // Reset before the close result is checked, so abandon does not close the descriptor a second
  // time.
  fd = -1;
  if (closed != 0) abandon("cannot close");
  // The temporary file sits in the destination's directory, so the rename stays within one file
  // system and replaces the old file in one step.
  if (::rename(temporary.c_str(), destination.c_str()) != 0) abandon("cannot replace");
}

// Writes `root` and what it holds through `children`: descriptor containers,
// a taxonomy or groups may nest deeper than a thread's stack would allow a
// call per level, so the nested elements of `root`'s own class are written
// with a stack of open tags. `start(element)` opens the tag of one element
// and writes what comes before its children; `descend(child)` returns a
// child to open in turn, or writes the child itself and returns null.
template <class T, class Child, class Start, class Descend>
void writeNested(T& root, std::vector<boost::shared_ptr<Child>> T::*children, Start start,
                 Descend descend) {
  struct Open {
    T* element;
    std::unique_ptr<Tag> tag;
    // The index of the next child of `element` to visit; it persists while deeper elements are
    // written.
    std::size_t next;  // child
  };
  std::vector<Open> open;
  // The root's tag stays on the stack until all its children are done, so end tags come out
  // innermost first.
  open.push_back(Open{&root, start(root), 0});
  while (!open.empty()) {
    // `top` must not be used after a push_back in the same round, because the vector may move its
    // elements.
    Open& top = open.back();
    const std::vector<boost::shared_ptr<Child>>& list = top.element->*children;
    // All children are done: the element's end tag is written and the walk resumes in its parent.
    if (top.next == list.size()) {
      top.tag->end();
      open.pop_back();
      continue;
    }
    // `next` advances before any push, so when the child's subtree is finished the parent
    // continues with the following child.
    Child* child = list[top.next++].get();
    if (child == nullptr) continue;
    // A null result means the child wrote itself or was not written, so the same element
    // continues.
    if (T* nested = descend(child)) open.push_back(Open{nested, start(*nested), 0});
  }
}

// The `descend` of elements nested in their own class: one of a class of its
// own writes itself.
template <class T>
T* sameClassOrWritten(T* nested, std::ostream& out, void* output) {
  // Only the exact class continues on the explicit stack. A subclass writes itself through its own
  // toXML, one call deep.
  if (typeid(*nested) == typeid(T)) return nested;
  nested->toXML(out, output);
  return nullptr;
}

}  // namespace

// ---------------------------------------------------------------- terms and types

void Term_::toXML(std::ostream& out, void* output) {
  Tag tag(out, output, "tm");
  // Defaults are left out: id -1, occ and nbD 1, inf -1, and no anchor.
  if (id != -1) tag.id("id", "t", id);
  tag.text("f", form);
  if (kwa != ANCHOR_NONE) tag.text("kwa", VORNMLUtil::typeAnchorToStr(kwa));
  if (inf != -1) tag.number("inf", inf);
  if (leadTermId != -1) tag.id("l", "t", leadTermId);
  tag.text("poses", poses);
  if (occ != 1) tag.number("occ", occ);
  if (nbD != 1) tag.number("nbD", nbD);
  // The global counts are written only for a term with no lead term, and only when either the
  // global or the local count differs from 1. With occ 3 and gOcc 1, gOcc="1" is still written;
  // with both 1, neither is.
  if (leadTermId == -1) {
    if (gOcc != 1 || occ != 1) tag.number("gOcc", gOcc);
    if (gNbD != 1 || nbD != 1) tag.number("gNbD", gNbD);
  }
  if (sn != 1) tag.number("sn", sn);
  // Flags are written only away from their defaults: used false, idx true and xtr true.
  if (used) tag.flag("used", true);
  if (!idx) tag.flag("idx", false);
  if (!xtr) tag.flag("xtr", false);
  tag.closeEmpty();
}

void Concept_::toXML(std::ostream& out, void* output) {
  Tag tag(out, output, "ct");
  if (id != -1) tag.id("id", "c", id);
  tag.text("name", name);
  tag.tuple("ts", "t", termIds);
  // An empty prefix writes the numbers bare, such as "2 5".
  tag.tuple("sns", "", sns);
  if (occ != 1) tag.number("occ", occ);
  if (nbD != 1) tag.number("nbD", nbD);
  tag.closeEmpty();
}

void Type_::toXML(std::ostream& out, void* output) {
  Tag tag(out, output, "type");
  if (id != -1) tag.id("id", "y", id);
  tag.text("code", code);
  tag.text("color", color);
  tag.text("name", name);
  if (kwa != ANCHOR_NONE) tag.text("kwa", VORNMLUtil::typeAnchorToStr(kwa));
  if (inf != -1) tag.number("inf", inf);
  tag.text("poses", poses);
  if (occ != 1) tag.number("occ", occ);
  if (nbD != 1) tag.number("nbD", nbD);
  if (used) tag.flag("used", true);
  if (!xtr) tag.flag("xtr", false);
  tag.closeEmpty();
}

void TypeContainer_::toXML(std::ostream& out, void* output) {
  Tag tag(out, output, "types");
  if (userDefined) tag.flag("userDefined", true);
  tag.text("role", role);
  if (lang != LANG_ENGLISH) tag.language("lang", lang);
  tag.open();
  writeAll(types, out, output);
  tag.end();
}

void TermVector_::toXML(std::ostream& out, void* output) {
  // The unset arity is filled in from the term count, capped at SHRT_MAX, and kept on the object.
  // Three terms write arity="3"; an empty list leaves it at 0, and the attribute is left out.
  if (arity == 0) {
    arity = static_cast<short>(
        termIds.size() > static_cast<std::size_t>(SHRT_MAX) ? SHRT_MAX : termIds.size());
  }
  Tag tag(out, output, "tv");
  if (id != -1) tag.id("id", "r", id);
  tag.tuple("ts", "t", termIds);
  if (value != 0) tag.number("value", value);
  if (arity > 0) tag.number("arity", arity);
  if (occ != 1) tag.number("occ", occ);
  if (nbD != 1) tag.number("nbD", nbD);
  if (used) tag.flag("used", true);
  tag.closeEmpty();
}

void ConceptVector_::toXML(std::ostream& out, void* output) {
  Tag tag(out, output, "cv");
  if (id != -1) tag.id("id", "cv", id);
  tag.tuple("cs", "c", conceptIds);
  if (value != 0) tag.number("value", value);
  // The default arity is 2. occ and nbD appear only from 2 up, so 0, 1 and negative counts are all
  // left out.
  if (arity != 2) tag.number("arity", arity);
  if (occ >= 2) tag.number("occ", occ);
  if (nbD >= 2) tag.number("nbD", nbD);
  tag.closeEmpty();
}

void Cluster_::toXML(std::ostream& out, void* output) {
  Tag tag(out, output, "cluster");
  if (id != -1) tag.id("id", "clr", id);
  tag.text("name", name);
  if (threshold != -1) tag.number("threshold", threshold);
  if (saturated) tag.flag("saturated", true);
  // The cluster is always written with an open and an end tag, even when both groups are null.
  tag.open();
  if (firstGroup) firstGroup->toXML(out, output);
  if (secondGroup) secondGroup->toXML(out, output);
  tag.end();
}

// ---------------------------------------------------------------- categories

void Descriptor_::toXML(std::ostream& out, void* output) {
  const char* element = nullptr;
  const char* refName = nullptr;
  const char* prefix = nullptr;
  // The kind picks the element name, the reference attribute and the id prefix. A string
  // descriptor has no reference, and a cluster refers through "l" with prefix "clr", so refId 5
  // writes l="clr5".
  switch (kind) {
    case OBJECT_TERM:
      element = "td";
      refName = "t";
      prefix = "t";
      break;
    case OBJECT_CONCEPT:
      element = "cd";
      refName = "c";
      prefix = "c";
      break;
    case OBJECT_TYPE:
      element = "yd";
      refName = "y";
      prefix = "y";
      break;
    case OBJECT_STRING:
      element = "sd";
      break;
    case OBJECT_CLUSTER:
      element = "ld";
      refName = "l";
      prefix = "clr";
      break;
    default:
      return;  // no element names this kind
  }
  Tag tag(out, output, element);
  if (refName != nullptr) tag.id(refName, prefix, refId);
  if (boolStat != BOOLSTAT_NONE) tag.text("boolStat", VORNMLUtil::boolStatToStr(boolStat));
  if (occ != 1) tag.number("occ", occ);
  if (unique) tag.flag("unique", true);
  // The weight's default is 1000.
  if (weight != 1000) tag.number("w", weight);
  if (locked) tag.flag("locked", true);
  if (sel) tag.flag("sel", true);
  tag.text("s", text);
  if (aStar != WILDCARD_NONE) tag.text("aStar", VORNMLUtil::wildcardPosToStr(aStar));
  if (wStar != WILDCARD_NONE) tag.text("wStar", VORNMLUtil::wildcardPosToStr(wStar));
  tag.closeEmpty();
}

void DescriptorContainer_::toXML(std::ostream& out, void* output) {
  auto start = [&out, output](DescriptorContainer_& container) {
    std::unique_ptr<Tag> tag(new Tag(out, output, "descriptors"));
    if (container.id != -1) tag->id("id", "desc", container.id);
    tag->text("creationTime", container.creationTime);
    tag->text("modificationTime", container.modificationTime);
    // op is always written, and a BOOLOP_NONE op is written as "OR".
    tag->text("op", VORNMLUtil::boolOpToStr(container.op));
    if (container.scope != SCOPE_TU) tag->text("scope", VORNMLUtil::scopeToStr(container.scope));
    if (container.userDefined) tag->flag("userDefined", true);
    if (container.validated) tag->flag("validated", true);
    if (container.displayAsRule) tag->flag("displayAsRule", true);
    if (!container.xtr) tag->flag("xtr", false);
    if (container.nbD != 0) tag->number("nbD", container.nbD);
    tag->open();
    return tag;
  };
  // A descriptor is written in place. A container of exactly this class continues on the explicit
  // stack, while other container classes write themselves, and any other type is skipped.
  auto descend = [&out, output](Object_* child) -> DescriptorContainer_* {
    if (child->type == OBJECT_DESCRIPTOR) {
      writeAs<Descriptor_>(child, out, output);
    } else if (child->type == OBJECT_DESCRIPTOR_CONTAINER) {
      if (typeid(*child) == typeid(DescriptorContainer_)) {
        return static_cast<DescriptorContainer_*>(child);
      }
      writeAs<DescriptorContainer_>(child, out, output);  // a class of its own writes itself
    }
    return nullptr;
  };
  writeNested(*this, &DescriptorContainer_::children, start, descend);
}

void Category_::toXML(std::ostream& out, void* output) {
  auto start = [&out, output](Category_& category) {
    std::unique_ptr<Tag> tag(new Tag(out, output, "category"));
    if (category.id != -1) tag->id("id", "cat", category.id);
    tag->text("creationTime", category.creationTime);
    tag->text("modificationTime", category.modificationTime);
    tag->text("annotation", category.annotation);
    if (category.validated) tag->flag("validated", true);
    tag->text("name", category.name);
    if (category.userDefinedParent) tag->flag("userDefinedParent", true);
    if (category.sel) tag->flag("sel", true);
    tag->text("iCode", category.iCode);
    if (category.nbD != 0) tag->number("nbD", category.nbD);
    tag->text("label", category.label);
    if (category.displayLabel) tag->flag("displayLabel", true);
    tag->open();
    // The descriptors are written inside start, so in each category they come before its
    // subcategories.
    writeAll(category.descriptors, out, output);
    return tag;
  };
  writeNested(*this, &Category_::subCategories, start,
              [&out, output](Category_* sub) { return sameClassOrWritten(sub, out, output); });
}

// ---------------------------------------------------------------- settings

void Parameter_::toXML(std::ostream& out, void* output) {
  Tag tag(out, output, "param");
  tag.text("name", name);
  tag.open();
  writeValues(values, out, output);
  tag.end();
}

void ParameterContainer_::toXML(std::ostream& out, void* output) {
  // setView sets kind to "view", which selects the "view" element name; every other container is
  // written as "parameters".
  Tag tag(out, output, kind == "view" ? "view" : "parameters");
  tag.text("name", name);
  tag.open();
  writeAll(parameters, out, output);
  tag.end();
}

void lexGroup_::toXML(std::ostream& out, void* output) {
  // A count of zero or less is filled in from the element count, capped at INT_MAX, and stored
  // back. A taxonomy, matched case-sensitively, also copies it to nbRecursElements: 12 elements
  // with both unset write 12 twice.
  if (nbElements <= 0) {
    nbElements = static_cast<int>(
        elements.size() > static_cast<std::size_t>(INT_MAX) ? INT_MAX : elements.size());
  }
  const bool taxonomy = role == "TAXONOMY";
  if (taxonomy && nbRecursElements <= 0) nbRecursElements = nbElements;

  Tag tag(out, output, "lexGroup");
  tag.text("name", name);
  tag.text("role", role);
  if (lang != LANG_ENGLISH) tag.language("lang", lang);
  // A negative typeId means none, and the attribute is left out.
  if (typeId >= 0) tag.id("type", "y", typeId);
  if (userDefined) tag.flag("userDefined", true);
  if (ordered) tag.flag("ordered", true);
  if (nbElements > 0) tag.number("nbElements", nbElements);
  if (taxonomy && nbRecursElements > 0) tag.number("nbRecursElements", nbRecursElements);
  tag.text("origin", origin);
  tag.text("prop", prop);
  // elemTypeToStr never gives an empty text, so elem is always written.
  tag.text("elem", VORNMLUtil::elemTypeToStr(elem));
  tag.open();
  // Terms lie apart on the heap and the write is bound by fetching them: the
  // term a few places ahead is fetched meanwhile, and its form once it is in.
  const std::size_t count = elements.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (i + 8 < count) prefetchForRead(elements[i + 8].get());
    if (i + 4 < count) {
      const RefObject_* ahead = elements[i + 4].get();
      // The typeid test reads the object that was prefetched four rounds earlier. Only a term's
      // form is prefetched.
      if (ahead != nullptr && typeid(*ahead) == typeid(Term_)) {
        prefetchForRead(static_cast<const Term_*>(ahead)->form.data());
      }
    }
    if (elements[i]) writeGroupElement(elements[i].get(), out, output);
  }
  tag.end();
}

void defGroup_::toXML(std::ostream& out, void* output) {
  auto start = [&out, output](defGroup_& group) {
    std::unique_ptr<Tag> tag(new Tag(out, output, "defGroup"));
    tag->text("name", group.name);
    tag->text("role", group.role);
    tag->tuple("types", "y", group.typeIds);
    // typesOp and lang are always written for a defGroup, with no default left out, unlike
    // lexGroup's language.
    tag->text("typesOp", VORNMLUtil::boolOpToStr(group.typesOp));
    if (group.ordered) tag->flag("ordered", true);
    tag->language("lang", group.lang);
    tag->open();
    writeAll(group.defs, out, output);
    return tag;
  };
  writeNested(*this, &defGroup_::subGroups, start,
              [&out, output](defGroup_* sub) { return sameClassOrWritten(sub, out, output); });
}

void Def_::toXML(std::ostream& out, void* output) {
  Tag tag(out, output, "def");
  tag.text("name", name);
  tag.open();
  writeValues(values, out, output);
  tag.end();
}

void Report_::toXML(std::ostream& out, void* output) {
  Tag tag(out, output, "report");
  tag.text("name", name);
  // A negative value means unset. Zero is written.
  if (cpu >= 0) tag.number("cpu", cpu);
  if (memPeak >= 0) tag.number("memPeak", memPeak);
  if (value >= 0) tag.number("value", value);
  tag.closeEmpty();
}

void TextService_::toXML(std::ostream& out, void* output) {
  Tag tag(out, output, "textService");
  tag.text("name", name);
  tag.open();
  // The children are written in a fixed order by kind, not in the order they were added.
  writeAll(parameterContainers, out, output);
  writeAll(typeContainers, out, output);
  writeAll(defGroups, out, output);
  writeAll(lexGroups, out, output);
  writeAll(reports, out, output);
  tag.end();
}

// ---------------------------------------------------------------- model and score

void TextModel_::toXML(std::ostream& out, void* output) {
  Tag tag(out, output, "textModel");
  if (role != TEXTMODEL_SUMMARY) tag.text("role", VORNMLUtil::TextModelRoleToStr(role));
  if (nbTermsSeen != -1) tag.number("nbTermsSeen", nbTermsSeen);
  if (nbTermsOccTotal != -1) tag.number("nbTermsOccTotal", nbTermsOccTotal);
  if (bOntologyLinksAvailable) tag.flag("bOntologyLinksAvailable", true);
  tag.open();
  if (view) view->toXML(out, output);
  writeAll(lexGroups, out, output);
  if (index) index->toXML(out, output);
  tag.end();
}

void TextScore_::toXML(std::ostream& out, void* output) {
  Tag tag(out, output, "textScore");
  tag.open();
  writeAll(lexGroups, out, output);
  if (index) index->toXML(out, output);
  tag.end();
}

void Index_::toXML(std::ostream& out, void* output) {
  int fileTotal = nbFiles;
  int docTotal = nbDocsSeen;
  int segTotal = nbSegsSeen;
  // Only the totals that are zero are counted from the files, each on its own, and the counts are
  // not stored back. With nbFiles 0 and nbDocsSeen 5, the files are counted and 5 is kept.
  if (fileTotal == 0 || docTotal == 0 || segTotal == 0) {
    long long fileCount = 0, docCount = 0, segCount = 0;
    // Null files and documents are not counted. The long long sums are clamped to INT_MAX.
    for (const auto& file : files) {
      if (!file) continue;
      ++fileCount;
      for (const auto& doc : file->docs) {
        if (!doc) continue;
        ++docCount;
        segCount += static_cast<long long>(doc->segments.size());
      }
    }
    auto clamp = [](long long n) { return static_cast<int>(n > INT_MAX ? INT_MAX : n); };
    if (fileTotal == 0) fileTotal = clamp(fileCount);
    if (docTotal == 0) docTotal = clamp(docCount);
    if (segTotal == 0) segTotal = clamp(segCount);
  }

  Tag tag(out, output, "index");
  if (nbDocsTotal > 0) tag.number("nbDocsTotal", nbDocsTotal);
  if (fileTotal != 0) tag.number("nbFiles", fileTotal);
  if (docTotal != 0) tag.number("nbDocsSeen", docTotal);
  if (segTotal != 0) tag.number("nbSegsSeen", segTotal);
  if (nbDocsSkipped > 0) tag.number("nbDocsSkipped", nbDocsSkipped);
  if (nbDocsUncategorized > 0) tag.number("nbDocsUncategorized", nbDocsUncategorized);
  if (nbDocsUncategorizable > 0) tag.number("nbDocsUncategorizable", nbDocsUncategorizable);
  tag.text("role", role);
  tag.open();
  // Without children the index is still written with an open and an end tag.
  if (writeChildren) {
    writeAll(files, out, output);
    writeAll(matches, out, output);
  }
  tag.end();
}

void File_::toXML(std::ostream& out, void* output) {
  Tag tag(out, output, "file");
  tag.text("path", path);
  tag.text("fPath", fPath);
  tag.text("enc", getEncodingNameFromId(enc));
  if (nbDocsSkipped > 0) tag.number("nbDocsSkipped", nbDocsSkipped);
  // A file without documents closes as an empty element.
  if (docs.empty()) {
    tag.closeEmpty();
    return;
  }
  tag.open();
  writeAll(docs, out, output);
  tag.end();
}

void Document_::toXML(std::ostream& out, void* output) {
  Tag tag(out, output, "doc");
  if (id != -1) tag.id("id", "d", id);
  tag.text("extracId", extracId);
  if (offset > 0) tag.number("offset", offset);
  if (len > 0) tag.number("len", len);
  if (lang != LANG_ENGLISH) tag.language("lang", lang);
  if (srcLang != LANG_ENGLISH) tag.language("srcLang", srcLang);
  tag.text("tPath", tPath);
  tag.text("error", error);
  tag.text("date", date);
  if (hasNoConcept) tag.flag("hasNoConcept", true);
  // Self-closes only when there are no segments, no text and no translation. Otherwise text,
  // translation and then segments follow, in that order.
  if (segments.empty() && text.empty() && translation.empty()) {
    tag.closeEmpty();
    return;
  }
  tag.open();
  writeCharacterData("text", text, out, output);
  writeCharacterData("translation", translation, out, output);
  writeAll(segments, out, output);
  tag.end();
}

void Segment_::toXML(std::ostream& out, void* output) {
  Tag tag(out, output, "seg");
  if (nbW > 0) tag.number("nbW", nbW);
  if (tmOcc > 1) tag.number("tmOcc", tmOcc);
  tag.open();
  writeAll(refs, out, output);
  writeAll(matches, out, output);
  tag.end();
}

void Match_::toXML(std::ostream& out, void* output) {
  Tag tag(out, output, "match");
  // conf is always written, even at 0.
  tag.number("conf", conf);
  if (matchedId != -1) {
    // The prefix follows the matched type: a category with id 3 writes m="cat3".
    tag.id("m", VORNMLUtil::objectTypeToPrefix(matchedType).c_str(), matchedId);
  }
  // Left out for categories. Other types outside elemTypeToStr's six write "tm".
  if (matchedType != OBJECT_CATEGORY) tag.text("mElem", VORNMLUtil::elemTypeToStr(matchedType));
  if (boolQual != BOOLQUAL_NONE) tag.text("boolQual", VORNMLUtil::boolQualifierToStr(boolQual));
  if (matchesElemDescription) tag.flag("matchesElemDescription", true);
  tag.open();
  writeAll(refs, out, output);
  tag.end();
}

void LocalRefObject_::toXML(std::ostream& out, void* output) {
  const char* element = nullptr;
  const char* refName = nullptr;
  const char* prefix = nullptr;
  // A term vector is written as element "r" with attribute "tv", and a document as "doc" with
  // "id". Every other type writes nothing.
  switch (type) {
    case OBJECT_TERM:
      element = "t";
      refName = "t";
      prefix = "t";
      break;
    case OBJECT_CONCEPT:
      element = "c";
      refName = "c";
      prefix = "c";
      break;
    case OBJECT_TYPE:
      element = "y";
      refName = "y";
      prefix = "y";
      break;
    case OBJECT_TERM_VECTOR:
      element = "r";
      refName = "tv";
      prefix = "r";
      break;
    case OBJECT_DOCUMENT:
      element = "doc";
      refName = "id";
      prefix = "d";
      break;
    default:
      return;
  }
  Tag tag(out, output, element);
  // The id is written unconditionally, so -1 writes, for example, t="t-1".
  tag.id(refName, prefix, id);
  if (occ != 1) tag.number("occ", occ);
  if (weight != 1000) tag.number("w", weight);
  tag.closeEmpty();
}

// ---------------------------------------------------------------- document

void VORNML::generateXML(std::ostream& out, void* output) {
  std::unique_ptr<VORNMLOutput> own;
  // Without an output given, one is made with the document's encoding and freed when the write
  // returns.
  if (output == nullptr) {
    own.reset(new VORNMLOutput(encoding));
    output = own.get();
  }
  static const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  VORNMLOutput* o = static_cast<VORNMLOutput*>(output);
  // An output that holds the whole text gets the declaration and a raw line feed. Otherwise the
  // declaration is drained to the stream and std::endl also flushes it.
  if (o->holdsWhole()) {
    o->S(kDeclaration, sizeof kDeclaration - 1);
    o->appendRaw("\n", 1);  // as std::endl puts it on a stream: not transcoded
  } else {
    VORNMLUtil::printValue(kDeclaration, out, output);
    out << std::endl;
  }

  Tag root(out, output, "vornml");
  root.text("xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance");
  root.text("xsi:noNamespaceSchemaLocation", "vornml.xsd");
  root.text("copyright", copyright);
  root.text("applicationName", applicationName);
  root.text("applicationVersion", applicationVersion);
  root.text("createdBy", createdBy);
  root.text("projectName", projectName);
  root.text("referenceTime", referenceTime);
  if (debug) root.flag("debug", true);
  if (sslEnabled) root.flag("sslEnabled", true);
  root.language("lang", lang);
  root.text("sessionId", sessionId);
  root.text("sessionHost", sessionHost);
  // Negative ports are left out, and 0 is written.
  if (sessionPort >= 0) root.number("sessionPort", sessionPort);
  if (statusPort >= 0) root.number("statusPort", statusPort);
  root.text("sessionUser", sessionUser);
  // Even when writing is allowed, an empty password is left out, as with any other text.
  if (writeSessionPassword) root.text("sessionPassword", sessionPassword);
  if (extracted) root.flag("extracted", true);
  root.open();

  // Type containers, text services, the model and then the score: the order is fixed.
  writeAll(typeContainers, out, output);
  writeAll(textServices, out, output);
  if (textModel) textModel->toXML(out, output);
  if (textScore) textScore->toXML(out, output);
  root.end();
}

void VORNML::writeToString(std::string& text) {
  VORNMLOutput output(encoding);
  // The whole text stays in the output and is joined once at the end.
  output.holdWhole();
  // The text comes back from the output through takeWhole, not from this stream.
  std::ostringstream unused;
  generateXML(unused, &output);
  std::string written;  // `text` changes only when the write succeeds
  output.takeWhole(written);
  text.swap(written);
}

void VORNML::writeToFile(const std::string& path) {
  std::string text;
  // The whole text is built before the file is touched, so an error while writing the XML leaves
  // the file as it was.
  writeToString(text);
  replaceFile(path, text);
}

}  // namespace PEMB
