// Release versions such as 1.10.0, compared part by part as numbers, so that
// 1.10.0 is newer than 1.9.9 (a text comparison would say the opposite).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace qingchuan::update {

struct Version {
  std::vector<std::uint32_t> parts;
};

/// Reads "1.2.3": one to eight dot-separated parts of one to nine digits each.
/// Anything else (empty parts, signs, suffixes such as "-beta", blanks) gives
/// nothing, so a malformed version in a request or the releases file is refused
/// rather than guessed at.
std::optional<Version> parse_version(std::string_view text);

/// Negative when a is older than b, zero when equal, positive when newer.
/// Missing trailing parts count as zero: 1.2 equals 1.2.0.
int compare_versions(const Version& a, const Version& b);

}  // namespace qingchuan::update
