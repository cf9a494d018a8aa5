// The exported order of the grouping component's operations: callers
// outside the library reach them through the vtable, so a moved declaration
// breaks them without a compile error.
#include <gtest/gtest.h>

#include "Extractor/src/dvmGroupingComponent/IDvmGrouping.h"
#include "testsupport/VtableSlot.h"

namespace {

using pemb_test::ExpectSlots;
using pemb_test::SlotCase;
using pemb_test::VtableSlot;

TEST(GroupingSlots, InterfaceHasItsFourteenSlotsInOrder) {
  using G = PEMB::IDvmGrouping;
  const SlotCase cases[] = {
      {"addSynonymFile", VtableSlot(&G::addSynonymFile), 2},
      {"addBornLeadTermFile", VtableSlot(&G::addBornLeadTermFile), 3},
      {"addSynonymRule", VtableSlot(&G::addSynonymRule), 4},
      {"addBornLeadTerm", VtableSlot(&G::addBornLeadTerm), 5},
      {"doTermGrouping", VtableSlot(&G::doTermGrouping), 6},
      {"save", VtableSlot(&G::save), 7},
      {"writeToFile", VtableSlot(&G::writeToFile), 8},
      {"load", VtableSlot(&G::load), 9},
      {"createConceptIterator", VtableSlot(&G::createConceptIterator), 10},
      {"findConceptByForm", VtableSlot(&G::findConceptByForm), 11},
      {"findConceptByPattern", VtableSlot(&G::findConceptByPattern), 12},
      {"initDico", VtableSlot(&G::initDico), 13},
  };
  ExpectSlots("IDvmGrouping", cases);
}

}  // namespace
