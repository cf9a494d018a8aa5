# Runs wy-run on an example once per scoring mode (MODES, "records fields"
# unless given) and compares each output with its golden CSV. wy-run must
# exit with STATUS (0 unless given) and, when ERROR_PART is given, say it on
# standard error. The installation directory is a scratch one holding only
# the default-encoding file.
if(NOT DEFINED MODES)
  set(MODES records fields)
endif()
if(NOT DEFINED STATUS)
  set(STATUS 0)
endif()
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/zefo/ext/bin/vorn.PEMBServer)
file(COPY ${ZEFO_FILE} DESTINATION ${WORK_DIR}/zefo/ext/bin/vorn.PEMBServer)
set(ENV{ZEFO} ${WORK_DIR}/zefo)
foreach(mode ${MODES})
  execute_process(
    COMMAND ${WY_RUN} ${MODULE} ${EXAMPLE_DIR}/container ${EXAMPLE_DIR}/settings-${mode}.xml
            ${EXAMPLE_DIR}/records.csv ${WORK_DIR}/scored-${mode}.csv
    RESULT_VARIABLE result ERROR_VARIABLE errors)
  if(NOT result EQUAL STATUS)
    message(FATAL_ERROR "${mode}: wy-run exited with ${result}, not ${STATUS}:\n${errors}")
  endif()
  if(DEFINED ERROR_PART)
    string(FIND "${errors}" "${ERROR_PART}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${mode}: wy-run did not say \"${ERROR_PART}\":\n${errors}")
    endif()
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${EXAMPLE_DIR}/scored-${mode}.csv
                          ${WORK_DIR}/scored-${mode}.csv RESULT_VARIABLE differs)
  if(differs)
    file(READ ${WORK_DIR}/scored-${mode}.csv scored)
    message(FATAL_ERROR "${mode}: the output differs from scored-${mode}.csv:\n${scored}")
  endif()
endforeach()
