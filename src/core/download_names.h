// Names for files the page downloads: cleaned of anything that could leave the
// Downloads folder or confuse a terminal, and never one that is already taken.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>

namespace qingchuan::core {

/// The page's suggested name with path separators, control characters and
/// invalid UTF-8 removed, leading dots and surrounding blanks trimmed, and the
/// stem shortened (at a character boundary) so a numbered name still fits the
/// file system's limit. An empty result becomes "download".
std::string sanitize_download_name(std::string_view suggested);

/// "name.ext" with " (n)" before the extension; n == 0 gives the name itself.
std::string numbered_name(std::string_view name, unsigned n);

/// Picks and reserves names in one folder. A name stays reserved until
/// release(), so two downloads started before either file exists still get
/// different names.
class DownloadNames {
 public:
  using Exists = std::function<bool(const std::string& name)>;

  explicit DownloadNames(Exists exists) : exists_(std::move(exists)) {}

  /// The first of "name.ext", "name (1).ext", ... that is neither on disk nor
  /// reserved; it is reserved before it is returned.
  std::string reserve(std::string_view suggested);
  void release(const std::string& name) { reserved_.erase(name); }

 private:
  Exists exists_;
  std::set<std::string> reserved_;
};

}  // namespace qingchuan::core
