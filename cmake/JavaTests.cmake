# pemb_java_tests_missing(<text>): the tests that need a Java VM cannot be
# built, for the reason <text>. A configure by hand goes on without them, with
# a warning; with PEMB_REQUIRE_JAVA (which scripts/test.sh sets, after it has
# installed the JDK) the configure fails, so that no test run passes without
# them.
function(pemb_java_tests_missing text)
  if(PEMB_REQUIRE_JAVA)
    message(FATAL_ERROR "${text} (PEMB_REQUIRE_JAVA is set)")
  endif()
  message(WARNING "${text}")
endfunction()
