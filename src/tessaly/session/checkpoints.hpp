#pragma once
// The error trap's checkpoints: the last numbered step each module passed, so a
// failure can be reported with the line it happened after.

#include <array>
#include <cstddef>
#include <cstdint>

namespace tessaly {

// The modules that keep a checkpoint of their own.
enum class Module {
  kMain,
  kStartDoor,
  kGetInput,
  kCheckTime,
  kEndDoor,
  kDisplayFiles,
  kScreen,
  kDropFiles,
  kCards,
  kCount,
};

class ErrorTrap {
 public:
  // Marks that `module` has passed checkpoint `number`.
  void Pass(Module module, std::int16_t number) { last_[Index(module)] = number; }
  // The last checkpoint passed in `module`, 0 when none.
  std::int16_t Last(Module module) const { return last_[Index(module)]; }

 private:
  static std::size_t Index(Module m) { return static_cast<std::size_t>(m); }
  std::array<std::int16_t, static_cast<std::size_t>(Module::kCount)> last_{};
};

}  // namespace tessaly
