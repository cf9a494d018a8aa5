// Writes text-link macros, variables and pattern sets into a text model's
// "EXTRACTOR" service, as the text-model resource reads them: one "TLA"
// group of the language holding "MACRO", "VARIABLE" and "PATTERN_SETS"
// sub-groups.
#ifndef PEMB_EXTRACTOR_PATTERNS_TESTS_TLAMODEL_H_
#define PEMB_EXTRACTOR_PATTERNS_TESTS_TLAMODEL_H_

#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include "Extractor/src/patterns/tests/TlaResource.h"
#include "testsupport/TextModelBuilder.h"
#include "vornml/src/VORNML.h"
#include "vornml/src/VORNMLDef.h"

namespace pemb_test {

// A new definition with that name and those values; macros and pattern order and value fields pass
// their single string as a one-element list.
inline boost::shared_ptr<PEMB::Def_> TlaDef(const std::string& name,
                                            const std::vector<std::string>& values) {
  boost::shared_ptr<PEMB::Def_> def(new PEMB::Def_());
  def->name = name;
  def->values = values;
  return def;
}

// A new group of that role; the name stays empty unless given, as it is for the TLA, MACRO,
// VARIABLE and PATTERN_SETS groups.
inline boost::shared_ptr<PEMB::defGroup_> TlaGroup(const std::string& role,
                                                   const std::string& name = "") {
  boost::shared_ptr<PEMB::defGroup_> group(new PEMB::defGroup_());
  group->role = role;
  group->name = name;
  return group;
}

inline void AddTextLinks(PEMB::VORNML& document, PEMB::eLang language,
                         const std::vector<TlaMacro>& macros,
                         const std::vector<TlaVariable>& variables,
                         const std::vector<TlaSet>& sets) {
  using D = PEMB::VORNMLDef;
  // When several services are named EXTRACTOR, the loop keeps the last one; a service is added
  // only when none has that name.
  boost::shared_ptr<PEMB::TextService_> service;
  for (auto& existing : document.textServices) {
    if (existing->name == D::_TEXTSERVICE_NAME_EXTRACTOR_STR) service = existing;
  }
  if (!service) service = document.addTextService(D::_TEXTSERVICE_NAME_EXTRACTOR_STR);
  // Each call appends a new TLA group for the language, even if the service already holds one, so
  // two calls for one language give two groups.
  boost::shared_ptr<PEMB::defGroup_> tla = TlaGroup(D::_PARAM_DEFGROUP_ROLE_TLA_STR);
  tla->lang = language;
  for (const TlaMacro& macro : macros) {
    auto group = TlaGroup(D::_PARAM_DEFGROUP_ROLE_TLA_MACRO_STR);
    // A macro type id of -1 writes no type id at all.
    if (macro.typeId != -1) group->typeIds.push_back(macro.typeId);
    group->defs.push_back(TlaDef(macro.name, {macro.value}));
    tla->subGroups.push_back(group);
  }
  for (const TlaVariable& variable : variables) {
    auto group = TlaGroup(D::_PARAM_DEFGROUP_ROLE_TLA_VARIABLE_STR);
    // The variable's type ids go on the group, and its words become the values of one definition
    // named after the variable.
    group->typeIds = variable.types;
    group->defs.push_back(TlaDef(variable.name, variable.words));
    tla->subGroups.push_back(group);
  }
  // One PATTERN_SETS group is made even when `sets` is empty; each set becomes a group named after
  // it, and each pattern a group named after the pattern with ORDER and VALUE definitions.
  auto setsGroup = TlaGroup(D::_PARAM_DEFGROUP_ROLE_PATTERN_SETS_STR);
  for (const TlaSet& set : sets) {
    auto setGroup = TlaGroup(D::_PARAM_DEFGROUP_ROLE_PATTERN_SET_STR, set.name);
    for (const TlaPattern& pattern : set.patterns) {
      auto patternGroup = TlaGroup(D::_PARAM_DEFGROUP_ROLE_PATTERN_STR, pattern.name);
      patternGroup->defs.push_back(TlaDef(D::_PARAM_DEF_ROLE_PATTERN_ORDER_STR, {pattern.order}));
      patternGroup->defs.push_back(TlaDef(D::_PARAM_DEF_ROLE_PATTERN_VALUE_STR, {pattern.value}));
      // OUTPUT is written only for a pattern that has outputs; a pattern's outputDics are not
      // written by this function.
      if (!pattern.outputs.empty()) {
        patternGroup->defs.push_back(
            TlaDef(D::_PARAM_DEF_ROLE_PATTERN_OUTPUT_STR, pattern.outputs));
      }
      setGroup->subGroups.push_back(patternGroup);
    }
    setsGroup->subGroups.push_back(setGroup);
  }
  tla->subGroups.push_back(setsGroup);
  // The TLA group joins the service only after all of its sub-groups are filled.
  service->defGroups.push_back(tla);
}

// The two types the text-link tests tag words with.
constexpr int kPerson = 3;
constexpr int kOrg = 5;

// A model of `language` with text links applied and those two types.
inline TextModelBuilder LinkModel(PEMB::eLang language = PEMB::LANG_ENGLISH) {
  // ApplyTLA set to "1" turns text links on, and the two types get the codes P and O.
  TextModelBuilder model;
  model.Language(language)
      .Setting("IndexationSettings", "ApplyTLA", "1")
      .Type(kPerson, "Person", "P")
      .Type(kOrg, "Organization", "O");
  return model;
}

}  // namespace pemb_test

#endif  // PEMB_EXTRACTOR_PATTERNS_TESTS_TLAMODEL_H_
