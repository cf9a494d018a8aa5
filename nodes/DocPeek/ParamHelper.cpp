/*
 * Reads the file-viewer node's two settings from the host's parameter elements, keeping the last
 * value seen for each key.
 */
#include "nodes/DocPeek/ParamHelper.h"

#include "nodes/helper/HostVocabulary.h"

namespace PEMB {

const char PARAM_DOC_FIELD[] = "doc_field";
const char PARAM_TITLE[] = "title";

int CParamHelper::parseParameters(MorvextCppHelper::XMLElementIterator& parameters) {
  namespace Attributes = MorvextCppHelper::XMLAttributes;
  while (parameters.hasMore()) {
    const MorvextCppHelper::XMLElement parameter = parameters.next();
    // An element lacking either attribute is skipped, so it never clears a value set earlier.
    if (!parameter.hasAttribute(Attributes::Value) || !parameter.hasAttribute(Attributes::Name)) {
      continue;
    }
    const std::string name = parameter.getAttribute(Attributes::Name);
    // Exact, case-sensitive match: "Doc_Field" sets nothing.
    if (name == PARAM_DOC_FIELD) {
      docField_ = parameter.getAttribute(Attributes::Value);
    } else if (name == PARAM_TITLE) {
      title_ = parameter.getAttribute(Attributes::Value);
    }
  }
  return 0;
}

}  // namespace PEMB
