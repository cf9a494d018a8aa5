// The record helper against the stand-in host's record iterator (and a fake
// iterator where a host's error detail or an odd value is needed).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "nodes/helper/DataHelper.h"
#include "platform/morvext/StandInHost.h"

namespace MorvextCppHelper {
namespace {

using Exception = DataHelper::DataHelperException;

class DataHelperTest : public ::testing::Test {
 protected:
  DataHelperTest() {
    host_.inputFields = {
        {"name", "string"}, {"count", "integer"}, {"score", "real"}, {"note", "string"}};
    host_.records = {{{false, "first"}, {false, "41"}, {false, "2.5"}, {false, "n1"}},
                     {{true, ""}, {true, ""}, {true, ""}, {false, "abcd"}},
                     {{false, "third"}, {false, "-3"}, {false, "0"}, {false, "n3"}}};
  }

  // The host's read of output field `field`, as text ("<null>" for null).
  static std::string HostRead(DataHelper& helper, unsigned long field, int expected = MORVEXT_OK) {
    // Non-zero starting values, so "<null>" comes back only when the helper itself writes a null
    // pointer together with a zero size.
    void* value = reinterpret_cast<void*>(1);
    unsigned long size = 99;
    int detail = 0;
    const int result = helper.getRecordValue(field, &value, &size, &detail);
    EXPECT_EQ(expected, result) << "field " << field;
    // On any result other than MORVEXT_OK the out values are not looked at, and the marker
    // "<failed>" stands in for the text.
    if (result != MORVEXT_OK) return "<failed>";
    // A null value is a null pointer with size 0; a null pointer with any other size is reported
    // apart, so that it fails the comparisons.
    if (value == nullptr) return size == 0 ? "<null>" : "<null with a size>";
    return std::string(static_cast<const char*>(value), size);
  }

