#include "core/input_method.h"

#include <algorithm>
#include <cctype>

namespace qingchuan::core {

namespace {

// The name after "@im=" up to the next modifier, in lower case.
std::string framework_name(std::string_view xmodifiers) {
  constexpr std::string_view kKey = "@im=";
  const auto at = xmodifiers.find(kKey);
  if (at == std::string_view::npos) return {};
  auto name = xmodifiers.substr(at + kKey.size());
  name = name.substr(0, name.find('@'));
  std::string lower;
  for (const char c : name) {
    if (std::isspace(static_cast<unsigned char>(c))) break;
    lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  return lower;
}

}  // namespace

std::vector<std::string> input_module_replacements(std::string_view xmodifiers) {
  const std::string name = framework_name(xmodifiers);
  std::vector<std::string> modules;
  // The frameworks that ship a GTK 3 module of their own; fcitx 5 registers
  // it under both names.
  if (name == "ibus") modules = {"ibus"};
  else if (name == "fcitx") modules = {"fcitx", "fcitx5"};
  else if (name == "fcitx5") modules = {"fcitx5", "fcitx"};
  else if (name == "uim") modules = {"uim"};
  modules.emplace_back(kSimpleModule);
  return modules;
}

}  // namespace qingchuan::core
