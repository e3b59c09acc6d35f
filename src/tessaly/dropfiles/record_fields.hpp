#pragma once
// Fields of the binary drop-file records, decoded one by one at their offsets:
// little-endian integers and blank-filled texts. The record must be long
// enough for every field asked of it; the callers fit it to its length first.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tessaly/platform/conventions/text.hpp"

namespace tessaly::record {

// The record cut or zero-filled to `length` bytes.
inline std::string Fitted(std::string_view bytes, std::size_t length) {
  std::string record(bytes.substr(0, length));
  record.resize(length, '\0');
  return record;
}

inline std::uint8_t Byte(std::string_view r, std::size_t at) {
  return static_cast<std::uint8_t>(r[at]);
}
inline std::int16_t Int16(std::string_view r, std::size_t at) {
  return static_cast<std::int16_t>(Byte(r, at) | (Byte(r, at + 1) << 8));
}
inline std::int32_t Int32(std::string_view r, std::size_t at) {
  const std::uint32_t v = static_cast<std::uint32_t>(Byte(r, at)) |
                          static_cast<std::uint32_t>(Byte(r, at + 1)) << 8 |
                          static_cast<std::uint32_t>(Byte(r, at + 2)) << 16 |
                          static_cast<std::uint32_t>(Byte(r, at + 3)) << 24;
  return static_cast<std::int32_t>(v);
}
inline std::string Text(std::string_view r, std::size_t at, std::size_t width) {
  return std::string(r.substr(at, width));
}

inline void PutByte(std::string& r, std::size_t at, std::uint8_t v) {
  r[at] = static_cast<char>(v);
}
// The low 16 bits of `v`.
inline void PutInt16(std::string& r, std::size_t at, std::int64_t v) {
  const auto u = static_cast<std::uint16_t>(v);
  PutByte(r, at, static_cast<std::uint8_t>(u & 0xFF));
  PutByte(r, at + 1, static_cast<std::uint8_t>(u >> 8));
}
inline void PutInt32(std::string& r, std::size_t at, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (std::size_t i = 0; i < 4; ++i) PutByte(r, at + i, static_cast<std::uint8_t>(u >> (8 * i)));
}
// The text cut to `width` or filled with blanks up to it.
inline void PutText(std::string& r, std::size_t at, std::size_t width, std::string_view text) {
  r.replace(at, width, FixedField(text, width));
}

}  // namespace tessaly::record
