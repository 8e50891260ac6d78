// Runs the application: one GtkApplication, one web context, one window, and
// the reminders, which go on without the window.
#pragma once

#include "core/app_info.h"
#include "core/assets.h"

namespace qingchuan::gtk {

/// Runs until the window is closed, or, while reminders go on in the
/// background, until it is asked to quit. Returns the process exit status: 0 after
/// a normal close, 1 when the application could not run (after printing and,
/// when a display is there, showing a fatal message), 2 for a bad command line.
int run(const core::AppInfo& info, core::AssetTable assets, int argc, char** argv);

}  // namespace qingchuan::gtk
