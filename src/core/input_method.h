// Which GTK input-method module the window may use.
//
// GTK picks its XIM module by default in Chinese, Japanese, Korean and Thai
// locales. That module asks for the X window of the widget it serves, which
// turns the web view's client-side window into a native one, and WebKitGTK's
// software rendering then stops painting the view. XIM is therefore replaced
// by the input framework's own GTK module, or by GTK's built-in simple module
// (which still handles compose sequences and Unicode keysyms).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qingchuan::core {

inline constexpr std::string_view kXimModule = "xim";
inline constexpr std::string_view kSimpleModule = "gtk-im-context-simple";

/// The modules to try instead of XIM, best first, given the XMODIFIERS
/// variable ("@im=ibus" names the running framework). The last one is always
/// GTK's built-in simple module, which every GTK has.
std::vector<std::string> input_module_replacements(std::string_view xmodifiers);

}  // namespace qingchuan::core
