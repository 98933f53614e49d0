// The driver of a fuzz target in the ordinary builds: runs each file of the folders and
// files named on the command line through the target once, so that the seeds are tests
// (also under the sanitizers) and the target keeps compiling with every compiler.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

void run(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t inputs = 0;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path path = argv[i];
    if (std::filesystem::is_directory(path)) {
      for (const auto& entry : std::filesystem::directory_iterator(path))
        if (entry.is_regular_file()) run(entry.path()), ++inputs;
    } else {
      run(path), ++inputs;
    }
  }
  if (inputs == 0) {
    std::fprintf(stderr, "no seed inputs found\n");
    return 1;
  }
  std::printf("%zu seed inputs ran\n", inputs);
  return 0;
}
