# Tests of the screen, the keyboard and the program's start and end. The probe is a small
# program on the console that the pseudo-terminal tests drive, those of run_command too.
add_executable(console_probe tests/probe_console.cpp)
target_link_libraries(console_probe PRIVATE console)

add_executable(screen_unit_test tests/screen_unit_test.cpp)
target_link_libraries(screen_unit_test PRIVATE console GTest::gtest_main)
gtest_discover_tests(screen_unit_test TEST_PREFIX "console.")

add_executable(screen_pty_test
  tests/screen_print_test.cpp
  tests/screen_line_input_test.cpp
  tests/screen_keys_test.cpp
  tests/screen_program_test.cpp
)
target_link_libraries(screen_pty_test PRIVATE console pty_harness GTest::gtest_main)
target_compile_definitions(screen_pty_test PRIVATE CONSOLE_PROBE="$<TARGET_FILE:console_probe>")
add_dependencies(screen_pty_test console_probe)
gtest_discover_tests(screen_pty_test TEST_PREFIX "console." PROPERTIES TIMEOUT 120)
