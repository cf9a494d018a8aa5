// A component's settings, as the component framework hands them over: each
// setting a name with one text or a list of texts.
//
// The settings document (read through WYContext::getComponentSettings):
//   <Settings>
//     <Setting name="text" value="body"/>
//     <Setting name="selected_categories"><Value value="A"/><Value value="B"/></Setting>
//   </Settings>
// A "value" attribute gives a one-text setting; "Value" children give a
// list (an empty list when there are none and no "value"). A later setting
// of the same name replaces an earlier one.
//
// Thread-safety: one thread at a time. Errors: MakeModelSettings answers a
// result code; nothing is thrown but std::bad_alloc.
#ifndef PEMB_PLATFORM_WYFRAMEWORK_PZSETTINGS_H_
#define PEMB_PLATFORM_WYFRAMEWORK_PZSETTINGS_H_

#include <map>
#include <string>
#include <vector>

#include "platform/wyframework/WyCppHelper.h"

namespace PZXML_940 {

class PZSettings {
 public:
  // True when the setting exists: its one text (the first of a list, ""
  // for an empty list), or all its texts.
  bool GetSettingValByName(const std::string& name, std::string& value) const;
  bool GetSettingValByName(const std::string& name, std::vector<std::string>& values) const;

  void SetSetting(const std::string& name, std::vector<std::string> values);
  void Clear() { settings_.clear(); }

 private:
  std::map<std::string, std::vector<std::string>> settings_;
};

}  // namespace PZXML_940

namespace PZCommon_940 {

class PZSettingsFactory {
 public:
  // Fills `settings` (emptied first) from a settings document. 0; 6 with
  // error detail 6 when the root is not "Settings" or a "Setting" has no
  // name.
  static int MakeModelSettings(const WyCppHelperV1::XMLDocument& document,
                               PZXML_940::PZSettings& settings, int* errorDetail);
};

}  // namespace PZCommon_940

#endif  // PEMB_PLATFORM_WYFRAMEWORK_PZSETTINGS_H_
