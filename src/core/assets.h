// The asset table: every file of the page build, brotli-compressed at build time
// and compiled into the executable. The host reads no page file at run time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qingchuan::core {

/// One embedded file. `path` is absolute within the origin ("/index.html").
struct EmbeddedAsset {
  std::string_view path;
  const std::uint8_t* compressed;
  std::size_t compressed_size;
  std::size_t size;  // size after decompression
};

using AssetTable = std::span<const EmbeddedAsset>;

/// Finds the entry for an exact path; the table is sorted by path.
const EmbeddedAsset* find_asset(AssetTable table, std::string_view path);

/// Decompresses an entry. Returns nothing when the stored bytes are damaged or
/// do not decompress to the recorded size.
std::optional<std::string> decompress(const EmbeddedAsset& asset);

}  // namespace qingchuan::core
