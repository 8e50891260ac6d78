#include "gtk/opengl_scope.h"

#include <glib.h>

namespace qingchuan::gtk {

namespace {

// GTK 3 reads its OpenGL flags once, when it opens the display.
constexpr const char* kGtkOpenGl = "GDK_GL";
// The EGL dispatch library (glvnd) reads its list of drivers once, at its
// first call in a process; an empty list makes every EGL display fail.
constexpr const char* kEglDrivers = "__EGL_VENDOR_LIBRARY_FILENAMES";

bool set_here = false;

}  // namespace

void keep_opengl_out_of_this_process() {
  if (g_getenv(kGtkOpenGl) || g_getenv(kEglDrivers)) return;
  g_setenv(kGtkOpenGl, "disable", FALSE);
  g_setenv(kEglDrivers, "/dev/null", FALSE);
  set_here = true;
}

// By now other threads run. Taking a variable out only moves the entries of
// the environment behind it and frees nothing, so a thread reading the
// environment meanwhile cannot touch freed memory.
void let_helper_processes_use_opengl() {
  if (!set_here) return;
  g_unsetenv(kGtkOpenGl);
  g_unsetenv(kEglDrivers);
  set_here = false;
}

}  // namespace qingchuan::gtk
