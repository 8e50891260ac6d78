// Small files the host keeps for itself (its reminder state, the autostart
// entry): written whole or not at all, and read only when they are what they
// should be, a regular file of a bounded size.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qingchuan::core {

/// Writes `bytes` to a temporary file beside `path`, flushes it to the disk,
/// renames it over `path` and flushes the folder, creating the folder when it
/// is missing. Returns the reason when it failed; `path` is then untouched.
std::optional<std::string> write_file_atomically(const std::filesystem::path& path, std::string_view bytes);

struct ReadResult {
  std::optional<std::string> bytes;  // nothing when the file is missing or refused
  std::string problem;               // why it was refused; empty when missing or read
};

/// Reads `path` when it is a regular file (not a link, a pipe or a device) of
/// at most `max_bytes`.
ReadResult read_small_file(const std::filesystem::path& path, std::size_t max_bytes);

}  // namespace qingchuan::core
