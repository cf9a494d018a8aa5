// MorvextCppHelper::DataHelper: the node side of record traffic with the
// host. It reads the fields of the current input record through the host's
// record iterator and holds the node's current output record, which the host
// reads field by field through the node's morvext_peer_getRecordValue.
//
// A node makes one helper per run (in beginExecution, over the iterator the
// host hands it; a source node's iterator may be null) and deletes it at the
// end of the run. Each nextRecord also empties the output record (every field
// unset again, its length kept). With pass-through on, an output field the
// node has not set in the current record is answered with the input field of
// the same index.
//
// Ownership: the iterator is the host's and outlives the helper. The output
// record owns the text buffers of its string fields. A pointer handed to the
// host points into the record and stays valid until the node next changes
// the record (a set operation, nextRecord, clear) or deletes the helper. An
// input text pointer is the host's, valid until the next input record.
//
// Thread-safety: one thread at a time.
//
// Errors: a failing host call throws DataHelperException (by value) carrying
// the host's result, its error detail and the name of the failing function
// ("morvext_iterator_nextRecord", "morvext_iterator_getRecordValue", or
// "getRecordValue" for the typed input reads); an input number that is not 8
// bytes long and a request for an unset output field without pass-through
// throw a default-constructed one. A host call through a null iterator
// throws with result MORVEXT_BAD_ARGUMENT. Nothing is retried; the output
// record stays as it was at the failure.
#ifndef PEMB_NODES_HELPER_DATAHELPER_H_
#define PEMB_NODES_HELPER_DATAHELPER_H_

#include <string>
#include <type_traits>
#include <vector>

#include "nodes/helper/MorvextCppHelper.h"
#include "platform/morvext/MORVEXT.h"

namespace MorvextCppHelper {

// The node's current output record: one DataValue per output field position.
class DataRecord {
 public:
  // One output field. Move-only: a string value owns its text buffer.
  class DataValue {
   public:
    enum Kind { kUnset = 0, kInteger = 1, kReal = 2, kString = 3 };

    DataValue() = default;  // unset and null
    ~DataValue();
    DataValue(DataValue&& other) noexcept;
    DataValue& operator=(DataValue&& other) noexcept;
    DataValue(const DataValue&) = delete;
    DataValue& operator=(const DataValue&) = delete;

    // A string value: a value not yet a string gets an 8192-byte buffer,
    // grown to the text's length + 1 when smaller; the text is copied unless
    // `isNull`.
    void setValue(const char* text, bool isNull);
    void setValue(long long value, bool isNull);
    void setValue(double value, bool isNull);
    // Unset and null; a text buffer is freed.
    void clear();

    Kind kind() const { return kind_; }
    bool isNull() const { return isNull_; }
    long long integer() const { return value_.integer; }
    double real() const { return value_.real; }
    // The text of a string value (null for another kind).
    const char* text() const;
    // Where the 8 bytes of an integer or real value live.
    const void* bytes() const { return &value_; }

   private:
    void freeText();

    Kind kind_ = kUnset;
    union {
      long long integer;
      double real;
      BufferHelper* text;
    } value_ = {0};
    bool isNull_ = true;
  };

  size_t size() const { return values_.size(); }
  // Grows to `size` fields (new ones unset and null); never shrinks.
  void grow(size_t size);
  DataValue& operator[](size_t field) { return values_[field]; }
  const DataValue& operator[](size_t field) const { return values_[field]; }
  // Every field unset and null, text buffers freed, length kept.
  void clear();

 private:
  std::vector<DataValue> values_;
};

class DataHelper {
 public:
  // Thrown and caught by value. Default: code 0, detail 0, empty name.
  class DataHelperException {
   public:
    DataHelperException() = default;
    DataHelperException(unsigned int code, int errorDetail, std::string function)
        : code_(code), errorDetail_(errorDetail), function_(std::move(function)) {}

    unsigned int getCode() const { return code_; }
    int getErrorDetail() const { return errorDetail_; }
    const std::string& getFunction() const { return function_; }

   private:
    unsigned int code_ = 0;
    int errorDetail_ = 0;
    std::string function_;
  };

  DataHelper(MORVEXTIterator* iterator, bool passThrough);
  DataHelper(const DataHelper&) = delete;
  DataHelper& operator=(const DataHelper&) = delete;

  // Empties the output record, then moves to the next input record: true
  // when there is one, false at the end of the input (9) or when the run was
  // cancelled (12); any other host result throws.
  bool nextRecord();
  // Back before the first input record; true when the host managed it.
  bool rewind();
  // The same as the first step of nextRecord alone.
  void clear();

  // Input field `field` (0-based) of the current record as text; `isNull`
  // exactly when the host handed out a null pointer.
  void getInputStringValue(unsigned long field, const char*& text, bool& isNull);
  // An 8-byte input number (long long or double). Null: `isNull` set and
  // `value` untouched.
  template <typename T>
  void getInputValue(unsigned long field, T& value, bool& isNull);

  // Sets output field `field`, growing the record to field + 1 fields when
  // shorter. A null `text` is a null value.
  void setOutputStringValue(unsigned long field, const char* text, bool isNull);
  // long long (kind integer) or double (kind real).
  template <typename T>
  void setOutputValue(unsigned long field, T value, bool isNull);

  // The host's request for output field `field`: null gives *value null and
  // *size 0; a number its 8 bytes and 8; a text its bytes and its length
  // without the zero; result 0. An unset field is answered from the input
  // (the host's result and error detail passed on) with pass-through, and
  // throws a default DataHelperException without. Null `value` or `size`:
  // MORVEXT_BAD_ARGUMENT.
  int getRecordValue(unsigned long field, void** value, unsigned long* size, int* errorDetail);

  const DataRecord& outputRecord() const { return record_; }
  bool passThrough() const { return passThrough_; }

 private:
  // The host call behind the input reads; throws with `function` on failure.
  void readInput(unsigned long field, const char* function);
  void readInputNumber(unsigned long field, void* value, bool& isNull);
  DataRecord::DataValue& output(unsigned long field);

  MORVEXTIterator* iterator_;
  DataRecord record_;
  bool passThrough_;
  int recordCount_ = 0;  // nextRecord calls since the start or the last rewind
  void* lastValue_ = nullptr;
  unsigned long lastSize_ = 0;
};

template <typename T>
void DataHelper::getInputValue(unsigned long field, T& value, bool& isNull) {
  static_assert(std::is_same<T, long long>::value || std::is_same<T, double>::value,
                "input numbers are long long or double");
  readInputNumber(field, &value, isNull);
}

template <typename T>
void DataHelper::setOutputValue(unsigned long field, T value, bool isNull) {
  static_assert(std::is_same<T, long long>::value || std::is_same<T, double>::value,
                "output numbers are long long or double");
  output(field).setValue(value, isNull);
}

}  // namespace MorvextCppHelper

#endif  // PEMB_NODES_HELPER_DATAHELPER_H_
