// The app's own scheme: serves the embedded page build at qingchuan://app/.
#pragma once

#include <webkit2/webkit2.h>

#include "core/assets.h"

namespace qingchuan::gtk {

/// Registers the scheme on the context and marks it secure (so the page is a
/// secure context and may use notifications) and CORS-enabled (so module
/// scripts with a crossorigin attribute load). Must run before the first web
/// view is created. `assets` must live as long as the context. Every answer
/// carries the page's content security policy; HEAD gets the headers alone and
/// methods other than GET and HEAD are refused. Throws when the build's policy
/// or update origin is invalid.
void register_app_scheme(WebKitWebContext* context, core::AssetTable assets);

}  // namespace qingchuan::gtk
