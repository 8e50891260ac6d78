/*
 * Splits dotted text into numeric parts and orders two such lists from the left. Parsing gives up
 * at the first fault, so a caller holds a Version only when the whole text was valid.
 */
#include "version.h"

namespace qingchuan::update {

namespace {
constexpr std::size_t kMaxParts = 8;
constexpr std::size_t kMaxDigits = 9;  // keeps every part below 2^32
}  // namespace

std::optional<Version> parse_version(std::string_view text) {
  Version version;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = text.find('.', start);
    const std::string_view part =
        text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (part.empty() || part.size() > kMaxDigits) return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : part) {
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    version.parts.push_back(value);
    if (version.parts.size() > kMaxParts) return std::nullopt;
    // Tested after the part is stored, so "1." goes round once more and fails on its empty last
    // part.
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return version;
}

int compare_versions(const Version& a, const Version& b) {
  const std::size_t n = a.parts.size() > b.parts.size() ? a.parts.size() : b.parts.size();
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t x = i < a.parts.size() ? a.parts[i] : 0;
    const std::uint32_t y = i < b.parts.size() ? b.parts[i] : 0;
    // Compared, not subtracted: in unsigned arithmetic 1 - 2 wraps to a large positive number.
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

}  // namespace qingchuan::update
