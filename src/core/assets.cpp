#include "core/assets.h"

#include <algorithm>

#include <brotli/decode.h>

namespace qingchuan::core {

const EmbeddedAsset* find_asset(AssetTable table, std::string_view path) {
  const auto it = std::lower_bound(table.begin(), table.end(), path,
                                   [](const EmbeddedAsset& asset, std::string_view p) { return asset.path < p; });
  if (it == table.end() || it->path != path) return nullptr;
  return &*it;
}

std::optional<std::string> decompress(const EmbeddedAsset& asset) {
  std::string out(asset.size, '\0');
  if (asset.size == 0 && asset.compressed_size == 0) return out;
  // One byte of slack lets the decoder tell "exactly the recorded size" from
  // "more than recorded", which would mean the table and the bytes disagree.
  out.resize(asset.size + 1);
  std::size_t decoded = out.size();
  const auto result = BrotliDecoderDecompress(asset.compressed_size, asset.compressed, &decoded,
                                              reinterpret_cast<std::uint8_t*>(out.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded != asset.size) return std::nullopt;
  out.resize(decoded);
  return out;
}

}  // namespace qingchuan::core
