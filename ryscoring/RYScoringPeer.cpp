/*
 * Scores the text field of each input record against a category model and writes the results as
 * output rows. Configure reads the settings, lists the output fields and makes the output data
 * model. BeginExecution loads the "vornml" model, prunes unselected categories, adds extraction
 * settings and gives the model to a new scorer. Each NextRecord call then yields one row: either
 * one per record with a column per selected category ("Fields" mode), or one per matched category.
 * Rows beyond the first wait in pendingRows_. WriteCell picks how to write each column from the
 * input storages and the output storages that Configure lists.
 */
#include "ryscoring/RYScoringPeer.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <system_error>

#include "common/StringUtil.h"
#include "ryscoring/DebugFile.h"
#include "ryscoring/RYDataModel.h"
#include "ryscoring/RYScoringSettings.h"
#include "vornml/src/VORNML.h"
#include "vornml/src/VORNMLDef.h"
#include "vornml/src/VORNMLElements.h"

namespace setting = RYScoringSettingXMLTag;
namespace field = DERudozudAvezModelXMLTag;

namespace {

// Message code for settings errors in CollectMsgs.
const int kMsgCodeSettings = 1003;
// Warning message code for an execution stopped by cancellation.
const int kMsgCodeCancelled = 1001;
const int kDetailCancelled = 240043;
// First size tried by FetchInformation before it asks for the needed size.
const unsigned long kInfoBuffer = 1000;
// Starting size of GetString's buffer. The buffer only grows, and the read loop reuses it.
const unsigned long kReadBuffer = 16384;
// Encoding argument for the first parse of the model. kEncodingShiftJis is used for the second
// parse, which happens only for a Japanese model.
const int kEncodingInternal = 238;
const int kEncodingShiftJis = 213;
// A row text standing for null, as the output writers compare it.
constexpr std::string_view kNullMarker(RYScoringPeer::NULL_MARKER,
                                       sizeof RYScoringPeer::NULL_MARKER - 1);

// The full path of a category below `parentPath` (both in the model's
// encoding).
std::string FullPath(const std::string& parentPath, const std::string& name) {
  // For example, parent "A/B" and name "C" give "A/B/C", while an empty parent gives just "C".
  return parentPath.empty() ? name : parentPath + "/" + name;
}

// Exact match against one of the selected paths.
bool IsSelected(const std::vector<std::string>& selected, const std::string& path) {
  return std::find(selected.begin(), selected.end(), path) != selected.end();
}

// True when some selected path begins with `path`, as "A" does for the selected "A/B". The
// category itself or something below it is then wanted.
bool LeadsToSelected(const std::vector<std::string>& selected, const std::string& path) {
  for (const std::string& s : selected) {
    if (s.compare(0, path.size(), path) == 0) return true;
  }
  return false;
}

// A framework text by the two-call protocol, into a zero-filled array of
// 1000 bytes, or of the needed size + 1 when that is too small.
template <typename Call>
int FetchInformation(Call call, std::unique_ptr<char[]>& array) {
  unsigned long size = kInfoBuffer;
  array.reset(new char[size]());
  unsigned long needed = 0;
  int result = call(array.get(), size, &needed);
  // The second call uses one byte more than the needed size it was told. Its result, whatever it
  // is, becomes the result, with no third try. For example, needed 1500 gives a 1501-byte array.
  if (result == WY_BUFFER_TOO_SMALL) {
    size = needed + 1;
    array.reset(new char[size]());
    result = call(array.get(), size, &needed);
  }
  // Whatever the framework wrote, the text ends inside the array.
  array[size - 1] = '\0';
  return result;
}

}  // namespace

// An assignable static function pointer. ModelScoring calls it to make a new scorer on each
// execution.
RYScoringPeer::ScorerMaker RYScoringPeer::makeScorer = &PEMB::ModelScorerFactory::createModelScorer;

// Predicate for remove_if, where true drops the element. Every element is dropped when nothing is
// selected. A category is dropped when its full path, converted to UTF-8, leads to no selected
// path. Elements that are not categories, and categories whose path converts to an empty text, are
// kept.
bool NoMatchingCategory::operator()(boost::shared_ptr<PEMB::RefObject_> element) const {
  if (selected_.empty()) return true;
  boost::shared_ptr<PEMB::Category_> category =
      boost::dynamic_pointer_cast<PEMB::Category_>(element);
  if (!category) return false;
  const std::string path =
      PEMB::ConvertTextToUtf8(FullPath(parentPath_, category->name), encoding_.c_str());
  if (path.empty()) return false;
  return !LeadsToSelected(selected_, path);
}

// The progress callback exists before any scorer. ReadSettings later sets its sendDetails from the
// debug mode.
RYScoringPeer::RYScoringPeer(WYContext* context, WYHost* host)
    : PZPeer(context, host), callback_(new RYProgress(false)) {}

RYScoringPeer::~RYScoringPeer() {
  hostInformation_.reset();
  contextInformation_.reset();
  outputDataModel_.reset();
  // The scorer keeps the callback: it goes first.
  delete scorer_;
  delete callback_;
  if (traceFile_ != nullptr) std::fclose(traceFile_);
  // This is the data helper that BeginExecution allocated. EndExecution sets it to null, so
  // deleting it here after an ended execution deletes null.
  delete GetDataHelper();
}

// ---- Configuration -------------------------------------------------------

