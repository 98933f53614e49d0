# Tests of run_command on a real pseudo-terminal: a probe program steps aside for the
# command interpreter built beside it.
add_executable(command_probe tests/probe_command.cpp)
target_link_libraries(command_probe PRIVATE console)
add_dependencies(command_probe command_com)

add_executable(command_run_test tests/command_run_test.cpp)
target_link_libraries(command_run_test PRIVATE pty_harness GTest::gtest_main)
target_compile_definitions(command_run_test PRIVATE COMMAND_PROBE="$<TARGET_FILE:command_probe>"
                                                    COMMAND_COM="$<TARGET_FILE:command_com>")
add_dependencies(command_run_test command_probe command_com)
gtest_discover_tests(command_run_test PROPERTIES TIMEOUT 120)
