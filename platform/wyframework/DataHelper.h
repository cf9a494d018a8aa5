// WyCppHelperV1::DataHelper: a component's view of the current input record
// (through the framework's WYIterator) and of the output record it builds.
//
// Output fields are numbered from 0 across the whole output record; a field
// never set is null. With pass-through on, each new input record's values
// are first copied into the output fields of the same positions.
//
// Ownership: the iterator belongs to the framework and outlives the helper;
// the component that makes the helper deletes it. A value handed out by
// getRecordValue stays valid until the output record changes. Only the
// helper moves the iterator: each input value is asked of it once per
// record and kept until nextRecord.
//
// Thread-safety: one thread at a time. Errors: reads answer false (values
// untouched) for a field the current record does not have or a failing
// iterator; getRecordValue answers 2 for null out pointers and null for a
// field never set.
#ifndef PEMB_PLATFORM_WYFRAMEWORK_DATAHELPER_H_
#define PEMB_PLATFORM_WYFRAMEWORK_DATAHELPER_H_

#include <string>
#include <string_view>
#include <vector>

#include "platform/wyframework/WYTables.h"

namespace WyCppHelperV1 {

class DataHelper {
 public:
  DataHelper(WYIterator* iterator, bool passThrough);
  DataHelper(const DataHelper&) = delete;
  DataHelper& operator=(const DataHelper&) = delete;

  // Moves to the next input record and empties the output record; false at
  // the end of the input (or when the iterator fails).
  bool nextRecord();

  // Numbers are converted between the storages; a string read as a number
  // gives its leading number (0 when none), a number read as a string its
  // decimal text.
  bool getInputStringValue(unsigned long field, std::string& value, bool& isNull);
  // A text value as the iterator holds it, without a copy; valid until
  // nextRecord. Null: an empty text. False (text untouched) for a number,
  // which getInputStringValue gives as text, or a field it cannot read.
  bool getInputText(unsigned long field, std::string_view& text, bool& isNull);
  template <typename T>
  bool getInputValue(unsigned long field, T& value, bool& isNull);

  void setOutputStringValue(unsigned long field, std::string_view value, bool isNull);
  template <typename T>
  void setOutputValue(unsigned long field, T value, bool isNull);

  // One output field as the framework reads it: a long long, a double or
  // UTF-8 text (size without the terminating zero); null: *value null and
  // *size 0.
  int getRecordValue(unsigned long field, void** value, unsigned long* size, int* errorDetail);

 private:
  struct Value {
    enum Kind { NUL, INTEGER, REAL, TEXT } kind = NUL;
    long long integer = 0;
    double real = 0;
    std::string text;
    // Null again; the text keeps its storage for the next record's value.
    void Reset() {
      kind = NUL;
      integer = 0;
      real = 0;
      text.clear();
    }
    void SetInteger(long long number) {
      Reset();
      kind = INTEGER;
      integer = number;
    }
    void SetReal(double number) {
      Reset();
      kind = REAL;
      real = number;
    }
    void SetText(std::string_view value) {
      kind = TEXT;
      integer = 0;
      real = 0;
      // A field often holds the same text record after record: no copy then.
      if (text != value) text.assign(value.data(), value.size());
    }
  };
  // One input value as the iterator hands it out: a text points into the
  // iterator's record and is valid until the iterator moves.
  struct Input {
    Value::Kind kind = Value::NUL;
    long long integer = 0;
    double real = 0;
    const char* text = nullptr;
    unsigned long size = 0;
  };
  bool ReadInput(unsigned long field, Input& value);
  static void Decode(int storage, const void* data, unsigned long size, Input& value);
  template <typename T>
  bool ReadNumber(unsigned long field, T& number, bool& isNull);
  // The slot of output field `field`, in the output record from now on,
  // holding whatever it held: the caller sets the whole value.
  Value& Output(unsigned long field);

  WYIterator* iterator_;
  bool passThrough_;
  // The input values read at the current record, by field, from field 0
  // on; emptied as the iterator moves, so no value of an earlier record is
  // taken for one of this record.
  std::vector<Input> inputs_;
  // The output record is the first outputCount_ values; those after it
  // only keep their storage, so records of a run reuse it.
  std::vector<Value> output_;
  size_t outputCount_ = 0;
};

template <>
bool DataHelper::getInputValue<long long>(unsigned long field, long long& value, bool& isNull);
template <>
bool DataHelper::getInputValue<double>(unsigned long field, double& value, bool& isNull);
template <>
void DataHelper::setOutputValue<long long>(unsigned long field, long long value, bool isNull);
template <>
void DataHelper::setOutputValue<double>(unsigned long field, double value, bool isNull);

}  // namespace WyCppHelperV1

#endif  // PEMB_PLATFORM_WYFRAMEWORK_DATAHELPER_H_