  morvext::StandInHost host_;
};

// Turns an 8-byte value back into the integer whose raw bytes it holds, in the machine's own byte
// order.
long long AsInteger(const std::string& bytes) {
  long long value = 0;
  EXPECT_EQ(8u, bytes.size());
  std::memcpy(&value, bytes.data(), sizeof value);
  return value;
}

// Setting only field 3 grows the output record to four entries, and the three before it stay
// kUnset and null. With pass-through an unset field is read from the input record; without it the
// read throws.
TEST_F(DataHelperTest, SettingAFieldGrowsTheRecordAndTheRestFallsToPassThrough) {
  // Both modes run on the same fixture host, and each builds its own helper over host_.iterator().
  for (bool passThrough : {true, false}) {
    DataHelper helper(host_.iterator(), passThrough);
    ASSERT_TRUE(helper.nextRecord());
    helper.setOutputStringValue(3, "out", false);
    ASSERT_EQ(4u, helper.outputRecord().size());
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(DataRecord::DataValue::kUnset, helper.outputRecord()[i].kind()) << i;
      EXPECT_TRUE(helper.outputRecord()[i].isNull()) << i;
    }
    EXPECT_EQ("out", HostRead(helper, 3));
    if (passThrough) {
      // The integer field's text "41" comes back from the host as an 8-byte integer.
      EXPECT_EQ(41, AsInteger(HostRead(helper, 1)));
      EXPECT_EQ("first", HostRead(helper, 0));
      // Past the input: the host's own answer is passed on.
      EXPECT_EQ("<failed>", HostRead(helper, 7, MORVEXT_BAD_ARGUMENT));
    } else {
      void* value = nullptr;
      unsigned long size = 0;
      int detail = 0;
      try {
        helper.getRecordValue(1, &value, &size, &detail);
        ADD_FAILURE() << "no exception";
      } catch (const Exception& e) {
        // Code 0, detail 0 and an empty function name mark an exception raised by the helper
        // itself rather than by a failing host call.
        EXPECT_EQ(0u, e.getCode());
        EXPECT_EQ(0, e.getErrorDetail());
        EXPECT_EQ("", e.getFunction());
      }
      // Field 9 lies past the output record as well, and without pass-through that also throws.
      EXPECT_THROW(helper.getRecordValue(9, &value, &size, &detail), Exception);
    }
  }
}

// Output values can be set and read back before any record has been read.
TEST_F(DataHelperTest, OutputValuesAsTheHostReadsThem) {
  DataHelper helper(host_.iterator(), false);
  // The null flag wins over the text that is given with it.
  helper.setOutputStringValue(0, "ignored", true);
  EXPECT_EQ("<null>", HostRead(helper, 0));
  helper.setOutputStringValue(0, "abc", false);
  EXPECT_EQ("abc", HostRead(helper, 0));
  // A null text with the null flag cleared also reads as null.
  helper.setOutputStringValue(0, nullptr, false);
  EXPECT_EQ("<null>", HostRead(helper, 0));

  // A 9000-byte text comes back whole, and a shorter text set after it replaces it completely.
  const std::string longText(9000, 'z');
  helper.setOutputStringValue(1, longText.c_str(), false);
  EXPECT_EQ(longText, HostRead(helper, 1));
  helper.setOutputStringValue(1, "short", false);
  EXPECT_EQ("short", HostRead(helper, 1));

  // Numbers replace a text (its buffer freed) and take 8 bytes.
  helper.setOutputValue<long long>(1, -42, false);
  // -42 is read back from exactly 8 raw bytes.
  EXPECT_EQ(-42, AsInteger(HostRead(helper, 1)));
  helper.setOutputValue<double>(2, 0.25, false);
  const std::string real = HostRead(helper, 2);
  double value = 0;
  ASSERT_EQ(8u, real.size());
  std::memcpy(&value, real.data(), 8);
  EXPECT_EQ(0.25, value);
  // The typed setter's null flag also wins over its value, 5 here.
  helper.setOutputValue<long long>(2, 5, true);
  EXPECT_EQ("<null>", HostRead(helper, 2));
  // A text can take the place of a null number again.
  helper.setOutputStringValue(2, "again", false);
  EXPECT_EQ("again", HostRead(helper, 2));
}

// Moving to the next record keeps the output record's length but unsets its fields, so they fall
// back to the input record under pass-through; clear() does the same without moving on.
TEST_F(DataHelperTest, NextRecordUnsetsEveryOutputField) {
  DataHelper helper(host_.iterator(), true);
  ASSERT_TRUE(helper.nextRecord());
  helper.setOutputStringValue(0, "mine", false);
  helper.setOutputValue<long long>(1, 7, false);
  EXPECT_EQ("mine", HostRead(helper, 0));
  ASSERT_TRUE(helper.nextRecord());
  // Fields 0 and 1 were set on the first record, so two entries remain, both of them unset.
  EXPECT_EQ(2u, helper.outputRecord().size());
  EXPECT_EQ("<null>", HostRead(helper, 0));  // input record 2 is null there
  // Field 3 lies past the output record and is read from input record two.
  EXPECT_EQ("abcd", HostRead(helper, 3));
  helper.setOutputStringValue(0, "set", false);
  // After clear(), field 0 again passes through to the null input value.
  helper.clear();
  EXPECT_EQ("<null>", HostRead(helper, 0));
}

// Typed and text reads of the current input record: nulls, a value that is no number, and failing
// host reads.
TEST_F(DataHelperTest, InputValues) {
  DataHelper helper(host_.iterator(), false);
  ASSERT_TRUE(helper.nextRecord());
  const char* text = nullptr;
  bool isNull = true;
  helper.getInputStringValue(0, text, isNull);
  EXPECT_STREQ("first", text);
  EXPECT_FALSE(isNull);
  long long count = 0;
  // The host hands integers over as 8 bytes, so 41 arrives as a long long.
  helper.getInputValue(1, count, isNull);
  EXPECT_EQ(41, count);
  double score = 0;
  helper.getInputValue(2, score, isNull);
  EXPECT_EQ(2.5, score);
  EXPECT_FALSE(isNull);

  ASSERT_TRUE(helper.nextRecord());
  helper.getInputStringValue(0, text, isNull);
  // A null input gives a null text pointer and sets isNull.
  EXPECT_EQ(nullptr, text);
  EXPECT_TRUE(isNull);
  count = 5;
  isNull = false;
  // For a null value the typed read sets isNull and leaves the target as it was.
  helper.getInputValue(1, count, isNull);
  EXPECT_TRUE(isNull);
  EXPECT_EQ(5, count);  // untouched
  // A value of 4 bytes ("abcd") is no number.
  try {
    // Reading "abcd" into a double fails on its size of 4 bytes, with the helper's own code 0 and
    // an empty function name.
    helper.getInputValue(3, score, isNull);
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(0u, e.getCode());
    EXPECT_EQ("", e.getFunction());
  }

  // Failing host reads name the reading function.
  struct Case {
    bool typed;
    const char* function;
  };
  // Field 9 is past the input. The text read reports the host function's full name, and the typed
  // read reports only "getRecordValue".
  const Case cases[] = {{false, "morvext_iterator_getRecordValue"}, {true, "getRecordValue"}};
  for (const Case& c : cases) {
    try {
      if (c.typed) {
        helper.getInputValue(9, count, isNull);
      } else {
        helper.getInputStringValue(9, text, isNull);
      }
      ADD_FAILURE() << c.function << ": no exception";
    } catch (const Exception& e) {
      // Both reads pass on the host's own result code.
      EXPECT_EQ(static_cast<unsigned>(MORVEXT_BAD_ARGUMENT), e.getCode()) << c.function;
      EXPECT_EQ(c.function, e.getFunction());
    }
  }
}

// The end of input and a cancel make nextRecord return false, and any other host result throws. In
// every case the output fields are unset by the call.
TEST_F(DataHelperTest, EndCancelAndFailureOfTheInput) {
  struct Case {
    int hostResult;
    bool throws;
  };
  // 7 is a result that is neither the end of input nor a cancel, so it has to throw.
  const Case cases[] = {{MORVEXT_NO_MORE_RECORDS, false}, {MORVEXT_CANCELLED, false}, {7, true}};
  for (const Case& c : cases) {
    DataHelper helper(host_.iterator(), true);
    ASSERT_TRUE(helper.nextRecord());
    helper.setOutputStringValue(0, "kept until the call", false);
    host_.failFunction("nextRecord", c.hostResult);
    if (c.throws) {
      try {
        helper.nextRecord();
        ADD_FAILURE() << c.hostResult << ": no exception";
      } catch (const Exception& e) {
        EXPECT_EQ(static_cast<unsigned>(c.hostResult), e.getCode());
        EXPECT_EQ("morvext_iterator_nextRecord", e.getFunction());
      }
    } else {
      EXPECT_FALSE(helper.nextRecord()) << c.hostResult;
    }
    host_.failFunction("nextRecord", 0);
    // The field set before the call is unset even when nextRecord threw.
    EXPECT_EQ(DataRecord::DataValue::kUnset, helper.outputRecord()[0].kind()) << c.hostResult;
  }

  // Rewinding works both before the first read and after the input has ended; after the second
  // rewind the first record is read again.
  DataHelper helper(host_.iterator(), false);
  ASSERT_TRUE(helper.rewind());
  int records = 0;
  while (helper.nextRecord()) ++records;
  EXPECT_EQ(3, records);
  EXPECT_TRUE(host_.inputEnded);
  EXPECT_TRUE(helper.rewind());
  ASSERT_TRUE(helper.nextRecord());
  const char* text = nullptr;
  bool isNull = false;
  helper.getInputStringValue(0, text, isNull);
  EXPECT_STREQ("first", text);
}

// A record iterator whose calls fail with a chosen result and error detail.
struct FailingIterator {
  // The table's handle is this object, so each callback gets its object back through Of.
  MORVEXTIterator table;
  int result;
  int detail;

