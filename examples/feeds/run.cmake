# Runs the web-feed node on the feeds beside this script with morvext-run, as
# the README shows, twice: first while serve-feeds serves them on 127.0.0.1,
# then with the server gone. Both runs keep their feeds in the session
# labelled "example", so the second reads them from that session and must
# give the same records; both are compared with records.csv.
#
#   cmake -DMORVEXT_RUN=<morvext-run> -DNODE=<libNewsPull.so> -DSERVE_FEEDS=<serve-feeds>
#         -DREADER_JAR=<ardel-vorn-ry-newspull-2.4.0.jar> -DJAVA_SCRIPT=<jre/bin/java script>
#         -DWORK_DIR=<scratch> [-DUPDATE=ON] -P run.cmake
#
# The node runs in a scratch installation WORK_DIR/server: its module
# directory ext/bin/vorn.PEMBServer (named through --library-detail) holds the
# reader's jar in lib/ and conf/ry_server.conf, which names WORK_DIR/data as
# the server data directory; jre/bin/java starts the reader. UPDATE=ON writes
# the golden CSV instead of comparing.
set(example_dir ${CMAKE_CURRENT_LIST_DIR})
foreach(variable MORVEXT_RUN NODE SERVE_FEEDS READER_JAR JAVA_SCRIPT WORK_DIR)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "${variable} is not set")
  endif()
endforeach()

set(module ${WORK_DIR}/server/ext/bin/vorn.PEMBServer)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${module}/lib ${module}/conf ${WORK_DIR}/server/jre/bin ${WORK_DIR}/data
     ${WORK_DIR}/space)
file(CREATE_LINK ${READER_JAR} ${module}/lib/ardel-vorn-ry-newspull-2.4.0.jar SYMBOLIC)
file(COPY_FILE ${JAVA_SCRIPT} ${WORK_DIR}/server/jre/bin/java)
file(CHMOD ${WORK_DIR}/server/jre/bin/java PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
file(WRITE ${module}/conf/ry_server.conf "grava_server_data_dir = ${WORK_DIR}/data\n")
configure_file(${example_dir}/parameters.txt ${WORK_DIR}/parameters.txt COPYONLY)

# One run of the node into WORK_DIR/<name>.csv, served by serve-feeds when
# `serve` is on; its standard error in the variable `errors`.
function(run_node name serve)
  set(command ${MORVEXT_RUN} --library-detail ${module}/bin/libNewsPull.so ${NODE} 0
              ${WORK_DIR}/parameters.txt ${WORK_DIR}/space ${WORK_DIR}/${name}.csv)
  if(serve)
    set(command ${SERVE_FEEDS} ${example_dir} ${WORK_DIR}/urls.txt ${command})
  endif()
  execute_process(COMMAND ${command} RESULT_VARIABLE result ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the ${name} run exited with ${result}:\n${errors}")
  endif()
  set(errors "${errors}" PARENT_SCOPE)
endfunction()

# The reader reports each feed read (`what`) `times` times among the node's
# status reports, which morvext-run shows on standard error.
function(expect_statuses name errors what times)
  string(REGEX MATCHALL "${what}" found "${errors}")
  list(LENGTH found count)
  if(NOT count EQUAL times)
    message(FATAL_ERROR "the ${name} run reported \"${what}\" ${count} times, not ${times}:\n${errors}")
  endif()
endfunction()

function(compare_with_golden name)
  if(UPDATE)
    configure_file(${WORK_DIR}/${name}.csv ${example_dir}/records.csv COPYONLY)
    return()
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${example_dir}/records.csv
                          ${WORK_DIR}/${name}.csv RESULT_VARIABLE differs)
  if(differs)
    file(READ ${WORK_DIR}/${name}.csv records)
    message(FATAL_ERROR "the ${name} run's records differ from examples/feeds/records.csv:\n${records}")
  endif()
endfunction()

run_node(first ON)
string(FIND "${errors}" "serve-feeds: 3 requests" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the first run did not fetch each feed once:\n${errors}")
endif()
expect_statuses(first "${errors}" "entries read" 3)
expect_statuses(first "${errors}" "from the session directory" 0)
compare_with_golden(first)

# The session stays in the data directory with the three fetched feeds.
file(GLOB sessions LIST_DIRECTORIES true ${WORK_DIR}/data/Session/TG_*)
list(LENGTH sessions count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "not one session in ${WORK_DIR}/data/Session: ${sessions}")
endif()
file(GLOB kept ${sessions}/*.feed)
list(LENGTH kept count)
if(NOT count EQUAL 3)
  message(FATAL_ERROR "the session does not keep the 3 feeds: ${kept}")
endif()

run_node(second OFF)
expect_statuses(second "${errors}" "entries read from the session directory" 3)
compare_with_golden(second)
file(GLOB after LIST_DIRECTORIES true ${WORK_DIR}/data/Session/TG_*)
if(NOT after STREQUAL sessions)
  message(FATAL_ERROR "the second run did not use the kept session: ${after}")
endif()
