// The app's two programs and how they find each other: the window part
// (qingchuan, GTK and WebKit) and the background part (qingchuan-background,
// GLib only, for reminding with no window at a fraction of the memory). Each
// replaces itself with the other when the window closes or is asked for. In a
// build they lie side by side; installed, the window part is in bin/ and the
// background part in libexec/qingchuan/.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qingchuan::core {

inline constexpr std::string_view kWindowProgram = "qingchuan";
inline constexpr std::string_view kBackgroundProgram = "qingchuan-background";

/// The running program's own path. A program replaced by an update while it
/// runs reads " (deleted)"; the new one is at the same path.
std::filesystem::path running_program();

/// The app's program `name`, found beside `self` or where an installation
/// puts it relative to `self`; nothing when it is in neither place.
std::optional<std::filesystem::path> companion_program(const std::filesystem::path& self, std::string_view name);

/// Replaces the running process with `program`, given `args` after its
/// name. Returns only when that failed, with the reason.
std::string replace_process(const std::filesystem::path& program, const std::vector<std::string>& args);

}  // namespace qingchuan::core
