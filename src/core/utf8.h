// Cutting UTF-8 text without splitting a character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qingchuan::core {

/// The longest start of `text` of at most `max_bytes` that ends at a
/// character boundary.
inline std::string_view utf8_prefix(std::string_view text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return text;
  std::size_t end = max_bytes;
  while (end > 0 && (static_cast<std::uint8_t>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

}  // namespace qingchuan::core