int RYScoringPeer::Configure(int* errorDetail) {
  int result = 0;
  std::string message;
  // Any exception from ScanParameters becomes WY_BAD_SETTINGS. An XMLException's message is kept
  // so it can be reported.
  try {
    result = ScanParameters(errorDetail);
  } catch (const WyCppHelperV1::XMLException& e) {
    message = e.getMessage();
    result = WY_BAD_SETTINGS;
  } catch (...) {
    message = "Error in ScanParameters";
    result = WY_BAD_SETTINGS;
  }
  // When a message exists, it becomes the single parameter of the settings error message. Settings
  // are not read after this failure.
  if (result != 0) {
    std::vector<std::string> parameters;
    if (!message.empty()) parameters.push_back(message);
    CollectMsgs(MSG_ERROR, kMsgCodeSettings, parameters, errorDetail);
    return result;
  }
  result = ReadSettings(errorDetail);
  if (result != 0) return result;
  // Runs after ReadSettings because it builds the output field lists from the modes, values and
  // selected paths read there.
  SetupOutputStorages();
  GenerateExecutionXML(errorDetail);

  WYContext* context = GetWYContextHandle();
  int localDetail = 0;
  std::unique_ptr<char[]> model;
  // The framework's input data model is fetched through the two-call protocol. This fetch's result
  // becomes Configure's result.
  result = FetchInformation(
      [&](char* buffer, unsigned long size, unsigned long* needed) {
        return context->getInputDataModel(context->handle, 0, buffer, size, needed, &localDetail);
      },
      model);
  outputDataModel_ = std::move(model);
  RYDataModel dataModel(GetHostHelper());
  // AddOutputFields may throw an XMLException, which leaves Configure and becomes WY_FAILED at the
  // entry point.
  char* added =
      dataModel.AddOutputFields(outputDataModel_.get(), outputFieldNames_, outputStorages_);
  // When AddOutputFields gives null, which it does with no "Fields" element or no helper, the
  // input model serves unchanged as the output model.
  if (added != nullptr) outputDataModel_.reset(added);
  return result;
}

int RYScoringPeer::GetDataModel(int, char* buffer, unsigned long size, unsigned long* needed,
                                int* errorDetail) {
  // Before a Configure call there is no model to give. WY_BAD_SETTINGS then goes into the error
  // detail as well as the result.
  if (outputDataModel_ == nullptr) {
    if (errorDetail != nullptr) *errorDetail = WY_BAD_SETTINGS;
    return WY_BAD_SETTINGS;
  }
  const unsigned long length = std::strlen(outputDataModel_.get());
  if (needed != nullptr) *needed = length + 1;
  // The condition `length < size` leaves room for the terminator. For example, a 99-character
  // model needs a size of at least 100.
  if (buffer != nullptr && length < size) {
    std::memcpy(buffer, outputDataModel_.get(), length + 1);
    return WY_OK;
  }
  if (errorDetail != nullptr) *errorDetail = WY_BUFFER_TOO_SMALL;
  return WY_BUFFER_TOO_SMALL;
}

int RYScoringPeer::GetUISettings(WyCppHelperV1::XMLDocument& settingsDocument, int* errorDetail) {
  return PZCommon_940::PZSettingsFactory::MakeModelSettings(settingsDocument, settings_,
                                                            errorDetail);
}

int RYScoringPeer::ReadSettings(int* errorDetail) {
  // A second configuration starts from the settings it reads, not from the
  // lists of the first.
  selectedPaths_.clear();
  selectedFields_.clear();
  categoryCodes_.clear();
  outputFieldNames_.clear();
  outputStorages_.clear();

  std::string value;
  // A missing or empty text field name stops configuration, and the message names that setting.
  if (!settings_.GetSettingValByName(setting::INPUT_DATA_FIELD_NAME, value) || value.empty()) {
    return CollectMsgs(MSG_ERROR, kMsgCodeSettings, {setting::INPUT_DATA_FIELD_NAME}, errorDetail) |
           WY_BAD_SETTINGS;
  }
  textFieldName_ = value;

  // Reads a text setting; false when it is absent.
  auto read = [this](const char* key, std::string& text) {
    text.clear();
    return settings_.GetSettingValByName(key, text);
  };
  // "Fields" mode is the default. It is off only when the output-as-fields setting holds exactly
  // the "records" value.
  oneRowPerInput_ =
      !(read(setting::OUTPUT_AS_FIELDS, value) && value == setting::VAL_SCORING_MODE_RECORDS);
  // Flag values are the default. Counts are written only when the setting holds exactly the counts
  // value.
  flagValues_ =
      !(read(setting::OUTPUT_FIELD_VALUES, value) && value == setting::VAL_FIELD_VALUES_COUNTS);

  std::vector<std::string> entries;
  settings_.GetSettingValByName(setting::INPUT_SELECTED_CATEGORIES, entries);
  // Each entry has the form "code::path". For example, "C12::Food/Fruit" gives code "C12" and path
  // "Food/Fruit". An entry with no "::" is all path, with an empty code.
  for (const std::string& entry : entries) {
    const size_t separator = entry.find("::");
    const std::string code = separator == std::string::npos ? "" : entry.substr(0, separator);
    const std::string path = separator == std::string::npos ? entry : entry.substr(separator + 2);
    selectedPaths_.push_back(path);
    categoryCodes_.insert(std::make_pair(path, code));
  }

  // An empty setting counts as absent and gives the default.
  auto textOr = [&](const char* key, const char* otherwise) {
    return read(key, value) && !value.empty() ? value : std::string(otherwise);
  };
  trueValue_ = textOr(setting::OUTPUT_TRUE_VALUE, "T");
  falseValue_ = textOr(setting::OUTPUT_FALSE_VALUE, "F");
  categoryPathForm_ = textOr(setting::OUTPUT_CATEGORY_PATH, setting::VAL_CAT_PATH_FULL);
  categoryCodesForm_ = textOr(setting::OUTPUT_CATEGORY_CODES, setting::VAL_CAT_CODES_UNUSED);
  // Only the exact text "true" turns punctuation fixing on. The same holds for debug mode below.
  normalization_ = read(setting::INPUT_FIX_PUNCTUATION, value) && value == "true" ? 1 : 0;

  debug_ = read(setting::INPUT_DEBUG_MODE, value) && value == "true";
  callback_->sendDetails = debug_;

  readPath_ = read(setting::INPUT_METHOD, value) && value == setting::VAL_READ_PATH;
  paragraphUnit_ = read(setting::INPUT_UNITY, value) && value == setting::VAL_UNITY_PARAGRAPH;
  categoriesModel_ =
      read(setting::INPUT_MODEL_TYPE, value) && value == setting::VAL_MODEL_TYPE_CATEGORIES;
  // Prefix placement applies when the setting is absent as well as when it holds the prefix value.
  prefix_ = !read(setting::OUTPUT_ADD_AS, value) || value == setting::VAL_PREFIX;

  // The category or concept extension is read according to the model type. The extension is left
  // empty when that setting is absent, because `read` clears the text first.
  read(categoriesModel_ ? setting::OUTPUT_FIELD_EXTENSION_CATEGORY
                        : setting::OUTPUT_FIELD_EXTENSION_CONCEPT,
       extension_);

  rollUp_ = read(setting::INPUT_EXCLUDED_DESCRIPTORS, value) &&
            value == setting::VAL_EXCLUDED_SUBCAT_ROLLUP_TO_PARENT;
  if (read(setting::INPUT_LANGUAGE, value)) {
    language_ = value;
  } else {
    language_ = "en";
  }
  // A Japanese language gets "shift_jis" and every other language gets "windows-1252". This is the
  // encoding in which model paths are converted to UTF-8 for comparison with the selected paths.
  modelEncoding_ =
      PEMB::LanguageIDFromStr(language_) == PEMB::LANG_JAPANESE ? "shift_jis" : "windows-1252";
  return 0;
}

