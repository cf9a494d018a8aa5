/*
 * Implements the model-building peer. configure reads the host information, the node's parameters
 * and the input data model, in that order. It lets the document builder parse the parameters, then
 * records every input field, and keeps the data model and an empty execution-requirements document
 * only when every check passes. A run begins in beginExecution, which installs a fresh record
 * helper, resolves the file-space path and writes the builder's document. nextRecord then drains
 * the host iterator until it ends or a cancel is seen. The callback's atomic cancel flag is the
 * only state another thread touches.
 */
#include "nodes/PEMBModel/PEMBModelPeer.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>

#include "common/StringUtil.h"
#include "nodes/PEMBModel/PEMBModelModule.h"
#include "nodes/helper/HostVocabulary.h"
#include "nodes/helper/NodeConventions.h"
#include "nodes/helper/common/PlixFileUtil.h"

namespace PEMB {

namespace {

using MorvextCppHelper::DataHelper;
using MorvextCppHelper::FirstChild;
using MorvextCppHelper::ReadNodeText;
using MorvextCppHelper::Refuse;
using MorvextCppHelper::XMLDocument;
using MorvextCppHelper::XMLElement;
using MorvextCppHelper::XMLElementIterator;
namespace Elements = MorvextCppHelper::XMLElements;
namespace Attributes = MorvextCppHelper::XMLAttributes;
namespace Entities = MorvextCppHelper::XMLEntities;

// The file-space entry the document goes to.
const char kModelEntry[] = "vornml";

// Integer, date, time and timestamp values are all read and written as long long.
bool IsIntegerStorage(const std::string& storage) {
  return storage == Entities::Integer || storage == Entities::Date || storage == Entities::Time ||
         storage == Entities::Timestamp;
}

}  // namespace

// Text that does not start with a number gives 0, because atoll stops at the first character it
// cannot read; "12abc" gives 12.
long long strToMORVEXTInteger(const char* text) { return std::atoll(text); }

const char CPEMBModelPeer::NULL_MARKER[] = "__$null$__";
const char CPEMBModelPeer::DEFAULT_SERVER_DIRECTORY[] = "./ext/bin/vorn.PEMBServer";

// The host helper is made before the check, so a null host shows up as a null helper and the throw
// leaves no half-built peer.
CPEMBModelPeer::CPEMBModelPeer(MORVEXTNode* node, MORVEXTHost* host, int peerKind)
    : node_(node),
      host_(host),
      hostHelper_(MorvextCppHelper::HostHelper::create(host_)),
      serverDirectory_(DEFAULT_SERVER_DIRECTORY),
      peerKind_(peerKind) {
  if (node_ == nullptr || hostHelper_ == nullptr) {
    throw MorvextCppHelper::XMLException("no host table");
  }
  // callback_ is declared after hostHelper_, so it is destroyed first and never holds a pointer to
  // a destroyed helper.
  callback_.setHostHelper(hostHelper_.get());
}

// Deletes any record helper a run left behind, for example when endExecution never came.
CPEMBModelPeer::~CPEMBModelPeer() { delete data_; }

void CPEMBModelPeer::setDataHelper(DataHelper* data) {
  // Without this guard, passing the pointer already held would delete it and leave data_ dangling.
  if (data == data_) return;
  delete data_;
  data_ = data;
}

bool CPEMBModelPeer::IsNullMarker(const std::string& text) {
  return ::strcasecmp(text.c_str(), NULL_MARKER) == 0;
}

// ---------------------------------------------------------------- configure

int CPEMBModelPeer::readHostInformation(int* errorDetail) {
  const XMLDocument information = hostHelper_->getHostInformation(errorDetail);
  // Returns before any member changes, so a not-ready host leaves the previous configuration
  // whole.
  if (!information.isValid()) return MORVEXT_NOT_READY;
  const std::string hostName =
      information.getElement(Elements::Host).getAttribute(Attributes::Name);
  localHost_ = ::strcasecmp(hostName.c_str(), Entities::Morvserver) != 0;
  // Cleared here so that a repeated configure does not append the fields a second time.
  inputFields_.clear();
  const XMLElement library = FirstChild(information, Elements::LibraryDetail);
  if (library.isValid() && library.hasAttribute(Attributes::Path)) {
    // getDirname is applied twice, taking the path two levels up from the library path; without
    // that attribute the default directory stays.
    serverDirectory_ = CPlixFileUtil::getDirname(
        CPlixFileUtil::getDirname(library.getAttribute(Attributes::Path)));
  }
  const XMLElement configuration = FirstChild(information, Elements::ConfigurationDetail);
  if (configuration.isValid()) {
    // SSL is only ever switched on: a later configure without the attribute keeps an earlier true,
    // just as serverName_ keeps an earlier name.
    if (configuration.hasAttribute(Attributes::SSLEnabled) &&
        configuration.getAttribute(Attributes::SSLEnabled) == Entities::True) {
      sslEnabled_ = true;
    }
    if (configuration.hasAttribute(Attributes::ConfigServerName)) {
      serverName_ = configuration.getAttribute(Attributes::ConfigServerName);
    }
  }
  return MORVEXT_OK;
}

int CPEMBModelPeer::readInputFields(const XMLDocument& model, int* errorDetail) {
  const XMLElement fields = FirstChild(model, Elements::Fields);
  // With no Fields element this answers MORVEXT_OK and leaves the field list empty.
  if (!fields.isValid()) return MORVEXT_OK;
  bool found = false;
  int position = 0;
  // position advances for every Field, skipped incomplete ones included, so it is the field's
  // index in the data model. With fields A, an incomplete one, and C, C gets position 2.
  for (XMLElementIterator it = fields.getElements(Elements::Field); it.hasMore(); ++position) {
    const XMLElement field = it.next();
    if (!field.hasAttribute(Attributes::Name) || !field.hasAttribute(Attributes::Storage) ||
        !field.hasAttribute(Attributes::Type) || !field.hasAttribute(Attributes::Direction)) {
      continue;
    }
    const std::string name = field.getAttribute(Attributes::Name);
    const std::string storage = field.getAttribute(Attributes::Storage);
    if (name == textFieldName_) {
      // Any other storage refuses the whole configure; fields read so far stay in inputFields_.
      if (storage != Entities::String && storage != Entities::Unknown) {
        return Refuse(errorDetail, MORVEXT_BAD_ARGUMENT);
      }
      // A name given twice: the later field counts.
      textFieldPosition_ = position;
      found = true;
    }
    // Every complete field is kept, the text field included, in data-model order.
    inputFields_.push_back({name, position, storage});
  }
  // No field with the text field's name means it is missing from the input.
  return found ? MORVEXT_OK : Refuse(errorDetail, MORVEXT_BAD_ARGUMENT);
}

int CPEMBModelPeer::configure(int* errorDetail) {
  int result = readHostInformation(errorDetail);
  if (result != MORVEXT_OK) return result;
  // Reset on each configure so that the position only reflects this data model.
  textFieldPosition_ = -1;

  std::string text;
  result = ReadNodeText(node_, &MORVEXTNode::getParameters, errorDetail, text);
  if (result != MORVEXT_OK) return result;
  const XMLDocument parameters = hostHelper_->createFromContents(text);

  result = ReadNodeText(node_, &MORVEXTNode::getInputDataModel, errorDetail, text);
  if (result != MORVEXT_OK) return result;
  const XMLDocument model = hostHelper_->createFromContents(text);

  // The kind is checked only after both documents are read, so host read failures are reported
  // ahead of a wrong peer kind.
  if (peerKind_ != MorvextCppHelper::kModelBuilderPeer) {
    return Refuse(errorDetail, MORVEXT_BAD_ARGUMENT);
  }
  XMLElementIterator elements = parameters.getElements(Elements::Parameter);
  const int built = builder_.parseBuilderXML(elements);
  // A non-zero builder result becomes the error detail unchanged.
  if (built != 0) return Refuse(errorDetail, built);
  textFieldName_ = builder_.getTextFieldName();
  if (textFieldName_.empty()) return Refuse(errorDetail, MORVEXT_BAD_ARGUMENT);

  result = readInputFields(model, errorDetail);
  if (result != MORVEXT_OK) return result;

  // Stored only after every check has passed, so a refused configure leaves getDataModel answering
  // MORVEXT_NOT_READY or serving the previous model.
  dataModel_ = model;
  requirements_ = hostHelper_->createNew(Elements::ExecutionRequirements);
  return MORVEXT_OK;
}

int CPEMBModelPeer::getDataModel(int /*kind*/, char* buffer, unsigned long size,
                                 unsigned long* needed, int* /*errorDetail*/) {
  if (!dataModel_.isValid()) return MORVEXT_NOT_READY;
  return MorvextCppHelper::WriteDocument(dataModel_, buffer, size, needed);
}

int CPEMBModelPeer::getExecutionRequirements(char* buffer, unsigned long size,
                                             unsigned long* needed, int* /*errorDetail*/) {
  if (!requirements_.isValid()) return MORVEXT_NOT_READY;
  return MorvextCppHelper::WriteDocument(requirements_, buffer, size, needed);
}

int CPEMBModelPeer::getRequiredInputFields(char*, unsigned long, unsigned long*, int*) {
  return MORVEXT_OK;
}

// ---------------------------------------------------------------- the run

int CPEMBModelPeer::beginExecution(MORVEXTIterator* records, MORVEXTProgress* listener,
                                   int* errorDetail) {
  // A new helper for each run; setDataHelper deletes the previous one.
  setDataHelper(new DataHelper(records, true));
  records_ = records;
  listener_ = listener;
  callback_.setListener(listener);
  inputRecordCount_ = 0;

  const int result =
      MorvextCppHelper::ReadFileSpacePath(node_, kModelEntry, errorDetail, outputFilePath_);
  if (result != MORVEXT_OK) return result;

  // Cleared only after the path is found and just before the document is written, so a cancel left
  // over from an earlier run does not stop this one.
  callback_.setCancelRequested(false);
  // Builder debug output lets the callback pass level-6 messages on.
  callback_.setReportDetail(builder_.isDebugOn());
  switch (peerKind_) {
    case MorvextCppHelper::kModelBuilderPeer:
      return buildModel();
    case MorvextCppHelper::kModelScoringPeer:
      return MORVEXT_FAILED;
    default:
      return MORVEXT_OK;
  }
}

int CPEMBModelPeer::buildModel() {
  std::string text;
  // A model that is not interactive leaves text empty, so the file is still created, or truncated,
  // but holds nothing.
  if (builder_.isInteractive()) builder_.getVORNMLString(text);
  std::FILE* file = std::fopen(outputFilePath_.c_str(), "wb");
  if (file == nullptr) return MORVEXT_OUTPUT_UNAVAILABLE;
  // Comparing with the size catches a short write; an empty text writes 0 of 0 bytes and counts as
  // written.
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // A full device shows only when the buffered text is flushed at close.
  const bool closed = std::fclose(file) == 0;
  // Both checks must pass, and a failed write still reaches fclose, so the handle is never left
  // open.
  return written && closed ? MORVEXT_OK : MORVEXT_OUTPUT_UNAVAILABLE;
}

int CPEMBModelPeer::nextRecord(int* errorDetail) {
  // Checked first, so after a cancel no queued row or record is handed out.
  if (callback_.cancelRequested()) return MORVEXT_CANCELLED;
  // Queued rows are served one per call, ahead of any input reading.
  if (!outputQueue_.empty()) {
    if (data_ == nullptr) return MORVEXT_NOT_READY;
    writeOutputData(outputQueue_.front(), *data_, false);
    outputQueue_.pop_front();
    return MORVEXT_OK;
  }
  if (records_ == nullptr) return MORVEXT_NO_MORE_RECORDS;
  int result = MORVEXT_NO_MORE_RECORDS;
  // Reads the whole input in one call. With three records, three reads succeed, the count reaches
  // 3 before the fourth read fails, and the call answers MORVEXT_NO_MORE_RECORDS. A cancel seen
  // between reads answers MORVEXT_CANCELLED instead.
  for (bool first = true;; first = false) {
    if (!first) {
      if (callback_.cancelRequested()) {
        result = MORVEXT_CANCELLED;
        break;
      }
      ++inputRecordCount_;
    }
    // Any answer other than OK, end of data or host failure alike, ends the loop.
    if (records_->nextRecord(records_->handle, errorDetail) != MORVEXT_OK) break;
  }
  // Cleared once the input has been read, so later messages reach the listener again.
  callback_.setSuppress(false);
  return result;
}

int CPEMBModelPeer::getRecordValue(unsigned long field, void** value, unsigned long* size,
                                   int* errorDetail) {
  if (callback_.cancelRequested()) return MORVEXT_CANCELLED;
  if (data_ == nullptr) return MORVEXT_NOT_READY;
  return data_->getRecordValue(field, value, size, errorDetail);
}

int CPEMBModelPeer::endExecution(int* /*errorDetail*/) {
  // After this, getRecordValue answers MORVEXT_NOT_READY until the next beginExecution.
  setDataHelper(nullptr);
  return MORVEXT_OK;
}

int CPEMBModelPeer::cancelExecution(int* /*errorDetail*/) {
  // Only stores the atomic flag, so it can run on another thread while nextRecord loops; the loop
  // stops at its next check between reads.
  callback_.setCancelRequested(true);
  return MORVEXT_OK;
}

int CPEMBModelPeer::getErrorDetail(char* buffer, unsigned long size, unsigned long* needed,
                                   int* errorDetail) {
  return MorvextCppHelper::WriteErrorDetail(*hostHelper_, errorDetail == nullptr ? 0 : *errorDetail,
                                            buffer, size, needed);
}

// ---------------------------------------------------------------- records

void CPEMBModelPeer::writeOutputData(const std::vector<std::string>& row, DataHelper& data,
                                     bool isNull) {
  // Row entry i takes input field i's storage for the first inputFields_.size() entries and
  // scoring output i minus that count after them. With 2 input fields, entry 3 takes
  // setupStorages[1].
  const std::vector<std::string>& setupStorages = builder_.getScoringSetup().outputFieldStorages;
  for (size_t i = 0; i < row.size(); ++i) {
    const bool inputField = i < inputFields_.size();
    std::string storage;
    if (inputField) {
      storage = inputFields_[i].storage;
    } else if (i - inputFields_.size() < setupStorages.size()) {
      storage = setupStorages[i - inputFields_.size()];
    } else {
      // Entries beyond both lists leave their output field unset.
      continue;
    }
    const std::string& text = row[i];
    const bool null = IsNullMarker(text);
    if (storage == Entities::String) {
      // The value is null when the text is the marker or the whole row is flagged null; text is
      // passed only for non-null values.
      data.setOutputStringValue(i, null ? nullptr : text.c_str(), null || isNull);
    } else if (storage == Entities::Integer || (inputField && IsIntegerStorage(storage))) {
      if (null) {
        data.setOutputStringValue(i, nullptr, true);
      } else {
        data.setOutputValue<long long>(i, strToMORVEXTInteger(text.c_str()), isNull);
      }
    } else if (storage == Entities::Real) {
      if (null) {
        data.setOutputStringValue(i, nullptr, true);
      } else {
        // atof gives 0.0 for text that is not a number.
        data.setOutputValue<double>(i, std::atof(text.c_str()), isNull);
      }
    }
  }
}

void CPEMBModelPeer::getInputData(std::vector<std::string>& row, DataHelper& data) {
  // Each field is read at its data-model position but appended in inputFields_ order, so row entry
  // i belongs to input field i, matching writeOutputData.
  for (const CInputField& field : inputFields_) {
    const unsigned long position = static_cast<unsigned long>(field.position);
    bool isNull = false;
    // Enough for any long long in decimal: at most 20 characters plus the terminator.
    char number[64];
    if (field.storage == Entities::String) {
      const char* text = nullptr;
      data.getInputStringValue(position, text, isNull);
      if (isNull) {
        row.emplace_back(NULL_MARKER);
      } else {
        // An empty text is stored as one space, so a string entry is never empty.
        row.emplace_back(*text == '\0' ? " " : text);
      }
    } else if (field.storage == Entities::Real) {
      double value = 0;
      data.getInputValue<double>(position, value, isNull);
      row.emplace_back(isNull ? std::string(NULL_MARKER) : xt::StringUtil::dtos(value));
    } else if (IsIntegerStorage(field.storage)) {
      long long value = 0;
      data.getInputValue<long long>(position, value, isNull);
      // Formatted even for a null value; the number is then not used.
      std::snprintf(number, sizeof number, "%lld", value);
      row.emplace_back(isNull ? NULL_MARKER : number);
    }
  }
}

// ---------------------------------------------------------------- status

void CPEMBModelPeer::sendErrorMessage(const CException& exception) {
  MorvextCppHelper::StatusDiagnostic diagnostic;
  diagnostic.code = exception.getErrorCode();
  diagnostic.severity = Entities::Fatal;
  diagnostic.message = "Exception: " + exception.getMessage();
  diagnostic.parameter = std::string();
  // listener_ is whatever the last beginExecution set, and null before any run.
  MorvextCppHelper::ReportStatus(listener_,
                                 MorvextCppHelper::MakeStatusDetail(*hostHelper_, diagnostic));
}

void CPEMBModelPeer::sendVersionInfo() {
  MorvextCppHelper::StatusDiagnostic diagnostic;
  diagnostic.severity = Entities::Information;
  // Uses the same version text that getModuleInformation reports.
  diagnostic.message = std::string("PEMB Module Version: ") + CPEMBModelModule::MODULE_VERSION;
  diagnostic.parameter = std::string();
  MorvextCppHelper::ReportStatus(listener_,
                                 MorvextCppHelper::MakeStatusDetail(*hostHelper_, diagnostic));
}

}  // namespace PEMB
