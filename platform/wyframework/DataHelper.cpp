/*
 * Gives a component typed access to the fields of the current input record, and builds the output
 * record that the framework reads. nextRecord moves the WYIterator, drops the cached inputs and
 * empties the output record. With pass-through on, it then copies every readable input field into
 * the same output position. Input reads go through ReadInput, which asks the iterator for each
 * field and caches the decoded values of fields read in order from 0; the getters then convert
 * that value to text or a number. Setters claim a slot through Output, and getRecordValue hands
 * the framework pointers into those slots.
 */
#include "platform/wyframework/DataHelper.h"

#include <cstdio>
#include <cstdlib>
#include <type_traits>

namespace WyCppHelperV1 {

namespace {

std::string RealText(double value) {
  char text[64];
  // %.17g prints enough significant digits for the text to read back as the same double, e.g. 0.1
  // gives 0.10000000000000001.
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

}  // namespace

DataHelper::DataHelper(WYIterator* iterator, bool passThrough)
    : iterator_(iterator), passThrough_(passThrough) {}

bool DataHelper::nextRecord() {
  // The output record is emptied first, so even a failed move leaves no field of the earlier
  // record visible; the slots keep their storage.
  outputCount_ = 0;
  inputs_.clear();
  if (iterator_ == nullptr) return false;
  int hasRecord = 0;
  int detail = 0;
  // Either a failing call or hasRecord 0 ends the input.
  if (iterator_->nextRecord(iterator_->handle, &hasRecord, &detail) != WY_OK || hasRecord == 0) {
    return false;
  }
  if (passThrough_) {
    Input input;
    // Copies fields 0, 1, 2 and on until the first one the record does not have; the component may
    // overwrite them afterwards.
    for (unsigned long field = 0; ReadInput(field, input); ++field) {
      Value& value = Output(field);
      switch (input.kind) {
        case Value::NUL:
          value.Reset();
          break;
        case Value::INTEGER:
          value.SetInteger(input.integer);
          break;
        case Value::REAL:
          value.SetReal(input.real);
          break;
        case Value::TEXT:
          value.SetText(std::string_view(input.text, input.size));
          break;
      }
    }
  }
  return true;
}

bool DataHelper::ReadInput(unsigned long field, Input& value) {
  // Only fields read in order from 0 are cached; reading field 3 first asks the iterator again
  // each time until fields 0 to 2 have been read.
  if (field < inputs_.size()) {
    value = inputs_[field];
    return true;
  }
  if (iterator_ == nullptr) return false;
  int storage = 0;
  void* data = nullptr;
  unsigned long size = 0;
  int detail = 0;
  if (iterator_->getValue(iterator_->handle, field, &storage, &data, &size, &detail) != WY_OK) {
    return false;
  }
  // A null data pointer leaves the value null, and so does a storage code that Decode does not
  // know.
  value = Input();
  if (data != nullptr) Decode(storage, data, size, value);
  // Fields are kept in a row from 0, as pass-through and rows read them.
  if (field == inputs_.size()) inputs_.push_back(value);
  return true;
}

void DataHelper::Decode(int storage, const void* data, unsigned long size, Input& value) {
  switch (storage) {
    case 1:
      value.kind = Value::INTEGER;
      value.integer = *static_cast<const long long*>(data);
      break;
    case 3:
      value.kind = Value::TEXT;
      // The text is not copied: it points into the iterator's record.
      value.text = static_cast<const char*>(data);
      value.size = size;
      break;
    // Codes 2 and 4 to 6 are all read as a double.
    case 2:
    case 4:
    case 5:
    case 6:
      value.kind = Value::REAL;
      value.real = *static_cast<const double*>(data);
      break;
    default:
      break;
  }
}

bool DataHelper::getInputStringValue(unsigned long field, std::string& text, bool& isNull) {
  Input value;
  if (!ReadInput(field, value)) return false;
  // Null gives an empty text with isNull true; the call still succeeds.
  isNull = value.kind == Value::NUL;
  switch (value.kind) {
    case Value::NUL:
      text.clear();
      break;
    case Value::INTEGER:
      text = std::to_string(value.integer);
      break;
    case Value::REAL:
      text = RealText(value.real);
      break;
    case Value::TEXT:
      text.assign(value.text, value.size);
      break;
  }
  return true;
}

bool DataHelper::getInputText(unsigned long field, std::string_view& text, bool& isNull) {
  Input value;
  if (!ReadInput(field, value)) return false;
  if (value.kind == Value::NUL) {
    isNull = true;
    text = std::string_view();
    return true;
  }
  // A number is refused here rather than converted, leaving text and isNull untouched.
  if (value.kind != Value::TEXT) return false;
  isNull = false;
  text = std::string_view(value.text, value.size);
  return true;
}

template <typename T>
bool DataHelper::ReadNumber(unsigned long field, T& number, bool& isNull) {
  Input value;
  if (!ReadInput(field, value)) return false;
  isNull = value.kind == Value::NUL;
  switch (value.kind) {
    case Value::NUL:
      // Null reads as 0 with isNull true.
      number = 0;
      break;
    case Value::INTEGER:
      number = static_cast<T>(value.integer);
      break;
    case Value::REAL:
      // A real beyond the integer range (or not a number) reads as 0.
      number = !std::is_integral<T>::value || (value.real > -9.2e18 && value.real < 9.2e18)
                   ? static_cast<T>(value.real)
                   : 0;
      break;
    case Value::TEXT: {
      // The iterator's text need not end in a zero, which strtoll wants.
      const std::string text(value.text, value.size);
      // A text read as an integer gives its leading number by strtoll, e.g. "12abc" gives 12 and
      // "abc" gives 0; a double is read by strtod instead.
      number = std::is_integral<T>::value ? static_cast<T>(std::strtoll(text.c_str(), nullptr, 10))
                                          : static_cast<T>(std::strtod(text.c_str(), nullptr));
      break;
    }
  }
  return true;
}

template <>
bool DataHelper::getInputValue<long long>(unsigned long field, long long& number, bool& isNull) {
  return ReadNumber(field, number, isNull);
}

template <>
bool DataHelper::getInputValue<double>(unsigned long field, double& number, bool& isNull) {
  return ReadNumber(field, number, isNull);
}

DataHelper::Value& DataHelper::Output(unsigned long field) {
  // Example: with outputCount_ 2 and field 5, the vector grows to 6 slots if shorter, slots 2 to 4
  // are reset to null and outputCount_ becomes 6; a later call for field 1 returns its slot
  // untouched.
  if (field >= output_.size()) output_.resize(field + 1);
  if (outputCount_ <= field) {
    // The fields before this one that were never set are null.
    for (; outputCount_ < field; ++outputCount_) output_[outputCount_].Reset();
    outputCount_ = field + 1;
  }
  return output_[field];
}

void DataHelper::setOutputStringValue(unsigned long field, std::string_view text, bool isNull) {
  Value& value = Output(field);
  if (isNull) {
    value.Reset();
  } else {
    value.SetText(text);
  }
}

template <>
void DataHelper::setOutputValue<long long>(unsigned long field, long long number, bool isNull) {
  Value& value = Output(field);
  if (isNull) {
    value.Reset();
  } else {
    value.SetInteger(number);
  }
}

template <>
void DataHelper::setOutputValue<double>(unsigned long field, double number, bool isNull) {
  Value& value = Output(field);
  if (isNull) {
    value.Reset();
  } else {
    value.SetReal(number);
  }
}

int DataHelper::getRecordValue(unsigned long field, void** data, unsigned long* size,
                               int* errorDetail) {
  // errorDetail is never written, whatever the outcome.
  if (data == nullptr || size == nullptr) return WY_BAD_ARGUMENT;
  if (field >= outputCount_) {
    // A field that was never set, inside the output record the framework
    // knows, is null: the helper cannot tell, so it answers null.
    *data = nullptr;
    *size = 0;
    return WY_OK;
  }
  Value& value = output_[field];
  switch (value.kind) {
    case Value::NUL:
      *data = nullptr;
      *size = 0;
      break;
    case Value::INTEGER:
      *data = &value.integer;
      *size = sizeof value.integer;
      break;
    case Value::REAL:
      *data = &value.real;
      *size = sizeof value.real;
      break;
    case Value::TEXT:
      *data = &value.text[0];
      *size = value.text.size();
      break;
  }
  (void)errorDetail;
  return WY_OK;
}

}  // namespace WyCppHelperV1
