#pragma once
// The security levels each drop-file type can carry back to the BBS.

#include <cstdint>

namespace tessaly {

struct LevelRange {
  std::int32_t lowest;
  std::int32_t highest;
};

// The PCBoard users file keeps the level in one byte (USERS.SYS writes that
// file too); the text formats write any 32-bit number.
LevelRange StorableLevels(std::int16_t drop_file_type);

}  // namespace tessaly
