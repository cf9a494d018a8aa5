/*
 * Keeps a component's settings as a map from name to a list of texts and fills it from a settings
 * document. MakeModelSettings walks the direct "Setting" children of a "Settings" root, turns each
 * into a list of texts and passes it to SetSetting, which overwrites any earlier entry of that
 * name. The two getters then read the map.
 */
#include "platform/wyframework/PZSettings.h"

namespace PZXML_940 {

bool PZSettings::GetSettingValByName(const std::string& name, std::string& value) const {
  const auto found = settings_.find(name);
  if (found == settings_.end()) return false;
  // A setting with an empty list answers true with the empty text, so here it looks the same as a
  // one-text setting of "".
  value = found->second.empty() ? std::string() : found->second.front();
  return true;
}

bool PZSettings::GetSettingValByName(const std::string& name,
                                     std::vector<std::string>& values) const {
  const auto found = settings_.find(name);
  if (found == settings_.end()) return false;
  values = found->second;
  return true;
}

void PZSettings::SetSetting(const std::string& name, std::vector<std::string> values) {
  settings_[name] = std::move(values);
}

}  // namespace PZXML_940

namespace PZCommon_940 {

int PZSettingsFactory::MakeModelSettings(const WyCppHelperV1::XMLDocument& document,
                                         PZXML_940::PZSettings& settings, int* errorDetail) {
  settings.Clear();
  const WyCppHelperV1::XMLElement root = document.getRootElement();
  const int refused = WY_BAD_SETTINGS;
  if (root.getName() != "Settings") {
    if (errorDetail != nullptr) *errorDetail = refused;
    return refused;
  }
  for (auto it = root.getElementsDirect("Setting"); it.hasMore();) {
    const WyCppHelperV1::XMLElement setting = it.next();
    std::string name;
    if (!setting.getAttribute("name", name) || name.empty()) {
      // A nameless setting empties the map again, so a refused document leaves no partly filled
      // settings behind.
      settings.Clear();
      if (errorDetail != nullptr) *errorDetail = refused;
      return refused;
    }
    std::vector<std::string> values;
    std::string value;
    // A "value" attribute wins: any "Value" children of the same setting are then not read.
    if (setting.getAttribute("value", value)) {
      values.push_back(value);
    } else {
      for (auto v = setting.getElementsDirect("Value"); v.hasMore();) {
        std::string item;
        // The getAttribute result is not checked, so each Value child adds exactly one entry to
        // the list.
        v.next().getAttribute("value", item);
        values.push_back(item);
      }
    }
    settings.SetSetting(name, std::move(values));
  }
  return WY_OK;
}

}  // namespace PZCommon_940
