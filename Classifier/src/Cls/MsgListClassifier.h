// The term classifier's message table: the texts of the ids 2000 to 2098 at
// row id - 2000. Rows 2000-2066 and 2097 are messages, rows 2067-2096 names
// of the classifier's objects and elements used inside messages, and row 2098
// the end marker that WexMessage::check looks for.
//
// The texts are plain ASCII, constant, and stored for the life of the
// process; they are kept exactly as the classifier has always written them,
// misspellings included. Internal to the engine library; safe to read from
// any thread.
#ifndef PEMB_CLASSIFIER_MSGLISTCLASSIFIER_H_
#define PEMB_CLASSIFIER_MSGLISTCLASSIFIER_H_

namespace PEMB {

enum { MSG_LIST_CLASSIFIER_FIRST_ID = 2000, MSG_LIST_CLASSIFIER_SIZE = 99 };

extern const char* const MsgListClassifier[MSG_LIST_CLASSIFIER_SIZE];

}  // namespace PEMB

#endif  // PEMB_CLASSIFIER_MSGLISTCLASSIFIER_H_
