// The slot of a virtual operation in its class's vtable, and a table check,
// for tests that pin the order of an exported interface.
//
// Under the Itanium C++ ABI (gcc and clang on Linux) a pointer to a virtual
// member function holds 1 + the byte offset of its slot; slots 0 and 1 are
// the destructors when the class declares its destructor first.
#ifndef PEMB_TESTSUPPORT_VTABLESLOT_H_
#define PEMB_TESTSUPPORT_VTABLESLOT_H_

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

namespace pemb_test {

// An overloaded operation needs a cast to the wanted signature:
// VtableSlot(static_cast<void (C::*)(int)>(&C::f)).
template <typename MemberFunction>
std::ptrdiff_t VtableSlot(MemberFunction f) {
  static_assert(sizeof(MemberFunction) == 2 * sizeof(void*),
                "an Itanium pointer to member function");
  std::ptrdiff_t raw;
  std::memcpy(&raw, &f, sizeof(raw));
  return (raw - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
}

// One row of a slot table: the operation's name for the failure message, its
// VtableSlot and the slot the interface promises.
struct SlotCase {
  const char* name;
  std::ptrdiff_t slot;
  std::ptrdiff_t expected;
};

template <size_t N>
void ExpectSlots(const char* interfaceName, const SlotCase (&cases)[N]) {
  for (const SlotCase& c : cases) {
    EXPECT_EQ(c.slot, c.expected) << interfaceName << "::" << c.name;
  }
}

}  // namespace pemb_test

#endif  // PEMB_TESTSUPPORT_VTABLESLOT_H_
