#include "gtk/printing.h"

namespace qingchuan::gtk {

// One print job, from the dialog to WebKit's report that it is done.
struct Printing::Job {
  explicit Job(BridgeAnswer a) : answer(std::move(a)) {}
  BridgeAnswer answer;
  GObjectPtr<WebKitPrintOperation> operation;
  SignalConnection finished, failed;
  std::optional<std::string> error;
};

namespace {

// The sheets are laid out for A4, as in the browser.
GtkPageSetup* a4_page_setup() {
  GtkPageSetup* setup = gtk_page_setup_new();
  g_autoptr(GtkPaperSize) a4 = gtk_paper_size_new(GTK_PAPER_NAME_A4);
  gtk_page_setup_set_paper_size_and_default_margins(setup, a4);
  return setup;
}

GtkPrintSettings* file_printer_settings(const std::string& path) {
  GtkPrintSettings* settings = gtk_print_settings_new();
  gtk_print_settings_set_printer(settings, "Print to File");
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  g_autofree char* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  if (uri) gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
  return settings;
}

}  // namespace

Printing::Printing(GtkWindow* parent, std::string output_file)
    : parent_(parent), output_file_(std::move(output_file)) {}

Printing::~Printing() {
  if (idle_) g_source_remove(idle_);
}

void Printing::attach(Bridge& bridge, WebKitWebView* view) {
  view_ = view;
  bridge.add_method("print.run", [this](const std::string&, BridgeAnswer answer) {
    if (job_ || waiting_) return answer.reject("already printing");
    // The dialog runs a main loop of its own, so it is started from the main
    // loop rather than inside the script message that asked for it.
    waiting_.emplace(std::move(answer));
    idle_ = g_idle_add_once(
        [](gpointer self) {
          auto* printing = static_cast<Printing*>(self);
          printing->idle_ = 0;
          BridgeAnswer asked = std::move(*printing->waiting_);
          printing->waiting_.reset();
          printing->run(std::move(asked));
        },
        this);
  });
}

void Printing::run(BridgeAnswer answer) {
  job_ = std::make_unique<Job>(std::move(answer));
  job_->operation = GObjectPtr<WebKitPrintOperation>::adopt(webkit_print_operation_new(view_));
  WebKitPrintOperation* operation = job_->operation.get();
  g_autoptr(GtkPageSetup) setup = a4_page_setup();
  webkit_print_operation_set_page_setup(operation, setup);
  if (!output_file_.empty()) {
    g_autoptr(GtkPrintSettings) settings = file_printer_settings(output_file_);
    webkit_print_operation_set_print_settings(operation, settings);
  }
  job_->failed = connect(
      operation, "failed",
      +[](WebKitPrintOperation*, GError* error, gpointer self) {
        g_warning("printing failed: %s", error->message);
        static_cast<Printing*>(self)->job_->error = error->message;
      },
      this);
  // "finished" follows "failed" too, so the answer is given here only.
  job_->finished = connect(
      operation, "finished",
      +[](WebKitPrintOperation*, gpointer self) {
        auto job = std::move(static_cast<Printing*>(self)->job_);
        if (job->error) job->answer.reject(*job->error);
        else job->answer.resolve("true");
      },
      this);

  if (webkit_print_operation_run_dialog(operation, parent_) == WEBKIT_PRINT_OPERATION_RESPONSE_CANCEL) {
    auto job = std::move(job_);
    job->answer.resolve("false");
  }
}

}  // namespace qingchuan::gtk
