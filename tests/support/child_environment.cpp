#include "tests/support/child_environment.h"

#include <stdexcept>

extern char** environ;

namespace test_support {

ChildEnvironment::ChildEnvironment() {
  for (char** e = environ; *e; ++e) entries_.emplace_back(*e);
}

ChildEnvironment& ChildEnvironment::put(const std::string& entry) {
  const auto eq = entry.find('=');
  if (eq == std::string::npos) throw std::invalid_argument("environment entry without '=': " + entry);
  remove(std::string_view(entry).substr(0, eq));
  entries_.push_back(entry);
  return *this;
}

ChildEnvironment& ChildEnvironment::remove(std::string_view name) {
  std::erase_if(entries_, [name](const std::string& e) {
    return e.size() > name.size() && e[name.size()] == '=' &&
           std::string_view(e).substr(0, name.size()) == name;
  });
  return *this;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> p;
  for (auto& s : strings) p.push_back(s.data());
  p.push_back(nullptr);
  return p;
}

}  // namespace test_support
