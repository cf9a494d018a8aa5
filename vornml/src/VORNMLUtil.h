// PEMB::VORNMLUtil: stateless helpers of the text-model format.
//
// - Object types to element names and identifier prefixes, identifier texts
//   ("t12", "cat3") in both directions, whitespace-separated id lists.
// - The texts of the format's enumerations: written in upper case, read in
//   any ASCII case; an unknown text reads as the enumeration's fallback and an
//   unknown value writes the fallback text, never an error.
// - The merge tests of groups and containers, defined with the document merge.
// - The print helpers every element's toXML writes through: `output` is the
//   PEMB::VORNMLOutput of the write in progress (passed as void*, not owned);
//   each helper appends its fragment to that output, moves the UTF-8 bytes to
//   `out` and leaves the output's buffer empty.
//
// Every member is static and keeps no state; the conversions may run on any
// thread at once, the print helpers on as many threads as there are outputs,
// the merge tests on as many as there are receiving documents.
// The print helpers throw PEMB::CException 106 when `output` is null; besides
// that nothing throws except std::bad_alloc and what writing to `out` throws.
#ifndef PEMB_VORNML_VORNMLUTIL_H_
#define PEMB_VORNML_VORNMLUTIL_H_

#include <boost/shared_ptr.hpp>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "common/Export.h"
#include "vornml/src/VORNMLTypes.h"

namespace PEMB {

class TypeContainer_;
class lexGroup_;
class defGroup_;
class ParameterContainer_;
class Report_;

class PEMB_EXPORT VORNMLUtil {
 public:
  // ------------------------------------------------ object types and identifiers
  // "tm", "ct", "cv", "tv", "cluster", "category" (any case); anything else
  // is a term.
  static ObjectType elemTypeFromStr(const std::string& text);
  // The element name of the six kinds above; "tm" for every other type.
  static std::string elemTypeToStr(ObjectType type);
  // "t", "c", "y", "cv", "r", "clr", "cat", "d", "desc"; "tm" for every other
  // type.
  static std::string objectTypeToPrefix(ObjectType type);

  // The whole text "-1" is -1; otherwise the ASCII digits of the text, read as
  // one decimal number wherever they stand (t12 -> 12, t-1 -> 1, "" -> 0).
  // Beyond the range of int the result is INT_MAX.
  static int getIDFromString(const std::string& text);
  // The same over wide characters, without the "-1" rule.
  static int getIDFromString(const std::wstring& text);

  // `out` becomes the prefix followed by the decimal id (c-3 for -3).
  static void setIDToString(const std::string& prefix, int id, std::string& out);
  static void setIDToString(const std::string& prefix, int id, std::wstring& out);
  static void setIDToString(ObjectType type, int id, std::string& out);
  static void setIDToString(ObjectType type, int id, std::wstring& out);

  // Appends the numbers of the whitespace-separated tokens of `text` to
  // `out`, which is not cleared: identifiers by getIDFromString when `ids` is
  // set, plain decimal ints (atoi) otherwise.
  static void breakApartTuple(std::vector<int>& out, bool ids, const std::string& text);
  static void breakApartTuple(std::vector<int>& out, bool ids, const std::wstring& text);

  // ------------------------------------------------ enumerations
  static BoolQualifier boolQualifierFromStr(const std::string& text);  // fallback NONE
  static std::string boolQualifierToStr(BoolQualifier value);
  static Scope scopeFromStr(const std::string& text);  // fallback TU
  static std::string scopeToStr(Scope value);
  static BoolOp boolOpFromStr(const std::string& text);            // fallback OR; never NONE
  static std::string boolOpToStr(BoolOp value);                    // 7 writes "OR"
  static std::string boolOpToString(BoolOp value);                 // 7 writes "NONE"
  static WildcardPos wildcardPosFromStr(const std::string& text);  // fallback NONE
  static std::string wildcardPosToStr(WildcardPos value);
  static BoolStat boolStatFromStr(const std::string& text);  // fallback NONE
  static std::string boolStatToStr(BoolStat value);
  static TypeAnchor typeAnchorFromStr(const std::string& text);        // fallback -1
  static std::string typeAnchorToStr(TypeAnchor value);                // -1 writes ""
  static TextModelRole TextModelRoleFromStr(const std::string& text);  // fallback SUMMARY
  static std::string TextModelRoleToStr(TextModelRole value);

  // ------------------------------------------------ print helpers
  // "<" and the name.
  static void printStartElement(const std::string& name, std::ostream& out, void* output);
  // ">" and a line feed.
  static void printCloseTag(std::ostream& out, void* output);
  // "</name>" and a line feed.
  static void printEndElement(const std::string& name, std::ostream& out, void* output);
  // "/>" and a line feed.
  static void printEndElement(std::ostream& out, void* output);
  // One attribute: a blank, the name, "=" and the escaped value in double
  // quotes; nothing when the value is empty and `force` is clear. With `local`
  // set the pair is escaped byte by byte (encodeForXml) and put on `out` as
  // 8-bit text without transcoding; `output` is then not used.
  static void printAttribute(const std::string& name, const std::string& value, std::ostream& out,
                             void* output, bool force, bool local);
  // The attribute with the value "1" or "0"; callers decide whether to write it.
  static void printAttribute(const std::string& name, bool value, std::ostream& out, void* output);
  // The text, transcoded and not escaped.
  static void printValue(const std::string& text, std::ostream& out, void* output);
  // "<!--", the text, "-->" and a line feed; nothing for an empty text.
  static void printComment(std::string text, std::ostream& out, void* output);

  // A copy with the five XML special characters replaced by their entities.
  static std::string encodeForXml(const std::string& text);

  // `text` becomes the decimal value, after `prefix` in the prefixed forms.
  static void intToString(int value, std::string& text);
  static void intToString(const std::string& prefix, int value, std::string& text);
  static void intToString(int value, std::wstring& text);
  static void intToString(const std::wstring& prefix, int value, std::wstring& text);

  // ------------------------------------------------ merge tests (defined with the merge)
  // Each merges the incoming element into the first matching element of the
  // receiving list, or appends it when none matches.
  static void testTypeContainerMerge(boost::shared_ptr<TypeContainer_> container,
                                     std::vector<boost::shared_ptr<TypeContainer_>>& containers,
                                     std::map<int, int>& typeIdMap);
  static void testLexGroupMerge(boost::shared_ptr<lexGroup_> group,
                                std::vector<boost::shared_ptr<lexGroup_>>& groups);
  static void testDefGroupMerge(boost::shared_ptr<defGroup_> group,
                                std::vector<boost::shared_ptr<defGroup_>>& groups,
                                std::map<int, int>& typeIdMap);
  static void testParameterContainerMerge(
      boost::shared_ptr<ParameterContainer_> container,
      std::vector<boost::shared_ptr<ParameterContainer_>>& containers);
  static void testReportMerge(boost::shared_ptr<Report_> report,
                              std::vector<boost::shared_ptr<Report_>>& reports);
};

}  // namespace PEMB

#endif  // PEMB_VORNML_VORNMLUTIL_H_
