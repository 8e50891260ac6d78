// The app's folders under the user's XDG folders, each named by the app's
// identifier, so they are per user and survive restarts and updates. GLib
// only: the background part uses them too.
#pragma once

#include <glib.h>

#include <filesystem>
#include <string_view>

namespace qingchuan::gtk {

/// The profile (XDG data folder): the web view's storage, the reminders' state and the backups.
inline std::filesystem::path profile_folder(std::string_view identifier) {
  return std::filesystem::path(g_get_user_data_dir()) / identifier;
}

/// The cache (XDG cache folder): the web view's cache and the private folder of downloads in progress.
inline std::filesystem::path cache_folder(std::string_view identifier) {
  return std::filesystem::path(g_get_user_cache_dir()) / identifier;
}

/// Scratch space of the session (XDG runtime folder): the profile's copy when the profile cannot be written.
inline std::filesystem::path runtime_folder(std::string_view identifier) {
  return std::filesystem::path(g_get_user_runtime_dir()) / identifier;
}

}  // namespace qingchuan::gtk
