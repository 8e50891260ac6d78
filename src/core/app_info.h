// The app's identity: the name the user sees, the version, and the
// identifier that names its desktop entry, its bus name and its folders.
#pragma once

#include <string>

#include "core/build_config.h"

namespace qingchuan::core {

struct AppInfo {
  std::string name;
  std::string version;
  std::string identifier;
};

/// The identity this build was made with (build-config.json).
inline AppInfo built_app_info() {
  return {std::string(build::kProductName), std::string(build::kVersion), std::string(build::kIdentifier)};
}

}  // namespace qingchuan::core
