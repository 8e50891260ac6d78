// The options of a start as GApplication hands them to the first instance,
// which may be this process's own start or a later one's.
#pragma once

#include <gio/gio.h>

#include <algorithm>
#include <string_view>
#include <variant>
#include <vector>

#include "core/options.h"

namespace qingchuan::gtk {

inline std::variant<core::Options, core::OptionsError> options_of(GApplicationCommandLine* line) {
  int argc = 0;
  g_auto(GStrv) argv = g_application_command_line_get_arguments(line, &argc);
  const std::vector<std::string_view> args(argv + std::min(argc, 1), argv + argc);
  return core::parse_options(args);
}

}  // namespace qingchuan::gtk
