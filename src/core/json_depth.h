// How deeply a JSON text nests, measured on the text itself, so that a
// deeply nested input is refused before it reaches the parser or the
// recursive destructor of a parsed value.
#pragma once

#include <algorithm>
#include <string_view>

namespace qingchuan::core {

/// The deepest nesting of arrays and objects in `text` (brackets inside
/// strings do not count).
inline int json_nesting_depth(std::string_view text) {
  int depth = 0;
  int deepest = 0;
  bool in_string = false;
  bool escaped = false;
  for (const char c : text) {
    if (in_string) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') in_string = false;
      continue;
    }
    if (c == '"') in_string = true;
    else if (c == '[' || c == '{') deepest = std::max(deepest, ++depth);
    else if (c == ']' || c == '}') --depth;
  }
  return deepest;
}

}  // namespace qingchuan::core
