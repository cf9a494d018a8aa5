// Word lists and iterator factories of the text-model resource.
#include "Extractor/src/dvmResource/DvmVORNMLResource.h"
#include "Extractor/src/dvmResource/DvmVORNMLResourceIterators.h"
#include "vornml/src/VORNMLDef.h"

namespace PEMB {

namespace {

typedef VORNMLDef D;
// Lexical groups in the order the service or getLexgroup gives them.
typedef std::vector<boost::shared_ptr<lexGroup_>> LexGroups;

// The group's first element as a Term, or null when the group is empty or asTerm turns that
// element down. The group itself must not be null, since it is read without a check.
boost::shared_ptr<Term_> firstTerm(const boost::shared_ptr<lexGroup_>& group) {
  if (group->elements.empty()) return boost::shared_ptr<Term_>();
  return asTerm(group->elements.front());
}

// Every lexGroup of the service with that role, whatever its language.
LexGroups groupsOfAnyLanguage(boost::shared_ptr<TextService_> service, const std::string& role) {
  LexGroups out;
  // A missing service gives an empty list rather than failing, so callers can loop over the result
  // directly.
  if (!service) return out;
  for (auto& group : service->lexGroups) {
    if (group && group->role == role) out.push_back(group);
  }
  return out;
}

// Searches only the direct children of `group`, in order, and returns the first one with that
// role. A null group or no match gives null, which the iterator factories pass on unchanged.
boost::shared_ptr<defGroup_> firstSubGroup(const boost::shared_ptr<defGroup_>& group,
                                           const std::string& role) {
  if (group) {
    for (auto& child : group->subGroups) {
      if (child && child->role == role) return child;
    }
  }
  return boost::shared_ptr<defGroup_>();
}

// Works like firstSubGroup but over the group's defs, matched by name. When a name is duplicated,
// the first def with it wins.
boost::shared_ptr<Def_> firstDefNamed(const boost::shared_ptr<defGroup_>& group,
                                      const std::string& name) {
  if (group) {
    for (auto& def : group->defs) {
      if (def && def->name == name) return def;
    }
  }
  return boost::shared_ptr<Def_>();
}

}  // namespace

// ------------------------------------------------------------ word lists

namespace {

// Fetches the groups with that role through getLexgroup, then empties `out` and appends the form
// of every Term element, group by group in their order. Elements that are not Terms are skipped,
// so a group of [term a, other, term b] adds "a" and "b".
void termTexts(DvmVORNMLResource& resource, const std::string& role,
               std::vector<std::string>& out) {
  LexGroups groups;
  resource.getLexgroup(groups, role, -1);
  out.clear();
  for (auto& group : groups) {
    for (auto& element : group->elements) {
      boost::shared_ptr<Term_> term = asTerm(element);
      if (term) out.push_back(term->form);
    }
  }
}

}  // namespace

// The five lists below all come from the document-processor settings section, each under its own
// parameter name, and loadParamsList fills `out`.
void DvmVORNMLResource::getTags(std::vector<std::string>& out) {
  loadParamsList(D::_PARAMETERS_NAME_DOCPROCESSOR_SETTINGS_STR, D::_PARAM_NAME_TAGS_STR, out);
}

void DvmVORNMLResource::getKeys(std::vector<std::string>& out) {
  loadParamsList(D::_PARAMETERS_NAME_DOCPROCESSOR_SETTINGS_STR, D::_PARAM_NAME_KEYS_STR, out);
}

void DvmVORNMLResource::getExcludedDirectories(std::vector<std::string>& out) {
  loadParamsList(D::_PARAMETERS_NAME_DOCPROCESSOR_SETTINGS_STR,
                 D::_PARAM_NAME_EXCLUDED_DIRECTORIES_STR, out);
}

void DvmVORNMLResource::getExtensions(std::vector<std::string>& out) {
  loadParamsList(D::_PARAMETERS_NAME_DOCPROCESSOR_SETTINGS_STR, D::_PARAM_NAME_FILE_EXTENSIONS_STR,
                 out);
}

void DvmVORNMLResource::getDocIds(std::vector<std::string>& out) {
  loadParamsList(D::_PARAMETERS_NAME_DOCPROCESSOR_SETTINGS_STR, D::_PARAM_NAME_DOCID_TAGS_STR, out);
}

// Each entry is the form, the part-of-speech text and a flag, joined by tabs. A group whose first
// element is not a Term is skipped whole, even if later elements are Terms.
void DvmVORNMLResource::getLanguageUserAddedTerms(std::vector<std::string>& out) {
  LexGroups groups;
  getLexgroup(groups, D::_PARAM_LEXGROUP_ROLE_LANG_USER_ADDED_TERMS, -1);
  out.clear();
  for (auto& group : groups) {
    if (!firstTerm(group)) continue;
    for (auto& element : group->elements) {
      boost::shared_ptr<Term_> term = asTerm(element);
      // The flag is "1" only for a positive inf: form "run", poses "V" and inf 2 give "run\tV\t1",
      // while inf 0 or below ends the entry in "0".
      if (term) out.push_back(term->form + "\t" + term->poses + "\t" + (term->inf > 0 ? "1" : "0"));
    }
  }
}

void DvmVORNMLResource::getUserAddedTerms(std::vector<std::string>& out) {
  termTexts(*this, D::_PARAM_LEXGROUP_ROLE_USER_ADDED_TERMS, out);
}

// Flattens the values of every def of the dynamic-pattern group into one list, def after def. With
// no such group, `out` is left empty.
void DvmVORNMLResource::getLanguageDynamicPatterns(std::vector<std::string>& out) {
  boost::shared_ptr<defGroup_> group =
      getDefgroup(D::_PARAM_DEFGROUP_ROLE_DYNAMIC_POS_PATTERNS_STR);
  out.clear();
  if (!group) return;
  for (auto& def : group->defs) {
    if (def) out.insert(out.end(), def->values.begin(), def->values.end());
  }
}

// Unlike termTexts, this reads every synonym group of the extractor service, whatever its
// language. The first element is the target and every later Term is a synonym of it: a group [car,
// auto, automobile] gives "auto\tcar" and "automobile\tcar", and a group of one term gives
// nothing.
void DvmVORNMLResource::getUserSynonyms(std::vector<std::string>& out) {
  out.clear();
  for (auto& group :
       groupsOfAnyLanguage(getExtractorService(), D::_PARAM_LEXGROUP_ROLE_SYNONYM_TERMS)) {
    boost::shared_ptr<Term_> target = firstTerm(group);
    if (!target) continue;
    // Starts at 1 so the target is never paired with itself.
    for (std::size_t i = 1; i < group->elements.size(); ++i) {
      boost::shared_ptr<Term_> synonym = asTerm(group->elements[i]);
      if (synonym) out.push_back(synonym->form + "\t" + target->form);
    }
  }
}

void DvmVORNMLResource::getExtractExcludedTerms(std::vector<std::string>& out) {
  termTexts(*this, D::_PARAM_LEXGROUP_ROLE_EXCLUDED_EXTRACT_TERM, out);
}

void DvmVORNMLResource::getExtractForcedTerms(std::vector<std::string>& out) {
  termTexts(*this, D::_PARAM_LEXGROUP_ROLE_FORCED_EXTRACT_TERM, out);
}

void DvmVORNMLResource::getSubstKeywords(std::vector<std::string>& out) {
  termTexts(*this, D::_PARAM_LEXGROUP_ROLE_SUBSTITUTION_KEYWORD, out);
}

// Only the first two elements of each group count, so [colour, color, colr] gives the single pair
// "colour\tcolor". A group of fewer than two elements, or whose first or second element is not a
// Term, adds nothing.
void DvmVORNMLResource::getFuzzyExcludedTerms(std::vector<std::string>& out) {
  out.clear();
  for (auto& group :
       groupsOfAnyLanguage(getExtractorService(), D::_PARAM_LEXGROUP_ROLE_FUZZY_EXCLUDE_TERMS)) {
    boost::shared_ptr<Term_> first = firstTerm(group);
    if (!first || group->elements.size() < 2) continue;
    boost::shared_ptr<Term_> second = asTerm(group->elements[1]);
    if (second) out.push_back(first->form + "\t" + second->form);
  }
}

void DvmVORNMLResource::getAbbreviationTerms(std::vector<std::string>& out) {
  termTexts(*this, D::_PARAM_LEXGROUP_ROLE_ABBREVIATION, out);
}

void DvmVORNMLResource::getNormalizationTerms(std::vector<std::string>& out) {
  termTexts(*this, D::_PARAM_LEXGROUP_ROLE_NORMALIZATION_TERM, out);
}

void DvmVORNMLResource::getLangIdConfFiles(std::vector<std::string>& out) {
  // Emptied first, like every other list: a caller that asks twice must not
  // get every configuration file twice.
  out.clear();
  // Each parameter of the language-identifier configuration container becomes its name, a tab and
  // its first value. A parameter "fr" with values ["fr.cfg", "x"] gives "fr\tfr.cfg", and one with
  // no value gives "fr\t".
  boost::shared_ptr<ParameterContainer_> container =
      getParamContainer(D::_PARAMETERS_NAME_LANGIDENTIFIERCONF_STR);
  if (!container) return;
  for (auto& parameter : container->parameters) {
    if (!parameter) continue;
    out.push_back(parameter->name + "\t" +
                  (parameter->values.empty() ? std::string() : parameter->values.front()));
  }
}

// ------------------------------------------------------------ iterators

IDvmResourceTypeIterator* DvmVORNMLResource::createTypeIterator() {
  // Both factories return a new iterator built on this resource, and the caller deletes it.
  return new DvmVORNMLResourceTypeIterator(this);
}

IDvmResourceForcedTypeTermIterator* DvmVORNMLResource::createForcedTypeTermIterator() {
  return new DvmVORNMLResourceForcedTypeTermIterator(this);
}

IDvmResourceNonLingEntityIterator* DvmVORNMLResource::createNonLingEntityIterator() {
  // Takes the first type container with the non-linguistic role; with none, the iterator is built
  // on a null container. document_ is dereferenced here, so a set-up must have loaded a document
  // before this call.
  boost::shared_ptr<TypeContainer_> found;
  for (auto& container : document_->typeContainers) {
    if (container && container->role == D::_PARAM_TYPE_ROLE_NONLING) {
      found = container;
      break;
    }
  }
  return new DvmVORNMLResourceNonLingEntityIterator(found);
}

IDvmResourceRegexpMacroIterator* DvmVORNMLResource::createRegexpMacroIterator() {
  // The macro group sits one level down: first the entities group, then its first child with the
  // macro role. A null at either step reaches the iterator as null.
  boost::shared_ptr<defGroup_> entities =
      getDefgroup(D::_PARAM_DEFGROUP_ROLE_NONLINGUISTIC_ENTITIES_STR);
  return new DvmVORNMLResourceRegexpMacroIteratorImp(
      firstSubGroup(entities, D::_PARAM_DEFGROUP_ROLE_NONLINGUISTIC_MACRO_STR));
}

IDvmResourceNonLingRegexpIterator* DvmVORNMLResource::createNonLingRegexpIterator(
    eLang language, const std::string& entityName) {
  boost::shared_ptr<defGroup_> entities =
      getDefgroup(D::_PARAM_DEFGROUP_ROLE_NONLINGUISTIC_ENTITIES_STR);
  boost::shared_ptr<defGroup_> found;
  // A child must match role, entity name and language all at once. The first such child is used,
  // and no match gives a null group.
  if (entities) {
    for (auto& child : entities->subGroups) {
      if (child && child->role == D::_PARAM_DEFGROUP_ROLE_NONLINGUISTIC_REGEXP_STR &&
          child->name == entityName && child->lang == language) {
        found = child;
        break;
      }
    }
  }
  return new DvmVORNMLResourceNonLingRegexpIteratorImp(found);
}

IDvmResourceNonLingNormalizationIterator* DvmVORNMLResource::createNonLingNormalizationIterator(
    eLang, const std::string& entityName) {
  // The language argument plays no part here: the def is picked by entity name alone, and the
  // first match wins.
  boost::shared_ptr<defGroup_> norms = getDefgroup(D::_PARAM_LEXGROUP_ROLE_NONLING_NORM);
  return new DvmVORNMLResourceNonLingNormalizationIteratorImp(firstDefNamed(norms, entityName));
}

IDvmResourceTlaVariablesIterator* DvmVORNMLResource::createTlaVariablesIterator() {
  // The variables, macros and sets iterators all start from the same TLA group.
  return new DvmVORNMLResourceTlaVariablesIteratorImp(getDefgroup(D::_PARAM_DEFGROUP_ROLE_TLA_STR));
}

IDvmResourceTlaMacrosIterator* DvmVORNMLResource::createTlaMacrosIterator() {
  return new DvmVORNMLResourceTlaMacrosIteratorImp(getDefgroup(D::_PARAM_DEFGROUP_ROLE_TLA_STR));
}

IDvmResourceTlaSetsIterator* DvmVORNMLResource::createTlaSetsIterator() {
  // The set-name filter is read, with its default, from the index settings and handed to the
  // iterator along with the pattern-sets child of the TLA group.
  const std::string filter =
      getParamStr(D::_PARAMETERS_NAME_INDEX_SETTINGS_STR, D::_PARAM_NAME_APPLY_TLA_SETNAME,
                  D::_DEFAULT_PARAM_VAL_APPLY_TLA_SETNAME);
  boost::shared_ptr<defGroup_> sets = firstSubGroup(getDefgroup(D::_PARAM_DEFGROUP_ROLE_TLA_STR),
                                                    D::_PARAM_DEFGROUP_ROLE_PATTERN_SETS_STR);
  return new DvmVORNMLResourceTlaSetsIteratorImp(sets, filter);
}

IDvmResourceJmaIterator* DvmVORNMLResource::createJmaIterator(const std::string& group) {
  // The iterator is built on the def named `group` inside the JMA group. When there is no such
  // def, the iterator is still made, on a null def.
  return new DvmVORNMLResourceJmaIteratorImp(
      firstDefNamed(getDefgroup(D::_PARAM_DEFGROUP_ROLE_JMA_STR), group));
}

}  // namespace PEMB
