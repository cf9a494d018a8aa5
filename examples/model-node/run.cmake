# Runs the model node on this example with morvext-run, as the README shows,
# and compares its file-space entry "vornml" with the golden document beside
# this script. The node reads every record and hands none out, so the output
# CSV holds the header of the input alone.
#
#   cmake -DMORVEXT_RUN=<morvext-run> -DNODE=<libPEMBModel.so> -DWORK_DIR=<scratch> -P run.cmake
set(example_dir ${CMAKE_CURRENT_LIST_DIR})
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/space)
execute_process(
  COMMAND ${MORVEXT_RUN} ${NODE} 3 ${example_dir}/parameters.txt ${example_dir}/records.csv
          ${WORK_DIR}/space ${WORK_DIR}/output.csv
  RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "morvext-run exited with ${result}:\n${errors}")
endif()
string(FIND "${errors}" "morvext-run: 32 input records, 0 output records" at)
if(at EQUAL -1)
  message(FATAL_ERROR "morvext-run did not read the 32 records:\n${errors}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${example_dir}/vornml
                        ${WORK_DIR}/space/vornml RESULT_VARIABLE differs)
if(differs)
  file(READ ${WORK_DIR}/space/vornml written)
  message(FATAL_ERROR "the vornml entry differs from examples/model-node/vornml:\n${written}")
endif()
file(STRINGS ${example_dir}/records.csv header LIMIT_COUNT 1)
file(READ ${WORK_DIR}/output.csv output)
if(NOT output STREQUAL "${header}\n")
  message(FATAL_ERROR "the output CSV is not the input's header alone:\n${output}")
endif()
