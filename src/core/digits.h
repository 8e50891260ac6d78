// Fixed-width numbers in the texts the host reads back (dates, times, backup
// names): ASCII digits only, with no sign or space, whatever the locale.
#pragma once

#include <algorithm>
#include <string_view>

namespace qingchuan::core {

inline bool all_digits(std::string_view text) {
  return std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

/// The value of a few digits that all_digits accepted.
inline int digits_value(std::string_view digits) {
  int value = 0;
  for (const char c : digits) value = value * 10 + (c - '0');
  return value;
}

}  // namespace qingchuan::core