// The names and storages are appended in output column order, right after the input fields.
// WriteCell finds a column's storage at its field index minus the number of inputs.
void RYScoringPeer::SetupOutputStorages() {
  auto add = [this](const std::string& name, int storage) {
    outputFieldNames_.push_back(name);
    outputStorages_.push_back(storage);
  };
  if (readPath_) {
    add(field::VAL_FIELD_DOC_ID, PZWY_940::FieldInfo::INTEGER);
    if (paragraphUnit_) add(field::VAL_FIELD_PARAGRAPH_ID, PZWY_940::FieldInfo::INTEGER);
  }
  if (oneRowPerInput_) {
    const auto digit = [](const std::string& s) {
      return !s.empty() && xt::StringUtil::isDigit(s[0]);
    };
    // Counts always get INTEGER storage. Flags get INTEGER only when both values start with a
    // digit, so "1"/"0" gives INTEGER and "T"/"F" gives STRING.
    const int storage = !flagValues_ || (digit(falseValue_) && digit(trueValue_))
                            ? PZWY_940::FieldInfo::INTEGER
                            : PZWY_940::FieldInfo::STRING;
    for (const std::string& path : selectedPaths_) {
      std::string name;
      // In the codes-as-extension form, code "C12" with path "Fruit" becomes "C12_Fruit" in prefix
      // placement or "Fruit_C12" otherwise. A path without a code stays bare.
      if (categoryCodesForm_ == setting::VAL_CAT_CODES_EXTENSION) {
        const auto code = categoryCodes_.find(path);
        name = path;
        if (code != categoryCodes_.end() && !code->second.empty()) {
          name = prefix_ ? code->second + "_" + path : path + "_" + code->second;
        }
      } else {
        // For example, extension "cat_" with path "Fruit" in prefix placement gives "cat_Fruit".
        // The names "id" and "msg" get a leading underscore.
        name = prefix_ ? extension_ + path : path + extension_;
        if (name == "id" || name == "msg") name = "_" + name;
      }
      add(name, storage);
    }
  } else if (categoriesModel_) {
    add(field::VAL_FIELD_RECORD_CATEGORY, PZWY_940::FieldInfo::STRING);
  } else {
    add(field::VAL_FIELD_RECORD_CONCEPT, PZWY_940::FieldInfo::STRING);
    add(field::VAL_FIELD_RECORD_TYPE, PZWY_940::FieldInfo::STRING);
    add(field::VAL_FIELD_RECORD_COUNT, PZWY_940::FieldInfo::INTEGER);
  }
}

// Sets an empty "Execution" document as the execution requirements. Without a host helper nothing
// is set, and the result is 0 either way.
int RYScoringPeer::GenerateExecutionXML(int*) {
  WyCppHelperV1::HostHelper* helper = GetHostHelper();
  if (helper != nullptr)
    SetExeRequirements(helper->createNew(WyCppHelperV1::XMLElements::Execution));
  return 0;
}

// ---- Execution -----------------------------------------------------------

int RYScoringPeer::BeginExecution(WYIterator* iterator, WYProgress* progress, int* errorDetail) {
  // The count and the processor-time start feed the summary that WriteTotalLine prints.
  recordsRead_ = 0;
  startTime_ = std::clock();
  ClearExecutionFlag();
  SetProgress(progress);
  // Rows left by a cancelled execution belong to it, not to this one.
  pendingRows_.clear();
  rowCounter_ = 0;

  ParseDataModel(errorDetail, false, 1);
  inputStorages_.clear();
  const std::vector<PZWY_940::FieldInfo>& fields = GetInputFields();
  // textFieldIndex_ takes the index of the field named by the text field setting; with duplicate
  // names, the last one wins.
  for (size_t i = 0; i < fields.size(); ++i) {
    inputStorages_.push_back(fields[i].storage);
    if (fields[i].name == textFieldName_) textFieldIndex_ = static_cast<int>(i);
  }
  // The previous execution's helper is dropped before a new one wraps this execution's input
  // iterator.
  delete GetDataHelper();
  SetDataHelper(new WyCppHelperV1::DataHelper(iterator, true));
  return ModelScoring(errorDetail);
}

