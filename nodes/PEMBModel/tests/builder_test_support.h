// Test support of the model-building document: node settings as the host
// hands them to a node ("Parameter" elements of a host document of the
// stand-in host, walked by a real host iterator), and a text-model document
// reduced to its parameter lists per container.
#ifndef PEMB_NODES_PEMBMODEL_TESTS_BUILDER_TEST_SUPPORT_H_
#define PEMB_NODES_PEMBMODEL_TESTS_BUILDER_TEST_SUPPORT_H_

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "nodes/helper/MorvextCppHelper.h"
#include "platform/morvext/StandInHost.h"
#include "vornml/src/VORNML.h"

namespace pemb_test {

// One "Parameter" element. Without `hasValue` the "value" attribute is left
// out; `list` becomes a "ListValue" child with one "Value" per text.
struct Param {
  Param(std::string n, std::string v) : name(std::move(n)), value(std::move(v)) {}

  std::string name;
  std::string value;
  bool hasValue = true;
  std::vector<std::string> list;
};
using Params = std::vector<Param>;

inline Param NoValue(const std::string& name) {
  Param param(name, "");
  param.hasValue = false;
  return param;
}
inline Param ListOf(const std::string& name, std::vector<std::string> values) {
  Param param = NoValue(name);
  param.list = std::move(values);
  return param;
}

class ParameterElements {
 public:
  ParameterElements() : helper_(MorvextCppHelper::HostHelper::create(host_.host())) {}

  // Calls `parse` with an iterator over the elements of `params`, while
  // their document lives, and returns its answer.
  template <typename Parse>
  int Run(const Params& params, Parse parse) {
    MorvextCppHelper::XMLDocument document = helper_->createNew("Parameters");
    for (const Param& param : params) {
      MorvextCppHelper::XMLElement element = document.addElement("Parameter");
      element.addAttribute("name", param.name);
      if (param.hasValue) element.addAttribute("value", param.value);
      if (param.list.empty()) continue;
      MorvextCppHelper::XMLElement list = element.addElement("ListValue");
      for (const std::string& value : param.list)
        list.addElement("Value").addAttribute("value", value);
    }
    MorvextCppHelper::XMLElementIterator elements = document.getElements("Parameter");
    return parse(elements);
  }

 private:
  morvext::StandInHost host_;
  std::unique_ptr<MorvextCppHelper::HostHelper> helper_;
};

inline std::string Join(const std::vector<std::string>& values, const char* separator) {
  std::string text;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i != 0) text += separator;
    text += values[i];
  }
  return text;
}

// "name=v1,v2" per parameter, ";" between them; a parameter without values
// is its bare name, one with one empty value "name=".
inline std::string Describe(const PEMB::ParameterContainer_& container) {
  std::vector<std::string> parameters;
  for (const auto& parameter : container.parameters) {
    parameters.push_back(parameter->values.empty()
                             ? parameter->name
                             : parameter->name + "=" + Join(parameter->values, ","));
  }
  return Join(parameters, ";");
}

// The built document as the tests see it: "root" (application name and
// version, created-by, project name, language id, debug flag, text services in order), "view", and
// one entry per parameter container that holds parameters, keyed
// "<service>/<container>".
inline std::map<std::string, std::string> Describe(const PEMB::VORNML& document) {
  std::map<std::string, std::string> out;
  std::vector<std::string> services;
  for (const auto& service : document.textServices) {
    services.push_back(service->name);
    for (const auto& container : service->parameterContainers) {
      if (container->parameters.empty()) continue;
      std::string key = service->name + "/" + container->name;
      while (out.count(key) != 0) key += "+";
      out[key] = Describe(*container);
    }
  }
  out["root"] = document.applicationName + "/" + document.applicationVersion + " by " +
                document.createdBy + " for " + document.projectName +
                " lang=" + std::to_string(document.lang) +
                " debug=" + (document.debug ? "1" : "0") + " services=" + Join(services, ",");
  if (document.textModel && document.textModel->view) {
    out["view"] = Describe(*document.textModel->view);
  }
  return out;
}

// A description as table rows, for failure messages.
inline std::string Show(const std::map<std::string, std::string>& description) {
  std::string text;
  for (const auto& entry : description)
    text += "  {\"" + entry.first + "\", \"" + entry.second + "\"},\n";
  return text;
}

// The extraction settings entry of every built document.
constexpr char kPatterns[] = "ExtractPatterns=1";

}  // namespace pemb_test

#endif  // PEMB_NODES_PEMBMODEL_TESTS_BUILDER_TEST_SUPPORT_H_
