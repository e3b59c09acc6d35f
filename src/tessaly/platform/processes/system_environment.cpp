/*
 * Keeps the command-line arguments after the program name and reads environment variables when
 * asked, giving nothing for one that is unset.
 */
#include <cstdlib>

#include "tessaly/platform/processes/environment.hpp"

namespace tessaly {

SystemEnvironment::SystemEnvironment(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) args_.emplace_back(argv[i]);
}

std::optional<std::string> SystemEnvironment::Get(const std::string& name) const {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace tessaly
