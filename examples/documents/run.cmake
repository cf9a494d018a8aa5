# Runs the file-list node on the documents of this example with morvext-run,
# as the README shows, from a relative start path, and compares its output
# CSV with the golden one beside this script (paths.csv or texts.csv). The
# walk keeps the file system's order, so records are compared sorted: each
# record starts on a line of its own with its path, "corpus/...", whatever
# line breaks its text holds.
#
#   cmake -DMORVEXT_RUN=<morvext-run> -DNODE=<libDocRoster.so> -DMODE=paths|text
#         -DWORK_DIR=<scratch> [-DUPDATE=ON] -P run.cmake
#   cmake -DMODE=paths|text -DOUTPUT=<the node's CSV> -P run.cmake
#
# The first runs the node on a copy of the documents in WORK_DIR/corpus;
# UPDATE=ON writes the golden CSV instead of comparing. The second compares
# an output CSV made by hand, as the README's commands make it.
set(example_dir ${CMAKE_CURRENT_LIST_DIR})
if(MODE STREQUAL "paths")
  set(golden ${example_dir}/paths.csv)
elseif(MODE STREQUAL "text")
  set(golden ${example_dir}/texts.csv)
else()
  message(FATAL_ERROR "MODE is paths or text, not \"${MODE}\"")
endif()

if(NOT DEFINED OUTPUT)
  file(REMOVE_RECURSE ${WORK_DIR})
  file(MAKE_DIRECTORY ${WORK_DIR}/space)
  file(COPY ${example_dir}/corpus DESTINATION ${WORK_DIR})
  # The installation's default encoding decides how 8-bit texts read: none here.
  unset(ENV{ZEFO})
  execute_process(
    COMMAND ${MORVEXT_RUN} ${NODE} 0 ${example_dir}/parameters-${MODE}.txt space output.csv
    WORKING_DIRECTORY ${WORK_DIR}
    RESULT_VARIABLE result ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "morvext-run exited with ${result}:\n${errors}")
  endif()
  set(OUTPUT ${WORK_DIR}/output.csv)
endif()

# The CSV's header, then its records in byte order, each with its line end.
function(sorted_records path out)
  file(READ ${path} text)
  # Characters that CMake lists treat specially stand in for themselves.
  string(REPLACE "\\" "<backslash>" text "${text}")
  string(REPLACE "[" "<open>" text "${text}")
  string(REPLACE "]" "<close>" text "${text}")
  string(REPLACE ";" "<semicolon>" text "${text}")
  string(REPLACE "\ncorpus/" "\n;corpus/" records "${text}")
  list(POP_FRONT records header)
  list(SORT records)
  list(JOIN records "" sorted)
  set(${out} "${header}${sorted}" PARENT_SCOPE)
endfunction()

sorted_records(${OUTPUT} output)
foreach(pair "<backslash>=\\" "<open>=[" "<close>=]" "<semicolon>=;")
  string(REGEX MATCH "^([^=]*)=(.*)$" _ "${pair}")
  set(plain "${output}")
  string(REPLACE "${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}" output "${plain}")
endforeach()
if(UPDATE)
  file(WRITE ${golden} "${output}")
  return()
endif()
file(READ ${golden} expected)
if(NOT output STREQUAL expected)
  message(FATAL_ERROR "the records of ${OUTPUT} differ from ${golden}:\n${output}")
endif()