int RYScoringPeer::ModelScoring(int* errorDetail) {
  // A new scorer is made per execution. The UTF-8 and selected-field caches are cleared because
  // the encoding and the selected paths may have changed since the last configuration.
  delete scorer_;
  scorer_ = nullptr;
  utf8Texts_.clear();
  selectedFields_.clear();
  scorer_ = makeScorer(*callback_);

  WYContext* context = GetWYContextHandle();
  WYContainerFile* file = nullptr;
  int result = context->openContainerFile(context->handle, "vornml", 0, &file, errorDetail);
  if (result != 0) return result;
  if (file == nullptr) return WY_FAILED;
  std::string metadata, content;
  result = GetString(file, nullptr, metadata, content, errorDetail);
  int closeDetail = 0;
  // The container file is closed whether or not reading succeeded, and its close detail is
  // discarded.
  file->close(file->handle, &closeDetail);
  if (result != 0) return result;
  TraceLog("metadata", metadata);
  // Its size only: the text as read may hold the session password, which
  // no debug file may keep; the model traced below is written without it.
  TraceLog("vornml", std::to_string(content.size()) + " bytes");

  std::unique_ptr<PEMB::VORNML> document(new PEMB::VORNML());
  // A Japanese model is parsed a second time with the other encoding and marked "shift_jis".
  document->parseFromString(content, kEncodingInternal);
  if (document->lang == PEMB::LANG_JAPANESE) {
    document.reset(new PEMB::VORNML());
    document->parseFromString(content, kEncodingShiftJis);
    document->encoding = "shift_jis";
  }
  // The type names are looked up by GetCountAndType for the type column.
  document->getTypesMap(typeNames_);
  removeUncheckedCategories(*document);

  // The extractor settings are built in a separate document and merged into the model. They carry
  // the normalization setting, extraction patterns on, UTF-8 text, and the language unless it is
  // the "all" value.
  PEMB::VORNML extraction;
  boost::shared_ptr<PEMB::TextService_> service =
      extraction.addTextService(PEMB::VORNMLDef::_TEXTSERVICE_NAME_EXTRACTOR_STR);
  boost::shared_ptr<PEMB::ParameterContainer_> extract =
      service->addParameter(PEMB::VORNMLDef::_PARAMETERS_NAME_EXTRACT_SETTINGS_STR);
  extract->addParameter(PEMB::VORNMLDef::_PARAM_NAME_NORMALIZATION_STR, normalization_);
  extract->addParameter(PEMB::VORNMLDef::_PARAM_NAME_EXTRACTION_PATTERNS_STR, 1);
  boost::shared_ptr<PEMB::ParameterContainer_> documentSettings =
      service->addParameter(PEMB::VORNMLDef::_PARAMETERS_NAME_DOCUMENT_SETTINGS_STR);
  documentSettings->addParameter(PEMB::VORNMLDef::_PARAM_NAME_TEXT_ENCODING_STR,
                                 std::string("utf-8"));
  if (language_ != setting::VAL_LANGUAGE_ALL_STR) {
    documentSettings->addParameter(PEMB::VORNMLDef::_PARAM_NAME_LANGUAGE_STR, language_);
  }
  document->merge(extraction, false);

  // The writer leaves the session password out, so the debug copy holds
  // none either.
  document->writeToString(content);
  // The parsed model is released; from here on the scorer works from the text written above.
  document.reset();
  if (debug_) {
    std::string path;
    if (FILE* copy = ryscoring::CreateDebugFile("vornmlForScoring", ".xml", path)) {
      std::fwrite(content.data(), 1, content.size(), copy);
      std::fclose(copy);
      TraceLog("Model written to", path);
    }
  }

  WyCppHelperV1::HostHelper* helper = GetHostHelper();
  if (helper == nullptr) return WY_XML_REFUSED;
  // The result of this fetch is not checked. Text that does not parse gives WY_XML_REFUSED.
  FetchInformation(
      [&](char* buffer, unsigned long size, unsigned long* needed) {
        return context->getContextInformation(context->handle, buffer, size, needed, errorDetail);
      },
      contextInformation_);
  std::string root;
  try {
    WyCppHelperV1::XMLDocument information = helper->createFromContents(contextInformation_.get());
    TraceLog("Context information", contextInformation_.get());
    std::string path;
    information.getRootElement()
        .getElement("Context")
        .getElement("LibraryDetail")
        .getAttribute("path", path);
    // The scorer's root is the directory of the library path. For example, "/opt/x/lib/libry.so"
    // gives "/opt/x/lib".
    const size_t slash = path.rfind('/');
    // A bare file name lies in the working directory.
    root = slash == std::string::npos ? "." : path.substr(0, slash);
  } catch (const WyCppHelperV1::XMLException&) {
    return WY_XML_REFUSED;
  }
  TraceLog("setRoodir", root);
  scorer_->setRootDir(root);
  TraceLog("setResourceWithXMLBuffer", content);
  scorer_->setResourceWithXMLBuffer(content);

  WYHost* host = GetWYHostHandle();
  // The result of the host information fetch is ModelScoring's result once everything else has
  // succeeded.
  const int hostResult = FetchInformation(
      [&](char* buffer, unsigned long size, unsigned long* needed) {
        return host->getHostInformation(host->handle, buffer, size, needed, errorDetail);
      },
      hostInformation_);
  TraceLog("Host information", hostInformation_.get());
  std::string application;
  try {
    helper->createFromContents(hostInformation_.get())
        .getRootElement()
        .getElement("Host")
        .getAttribute("appName", application);
  } catch (const WyCppHelperV1::XMLException&) {
    return WY_XML_REFUSED;
  }
  TraceLog("App name", application);
  // A host whose application name contains this server name makes NextRecord skip records that
  // yield no rows instead of returning after them.
  serverHost_ = application.find("Quelvar Server") != std::string::npos;
  TraceLog("HV Context", serverHost_ ? "true" : "false");
  return hostResult;
}

