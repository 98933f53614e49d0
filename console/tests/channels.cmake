# Texts, file channels and file operations.
add_executable(console_channel_tests
  tests/text_test.cpp tests/channels_test.cpp tests/channels_end_test.cpp tests/files_test.cpp)
target_link_libraries(console_channel_tests PRIVATE console dos GTest::gtest_main)
# The program end closes the channels: a small program that fails, run as a child.
add_executable(channels_end_program tests/channels_end_program.cpp)
target_link_libraries(channels_end_program PRIVATE console)
add_dependencies(console_channel_tests channels_end_program)
target_compile_definitions(console_channel_tests PRIVATE
  CHANNELS_END_PROGRAM="$<TARGET_FILE:channels_end_program>")
gtest_discover_tests(console_channel_tests)
