// WexMessage: one text of the term classifier, built from the rows of
// PEMB::MsgListClassifier, and the handling of the classifier's exceptions.
//
// A message is a row, optionally followed by bracketed details:
// "<row of id> [<row of id2 or text a>][<row of id3 or text b>]". Texts are
// internal-encoding (ASCII for the rows); a value class, no shared state.
//
// Errors: a message id outside 2000-2098 raises PEMB::CException 2065
// ("Internal error [...]" naming the id) instead of reading outside the
// table. check raises 2065 "Inconsitant Classifier messages" (line 33) when
// the table is out of step with the ids. handleClsException reports and
// rethrows as described below; nothing else throws but std::bad_alloc.
#ifndef PEMB_CLASSIFIER_WEXMESSAGE_H_
#define PEMB_CLASSIFIER_WEXMESSAGE_H_

#include <string>

namespace PEMB {
class CException;
class ICallback;
}  // namespace PEMB

class WexMessage {
 public:
  explicit WexMessage(const std::string& text);
  explicit WexMessage(int id);
  WexMessage(int id, int id2);
  WexMessage(int id, int id2, int id3);
  WexMessage(int id, const std::string& a);
  WexMessage(int id, const std::string& a, const std::string& b);
  WexMessage(int id, int id2, const std::string& a);

  const std::string& getText() const { return text_; }

  // True when the rows 2082 and 2098 hold "ontology" and "EndClsStrings".
  static bool check();
  // True for 2001 and 2002, the codes that let the work go on.
  static bool isWarning(int id);
  // Reports `e` to `callback` as a message of its code, level warning for a
  // warning code and error otherwise, with the exception's full text; then
  // throws a copy of `e` unless it is a warning.
  static void handleClsException(PEMB::CException& e, PEMB::ICallback& callback);

 private:
  std::string text_;
};

namespace PEMB {
// The check of WexMessage::check over any table laid out like
// MsgListClassifier (MSG_LIST_CLASSIFIER_SIZE rows).
bool checkClassifierMessages(const char* const* rows);
}  // namespace PEMB

#endif  // PEMB_CLASSIFIER_WEXMESSAGE_H_
