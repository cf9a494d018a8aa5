# Runs the file-viewer node on the sorted path list beside this script with
# morvext-run, as the README shows, and compares its file-space entry
# "htmloutput" with the golden page. It runs in the root folder, so the
# relative paths of the list become file:///documents/... whatever the
# build tree's location. The node hands out no records: the output CSV is
# empty.
#
#   cmake -DMORVEXT_RUN=<morvext-run> -DNODE=<libDocPeek.so> -DWORK_DIR=<scratch> -P run.cmake
set(example_dir ${CMAKE_CURRENT_LIST_DIR})
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/space)
execute_process(
  COMMAND ${MORVEXT_RUN} ${NODE} 5 ${example_dir}/parameters.txt ${example_dir}/list.csv
          ${WORK_DIR}/space ${WORK_DIR}/output.csv
  WORKING_DIRECTORY /
  RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "morvext-run exited with ${result}:\n${errors}")
endif()
string(FIND "${errors}" "morvext-run: 7 input records, 0 output records" at)
if(at EQUAL -1)
  message(FATAL_ERROR "morvext-run did not read the 7 records:\n${errors}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${example_dir}/page.html
                        ${WORK_DIR}/space/htmloutput RESULT_VARIABLE differs)
if(differs)
  file(READ ${WORK_DIR}/space/htmloutput written)
  message(FATAL_ERROR "the htmloutput entry differs from examples/documents-page/page.html:\n${written}")
endif()
file(READ ${WORK_DIR}/output.csv output)
if(NOT output STREQUAL "")
  message(FATAL_ERROR "the output CSV is not empty:\n${output}")
endif()
