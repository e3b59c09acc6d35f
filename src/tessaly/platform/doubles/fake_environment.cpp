/*
 * Looks a variable up in the test's map; the answer is nullopt when it was never set or was unset.
 */
#include "tessaly/platform/doubles/fake_environment.hpp"

namespace tessaly {

std::optional<std::string> FakeEnvironment::Get(const std::string& name) const {
  const auto found = variables_.find(name);
  if (found == variables_.end()) return std::nullopt;
  return found->second;
}

}  // namespace tessaly
