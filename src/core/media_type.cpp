/*
 * Maps a path to a media type through a fixed table of extensions, and formats that type as a
 * header value. The table holds views of string literals, so a returned MediaType stays valid for
 * the whole run.
 */
#include "core/media_type.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace qingchuan::core {

namespace {

constexpr std::string_view kUtf8 = "utf-8";

struct Entry {
  std::string_view extension;
  MediaType type;
};

// Text formats carry an explicit charset: without one WebKit falls back to
// Latin-1 for some of them and the Chinese texts would turn into mojibake.
constexpr std::array<Entry, 22> kTypes{{
    {"html", {"text/html", kUtf8}},
    {"htm", {"text/html", kUtf8}},
    {"js", {"text/javascript", kUtf8}},
    {"mjs", {"text/javascript", kUtf8}},
    {"css", {"text/css", kUtf8}},
    {"json", {"application/json", kUtf8}},
    {"map", {"application/json", kUtf8}},
    {"webmanifest", {"application/manifest+json", kUtf8}},
    {"txt", {"text/plain", kUtf8}},
    {"svg", {"image/svg+xml", kUtf8}},
    {"png", {"image/png", {}}},
    {"ico", {"image/x-icon", {}}},
    {"jpg", {"image/jpeg", {}}},
    {"jpeg", {"image/jpeg", {}}},
    {"gif", {"image/gif", {}}},
    {"webp", {"image/webp", {}}},
    {"woff", {"font/woff", {}}},
    {"woff2", {"font/woff2", {}}},
    {"ttf", {"font/ttf", {}}},
    {"wasm", {"application/wasm", {}}},
    {"mp3", {"audio/mpeg", {}}},
    {"wav", {"audio/wav", {}}},
}};

}  // namespace

std::string MediaType::content_type() const {
  std::string out(mime);
  // Binary types have an empty charset and yield the bare mime text.
  if (!charset.empty()) {
    out += "; charset=";
    out += charset;
  }
  return out;
}

MediaType media_type_for(std::string_view path) {
  const auto slash = path.rfind('/');
  // The dot is looked for in the last segment only, so "v1.2/readme" has no extension.
  const auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const auto dot = name.rfind('.');
  // A leading dot marks a hidden file, not an extension: ".json" stays application/octet-stream.
  if (dot == std::string_view::npos || dot == 0) return {"application/octet-stream", {}};
  std::string extension(name.substr(dot + 1));
  // The table keys are in lower case, so "LOGO.PNG" has to become png before the search. The
  // unsigned char parameter matters because tolower is undefined for negative values.
  std::ranges::transform(extension, extension.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const auto& entry : kTypes) {
    if (entry.extension == extension) return entry.type;
  }
  return {"application/octet-stream", {}};
}

}  // namespace qingchuan::core
