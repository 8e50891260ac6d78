// The input-method module of the window, chosen before the window exists.
#pragma once

namespace qingchuan::gtk {

/// Makes sure GTK does not serve the web view with its XIM module, which
/// would stop WebKit from painting the view (see core/input_method.h). Call
/// once after GTK is initialised and before the main window is created; other
/// choices, made by locale, GTK_IM_MODULE or the desktop's settings, stand.
void avoid_xim_input_module();

}  // namespace qingchuan::gtk
