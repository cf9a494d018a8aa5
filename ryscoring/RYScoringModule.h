// The entry points of ryscoringmodule, as the component framework finds
// them by name: wy_initialise with the host table (kept for the library's
// life), wy_getModuleInformation, wy_create_component per use in a stream,
// then per component configure, getDataModel, getExecutionRequirements,
// beginExecution, nextRecord and getRecordValue per output record,
// endExecution, and wy_destroy_component; wy_cleanup last.
// cancelExecution may come at any time, getMessages after a failure.
//
// Results: 0 success; 2 a null component, context or host table
// (getMessages: 9);
// 1 whatever exception left the component (destruction: error detail
// 240003 as well); 13 a buffer too small (the needed size written);
// 16 from getExecutionRequirements; otherwise the component's own result
// (RYScoringPeer.h).
#ifndef PEMB_RYSCORING_RYSCORINGMODULE_H_
#define PEMB_RYSCORING_RYSCORINGMODULE_H_

#include "common/Export.h"
#include "platform/wyframework/WYTables.h"

class RYScoringPeer;

extern "C" {

PEMB_EXPORT int wy_initialise(WYHost* host);
PEMB_EXPORT int wy_cleanup();
PEMB_EXPORT int wy_getModuleInformation(char* buffer, unsigned long size, unsigned long* needed,
                                        int* errorDetail);
PEMB_EXPORT int wy_create_component(WYContext* context, void* unused, RYScoringPeer** component);
PEMB_EXPORT int wy_destroy_component(RYScoringPeer* component, int* errorDetail);
// After a successful configuration, declares the option code 13.
PEMB_EXPORT int wy_component_configure(RYScoringPeer* component, int* errorDetail);
PEMB_EXPORT int wy_component_getDataModel(RYScoringPeer* component, int index, char* buffer,
                                          unsigned long size, unsigned long* needed,
                                          int* errorDetail);
PEMB_EXPORT int wy_component_getExecutionRequirements(RYScoringPeer* component, char* buffer,
                                                      unsigned long size, unsigned long* needed,
                                                      int* errorDetail);
// Asks the context for the iterator of input 0 first; its failure is the
// result.
PEMB_EXPORT int wy_component_beginExecution(RYScoringPeer* component, WYProgress* progress,
                                            int* errorDetail);
PEMB_EXPORT int wy_component_endExecution(RYScoringPeer* component, int* errorDetail);
PEMB_EXPORT int wy_component_cancelExecution(RYScoringPeer* component, int* errorDetail);
PEMB_EXPORT int wy_component_nextRecord(RYScoringPeer* component, int* errorDetail);
PEMB_EXPORT int wy_component_getRecordValue(RYScoringPeer* component, unsigned long field,
                                            void** value, unsigned long* size, int* errorDetail);
PEMB_EXPORT int wy_component_getMessages(RYScoringPeer* component, char* buffer, unsigned long size,
                                         unsigned long* needed, int* errorDetail);
// 1 in "Fields" mode (one output row per input record), 0 in "Records".
PEMB_EXPORT int wy_component_getRecordOneRowInOneRowOut(RYScoringPeer* component, long long* flag,
                                                        int* errorDetail);

}  // extern "C"

#endif  // PEMB_RYSCORING_RYSCORINGMODULE_H_
