// The page's bridge to the host: window.qingchuanHost.invoke(method, params),
// and the host's questions to the page: qingchuanHost.answer(name, handler).
//
// WebKitGTK 4.1 script messages carry no sender, so the message handler is
// registered in an isolated script world that no page script can enter. A relay
// living in that world owns the handler and hands the page's main world one end
// of a MessageChannel at document start; window.qingchuanHost talks only to
// that port. Every call is answered: with the result or with an error.
#pragma once

#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "core/bridge_protocol.h"
#include "gtk/gobject_ptr.h"

namespace qingchuan::gtk {

/// The answer to one call of a host method. It answers exactly once: a reply
/// dropped without an answer tells the page so, rather than leaving it waiting.
class BridgeAnswer {
 public:
  BridgeAnswer(WebKitScriptMessageReply* reply, JSCContext* context);
  BridgeAnswer(BridgeAnswer&& other) noexcept;
  BridgeAnswer& operator=(BridgeAnswer&&) = delete;
  BridgeAnswer(const BridgeAnswer&) = delete;
  BridgeAnswer& operator=(const BridgeAnswer&) = delete;
  ~BridgeAnswer();

  void resolve(const std::string& json);
  void reject(const std::string& message);

 private:
  WebKitScriptMessageReply* reply_;
  GObjectPtr<JSCContext> context_;
};

/// Facts the page reads from window.qingchuanHost at its start.
struct PageFacts {
  // False when nothing the page stores will be there next time (a full disk,
  // a read-only folder): the page then says so at every save.
  bool storage_persistent = true;
  // How often the page hands the host a backup while changes happen.
  std::chrono::milliseconds backup_interval = std::chrono::minutes(10);
  // True when the host delivers the reminders (qingchuanHost.reminders.hostDelivers):
  // the page then hands it the alarms instead of running its own poller.
  bool reminders_host_delivers = false;
};

class Bridge {
 public:
  /// Answers a host method: the params as JSON text, and the answer to give.
  using Handler = std::function<void(const std::string& params, BridgeAnswer answer)>;
  /// The page's answer as JSON text, or nothing when it did not answer in time,
  /// had no handler or failed.
  using AnswerCallback = std::function<void(std::optional<std::string> answer)>;

  /// Installs the scripts and the handler on `manager`. `view` is asked for
  /// its address to check that the caller is the app's own page.
  Bridge(WebKitUserContentManager* manager, core::AppInfo info, PageFacts facts);
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;

  /// The page is `view`'s until the view is destroyed; the window lets go of
  /// its view before the window part lets go of this bridge.
  void attach(WebKitWebView* view);

  /// Lets the page call `method`, answered by `handler`, in envelopes of up
  /// to `max_message_bytes`.
  void add_method(const std::string& method, Handler handler, std::size_t max_message_bytes = core::kMaxMessageBytes);

  /// Asks the page's handler `name` (registered with qingchuanHost.answer),
  /// handing it `detail` (JSON text) as its argument. `done` is called exactly
  /// once, at the latest after `timeout_ms`.
  void ask(const std::string& name, const std::string& detail, guint timeout_ms, AnswerCallback done);

 private:
  static gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                             gpointer self);

  core::BridgeService service_;
  std::map<std::string, Handler, std::less<>> handlers_;
  WebKitWebView* view_ = nullptr;
  SignalConnection message_;
  SignalConnection view_destroyed_;
};

}  // namespace qingchuan::gtk
