#include "core/download_names.h"

#include <cstdint>

#include "core/utf8.h"

namespace qingchuan::core {

namespace {

// NAME_MAX is 255 bytes on the usual Linux file systems; leave room for a
// " (NNNN)" suffix. Chinese characters take three bytes each in UTF-8.
constexpr std::size_t kMaxNameBytes = 240;

// Length of the UTF-8 sequence starting at `s[i]`, or 0 if it is not a valid,
// shortest-form sequence.
std::size_t utf8_sequence_length(std::string_view s, std::size_t i) {
  const auto b0 = static_cast<std::uint8_t>(s[i]);
  std::size_t len = 0;
  std::uint32_t cp = 0;
  if (b0 < 0x80) return 1;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2;
    cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3;
    cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4;
    cp = b0 & 0x07;
  } else return 0;
  if (i + len > s.size()) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    const auto b = static_cast<std::uint8_t>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  constexpr std::uint32_t kMinForLength[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMinForLength[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  // C1 control characters (U+0080..U+009F) are as unwelcome as C0 ones.
  if (cp >= 0x80 && cp <= 0x9F) return 0;
  return len;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Splits at the last dot that is not the first character: "a.tar.gz" -> "a.tar" + ".gz".
std::pair<std::string_view, std::string_view> split_extension(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {name, {}};
  return {name.substr(0, dot), name.substr(dot)};
}

}  // namespace

std::string sanitize_download_name(std::string_view suggested) {
  std::string clean;
  clean.reserve(suggested.size());
  for (std::size_t i = 0; i < suggested.size();) {
    const auto len = utf8_sequence_length(suggested, i);
    if (len == 0) {
      ++i;  // an invalid byte is dropped on its own
      continue;
    }
    const char c = suggested[i];
    const bool control = len == 1 && (static_cast<std::uint8_t>(c) < 0x20 || c == 0x7f);
    if (!control && c != '/' && c != '\\') clean.append(suggested.substr(i, len));
    i += len;
  }
  std::string_view view(clean);
  // Leading dots would hide the file (and "." or ".." name the folders).
  while (!view.empty() && (view.front() == '.' || is_blank(view.front()))) view.remove_prefix(1);
  while (!view.empty() && is_blank(view.back())) view.remove_suffix(1);
  if (view.empty()) return "download";
  if (view.size() > kMaxNameBytes) {
    auto [stem, extension] = split_extension(view);
    if (extension.size() > kMaxNameBytes / 2) extension = {};
    stem = utf8_prefix(stem, kMaxNameBytes - extension.size());
    return std::string(stem) + std::string(extension);
  }
  return std::string(view);
}

std::string numbered_name(std::string_view name, unsigned n) {
  if (n == 0) return std::string(name);
  const auto [stem, extension] = split_extension(name);
  return std::string(stem) + " (" + std::to_string(n) + ")" + std::string(extension);
}

}  // namespace qingchuan::core
