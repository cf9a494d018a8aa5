# Runs wy-run on the example once per scoring mode and compares each output
# with its golden CSV. The installation directory is a scratch one holding
# only the default-encoding file.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/zefo/ext/bin/vorn.PEMBServer)
file(COPY ${ZEFO_FILE} DESTINATION ${WORK_DIR}/zefo/ext/bin/vorn.PEMBServer)
set(ENV{ZEFO} ${WORK_DIR}/zefo)
foreach(mode records fields)
  execute_process(
    COMMAND ${WY_RUN} ${MODULE} ${EXAMPLE_DIR}/container ${EXAMPLE_DIR}/settings-${mode}.xml
            ${EXAMPLE_DIR}/records.csv ${WORK_DIR}/scored-${mode}.csv
    RESULT_VARIABLE result ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${mode}: wy-run exited with ${result}:\n${errors}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${EXAMPLE_DIR}/scored-${mode}.csv
                          ${WORK_DIR}/scored-${mode}.csv RESULT_VARIABLE differs)
  if(differs)
    file(READ ${WORK_DIR}/scored-${mode}.csv scored)
    message(FATAL_ERROR "${mode}: the output differs from scored-${mode}.csv:\n${scored}")
  endif()
endforeach()
