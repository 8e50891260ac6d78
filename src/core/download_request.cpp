/*
 * Reads the page's download request from JSON and writes the report that answers it; neither
 * function touches the file itself.
 */
#include "core/download_request.h"

#include <nlohmann/json.hpp>

#include "core/address.h"

namespace qingchuan::core {

using nlohmann::json;

std::optional<DownloadRequest> parse_download_request(std::string_view params) {
  const json parsed = json::parse(params, nullptr, /*allow_exceptions=*/false);
  // Text that is not JSON gives a discarded value, which is no object either, so both cases end
  // here.
  if (!parsed.is_object()) return std::nullopt;
  const auto address = parsed.find("address");
  const auto name = parsed.find("name");
  if (address == parsed.end() || !address->is_string() || name == parsed.end() || !name->is_string()) {
    return std::nullopt;
  }
  auto uri = address->get<std::string>();
  // Both tests must hold: an app address with another scheme is refused, as is a blob: address
  // that is not the app's.
  if (scheme_of(uri) != "blob" || !is_app_address(uri)) return std::nullopt;
  return DownloadRequest{std::move(uri), name->get<std::string>()};
}

std::string report_json(const DownloadReport& report) {
  json answer{{"ok", report.ok}, {"folder", report.folder}};
  if (report.ok) {
    answer["name"] = report.name;
  } else {
    answer["reason"] = report.reason;
    answer["error"] = report.error;
  }
  // Paths are bytes, not necessarily UTF-8; the page gets a readable stand-in.
  return answer.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace qingchuan::core
