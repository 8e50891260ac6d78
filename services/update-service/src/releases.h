// The releases file: every published release of every product and platform.
// The service answers from the newest release of each (product, platform).
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "version.h"

namespace qingchuan::update {

struct Release {
  std::string product;
  std::string platform;
  std::string version_text;
  Version version;
  std::string changelog;
  std::string download_url;
};

class ReleaseTable {
 public:
  /// Reads the file's text: {"releases": [{"product", "platform", "version",
  /// "changelog" (optional), "downloadUrl"}, ...]}. Gives an error message for
  /// a file that is not of this shape, so a broken file stops the service at
  /// start-up instead of giving wrong answers later.
  static std::variant<ReleaseTable, std::string> from_json(std::string_view text);

  /// The newest release for the product and platform, or null when none.
  const Release* newest(std::string_view product, std::string_view platform) const;

  bool knows_product(std::string_view product) const;

 private:
  std::map<std::pair<std::string, std::string>, Release, std::less<>> newest_;
  std::set<std::string, std::less<>> products_;
};

/// True for the names of products and platforms the service accepts: 1 to 32
/// characters of lowercase letters, digits, '-', '_' and '.'.
bool is_valid_name(std::string_view name);

}  // namespace qingchuan::update
