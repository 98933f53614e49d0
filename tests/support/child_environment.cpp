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
  const bool prefix = name.ends_with('*');
  if (prefix) name.remove_suffix(1);
  std::erase_if(entries_, [name, prefix](const std::string& e) {
    const std::string_view entry_name = std::string_view(e).substr(0, e.find('='));
    return prefix ? entry_name.starts_with(name) : entry_name == name;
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
