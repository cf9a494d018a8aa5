# Assembles the example bundle in WORK_DIR (the skeleton, the launcher copied
# into Contents/MacOS, the host's jar as Contents/lib/startup.jar and
# Contents/JRE/bin/java a link to JAVA), runs it with a fixed environment and
# compares the host's report, the bundle path replaced by <BUNDLE>, with
# report.txt; the host's exit status 3 must come back.
#
#   cmake -DLAUNCHER=... -DHOST_JAR=... -DJAVA=... -DEXAMPLE_DIR=... -DWORK_DIR=... -P run.cmake
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/home)
file(REAL_PATH ${WORK_DIR} work)
set(bundle ${work}/Orrin.app)
file(COPY ${EXAMPLE_DIR}/bundle/ DESTINATION ${bundle})
file(COPY ${LAUNCHER} DESTINATION ${bundle}/Contents/MacOS)
file(MAKE_DIRECTORY ${bundle}/Contents/lib)
file(COPY_FILE ${HOST_JAR} ${bundle}/Contents/lib/startup.jar)
file(MAKE_DIRECTORY ${bundle}/Contents/JRE/bin)
file(CREATE_LINK ${JAVA} ${bundle}/Contents/JRE/bin/java SYMBOLIC)

execute_process(
  COMMAND env -i PATH=/usr/bin:/bin HOME=${work}/home LANG=C.UTF-8 VORNTMPDIR_DEFAULT=/var/tmp/orrin
          ${bundle}/Contents/MacOS/morvbLauncher "café 日本" -subscp --exit-status=3
  RESULT_VARIABLE status OUTPUT_VARIABLE report ERROR_VARIABLE errors)
string(REPLACE "${bundle}" "<BUNDLE>" report "${report}")
file(WRITE ${work}/report.txt "${report}")
file(READ ${EXAMPLE_DIR}/report.txt golden)
if(NOT report STREQUAL golden)
  message(FATAL_ERROR "The host's report ${work}/report.txt differs from ${EXAMPLE_DIR}/report.txt"
                      " (status ${status}, standard error: ${errors})")
endif()
if(NOT status EQUAL 3)
  message(FATAL_ERROR "morvbLauncher ended with ${status}, not 3; standard error: ${errors}")
endif()
