/*
 * Compares the complete Content-Type string that media_type_for gives for a path, charset
 * included. Text, JSON and SVG rows carry charset=utf-8, while the PNG, icon and font rows have
 * none.
 */
#include <gtest/gtest.h>

#include "core/media_type.h"

namespace {

using qingchuan::core::media_type_for;

// Letter case does not matter, as /INDEX.HTML shows. A path without a usable extension, such as
// one ending in a dot or starting its name with one, falls back to application/octet-stream.
TEST(MediaType, ContentTypeByExtension) {
  const struct {
    const char* path;
    const char* content_type;
  } cases[] = {
      {"/index.html", "text/html; charset=utf-8"},
      {"/assets/index-HfHpNMtT.js", "text/javascript; charset=utf-8"},
      {"/assets/index-RNG5HH_t.css", "text/css; charset=utf-8"},
      {"/manifest.json", "application/json; charset=utf-8"},
      {"/sw.js", "text/javascript; charset=utf-8"},
      {"/favicon.ico", "image/x-icon"},
      {"/assets/icons/icon-192.png", "image/png"},
      {"/logo.svg", "image/svg+xml; charset=utf-8"},
      {"/font.woff2", "font/woff2"},
      {"/INDEX.HTML", "text/html; charset=utf-8"},
      {"/a.b/noextension", "application/octet-stream"},
      {"/.hidden", "application/octet-stream"},
      {"/archive.tar.gz", "application/octet-stream"},
      {"/trailingdot.", "application/octet-stream"},
      {"", "application/octet-stream"},
  };
  for (const auto& c : cases) EXPECT_EQ(media_type_for(c.path).content_type(), c.content_type) << c.path;
}

}  // namespace