int RYScoringPeer::GetString(WYContainerFile* file, WYContainerStreamKey* key,
                             std::string& metadata, std::string& content, int* errorDetail) {
  WYContainerStream* stream = nullptr;
  // The stream is opened with the caller's key, which ModelScoring passes as null.
  int result = file->openStream(file->handle, key, 0, "", &stream, errorDetail);
  if (result != 0) return result;
  if (stream == nullptr) return WY_FAILED;
  int ownDetail = 0;
  unsigned long size = kReadBuffer;
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[size]);
  if (buffer == nullptr) {
    stream->close(stream->handle, &ownDetail);
    return WY_NO_READ_BUFFER;
  }
  buffer[0] = '\0';
  unsigned long needed = 0;
  result = stream->getMetadata(stream->handle, buffer.get(), size, &needed, errorDetail);
  if (result == WY_BUFFER_TOO_SMALL) {
    // The buffer never shrinks below kReadBuffer, and the read loop below reuses it.
    size = std::max(needed, size);
    buffer.reset(new (std::nothrow) char[size]);
    if (buffer == nullptr) {
      stream->close(stream->handle, &ownDetail);
      return WY_NO_READ_BUFFER;
    }
    buffer[0] = '\0';
    result = stream->getMetadata(stream->handle, buffer.get(), size, &needed, errorDetail);
  }
  if (result != 0) {
    stream->close(stream->handle, &ownDetail);
    return result;
  }
  // strnlen bounds the copy to the buffer even when the metadata has no terminator.
  metadata.assign(buffer.get(), strnlen(buffer.get(), size));
  content.clear();
  int readResult = 0;
  for (;;) {
    unsigned long got = 0;
    readResult = stream->read(stream->handle, buffer.get(), size, &got, errorDetail);
    // Reading ends at the first failure or at a read that returns no bytes.
    if (readResult != 0 || got == 0) break;
    // The append is capped at the buffer size, whatever count the stream reports.
    content.append(buffer.get(), std::min(got, size));
  }
  // A failed read is the result; the close must not hide it.
  if (readResult != 0) {
    stream->close(stream->handle, &ownDetail);
    return readResult;
  }
  // After a full read, the close result becomes the method's result.
  return stream->close(stream->handle, errorDetail);
}

void RYScoringPeer::removeUncheckedCategories(PEMB::VORNML& document) {
  // Roll-up mode keeps the whole model. Otherwise only lexical groups whose role is "TAXONOMY", in
  // any case, are pruned.
  if (rollUp_ || !document.textModel) return;
  for (const boost::shared_ptr<PEMB::lexGroup_>& group : document.textModel->lexGroups) {
    if (!group || !xt::StringUtil::equalsIgnoringCase(group->role, "TAXONOMY")) continue;
    std::vector<boost::shared_ptr<PEMB::RefObject_>>& elements = group->elements;
    elements.erase(std::remove_if(elements.begin(), elements.end(),
                                  NoMatchingCategory(modelEncoding_, "", selectedPaths_)),
                   elements.end());
    for (const boost::shared_ptr<PEMB::RefObject_>& element : elements) {
      removeUncheckedCategories(element, "");
    }
  }
}

// Clears descriptors on every category that is not exactly selected, so only selected categories
// can match text. Subcategories that lead to no selection are dropped, then the rest are visited.
// For example, with "A/B" selected, "A" stays without descriptors, "A/B" keeps its descriptors and
// "A/C" is removed.
void RYScoringPeer::removeUncheckedCategories(boost::shared_ptr<PEMB::RefObject_> element,
                                              const std::string& parentPath) {
  boost::shared_ptr<PEMB::Category_> category =
      boost::dynamic_pointer_cast<PEMB::Category_>(element);
  if (!category) return;
  if (compareWithSelectedCategories(category, parentPath) != 0) category->descriptors.clear();
  const std::string path = FullPath(parentPath, category->name);
  std::vector<boost::shared_ptr<PEMB::Category_>>& subs = category->subCategories;
  const NoMatchingCategory drop(modelEncoding_, path, selectedPaths_);
  subs.erase(
      std::remove_if(subs.begin(), subs.end(),
                     [&drop](const boost::shared_ptr<PEMB::Category_>& sub) { return drop(sub); }),
      subs.end());
  for (const boost::shared_ptr<PEMB::Category_>& sub : subs) {
    removeUncheckedCategories(sub, path);
  }
}

int RYScoringPeer::compareWithSelectedCategories(boost::shared_ptr<PEMB::Category_> category,
                                                 const std::string& parentPath) {
  // Returns 0 for a selected path, 1 for a path leading to a selection, and -1 for any other path
  // or when nothing is selected.
  if (selectedPaths_.empty()) return -1;
  const std::string path =
      PEMB::ConvertTextToUtf8(FullPath(parentPath, category->name), modelEncoding_.c_str());
  if (IsSelected(selectedPaths_, path)) return 0;
  return LeadsToSelected(selectedPaths_, path) ? 1 : -1;
}

