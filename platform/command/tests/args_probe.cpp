// A program for the interpreter's tests: prints each argument it got in brackets, one a
// line, so that a test sees exactly how a command line was split.
#include <cstdio>

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) std::printf("[%s]\n", argv[i]);
  return 0;
}
