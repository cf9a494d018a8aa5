# The tests that need a Java VM, when they cannot be built: a configure by
# hand warns and goes on; with PEMB_REQUIRE_JAVA it fails.
#
#   cmake -DSOURCE_DIR=<repo> -DWORK_DIR=<scratch folder> -P java_requirement.cmake
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(probe ${WORK_DIR}/probe.cmake)
file(WRITE ${probe} "include(${SOURCE_DIR}/cmake/JavaTests.cmake)
pemb_java_tests_missing(\"No libjvm: the probe's tests are not built\")
message(STATUS \"configure went on\")
")
foreach(require OFF ON)
  execute_process(COMMAND ${CMAKE_COMMAND} -DPEMB_REQUIRE_JAVA=${require} -P ${probe}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(FIND "${err}" "No libjvm: the probe's tests are not built" named)
  if(require)
    string(FIND "${err}" "CMake Error" failed)
    if(result EQUAL 0 OR failed EQUAL -1 OR named EQUAL -1 OR out MATCHES "went on")
      message(FATAL_ERROR "PEMB_REQUIRE_JAVA=ON did not fail the configure:\n${out}${err}")
    endif()
  else()
    string(FIND "${err}" "CMake Warning" warned)
    if(NOT result EQUAL 0 OR warned EQUAL -1 OR named EQUAL -1 OR NOT out MATCHES "went on")
      message(FATAL_ERROR "without PEMB_REQUIRE_JAVA the configure did not warn and go on:\n${out}${err}")
    endif()
  endif()
endforeach()