int RYScoringPeer::NextRecord(int* errorDetail) {
  // Cancellation is checked first, so no further rows are given once a cancel has been seen.
  if (WasCancelled()) {
    CollectMsgs(MSG_WARNING, kMsgCodeCancelled, errorDetail);
    if (errorDetail != nullptr) *errorDetail = kDetailCancelled;
    return WY_CANCELLED;
  }
  // Queued rows from the last scored record are handed out one per call before any more input is
  // read.
  if (!pendingRows_.empty()) {
    WriteOutputData(pendingRows_.front());
    pendingRows_.pop_front();
    --rowCounter_;
    return WY_OK;
  }
  WyCppHelperV1::DataHelper* data = GetDataHelper();
  if (data == nullptr || scorer_ == nullptr) return WY_NO_MORE_RECORDS;
  // The counter reads 1 after a record's last queued row has gone, or after a record that made a
  // single row. Outside a server host, that call answers WY_NO_MORE_RECORDS once, and the next
  // call reads a new record.
  if (rowCounter_ == 1) {
    rowCounter_ = 0;
    if (!serverHost_) return WY_NO_MORE_RECORDS;
  } else if (!serverHost_) {
    // Outside a server host, exactly one record is read per call. A record that yields no rows
    // returns WY_NO_MORE_RECORDS as it is.
    if (data->nextRecord()) {
      ++recordsRead_;
      return ScoreKELDRecord();
    }
    WriteTotalLine();
    return WY_NO_MORE_RECORDS;
  }
  // A server host skips records that yield no rows until one yields a row or the input ends.
  for (;;) {
    if (!data->nextRecord()) {
      WriteTotalLine();
      return WY_NO_MORE_RECORDS;
    }
    ++recordsRead_;
    const int result = ScoreKELDRecord();
    if (result != WY_NO_MORE_RECORDS) return result;
  }
}

void RYScoringPeer::WriteTotalLine() {
  // The time is processor time as measured by std::clock, not wall time.
  std::fprintf(stderr, "\nRY Scoring - total read records: %d in %f seconds.\n", recordsRead_,
               static_cast<double>(std::clock() - startTime_) / CLOCKS_PER_SEC);
}

int RYScoringPeer::ScoreKELDRecord() {
  rowCounter_ = 0;
  scorer_->clearDocuments();
  // The record's text and row are built in the same buffers record after
  // record, so their storage is reused.
  std::string& text = documentText_;
  bool isNull = true;
  GetDataHelper()->getInputStringValue(textFieldIndex_, text, isNull);
  // A null or empty text is scored as a single space, so the scorer always has a document.
  if (isNull || text.empty()) text = " ";
  scorer_->addDocumentBuffer(text);
  TraceLog("Document", text);

  std::unique_ptr<PEMB::IDvmScoredDocumentIterator> documents(
      scorer_->createScoredDocumentsIterator(PEMB::scoringMode(0), !oneRowPerInput_));
  // Without a scored-document iterator the record yields no rows.
  if (documents == nullptr) return WY_NO_MORE_RECORDS;
  int result = WY_NO_MORE_RECORDS;
  int rowsMade = 0;
  Row& row = row_;
  // Counts one row of the record: true for its first, which is written as
  // it is made; the later ones wait in the queue.
  auto firstRow = [&]() {
    ++rowCounter_;
    result = WY_OK;
    return rowsMade++ == 0;
  };
  auto hand = [&]() {
    if (firstRow()) {
      WriteOutputData(row);
    } else {
      pendingRows_.push_back(row);
    }
  };
  // A row starts with the input cells, then the document id and the paragraph id, in the order
  // SetupOutputStorages listed them.
  auto startRow = [&](int docId, long segmentId) {
    GetInputData(row);
    if (readPath_) {
      row.push_back(itos(docId));
      if (paragraphUnit_) row.push_back(itos(static_cast<int>(segmentId)));
    }
  };
  // Each scored document, a segment of the record's text, gives one row in "Fields" mode. In
  // "Records" mode it gives one row per selected matched category.
  while (documents->hasMore()) {
    PEMB::IScoredDocument* document = documents->next();
    const long segmentId = document->getSegmentId();
    const int docId = document->getDocId();
    TraceLog("DocId", docId);
    InitializeFieldResults();
    PEMB::IMatchedCategoriesIterator* matches = document->getMatchedCategoriesIterator();
    while (matches != nullptr && matches->hasMore()) {
      PEMB::IMatchedCategory* category = matches->next();
      const std::string& modelPath = category->getCategoryPath();
      TraceLog("Matches category", modelPath);
      // The type, count and output name are worked out only where a field
      // shows them: asking for contributors costs the scorer a walk of the
      // category's rules.
      std::string type = "NULL";
      std::string count = "-1";
      if (oneRowPerInput_) {
        bool counted = false;
        // A path selected more than once fills each of its fields. In counts mode the count is
        // worked out once per category, and each field points at its own entry in counts_.
        for (size_t k : SelectedFields(modelPath)) {
          if (flagValues_) {
            fieldResults_[k] = &trueValue_;
            continue;
          }
          if (!counted) {
            GetCountAndType(*category, type, count);
            counted = true;
          }
          counts_[k] = count;
          fieldResults_[k] = &counts_[k];
        }
      } else if (IsSelected(selectedPaths_, ToUtf8(modelPath))) {
        GetCountAndType(*category, type, count);
        startRow(docId, segmentId);
        row.push_back(ToUtf8(MakeOutputCategoryName(*category)));
        if (!categoriesModel_) {
          row.push_back(type);
          row.push_back(count);
        }
        hand();
      }
    }
    if (!oneRowPerInput_) continue;
    // Later documents' rows are built and queued as copies of the texts, because fieldResults_ is
    // reset for the next document.
    if (firstRow()) {
      // The usual case, one row per record: no row is built.
      WriteFieldsRow(docId, segmentId);
    } else {
      startRow(docId, segmentId);
      for (const std::string* text : fieldResults_) row.push_back(*text);
      pendingRows_.push_back(row);
    }
  }
  // The result is WY_OK when the record made any row and WY_NO_MORE_RECORDS when it made none.
  return result;
}

