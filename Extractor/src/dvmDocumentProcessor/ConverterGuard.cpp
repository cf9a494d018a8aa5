/*
 * Keeps the converter call pair in a function-local static built on first use from DocDistiller's
 * two functions, so initialise, release and replaceCalls all share that one pair.
 */
#include "Extractor/src/dvmDocumentProcessor/ConverterGuard.h"

#include "docdistiller/DocDistiller.h"

namespace PEMB {

namespace {

ConverterGuard::Calls& currentCalls() {
  static ConverterGuard::Calls calls{&DocDistiller::filterFileInitialize,
                                     &DocDistiller::filterFileUninitialize};
  return calls;
}

}  // namespace

void ConverterGuard::initialise() {
  if (initialised_) return;
  result_ = currentCalls().initialize();
  initialised_ = true;
}

void ConverterGuard::release() {
  if (!initialised_) return;
  // The flag is cleared before the call, so a later release, such as the one from the destructor,
  // does nothing.
  initialised_ = false;
  currentCalls().uninitialize(result_);
}

ConverterGuard::Calls ConverterGuard::replaceCalls(Calls calls) {
  const Calls previous = currentCalls();
  currentCalls() = calls;
  return previous;
}

}  // namespace PEMB
