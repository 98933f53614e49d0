# Tests of run_command on a real pseudo-terminal: the console probe (tests/screen.cmake)
# steps aside for the command interpreter built beside it.
add_executable(command_run_test tests/command_run_test.cpp)
target_link_libraries(command_run_test PRIVATE pty_harness GTest::gtest_main)
target_compile_definitions(command_run_test PRIVATE CONSOLE_PROBE="$<TARGET_FILE:console_probe>"
                                                    COMMAND_COM="$<TARGET_FILE:command_com>")
add_dependencies(command_run_test console_probe command_com)
gtest_discover_tests(command_run_test PROPERTIES TIMEOUT 120)
