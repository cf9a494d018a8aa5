/*
 * Appends the module's output fields to the framework's input data model. The host helper parses
 * the text, and the first "Fields" element gets one new "Field" per name. Its "count" is then
 * rewritten, and the whole document is serialized into a new[] array that the caller owns.
 */
#include "ryscoring/RYDataModel.h"

#include <cstring>
#include <string>

#include "platform/wyframework/FieldInfo.h"
#include "ryscoring/RYScoringSettings.h"

namespace tag = DERudozudAvezModelXMLTag;

char* RYDataModel::AddOutputFields(const char* inputDataModel,
                                   const std::vector<std::string>& names,
                                   const std::vector<int>& storages) {
  if (hostHelper_ == nullptr || inputDataModel == nullptr) return nullptr;
  WyCppHelperV1::XMLDocument document = hostHelper_->createFromContents(inputDataModel);
  WyCppHelperV1::XMLElementIterator lists =
      document.getRootElement().getElementsDirect(tag::ELEM_FIELDS);
  if (!lists.hasMore()) return nullptr;
  WyCppHelperV1::XMLElement fields = lists.next();
  long long present = 0;
  // Counts the "Field" children already present. When there is no "count" attribute, this number
  // stands as the count.
  for (auto it = fields.getElementsDirect(tag::ELEM_FIELD); it.hasMore(); it.next()) ++present;
  long long count = present;
  // A count is taken only when the fields it counts are there, so adding to
  // it cannot overflow.
  if (fields.getAttribute(tag::ATTR_COUNT, count) && (count < 0 || count > present)) {
    throw WyCppHelperV1::XMLException("The \"Fields\" count " + std::to_string(count) +
                                      " is not a count of its " + std::to_string(present) +
                                      " \"Field\" elements");
  }
  for (size_t i = 0; i < names.size(); ++i) {
    WyCppHelperV1::XMLElement field = fields.addElement(tag::ELEM_FIELD);
    field.addAttribute(tag::ATTR_NAME, names[i]);
    // A name past the end of `storages` gets storage code 0.
    field.addAttribute(tag::ATTR_STORAGE, StorageToString(i < storages.size() ? storages[i] : 0));
    field.addAttribute(tag::ATTR_MEASURE, tag::VAL_UNKNOWN);
  }
  // For example, a count of 5 with 5 fields present and 2 names added becomes 7.
  fields.addAttribute(tag::ATTR_COUNT, count + static_cast<long long>(names.size()));
  const std::string text = document.doc2string();
  // The copy includes the terminating zero, so the caller receives a C string.
  char* out = new char[text.size() + 1];
  std::memcpy(out, text.c_str(), text.size() + 1);
  return out;
}

std::string RYDataModel::StorageToString(int storage) {
  return PZWY_940::FieldInfo::StorageName(storage);
}
