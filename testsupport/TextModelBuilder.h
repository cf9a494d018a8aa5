// Builds tiny text-model documents for the engine's tests out of the
// document's own element classes: types, lead-term and follow-term groups,
// pseudo terms and the settings of the "EXTRACTOR" service. A document built
// here can be installed as a project's resource (setResourceWithXML) or
// written to text.
//
// Root attributes the builder sets (the language) are marked with
// VORNML::markRootAttribute, so a merge carries them like a parsed document's.
//
// Header-only; tests that use it link the engine library (dvscoring_static),
// which holds the document classes. Not thread-safe.
#ifndef PEMB_TESTSUPPORT_TEXTMODELBUILDER_H_
#define PEMB_TESTSUPPORT_TEXTMODELBUILDER_H_

#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include "vornml/src/VORNML.h"
#include "vornml/src/VORNMLDef.h"

namespace pemb_test {

// Adds the parameter to the service's named container (made on first use);
// an empty `values` list gives a parameter without a value.
inline void AddSetting(PEMB::TextService_& service, const std::string& container,
                       const std::string& name, const std::vector<std::string>& values) {
  boost::shared_ptr<PEMB::ParameterContainer_> target;
  for (auto& existing : service.parameterContainers) {
    if (existing->name == container) target = existing;
  }
  if (!target) target = service.addParameter(container);
  boost::shared_ptr<PEMB::Parameter_> parameter(new PEMB::Parameter_());
  parameter->name = name;
  parameter->values = values;
  target->parameters.push_back(parameter);
}

class TextModelBuilder {
 public:
  TextModelBuilder() { document_.textModel.reset(new PEMB::TextModel_()); }

  // The document's language (the "lang" root attribute).
  TextModelBuilder& Language(PEMB::eLang language) {
    document_.lang = language;
    document_.markRootAttribute("lang");
    return *this;
  }

  // A parameter of the "EXTRACTOR" service in the named container
  // ("DocumentSettings", "ExtractionSettings", "GroupingSettings",
  // "IndexationSettings"), e.g. Setting("IndexationSettings", "ApplyTLA", "1").
  TextModelBuilder& Setting(const std::string& container, const std::string& name,
                            const std::string& value) {
    if (!service_) {
      service_ = document_.addTextService(PEMB::VORNMLDef::_TEXTSERVICE_NAME_EXTRACTOR_STR);
    }
    AddSetting(*service_, container, name, {value});
    return *this;
  }

  // A concept type of the resource's type table.
  TextModelBuilder& Type(int id, const std::string& name, const std::string& code = "") {
    if (document_.typeContainers.empty()) {
      document_.typeContainers.push_back(
          boost::shared_ptr<PEMB::TypeContainer_>(new PEMB::TypeContainer_()));
    }
    boost::shared_ptr<PEMB::Type_> type(new PEMB::Type_());
    type->id = id;
    type->name = name;
    type->code = code;
    document_.typeContainers.front()->types.push_back(type);
    return *this;
  }

  // Terms of one type: lead terms, follow terms (each naming its lead) and
  // the pseudo terms of text links.
  TextModelBuilder& LeadTerm(int typeId, int id, const std::string& form) {
    return Term("XT_LEAD_TERMS", typeId, id, form, -1);
  }
  TextModelBuilder& FollowTerm(int typeId, int id, const std::string& form, int leadId) {
    return Term("XT_FOLLOW_TERMS", typeId, id, form, leadId);
  }
  TextModelBuilder& PseudoTerm(int typeId, int id, const std::string& form) {
    return Term("TLA_PSEUDO_TERM", typeId, id, form, -1);
  }

  // The document, its lookup indexes forgotten after the direct changes.
  PEMB::VORNML& Get() {
    document_.dropIndexes();
    return document_;
  }
  std::string Text() {
    std::string text;
    Get().writeToString(text);
    return text;
  }

 private:
  TextModelBuilder& Term(const std::string& role, int typeId, int id, const std::string& form,
                         int leadId) {
    boost::shared_ptr<PEMB::lexGroup_> group;
    for (auto& existing : document_.textModel->lexGroups) {
      if (existing->role == role && existing->typeId == typeId) group = existing;
    }
    if (!group) {
      group.reset(new PEMB::lexGroup_());
      group->role = role;
      group->typeId = typeId;
      group->elem = PEMB::OBJECT_TERM;
      document_.textModel->lexGroups.push_back(group);
    }
    boost::shared_ptr<PEMB::Term_> term(new PEMB::Term_());
    term->id = id;
    term->form = form;
    term->typeId = typeId;
    term->leadTermId = leadId;
    term->pseudo = role == "TLA_PSEUDO_TERM" ? 1 : 0;
    group->elements.push_back(term);
    return *this;
  }

  PEMB::VORNML document_;
  boost::shared_ptr<PEMB::TextService_> service_;
};

}  // namespace pemb_test

#endif  // PEMB_TESTSUPPORT_TEXTMODELBUILDER_H_
