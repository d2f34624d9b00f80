# SPDX-License-Identifier: MIT
# discover_end_to_end_tests(<target> TIMEOUT <seconds> [TEST_FILTER <filter>] [TEST_PREFIX <prefix>]
#                           [ENVIRONMENT <list>] [DESKTOP <with-xvfb options>...])
# Registers every case of an end-to-end binary as a CTest test of its own, labelled e2e, with
# the time-out given, counted as two processors: a case runs an X server, a window manager,
# arvelo and its clients, so CTest runs half as many of them at once as it has jobs. The cases
# are listed when the tests run, inside the binary's emulator (scripts/with-xvfb). gtest_discover_tests drops, unparsed, whatever follows one of its own
# keywords after PROPERTIES, so the test properties are passed here, last, and nowhere else.
# DESKTOP gives the cases another desktop than the binary's emulator starts (--wm none, say),
# through the emulator's WITH_XVFB_OPTIONS: one binary serves cases that need different desktops.
function(discover_end_to_end_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "TIMEOUT;TEST_FILTER;TEST_PREFIX" "ENVIRONMENT;DESKTOP")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "discover_end_to_end_tests(${target}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT arg_TIMEOUT)
    message(FATAL_ERROR "discover_end_to_end_tests(${target}): a TIMEOUT is required")
  endif()
  set(filter)
  if(DEFINED arg_TEST_FILTER)
    set(filter TEST_FILTER ${arg_TEST_FILTER})
  endif()
  if(DEFINED arg_TEST_PREFIX)
    list(APPEND filter TEST_PREFIX ${arg_TEST_PREFIX})
  endif()
  set(properties LABELS e2e PROCESSORS 2 TIMEOUT ${arg_TIMEOUT})
  set(environment ${arg_ENVIRONMENT})
  if(DEFINED arg_DESKTOP)
    list(JOIN arg_DESKTOP " " desktop)
    list(APPEND environment "WITH_XVFB_OPTIONS=${desktop}")
  endif()
  if(environment)
    # One value for the ENVIRONMENT property, its entries still apart.
    string(REPLACE ";" "\\;" environment "${environment}")
    list(APPEND properties ENVIRONMENT "${environment}")
  endif()
  gtest_discover_tests(${target} ${filter} DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST PROPERTIES ${properties})
endfunction()
