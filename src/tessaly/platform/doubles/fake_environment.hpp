/*
 * An Environment whose variables and command-line words live in memory. The test sets and changes
 * them through Set, Unset and SetArguments, and the door reads them back through the Environment
 * interface.
 */
#pragma once
// Environment variables and command-line words set by a test.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tessaly/platform/processes/environment.hpp"

namespace tessaly {

class FakeEnvironment final : public Environment {
 public:
  // Without arguments the word list starts empty.
  explicit FakeEnvironment(std::vector<std::string> arguments = {})
      : arguments_(std::move(arguments)) {}

  std::optional<std::string> Get(const std::string& name) const override;
  const std::vector<std::string>& Arguments() const override { return arguments_; }

  // Setting a name again overwrites its value.
  void Set(const std::string& name, const std::string& value) { variables_[name] = value; }
  // Unsetting a name that is not there does nothing.
  void Unset(const std::string& name) { variables_.erase(name); }
  void SetArguments(std::vector<std::string> arguments) { arguments_ = std::move(arguments); }

 private:
  std::map<std::string, std::string> variables_;
  std::vector<std::string> arguments_;
};

}  // namespace tessaly
