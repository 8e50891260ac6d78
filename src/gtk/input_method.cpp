#include "gtk/input_method.h"

#include <gtk/gtk.h>

#include <string>

#include "core/input_method.h"

namespace qingchuan::gtk {

namespace {

// GTK has no call that names the module it would pick; a context with a
// client window picks one exactly as the web view's context will.
std::string module_for(GdkWindow* window) {
  g_autoptr(GtkIMContext) probe = gtk_im_multicontext_new();
  gtk_im_context_set_client_window(probe, window);
  const char* id = gtk_im_multicontext_get_context_id(GTK_IM_MULTICONTEXT(probe));
  std::string module = id ? id : "";
  gtk_im_context_set_client_window(probe, nullptr);
  return module;
}

}  // namespace

void avoid_xim_input_module() {
  // A toplevel is native anyway, so the probe's XIM context changes nothing
  // in it; the window is never shown.
  GtkWidget* scratch = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_realize(scratch);
  GdkWindow* window = gtk_widget_get_window(scratch);
  if (window && module_for(window) == core::kXimModule) {
    const char* xmodifiers = g_getenv("XMODIFIERS");
    for (const auto& module : core::input_module_replacements(xmodifiers ? xmodifiers : "")) {
      // GTK_IM_MODULE outranks the setting, so an explicit "xim" there goes
      // too; setting the property also drops GTK's cached choice.
      if (g_getenv("GTK_IM_MODULE")) g_setenv("GTK_IM_MODULE", module.c_str(), TRUE);
      g_object_set(gtk_widget_get_settings(scratch), "gtk-im-module", module.c_str(), nullptr);
      if (module_for(window) == module) {
        g_message("input method: %s instead of XIM, which would stop the window from painting", module.c_str());
        break;
      }
    }
  }
  gtk_widget_destroy(scratch);
}

}  // namespace qingchuan::gtk