void RYScoringPeer::InitializeFieldResults() {
  if (!oneRowPerInput_) return;
  // The static "0" gives count fields a text whose address never changes, so fieldResults_ can
  // point at it.
  static const std::string kZeroCount = "0";
  fieldResults_.assign(selectedPaths_.size(), flagValues_ ? &falseValue_ : &kZeroCount);
  // counts_ keeps one text per selected path, so the pointers in fieldResults_ have somewhere to
  // point.
  counts_.resize(selectedPaths_.size());
}

void RYScoringPeer::GetCountAndType(PEMB::IMatchedCategory& category, std::string& type,
                                    std::string& count) {
  std::unique_ptr<PEMB::IContributorsIterator> contributors(category.createContributorsIterator());
  // With no contributors, the caller's defaults stand: type "NULL" and count "-1".
  if (contributors == nullptr || !contributors->hasMore()) return;
  PEMB::IContributor* first = contributors->next();
  const auto name = typeNames_.find(first->getType());
  if (name != typeNames_.end()) type = ToUtf8(name->second);
  const int occurrences = first->getOccurrences();
  // Only the first contributor is read. An occurrence count of 0 is written as "1".
  count = occurrences == 0 ? "1" : itos(occurrences);
}

// In the abbreviated form, each '/' in the path becomes "../" before the bottom name. For example,
// "A/B/C" gives "../../C". The bottom form gives "C" and the full form "A/B/C". A non-empty code
// in prefix form gives, for example, "C12_A/B/C".
std::string RYScoringPeer::MakeOutputCategoryName(PEMB::IMatchedCategory& category) {
  std::string name;
  if (categoryPathForm_ == setting::VAL_CAT_PATH_ABBR) {
    const std::string& path = category.getCategoryPath();
    for (char c : path) {
      if (c == '/') name += "../";
    }
    name += category.getCategoryName();
  } else if (categoryPathForm_ == setting::VAL_CAT_PATH_BOTTOM) {
    name = category.getCategoryName();
  } else {
    name = category.getCategoryPath();
  }
  const std::string& code = category.getCode();
  if (!code.empty() && categoryCodesForm_ == setting::VAL_CAT_CODES_PREFIX) {
    name = code + "_" + name;
  }
  return name;
}

void RYScoringPeer::GetInputData(Row& row) {
  // The resize cuts off the previous row's extra columns, and each input cell is then overwritten.
  row.resize(inputStorages_.size());
  for (size_t i = 0; i < inputStorages_.size(); ++i) InputCell(i, row[i]);
}

void RYScoringPeer::InputCell(size_t field, std::string& cell) {
  WyCppHelperV1::DataHelper* data = GetDataHelper();
  char text[64];
  bool isNull = true;
  switch (inputStorages_[field]) {
    case PZWY_940::FieldInfo::INTEGER: {
      long long value = 0;
      data->getInputValue<long long>(field, value, isNull);
      if (isNull) {
        cell = NULL_MARKER;
      } else {
        // The integer is written as decimal text into a 64-byte stack buffer, which has room for
        // any long long.
        cell.assign(text, std::to_chars(text, text + sizeof text, value).ptr);
      }
      break;
    }
    case PZWY_940::FieldInfo::STRING:
      data->getInputStringValue(field, cell, isNull);
      if (isNull) {
        cell = NULL_MARKER;
      } else if (cell.empty()) {
        // An empty text becomes a space, so it is kept apart from null when written back.
        cell = " ";
      }
      break;
    case PZWY_940::FieldInfo::REAL:
    case PZWY_940::FieldInfo::DATE:
    case PZWY_940::FieldInfo::TIME:
    case PZWY_940::FieldInfo::TIMESTAMP: {
      double value = 0;
      data->getInputValue<double>(field, value, isNull);
      // Read back as the same double, so a timestamp keeps its seconds.
      cell = isNull ? std::string(NULL_MARKER) : xt::StringUtil::dtos(value);
      break;
    }
    // Any other storage is written as the null marker.
    default:
      // No storage to read it by: null, so the fields after it keep
      // their positions.
      cell = NULL_MARKER;
      break;
  }
}

// The usual one-row-per-record path writes cells directly, without building a Row. It follows the
// same column order as startRow plus the field results.
void RYScoringPeer::WriteFieldsRow(int docId, long segmentId) {
  size_t field = 0;
  for (; field < inputStorages_.size(); ++field) WriteInputField(field);
  if (readPath_) {
    WriteCell(field++, itos(docId));
    if (paragraphUnit_) WriteCell(field++, itos(static_cast<int>(segmentId)));
  }
  for (const std::string* text : fieldResults_) WriteCell(field++, *text);
}

