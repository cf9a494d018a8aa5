// PEMB::CParamHelper: the file-viewer node's settings, read from the
// "Parameter" elements of the node's "Parameters" document: the input field
// that holds the document paths ("doc_field") and the page title ("title").
// Both are empty until a parameter sets them.
//
// Ownership: a value type; the iterator handed to parseParameters is the
// caller's. Thread-safety: one thread at a time. Errors: parseParameters
// passes on the XMLException of a failing host XML call.
#ifndef PEMB_NODES_DOCPEEK_PARAMHELPER_H_
#define PEMB_NODES_DOCPEEK_PARAMHELPER_H_

#include <string>

#include "nodes/helper/MorvextCppHelper.h"

namespace PEMB {

extern const char PARAM_DOC_FIELD[];  // "doc_field"
extern const char PARAM_TITLE[];      // "title"

class CParamHelper {
 public:
  // Takes the "value" of every element whose "name" is exactly one of the
  // two keys (a later element overrides an earlier one); elements without
  // a "name" or a "value", and other names, are passed over. Returns 0.
  int parseParameters(MorvextCppHelper::XMLElementIterator& parameters);

  const std::string& getDocField() const { return docField_; }
  const std::string& getTitle() const { return title_; }

 private:
  std::string docField_;
  std::string title_;
};

}  // namespace PEMB

#endif  // PEMB_NODES_DOCPEEK_PARAMHELPER_H_
