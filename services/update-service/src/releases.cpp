/*
 * Builds a lookup table from the text of the releases file and answers queries from it. Loading
 * checks each entry in file order and gives up at the first bad one, so a caller gets either a
 * complete table or a message, never a partial table. While loading, the table keeps one release
 * per product and platform and records each product name separately, so a product can be known
 * although it has no release for the platform asked about.
 */
#include "releases.h"

#include <nlohmann/json.hpp>

namespace qingchuan::update {

using nlohmann::json;

bool is_valid_name(std::string_view name) {
  if (name.empty() || name.size() > 32) return false;
  for (const char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
    if (!ok) return false;
  }
  return true;
}

namespace {

std::optional<std::string> text_member(const json& object, const char* name) {
  const auto it = object.find(name);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// rfind with position 0 tests the prefix alone. The scheme must be lowercase.
bool is_web_address(std::string_view url) { return url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0; }

}  // namespace

std::variant<ReleaseTable, std::string> ReleaseTable::from_json(std::string_view text) {
  const json doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) return std::string("the releases file is not JSON");
  // The order matters: contains must succeed before operator[] may be used on a const document.
  if (!doc.is_object() || !doc.contains("releases") || !doc["releases"].is_array()) {
    return std::string("the releases file needs a list \"releases\"");
  }
  ReleaseTable table;
  std::size_t index = 0;
  for (const json& entry : doc["releases"]) {
    // Entries are counted from zero, so the first one in the list is reported as "release 0".
    const std::string where = "release " + std::to_string(index++) + ": ";
    if (!entry.is_object()) return where + "not an object";
    const auto product = text_member(entry, "product");
    const auto platform = text_member(entry, "platform");
    const auto version_text = text_member(entry, "version");
    const auto download_url = text_member(entry, "downloadUrl");
    if (!product || !is_valid_name(*product)) return where + "bad \"product\"";
    if (!platform || !is_valid_name(*platform)) return where + "bad \"platform\"";
    if (!version_text) return where + "bad \"version\"";
    const auto version = parse_version(*version_text);
    if (!version) return where + "bad \"version\"";
    if (!download_url || !is_web_address(*download_url)) return where + "\"downloadUrl\" must be an http(s) address";
    // A missing changelog becomes empty text below, but one that is present and not text, null
    // included, is refused.
    if (entry.contains("changelog") && !entry["changelog"].is_string()) return where + "\"changelog\" must be text";

    Release release{*product,     *platform, *version_text, *version, text_member(entry, "changelog").value_or(""),
                    *download_url};
    // This has to come before the release is moved into the map below.
    table.products_.insert(release.product);
    auto key = std::make_pair(release.product, release.platform);
    const auto found = table.newest_.find(key);
    if (found == table.newest_.end()) {
      table.newest_.emplace(std::move(key), std::move(release));
    } else if (compare_versions(release.version, found->second.version) > 0) {
      // Replaces on strictly newer only: from 1.2.0, 1.10.0 and 1.9.0, in that order, 1.10.0
      // stays. Of two entries with equal versions the earlier one in the file is kept.
      found->second = std::move(release);
    }
  }
  return table;
}

const Release* ReleaseTable::newest(std::string_view product, std::string_view platform) const {
  const auto found = newest_.find(std::make_pair(std::string(product), std::string(platform)));
  // The pointer refers into the table, so it must not outlive it.
  return found == newest_.end() ? nullptr : &found->second;
}

bool ReleaseTable::knows_product(std::string_view product) const { return products_.find(product) != products_.end(); }

}  // namespace qingchuan::update
