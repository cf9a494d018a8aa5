/*
 * Builds classifier message texts from rows of MsgListClassifier followed by details as " [x]" or
 * " [x][y]", and routes classifier exceptions to a callback. Every constructor taking ids goes
 * through row, which throws 2065 rather than indexing outside the table. The 2065 text is itself
 * built with WexMessage, which cannot recurse further because 2065 is in range.
 */
#include "Classifier/src/Cls/WexMessage.h"

#include <cstring>

#include "Classifier/src/Cls/MsgListClassifier.h"
#include "common/CException.h"
#include "common/CMessage.h"
#include "common/ICallback.h"

namespace {

const char kWexMessageSourceFile[] = "Classifier/src/Cls/WexMessage.cpp";
const int kInternalErrorId = 2065;
// The line the classifier has always reported for a table out of step.
const int kInconsistentTableLine = 33;

std::string row(int id) {
  const int index = id - PEMB::MSG_LIST_CLASSIFIER_FIRST_ID;
  if (index < 0 || index >= PEMB::MSG_LIST_CLASSIFIER_SIZE) {
    // With the 99-row table last is 2098. Id 2099 gives index 99 and the text "Internal error
    // [message id 2099 outside 2000-2098]".
    const int last = PEMB::MSG_LIST_CLASSIFIER_FIRST_ID + PEMB::MSG_LIST_CLASSIFIER_SIZE - 1;
    throw PEMB::CException(
        kInternalErrorId,
        WexMessage(kInternalErrorId, "message id " + std::to_string(id) + " outside " +
                                         std::to_string(PEMB::MSG_LIST_CLASSIFIER_FIRST_ID) + "-" +
                                         std::to_string(last))
            .getText(),
        kWexMessageSourceFile, __LINE__);
  }
  return PEMB::MsgListClassifier[index];
}

std::string bracketed(const std::string& detail) { return " [" + detail + "]"; }

}  // namespace

WexMessage::WexMessage(const std::string& text) : text_(text) {}

WexMessage::WexMessage(int id) : text_(row(id)) {}

// Each id is checked separately, so WexMessage(2000, 5000) throws for the second id even though
// the first is valid.
WexMessage::WexMessage(int id, int id2) : text_(row(id) + bracketed(row(id2))) {}

// Three ids are joined without a space between brackets: 2038, 2093, 2090 gives "Unable to load
// VORNML element [<lexGroup>][<tm>]".
WexMessage::WexMessage(int id, int id2, int id3)
    : text_(row(id) + " [" + row(id2) + "][" + row(id3) + "]") {}

WexMessage::WexMessage(int id, const std::string& a) : text_(row(id) + bracketed(a)) {}

WexMessage::WexMessage(int id, const std::string& a, const std::string& b)
    : text_(row(id) + " [" + a + "][" + b + "]") {}

WexMessage::WexMessage(int id, int id2, const std::string& a)
    : text_(row(id) + " [" + row(id2) + "][" + a + "]") {}

bool WexMessage::check() { return PEMB::checkClassifierMessages(PEMB::MsgListClassifier); }

bool WexMessage::isWarning(int id) { return id == 2001 || id == 2002; }

void WexMessage::handleClsException(PEMB::CException& e, PEMB::ICallback& callback) {
  const int code = e.getErrorCode();
  const bool warning = isWarning(code);
  // The exception keeps its text as UTF-8 already; naming the internal
  // encoding here would convert it a second time.
  callback.reportMessage(
      PEMB::CMessage(code, warning ? PEMB::CMessage::MSG_WARNING : PEMB::CMessage::MSG_ERROR,
                     e.getFullMessage(), "utf-8"));
  // A warning returns normally so the caller can go on; every other code is reported and then
  // thrown again as a copy carrying the same code and full text.
  if (!warning) throw PEMB::CException(e);
}

namespace PEMB {

bool checkClassifierMessages(const char* const* rows) {
  // Probing two rows detects any insertion or deletion before 2082, since that shifts "ontology"
  // off its row, and any change at the end through the marker row.
  if (std::strcmp(rows[2082 - MSG_LIST_CLASSIFIER_FIRST_ID], "ontology") == 0 &&
      std::strcmp(rows[2098 - MSG_LIST_CLASSIFIER_FIRST_ID], "EndClsStrings") == 0) {
    return true;
  }
  throw CException(kInternalErrorId, "Inconsitant Classifier messages", kWexMessageSourceFile,
                   kInconsistentTableLine);
}

}  // namespace PEMB
