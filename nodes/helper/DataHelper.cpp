/*
 * Holds the node's output record and carries record traffic between the node and the host's record
 * iterator. DataValue is a tagged union: its string kind owns a heap BufferHelper, so a move hands
 * the pointer over and resets the source to unset and null. DataHelper forwards nextRecord, rewind
 * and input reads to the iterator's function table and turns non-OK results into
 * DataHelperException. It answers the host's getRecordValue from record_ first and, with
 * passThrough_ set, falls back to the input field of the same index.
 */
#include "nodes/helper/DataHelper.h"

#include <cstring>

namespace MorvextCppHelper {

namespace {

constexpr unsigned long kFirstTextBufferSize = 8192;

// Names put into exceptions; readInputNumber passes kTypedGetRecordValue, so a failed typed read
// can be told from a text read even though both make the same host call.
const char kNextRecord[] = "morvext_iterator_nextRecord";
const char kGetRecordValue[] = "morvext_iterator_getRecordValue";
const char kTypedGetRecordValue[] = "getRecordValue";

}  // namespace

// ---------------------------------------------------------------------------
// DataRecord

DataRecord::DataValue::~DataValue() { freeText(); }

// The union is copied bit for bit, so a text pointer changes owner; the source becomes kUnset so
// its destructor's freeText deletes nothing.
DataRecord::DataValue::DataValue(DataValue&& other) noexcept
    : kind_(other.kind_), value_(other.value_), isNull_(other.isNull_) {
  other.kind_ = kUnset;
  other.value_.integer = 0;
  other.isNull_ = true;
}

// Without the self-check, freeText would delete the buffer and then copy back the dangling
// pointer.
DataRecord::DataValue& DataRecord::DataValue::operator=(DataValue&& other) noexcept {
  if (this != &other) {
    freeText();
    kind_ = other.kind_;
    value_ = other.value_;
    isNull_ = other.isNull_;
    other.kind_ = kUnset;
    other.value_.integer = 0;
    other.isNull_ = true;
  }
  return *this;
}

// Only the string kind holds a pointer; for other kinds the union bits are a number and must not
// be deleted.
void DataRecord::DataValue::freeText() {
  if (kind_ == kString) {
    delete value_.text;
    value_.text = nullptr;
  }
}

void DataRecord::DataValue::setValue(const char* text, bool isNull) {
  // A null text forces a null value, but the kind still becomes string with a buffer.
  if (text == nullptr) isNull = true;
  // An existing string buffer is reused, so repeated short texts never reallocate; a new buffer
  // starts as empty text.
  if (kind_ != kString) {
    value_.text = new BufferHelper(kFirstTextBufferSize);
    kind_ = kString;
    value_.text->data()[0] = '\0';
  }
  // A null set on an existing string keeps the old bytes in the buffer; getRecordValue checks
  // isNull first, so the host never sees them.
  isNull_ = isNull;
  if (!isNull) {
    const unsigned long length = std::strlen(text) + 1;
    // resize frees and reallocates without copying, which is fine because memcpy overwrites
    // everything. A 10000-character text needs 10001 bytes, which exceeds 8192, so the buffer is
    // resized; buffers never shrink.
    if (value_.text->size() < length) value_.text->resize(length);
    std::memcpy(value_.text->data(), text, length);
  }
}

void DataRecord::DataValue::setValue(long long value, bool isNull) {
  // freeText must come first, or writing the integer would overwrite and leak the buffer pointer.
  freeText();
  value_.integer = value;
  kind_ = kInteger;
  isNull_ = isNull;
}

void DataRecord::DataValue::setValue(double value, bool isNull) {
  freeText();
  value_.real = value;
  kind_ = kReal;
  isNull_ = isNull;
}

void DataRecord::DataValue::clear() {
  freeText();
  kind_ = kUnset;
  value_.integer = 0;
  isNull_ = true;
}

const char* DataRecord::DataValue::text() const {
  return kind_ == kString ? value_.text->data() : nullptr;
}

// Growing the vector may move DataValues: text buffers stay where they are, but the bytes()
// address of a number changes.
void DataRecord::grow(size_t size) {
  if (values_.size() < size) values_.resize(size);
}

void DataRecord::clear() {
  for (DataValue& value : values_) value.clear();
}

// ---------------------------------------------------------------------------
// DataHelper

DataHelper::DataHelper(MORVEXTIterator* iterator, bool passThrough)
    : iterator_(iterator), passThrough_(passThrough) {}

void DataHelper::clear() { record_.clear(); }

bool DataHelper::nextRecord() {
  // Cleared before the null check and the host call, so even a throwing call leaves the output
  // record empty.
  record_.clear();
  if (iterator_ == nullptr) throw DataHelperException(MORVEXT_BAD_ARGUMENT, 0, kNextRecord);
  int errorDetail = 0;
  const int result = iterator_->nextRecord(iterator_->handle, &errorDetail);
  // Counts every call, including ones that return false or throw: 3 records and then the end give
  // 4.
  ++recordCount_;
  switch (result) {
    case MORVEXT_OK:
      return true;
    case MORVEXT_NO_MORE_RECORDS:
    case MORVEXT_CANCELLED:
      return false;
    default:
      throw DataHelperException(static_cast<unsigned int>(result), errorDetail, kNextRecord);
  }
}

bool DataHelper::rewind() {
  // A null iterator leaves recordCount_ alone. A host failure still zeroes it, and the error
  // detail is dropped.
  if (iterator_ == nullptr) return false;
  int errorDetail = 0;
  const int result = iterator_->rewind(iterator_->handle, &errorDetail);
  recordCount_ = 0;
  return result == MORVEXT_OK;
}

void DataHelper::readInput(unsigned long field, const char* function) {
  if (iterator_ == nullptr) throw DataHelperException(MORVEXT_BAD_ARGUMENT, 0, function);
  int errorDetail = 0;
  // Reset first, so a failed call leaves no stale pointer or size behind.
  lastValue_ = nullptr;
  lastSize_ = 0;
  const int result =
      iterator_->getRecordValue(iterator_->handle, field, &lastValue_, &lastSize_, &errorDetail);
  if (result != MORVEXT_OK) {
    throw DataHelperException(static_cast<unsigned int>(result), errorDetail, function);
  }
}

void DataHelper::getInputStringValue(unsigned long field, const char*& text, bool& isNull) {
  readInput(field, kGetRecordValue);
  text = static_cast<const char*>(lastValue_);
  isNull = text == nullptr;
}

void DataHelper::readInputNumber(unsigned long field, void* value, bool& isNull) {
  readInput(field, kTypedGetRecordValue);
  // A null pointer means null whatever the size; `value` is not written.
  if (lastValue_ == nullptr) {
    isNull = true;
    return;
  }
  // memcpy copies exactly 8 bytes into the caller's long long or double, so any other size throws
  // a default exception (code 0, empty name).
  if (lastSize_ != 8) throw DataHelperException();
  std::memcpy(value, lastValue_, 8);
  isNull = false;
}

DataRecord::DataValue& DataHelper::output(unsigned long field) {
  // Field 5 on a 3-field record grows it to 6 fields; indexes 3 and 4 are added unset.
  record_.grow(static_cast<size_t>(field) + 1);
  return record_[field];
}

void DataHelper::setOutputStringValue(unsigned long field, const char* text, bool isNull) {
  output(field).setValue(text, isNull);
}

int DataHelper::getRecordValue(unsigned long field, void** value, unsigned long* size,
                               int* errorDetail) {
  // Checked before anything else; errorDetail alone may be null.
  if (value == nullptr || size == nullptr) return MORVEXT_BAD_ARGUMENT;
  // An index beyond the record, or an unset field, goes on to the pass-through path.
  if (field < record_.size() && record_[field].kind() != DataRecord::DataValue::kUnset) {
    const DataRecord::DataValue& out = record_[field];
    // Null wins over kind, so a null string also gives a null pointer and size 0.
    if (out.isNull()) {
      *value = nullptr;
      *size = 0;
    } else if (out.kind() == DataRecord::DataValue::kString) {
      *value = const_cast<char*>(out.text());
      *size = std::strlen(out.text());
    } else {
      *value = const_cast<void*>(out.bytes());
      *size = 8;
    }
    return MORVEXT_OK;
  }
  if (passThrough_ && iterator_ != nullptr) {
    int ignored = 0;
    // A null errorDetail is replaced by a local, so the host always gets somewhere to write.
    return iterator_->getRecordValue(iterator_->handle, field, value, size,
                                     errorDetail != nullptr ? errorDetail : &ignored);
  }
  throw DataHelperException();
}

}  // namespace MorvextCppHelper