  // Every call through the table answers with `result`, and the two reading calls also write
  // `detail` as the error detail.
  FailingIterator(int result, int detail) : result(result), detail(detail) {
    table = MORVEXTIterator{this, NextRecord, GetRecordValue, Rewind};
  }
  static FailingIterator* Of(void* handle) { return static_cast<FailingIterator*>(handle); }
  static int NextRecord(void* handle, int* errorDetail) {
    *errorDetail = Of(handle)->detail;
    return Of(handle)->result;
  }
  static int GetRecordValue(void* handle, unsigned long, void**, unsigned long*, int* errorDetail) {
    *errorDetail = Of(handle)->detail;
    return Of(handle)->result;
  }
  // Rewind returns the result but writes no error detail.
  static int Rewind(void* handle, int*) { return Of(handle)->result; }
};

// A host failure with result 7 and detail 4711 shows up in three ways: nextRecord throws both
// values, getRecordValue under pass-through returns them, and rewind returns false.
TEST(DataHelperFailureTest, HostErrorDetailTravelsWithTheException) {
  FailingIterator iterator(7, 4711);
  DataHelper helper(&iterator.table, true);
  try {
    helper.nextRecord();
    ADD_FAILURE() << "no exception";
  } catch (const DataHelper::DataHelperException& e) {
    EXPECT_EQ(7u, e.getCode());
    EXPECT_EQ(4711, e.getErrorDetail());
  }
  // Pass-through hands the host's answer back, error detail included.
  void* value = nullptr;
  unsigned long size = 0;
  int detail = 0;
  EXPECT_EQ(7, helper.getRecordValue(0, &value, &size, &detail));
  EXPECT_EQ(4711, detail);
  EXPECT_FALSE(helper.rewind());
}

// With no iterator, only fields that were set can be read: "source" comes back as its 6 bytes,
// with no terminator counted. An unset field, nextRecord and rewind all fail.
TEST(DataHelperFailureTest, WithoutAnIteratorOnlyTheOutputWorks) {
  DataHelper helper(nullptr, true);
  helper.setOutputStringValue(0, "source", false);
  void* value = nullptr;
  unsigned long size = 0;
  int detail = 0;
  EXPECT_EQ(MORVEXT_OK, helper.getRecordValue(0, &value, &size, &detail));
  EXPECT_EQ(6u, size);
  EXPECT_THROW(helper.getRecordValue(1, &value, &size, &detail), DataHelper::DataHelperException);
  EXPECT_THROW(helper.nextRecord(), DataHelper::DataHelperException);
  EXPECT_FALSE(helper.rewind());
}

}  // namespace
}  // namespace MorvextCppHelper
