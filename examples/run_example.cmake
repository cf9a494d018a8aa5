# Runs wy-run on an example once per scoring mode (MODES, "records fields"
# unless given) and compares each output with its golden CSV, written once to
# a file and once to standard output (which must then hold the CSV alone). wy-run must
# exit with STATUS (0 unless given) and, when ERROR_PART is given, say it on
# standard error. A run that fails leaves no output file; what it printed on
# standard output up to the failure is compared instead. The installation
# directory is a scratch one holding only the default-encoding file.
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
  foreach(destination file stdout)
    if(destination STREQUAL file)
      set(output ${WORK_DIR}/scored-${mode}.csv)
    else()
      set(output -)
    endif()
    execute_process(
      COMMAND ${WY_RUN} ${MODULE} ${EXAMPLE_DIR}/container ${EXAMPLE_DIR}/settings-${mode}.xml
              ${EXAMPLE_DIR}/records.csv ${output}
      RESULT_VARIABLE result OUTPUT_VARIABLE printed ERROR_VARIABLE errors)
    if(NOT result EQUAL STATUS)
      message(FATAL_ERROR "${mode} to ${destination}: wy-run exited with ${result}, not ${STATUS}:\n${errors}")
    endif()
    if(DEFINED ERROR_PART)
      string(FIND "${errors}" "${ERROR_PART}" at)
      if(at EQUAL -1)
        message(FATAL_ERROR "${mode} to ${destination}: wy-run did not say \"${ERROR_PART}\":\n${errors}")
      endif()
    endif()
    if(destination STREQUAL stdout)
      file(WRITE ${WORK_DIR}/printed-${mode}.csv "${printed}")
      set(output ${WORK_DIR}/printed-${mode}.csv)
    elseif(NOT STATUS EQUAL 0)
      if(EXISTS ${output})
        message(FATAL_ERROR "${mode} to ${destination}: the failed run left ${output}")
      endif()
      continue()
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${EXAMPLE_DIR}/scored-${mode}.csv
                            ${output} RESULT_VARIABLE differs)
    if(differs)
      file(READ ${output} scored)
      message(FATAL_ERROR "${mode} to ${destination}: the output differs from scored-${mode}.csv:\n${scored}")
    endif()
  endforeach()
endforeach()
