/*
 * Maps a drop-file type to the security levels it can write back: 0-255 for the two PCBoard types,
 * else the full 32-bit range.
 */
#include "tessaly/dropfiles/level_range.hpp"

#include <limits>

#include "tessaly/dropfiles/caller_info.hpp"

namespace tessaly {

LevelRange StorableLevels(std::int16_t drop_file_type) {
  if (drop_file_type == kPcboardSys || drop_file_type == kUsersSys) return {0, 255};
  return {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()};
}

}  // namespace tessaly