void RYScoringPeer::WriteInputField(size_t field) {
  // Integers and texts go straight across, as their row text would be read
  // back: the same number; the same text, an empty one as a space and one
  // reading as the null marker as null.
  WyCppHelperV1::DataHelper* data = GetDataHelper();
  bool isNull = true;
  switch (inputStorages_[field]) {
    case PZWY_940::FieldInfo::INTEGER: {
      long long value = 0;
      data->getInputValue<long long>(field, value, isNull);
      data->setOutputValue<long long>(field, value, isNull);
      return;
    }
    case PZWY_940::FieldInfo::STRING: {
      std::string_view text;
      // When the text cannot be read as a view, the field falls through to the generic read and
      // write below.
      if (!data->getInputText(field, text, isNull)) break;
      if (isNull || xt::StringUtil::equalsIgnoringCase(text, kNullMarker)) {
        data->setOutputStringValue(field, std::string_view(), true);
      } else {
        data->setOutputStringValue(field, text.empty() ? std::string_view(" ") : text, false);
      }
      return;
    }
    // Reals, dates, times and other storages go through their row text, by InputCell and
    // WriteCell.
    default:
      break;
  }
  InputCell(field, cell_);
  WriteCell(field, cell_);
}

void RYScoringPeer::WriteOutputData(const Row& row) {
  // Column i of the row goes to output field i.
  for (size_t i = 0; i < row.size(); ++i) WriteCell(i, row[i]);
}

void RYScoringPeer::WriteCell(size_t field, const std::string& text) {
  WyCppHelperV1::DataHelper* data = GetDataHelper();
  const size_t inputs = inputStorages_.size();
  // A field past both lists keeps storage 0.
  int storage = 0;
  if (field < inputs) {
    storage = inputStorages_[field];
  } else if (field - inputs < outputStorages_.size()) {
    storage = outputStorages_[field - inputs];
  }
  // The null marker, matched in any case, writes null whatever the storage.
  if (xt::StringUtil::equalsIgnoringCase(text, kNullMarker)) {
    data->setOutputStringValue(field, std::string_view(), true);
    return;
  }
  switch (storage) {
    case PZWY_940::FieldInfo::INTEGER:
      // Integers are parsed with stoi below, so " 7" and "+7" also parse to 7.
      data->setOutputValue<long long>(field, stoi(text), false);
      break;
    case PZWY_940::FieldInfo::STRING:
      data->setOutputStringValue(field, text, false);
      break;
    case PZWY_940::FieldInfo::REAL:
    case PZWY_940::FieldInfo::DATE:
    case PZWY_940::FieldInfo::TIME:
    case PZWY_940::FieldInfo::TIMESTAMP:
      data->setOutputValue<double>(field, std::strtod(text.c_str(), nullptr), false);
      break;
    default:
      break;
  }
}

int RYScoringPeer::EndExecution(int* errorDetail) {
  // The helper pointer is set to null so the destructor does not delete it a second time.
  delete GetDataHelper();
  SetDataHelper(nullptr);
  PZPeer::EndExecution(errorDetail);
  return 0;
}

int RYScoringPeer::getRecordOneRowInOneRowOut(long long* flag, int*) {
  // Gives 1 in "Fields" mode and 0 in "Records" mode.
  if (flag != nullptr) *flag = oneRowPerInput_ ? 1 : 0;
  return 0;
}

// ---- Helpers -------------------------------------------------------------

void RYScoringPeer::TraceLog(const char* label, const std::string& text) {
  // Nothing is traced outside debug mode. The file is made on the first trace, and its path is
  // printed to stderr.
  if (!debug_) return;
  if (traceFile_ == nullptr) {
    traceFile_ = ryscoring::CreateDebugFile("ryscoringmodule", ".log", traceFilePath_);
    // When the file cannot be made this line is dropped, and the next trace tries again.
    if (traceFile_ == nullptr) return;
    std::fprintf(stderr, "ryscoringmodule: debug trace in %s\n", traceFilePath_.c_str());
  }
  std::fprintf(traceFile_, "%s: %s\n", label, text.c_str());
  // Each line is flushed as it is written, so the file holds every line traced so far.
  std::fflush(traceFile_);
}

void RYScoringPeer::TraceLog(const char* label, int number) {
  if (debug_) TraceLog(label, itos(number));
}

std::string RYScoringPeer::itos(int number) { return xt::StringUtil::itos(number); }

long long RYScoringPeer::stoi(const std::string& text) {
  // The module's own numbers are plain decimals, read without the C
  // library; anything else (blanks, a sign '+', trailing bytes, overflow) as
  // strtoll reads it.
  long long value = 0;
  const char* end = text.data() + text.size();
  const std::from_chars_result read = std::from_chars(text.data(), end, value);
  // For example, "42" parses here. " 42" and "42x" fail this test and go to strtoll, which reads
  // both as 42.
  if (read.ec == std::errc() && read.ptr == end) return value;
  return std::strtoll(text.c_str(), nullptr, 10);
}

// Results are cached by model path. They list every index in selectedPaths_ whose entry equals the
// path in UTF-8, so a path selected twice gives two indices.
const std::vector<size_t>& RYScoringPeer::SelectedFields(const std::string& modelPath) {
  const auto known = selectedFields_.find(modelPath);
  if (known != selectedFields_.end()) return known->second;
  const std::string& path = ToUtf8(modelPath);
  std::vector<size_t> fields;
  for (size_t k = 0; k < selectedPaths_.size(); ++k) {
    if (selectedPaths_[k] == path) fields.push_back(k);
  }
  return selectedFields_.emplace(modelPath, std::move(fields)).first->second;
}

// Each model text is converted once and cached. A failed conversion is cached as an empty text,
// and callers get a reference into the cache.
const std::string& RYScoringPeer::ToUtf8(const std::string& text) {
  const auto known = utf8Texts_.find(text);
  if (known != utf8Texts_.end()) return known->second;
  std::unique_ptr<char[]> converted(converter_.convertToUTF8(modelEncoding_.c_str(), text.data(),
                                                             static_cast<int>(text.size()), 4));
  return utf8Texts_
      .emplace(text, converted == nullptr ? std::string() : std::string(converted.get()))
      .first->second;
}
