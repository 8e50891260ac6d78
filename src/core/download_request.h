// The page's "download.save" call: it names a blob: address of its own and
// the file name to save it under, and is answered when the file is in place
// (or could not be put there), so the page reports only what really happened.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qingchuan::core {

struct DownloadRequest {
  std::string address;  // blob:qingchuan://app/...
  std::string name;     // as the page wrote it, control characters and all
};

/// The request in `params` (JSON text): an object with a text `name` and an
/// `address` that is a blob: address of the app's own. Nothing otherwise.
std::optional<DownloadRequest> parse_download_request(std::string_view params);

/// The answer to the page: {"ok":true,"name","folder"} or
/// {"ok":false,"reason","error","folder"}. `reason` is one of the words the
/// page has texts for; `error` is the system's message, for the log.
struct DownloadReport {
  bool ok = false;
  std::string name{};
  std::string folder{};
  std::string reason{};
  std::string error{};
};
std::string report_json(const DownloadReport& report);

}  // namespace qingchuan::core
