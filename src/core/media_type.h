// Media types of the files the page build produces.
#pragma once

#include <string>
#include <string_view>

namespace qingchuan::core {

struct MediaType {
  std::string_view mime;
  std::string_view charset;  // empty for binary formats

  /// The Content-Type value, e.g. "text/html; charset=utf-8".
  std::string content_type() const;
};

/// Chooses the media type from the path's extension (case-insensitive).
/// Unknown extensions are served as application/octet-stream, which the web
/// view will neither render nor run.
MediaType media_type_for(std::string_view path);

}  // namespace qingchuan::core
