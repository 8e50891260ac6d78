/*
 * Pins the ordered list of GTK input modules that input_module_replacements builds from an
 * XMODIFIERS value. Names for a recognised @im= server come first, matched in any letter case, and
 * gtk-im-context-simple closes the list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/input_method.h"

namespace {

using qingchuan::core::input_module_replacements;

TEST(InputModuleReplacements, FrameworkModuleFirstThenSimple) {
  // Order counts in the comparison: fcitx yields fcitx before fcitx5, and fcitx5 yields the
  // reverse. Without the leading @, im=ibus is not recognised.
  const struct {
    const char* xmodifiers;
    std::vector<std::string> modules;
  } cases[] = {
      {"", {"gtk-im-context-simple"}},
      {"@im=none", {"gtk-im-context-simple"}},
      {"@im=ibus", {"ibus", "gtk-im-context-simple"}},
      {"@im=IBus", {"ibus", "gtk-im-context-simple"}},
      {"@im=fcitx", {"fcitx", "fcitx5", "gtk-im-context-simple"}},
      {"@im=fcitx5", {"fcitx5", "fcitx", "gtk-im-context-simple"}},
      {"@im=uim", {"uim", "gtk-im-context-simple"}},
      {"@im=ibus@foo=bar", {"ibus", "gtk-im-context-simple"}},
      {"@foo=bar@im=ibus", {"ibus", "gtk-im-context-simple"}},
      // An unknown server has no GTK module we could name.
      {"@im=SCIM-bridge", {"gtk-im-context-simple"}},
      {"@im=", {"gtk-im-context-simple"}},
      {"im=ibus", {"gtk-im-context-simple"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(input_module_replacements(c.xmodifiers), c.modules) << '"' << c.xmodifiers << '"';
  }
}

}  // namespace
