#include "gtk/script_dialogs.h"

namespace qingchuan::gtk {

namespace {

void on_response(GtkDialog* box, int response, gpointer data) {
  auto* dialog = static_cast<WebKitScriptDialog*>(data);
  if (webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_CONFIRM) {
    webkit_script_dialog_confirm_set_confirmed(dialog, response == GTK_RESPONSE_OK);
  }
  webkit_script_dialog_close(dialog);
  webkit_script_dialog_unref(dialog);
  gtk_widget_destroy(GTK_WIDGET(box));
}

}  // namespace

void ScriptDialogs::attach(WebKitWebView* view) {
  script_dialog_ = connect(view, "script-dialog", on_script_dialog, this);
}

// Answered asynchronously, as WebKit allows: the page waits for the answer,
// the window goes on painting and the main loop is never nested.
gboolean ScriptDialogs::on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
  auto* self = static_cast<ScriptDialogs*>(data);
  const auto type = webkit_script_dialog_get_dialog_type(dialog);
  // The page asks nothing else; prompts and leave-page questions keep WebKit's.
  if (type != WEBKIT_SCRIPT_DIALOG_ALERT && type != WEBKIT_SCRIPT_DIALOG_CONFIRM) return FALSE;

  GtkWidget* box = gtk_message_dialog_new(
      self->parent_, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      type == WEBKIT_SCRIPT_DIALOG_CONFIRM ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_INFO, GTK_BUTTONS_NONE, "%s",
      webkit_script_dialog_get_message(dialog));
  gtk_window_set_title(GTK_WINDOW(box), self->title_.c_str());
  gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER_ON_PARENT);
  if (type == WEBKIT_SCRIPT_DIALOG_CONFIRM) gtk_dialog_add_button(GTK_DIALOG(box), "取消", GTK_RESPONSE_CANCEL);
  gtk_dialog_add_button(GTK_DIALOG(box), "确定", GTK_RESPONSE_OK);
  gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
  g_signal_connect(box, "response", G_CALLBACK(on_response), webkit_script_dialog_ref(dialog));
  gtk_widget_show(box);
  return TRUE;
}

}  // namespace qingchuan::gtk
