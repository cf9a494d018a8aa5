# pemb_discover_tests(<target> [NAME <name>] [TEST_FILTER <gtest filter>]
#                     [LABELS <labels>] [ENVIRONMENT <VAR=value>...] [TIMEOUT <seconds>])
#
# Adds a GoogleTest program's cases to CTest in groups of about
# PEMB_CASES_PER_PROCESS cases, each group one process. The cases are listed
# after each build of the program (as gtest_discover_tests does) and handed
# out round-robin by GoogleTest's own sharding (GTEST_TOTAL_SHARDS and
# GTEST_SHARD_INDEX), so a program's slow cases fall into different groups.
#
# Why not one process per case: under the sanitizers a process start and its
# leak check at exit cost a fifth of a second or more, which over some 1,700
# cases was a large share of the test command's time. A program whose cases
# need a process each (a Java VM can be created once per process) keeps
# gtest_discover_tests.
#
# A group's output names every case it ran and every failure; one case is run
# alone with the program's --gtest_filter. A group's TIMEOUT is the given
# per-case TIMEOUT times its number of cases, at most 1500 s (CTest's default).
set(PEMB_CASES_PER_PROCESS 16)

function(pemb_discover_tests target)
  cmake_parse_arguments(D "" "NAME;TEST_FILTER;LABELS;TIMEOUT" "ENVIRONMENT" ${ARGN})
  if(NOT D_NAME)
    set(D_NAME ${target})
  endif()
  set(dir ${CMAKE_CURRENT_BINARY_DIR})
  set(config ${dir}/${D_NAME}_processes_config.cmake)
  set(ctest_file ${dir}/${D_NAME}_processes.cmake)
  file(GENERATE OUTPUT ${config} CONTENT
"set(TEST_NAME [==[${D_NAME}]==])
set(TEST_EXECUTABLE [==[$<TARGET_FILE:${target}>]==])
set(TEST_WORKING_DIR [==[${dir}]==])
set(TEST_FILTER [==[${D_TEST_FILTER}]==])
set(TEST_LABELS [==[${D_LABELS}]==])
set(TEST_ENVIRONMENT [==[${D_ENVIRONMENT}]==])
set(TEST_TIMEOUT [==[${D_TIMEOUT}]==])
set(CASES_PER_PROCESS ${PEMB_CASES_PER_PROCESS})
set(CTEST_FILE [==[${ctest_file}]==])
")
  add_custom_command(TARGET ${target} POST_BUILD
                     COMMAND ${CMAKE_COMMAND} -DCONFIG=${config}
                             -P ${PROJECT_SOURCE_DIR}/cmake/TestProcessesList.cmake
                     VERBATIM)
  set(include_file ${dir}/${D_NAME}_processes_include.cmake)
  file(WRITE ${include_file}
"if(EXISTS [==[${ctest_file}]==])
  include([==[${ctest_file}]==])
else()
  add_test([==[${D_NAME}_NOT_BUILT]==] [==[${D_NAME}_NOT_BUILT]==])
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
