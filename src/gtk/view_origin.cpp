/*
 * Reads the view's current address afresh on each call; address_of turns both a missing view and a
 * missing address into null, which its callers test.
 */
#include "gtk/view_origin.h"

#include "core/address.h"

namespace qingchuan::gtk {

namespace {

const char* address_of(WebKitWebView* view) { return view ? webkit_web_view_get_uri(view) : nullptr; }

}  // namespace

bool view_shows_app(WebKitWebView* view) {
  const char* uri = address_of(view);
  return uri && core::is_app_address(uri);
}

std::string view_address_for_log(WebKitWebView* view) {
  const char* uri = address_of(view);
  return uri ? core::address_for_log(uri) : "no page";
}

}  // namespace qingchuan::gtk
