# Test programs: each a GoogleTest program in its folder's tests/, linked with GoogleTest's
# main, its cases registered with CTest one by one.
#
#   verlino_test(NAME SOURCES file.cpp ... [LIBRARIES lib ...] [DEFINITIONS NAME=VALUE ...]
#                [PROGRAMS target ...] [SYSTEM_INCLUDES folder ...] [PREFIX prefix.]
#                [DISCOVERY_TIMEOUT seconds] [PROPERTIES property value ...])
#
# PROGRAMS are the targets that the test runs or reads (programs, the manual): they are
# built before it. SYSTEM_INCLUDES are folders of outside headers (the toolkit's) that the
# test includes. PROPERTIES go to each of its cases, as gtest_discover_tests takes them.
function(verlino_test name)
  cmake_parse_arguments(PARSE_ARGV 1 TEST "" "PREFIX;DISCOVERY_TIMEOUT"
                        "SOURCES;LIBRARIES;DEFINITIONS;PROGRAMS;SYSTEM_INCLUDES;PROPERTIES")
  add_executable(${name} ${TEST_SOURCES})
  target_link_libraries(${name} PRIVATE ${TEST_LIBRARIES} GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE ${TEST_DEFINITIONS})
  target_include_directories(${name} SYSTEM PRIVATE ${TEST_SYSTEM_INCLUDES})
  if(TEST_PROGRAMS)
    add_dependencies(${name} ${TEST_PROGRAMS})
  endif()
  set(discover)
  if(TEST_PREFIX)
    list(APPEND discover TEST_PREFIX ${TEST_PREFIX})
  endif()
  if(TEST_DISCOVERY_TIMEOUT)
    list(APPEND discover DISCOVERY_TIMEOUT ${TEST_DISCOVERY_TIMEOUT})
  endif()
  if(TEST_PROPERTIES)
    list(APPEND discover PROPERTIES ${TEST_PROPERTIES})
  endif()
  gtest_discover_tests(${name} ${discover})
endfunction()
