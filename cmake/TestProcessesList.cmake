# Run after each build of a test program (see TestProcesses.cmake): lists its
# cases and writes the CTest file of its groups. -DCONFIG=<file> names the
# program's settings.
include(${CONFIG})

set(filter_arg)
set(quoted_filter_arg)
if(TEST_FILTER)
  set(filter_arg --gtest_filter=${TEST_FILTER})
  set(quoted_filter_arg "[==[--gtest_filter=${TEST_FILTER}]==]")
endif()
execute_process(COMMAND ${TEST_EXECUTABLE} --gtest_list_tests ${filter_arg}
                WORKING_DIRECTORY ${TEST_WORKING_DIR}
                TIMEOUT 60
                OUTPUT_VARIABLE listing
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Listing the cases of ${TEST_EXECUTABLE} failed (${result}):\n${listing}")
endif()

# Case lines are indented by two blanks; suite lines are not.
string(REGEX MATCHALL "\n  [^\n]*" cases "\n${listing}")
list(LENGTH cases count)

set(script "")
if(count GREATER 0)
  math(EXPR groups "(${count} + ${CASES_PER_PROCESS} - 1) / ${CASES_PER_PROCESS}")
  math(EXPR last "${groups} - 1")
  math(EXPR cases_per_group "(${count} + ${groups} - 1) / ${groups}")
  set(timeout)
  if(TEST_TIMEOUT)
    math(EXPR timeout "${TEST_TIMEOUT} * ${cases_per_group}")
    if(timeout GREATER 1500)
      set(timeout 1500)
    endif()
    set(timeout "TIMEOUT ${timeout}")
  endif()
  set(labels)
  if(TEST_LABELS)
    set(labels "LABELS [==[${TEST_LABELS}]==]")
  endif()
  foreach(index RANGE ${last})
    math(EXPR number "${index} + 1")
    set(name "${TEST_NAME} ${number}/${groups}")
    set(environment ${TEST_ENVIRONMENT} GTEST_TOTAL_SHARDS=${groups} GTEST_SHARD_INDEX=${index})
    string(APPEND script
           "add_test([==[${name}]==] [==[${TEST_EXECUTABLE}]==] ${quoted_filter_arg})\n"
           "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${TEST_WORKING_DIR}]==]"
           " ENVIRONMENT [==[${environment}]==] ${labels} ${timeout})\n")
  endforeach()
endif()
file(WRITE ${CTEST_FILE} "${script}")
