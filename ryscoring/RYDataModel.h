// RYDataModel: makes the scoring module's output data model from the input
// data model the framework gives, by appending the fields the module adds.
//
// Ownership: the host helper belongs to the component's framework peer and
// outlives this object; AddOutputFields hands back a new array that the
// caller frees with delete[].
//
// Errors: an input data model that does not parse (see wyframework::ParseXml
// for what it refuses) or whose "count" is negative or more than the "Field"
// elements present throws WyCppHelperV1::XMLException; one without a
// "Fields" element gives null.
#ifndef PEMB_RYSCORING_RYDATAMODEL_H_
#define PEMB_RYSCORING_RYDATAMODEL_H_

#include <string>
#include <vector>

#include "platform/wyframework/WyCppHelper.h"

class RYDataModel {
 public:
  explicit RYDataModel(WyCppHelperV1::HostHelper* hostHelper) : hostHelper_(hostHelper) {}

  // The data model with one "Field" per name appended to its first "Fields"
  // element (storage from the parallel list, "measure" "unknown") and
  // "count" set to the fields before (its "count", else its "Field"
  // children) plus those added.
  char* AddOutputFields(const char* inputDataModel, const std::vector<std::string>& names,
                        const std::vector<int>& storages);
  // The framework's storage name of a storage code.
  static std::string StorageToString(int storage);

 private:
  WyCppHelperV1::HostHelper* hostHelper_;
};

#endif  // PEMB_RYSCORING_RYDATAMODEL_H_
