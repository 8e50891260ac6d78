#include "core/options.h"

namespace qingchuan::core {

std::variant<Options, OptionsError> parse_options(std::span<const std::string_view> args) {
  Options options;
  constexpr std::string_view kAcceleration = "--hardware-acceleration=";
  constexpr std::string_view kPrintToFile = "--print-to-file=";
  for (const auto arg : args) {
    if (arg == "--automation") {
      options.automation = true;
    } else if (arg.starts_with(kAcceleration)) {
      const auto value = arg.substr(kAcceleration.size());
      if (value == "on") options.acceleration = HardwareAcceleration::kAlways;
      else if (value == "off") options.acceleration = HardwareAcceleration::kNever;
      else return OptionsError{"--hardware-acceleration takes on or off, not \"" + std::string(value) + "\""};
    } else if (arg.starts_with(kPrintToFile) && arg.size() > kPrintToFile.size()) {
      options.print_to_file = arg.substr(kPrintToFile.size());
    } else {
      return OptionsError{"unknown argument \"" + std::string(arg) + "\""};
    }
  }
  return options;
}

}  // namespace qingchuan::core
