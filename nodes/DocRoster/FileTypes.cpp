/*
 * Holds the extension texts as static constants and fills a per-object set with them one group at
 * a time. Each group call inserts its constants into extensions_, a std::set, so repeating or
 * reordering the calls yields the same set.
 */
#include "nodes/DocRoster/FileTypes.h"

#include "common/StringUtil.h"

const std::string FileTypes::docType = "doc";
const std::string FileTypes::docxType = "docx";
const std::string FileTypes::docmType = "docm";
const std::string FileTypes::rtfType = "rtf";
const std::string FileTypes::xlsType = "xls";
const std::string FileTypes::xlsxType = "xlsx";
const std::string FileTypes::xlsmType = "xlsm";
const std::string FileTypes::pptType = "ppt";
const std::string FileTypes::pptxType = "pptx";
const std::string FileTypes::pptmType = "pptm";
const std::string FileTypes::txtType = "txt";
const std::string FileTypes::textType = "text";
const std::string FileTypes::htmType = "htm";
const std::string FileTypes::htmlType = "html";
const std::string FileTypes::shtmlType = "shtml";
const std::string FileTypes::xmlType = "xml";
const std::string FileTypes::pdfType = "pdf";

void FileTypes::WordProcessing() { extensions_.insert({docType, docxType, docmType, rtfType}); }

void FileTypes::Spreadsheet() { extensions_.insert({xlsType, xlsxType, xlsmType}); }

void FileTypes::Presentation() { extensions_.insert({pptType, pptxType, pptmType}); }

void FileTypes::Text() { extensions_.insert({txtType, textType}); }

void FileTypes::Web() { extensions_.insert({htmType, htmlType, shtmlType}); }

void FileTypes::Xml() { extensions_.insert(xmlType); }

void FileTypes::Portable() { extensions_.insert(pdfType); }

bool FileTypes::Exists(std::string& extension) const {
  // Only lower-case constants are ever inserted, so folding first is what lets "DocX" match docx.
  // The fold happens in place, so the caller sees "docx" afterwards whether or not it matched.
  xt::StringUtil::tolower(extension);
  return extensions_.count(extension) != 0;
}
