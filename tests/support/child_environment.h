// What a test hands a program that it starts: an environment made from its own, entry by
// entry, and the null-terminated pointer arrays that exec and posix_spawn take.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace test_support {

class ChildEnvironment {
 public:
  ChildEnvironment();  // this process's environment

  // NAME=VALUE, replacing an entry of that name. Throws std::invalid_argument without '='.
  ChildEnvironment& put(const std::string& entry);
  // Takes out the entry of that name; a name that ends in '*' takes out every name that begins
  // with what stands before it.
  ChildEnvironment& remove(std::string_view name);

  std::vector<std::string>& entries() { return entries_; }

 private:
  std::vector<std::string> entries_;
};

// The strings' characters followed by a null pointer, as argv and envp: valid while the
// strings live unchanged.
std::vector<char*> pointers(std::vector<std::string>& strings);

}  // namespace test_support
