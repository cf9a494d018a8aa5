// FileTypes: the document extensions the file-list node lists, chosen by
// document group. Each group operation adds its extensions (lower case,
// without the dot); adding a group twice changes nothing. A new set is
// empty, and an empty set after configuration means that no group was
// selected.
//
// Ownership: a value; the extension texts are static constants built when
// the library is loaded. Thread-safety: one thread at a time per object.
// Errors: only std::bad_alloc.
#ifndef PEMB_NODES_DOCROSTER_FILETYPES_H_
#define PEMB_NODES_DOCROSTER_FILETYPES_H_

#include <set>
#include <string>

class FileTypes {
 public:
  static const std::string docType, docxType, docmType, rtfType;
  static const std::string xlsType, xlsxType, xlsmType;
  static const std::string pptType, pptxType, pptmType;
  static const std::string txtType, textType;
  static const std::string htmType, htmlType, shtmlType;
  static const std::string xmlType;
  static const std::string pdfType;

  FileTypes() = default;

  // The groups.
  void WordProcessing();  // doc docx docm rtf
  void Spreadsheet();     // xls xlsx xlsm
  void Presentation();    // ppt pptx pptm
  void Text();            // txt text
  void Web();             // htm html shtml
  void Xml();             // xml
  void Portable();        // pdf

  // Lower-cases `extension` in place (ASCII letters only), then answers
  // whether it is in the set. The caller's text is changed.
  bool Exists(std::string& extension) const;

  bool Empty() const { return extensions_.empty(); }
  // Back to no group: a configuration rebuilds its selection from scratch.
  void Clear() { extensions_.clear(); }
  const std::set<std::string>& Extensions() const { return extensions_; }

 private:
  std::set<std::string> extensions_;
};

#endif  // PEMB_NODES_DOCROSTER_FILETYPES_H_
