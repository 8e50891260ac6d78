// Whose page a web view shows. Every page service serves the app's own page
// only: the navigation rule keeps other pages out of the window, and the
// services check again at the moment they are called.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace qingchuan::gtk {

/// Whether `view` shows a page of the app's own origin (core::is_app_address);
/// false when there is no view or it shows no page.
bool view_shows_app(WebKitWebView* view);

/// The view's address as the log shows it (core::address_for_log), or "no page".
std::string view_address_for_log(WebKitWebView* view);

}  // namespace qingchuan::gtk
