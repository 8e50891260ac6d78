/*
 * Turns the body of a check into a status with a JSON answer, and decides which cross-origin
 * headers go with it. The check narrows its input step by step, from nesting and syntax to field
 * types, names and version, so each step can rely on the ones before it and the first failure ends
 * it with an error reply. The release table is consulted after that, and neither it nor the origin
 * set is changed here.
 */
#include "check.h"

#include <nlohmann/json.hpp>

#include "json_nesting.h"

namespace qingchuan::update {

using nlohmann::json;

namespace {
// A check is one flat object; the margin leaves room for members a newer page may add.
constexpr std::size_t kMaxNesting = 16;
}  // namespace

Reply check_update(const ReleaseTable& releases, std::string_view body) {
  if (!json_nesting_within(body, kMaxNesting)) return error_reply(400, "the request body is nested too deeply");
  const json request = json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (request.is_discarded()) return error_reply(400, "the request body is not JSON");
  if (!request.is_object()) return error_reply(400, "the request body must be a JSON object");

  for (const char* field : {"product", "platform", "currentVersion"}) {
    const auto it = request.find(field);
    if (it == request.end() || !it->is_string()) {
      return error_reply(400, std::string("\"") + field + "\" must be text");
    }
  }
  // On a const json object, operator[] requires the key to exist, which the loop above has
  // ensured.
  const auto product = request["product"].get<std::string>();
  const auto platform = request["platform"].get<std::string>();
  const auto current_text = request["currentVersion"].get<std::string>();
  if (!is_valid_name(product)) return error_reply(400, "\"product\" is not a product name");
  if (!is_valid_name(platform)) return error_reply(400, "\"platform\" is not a platform name");
  const auto current = parse_version(current_text);
  if (!current) return error_reply(400, "\"currentVersion\" is not a version such as 1.2.3");

  if (!releases.knows_product(product)) return error_reply(404, "unknown product");

  const Release* newest = releases.newest(product, platform);
  // A known product without a release for this platform gives null, and the client's own version
  // text is echoed. Equal versions compare as 0, so 1.2.3 against 1.2.3 is no update. A client
  // ahead of the table gets the table's version back.
  if (newest == nullptr || compare_versions(newest->version, *current) <= 0) {
    // Nothing newer: the running version is the newest one the service knows of.
    return {200, json{{"hasUpdate", false}, {"version", newest ? newest->version_text : current_text}}.dump()};
  }
  return {200, json{{"hasUpdate", true},
                    {"version", newest->version_text},
                    {"changelog", newest->changelog},
                    {"downloadUrl", newest->download_url}}
                   .dump()};
}

bool CorsPolicy::allows(std::string_view origin) const {
  // A request without an Origin header arrives here as empty text, so empty is refused even if the
  // set holds it.
  return !origin.empty() && origins_.find(origin) != origins_.end();
}

Headers CorsPolicy::response_headers(std::string_view origin) const {
  Headers headers{{"Vary", "Origin"}};
  if (allows(origin)) headers.emplace_back("Access-Control-Allow-Origin", std::string(origin));
  return headers;
}

std::pair<int, Headers> CorsPolicy::preflight(std::string_view origin, std::string_view requested_method) const {
  // The method must match exactly: "post" gets 403.
  if (!allows(origin) || requested_method != "POST") return {403, {{"Vary", "Origin"}}};
  return {204,
          {{"Vary", "Origin"},
           {"Access-Control-Allow-Origin", std::string(origin)},
           {"Access-Control-Allow-Methods", "POST"},
           {"Access-Control-Allow-Headers", "Content-Type"},
           {"Access-Control-Max-Age", "600"}}};
}

}  // namespace qingchuan::update
