#pragma once
// Environment variables and the command line.

#include <optional>
#include <string>
#include <vector>

namespace tessaly {

class Environment {
 public:
  virtual ~Environment() = default;
  virtual std::optional<std::string> Get(const std::string& name) const = 0;
  // The words after the program name, as typed.
  virtual const std::vector<std::string>& Arguments() const = 0;
};

class SystemEnvironment final : public Environment {
 public:
  SystemEnvironment(int argc, char** argv);
  std::optional<std::string> Get(const std::string& name) const override;
  const std::vector<std::string>& Arguments() const override { return args_; }

 private:
  std::vector<std::string> args_;
};

}  // namespace tessaly
