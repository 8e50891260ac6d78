#include "gtk/bridge.h"

#include <string>

#include "core/address.h"

namespace qingchuan::gtk {

namespace {

constexpr const char* kHandlerName = "qingchuanHost";
constexpr const char* kWorldName = "qingchuan-bridge";

// Runs in the isolated world of the top frame only. It is the sole holder of
// the message handler; the page gets a MessagePort, which structured-clones
// every message across the world boundary, so no object of one world ever
// reaches the other.
constexpr const char* kRelayScript = R"JS((() => {
  'use strict';
  const handler = window.webkit.messageHandlers.qingchuanHost;
  const { port1, port2 } = new MessageChannel();
  port1.onmessage = (event) => {
    const { id, method, params } = event.data ?? {};
    let envelope;
    try {
      envelope = JSON.stringify({ id, method, params });
    } catch (error) {
      port1.postMessage({ id, ok: false, error: 'params are not JSON: ' + error });
      return;
    }
    handler.postMessage(envelope).then(
      (result) => port1.postMessage({ id, ok: true, result }),
      (error) => port1.postMessage({ id, ok: false, error: String(error?.message ?? error) }));
  };
  window.postMessage({ qingchuanHostPort: 1 }, '*', [port2]);
})();)JS";

// Runs in the page's own world before any page script. The handshake listener
// is registered first and in the capture phase, so page scripts never see the
// port message.
constexpr const char* kPageScript = R"JS((() => {
  'use strict';
  const pending = new Map();
  const queued = [];
  let port = null;
  let nextId = 1;
  const onHandshake = (event) => {
    if (event.source !== window || event.data?.qingchuanHostPort !== 1 || event.ports.length !== 1) return;
    event.stopImmediatePropagation();
    window.removeEventListener('message', onHandshake, true);
    port = event.ports[0];
    port.onmessage = ({ data }) => {
      const call = pending.get(data?.id);
      if (!call) return;
      pending.delete(data.id);
      if (data.ok) call.resolve(data.result);
      else call.reject(new Error(data.error));
    };
    for (const message of queued.splice(0)) port.postMessage(message);
  };
  window.addEventListener('message', onHandshake, true);
  const invoke = (method, params) => new Promise((resolve, reject) => {
    const message = { id: nextId++, method, params };
    try {
      // Cloned here so that a value that cannot cross fails this call at once.
      const copy = structuredClone(message);
      pending.set(copy.id, { resolve, reject });
      if (port) port.postMessage(copy);
      else queued.push(copy);
    } catch (error) {
      reject(error);
    }
  });
  Object.defineProperty(window, 'qingchuanHost', {
    value: Object.freeze({ invoke }),
    enumerable: false, configurable: false, writable: false,
  });
})();)JS";

void add_script(WebKitUserContentManager* manager, const char* source, const char* world) {
  WebKitUserScript* script =
      world ? webkit_user_script_new_for_world(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world, nullptr, nullptr)
            : webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
}

}  // namespace

Bridge::Bridge(WebKitUserContentManager* manager, core::AppInfo info) : service_(std::move(info)) {
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, kHandlerName, kWorldName);
  message_ = connect(manager, "script-message-with-reply-received::qingchuanHost", on_message, this);
  add_script(manager, kRelayScript, kWorldName);
  add_script(manager, kPageScript, nullptr);
}

gboolean Bridge::on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                            gpointer data) {
  auto* self = static_cast<Bridge*>(data);
  // Only the top frame has the relay, and foreign frames never load, so the
  // top frame's address is the caller's.
  const char* uri = self->view_ ? webkit_web_view_get_uri(self->view_) : nullptr;
  const bool from_app = uri && core::is_app_address(uri);
  std::string text;
  if (jsc_value_is_string(message)) {
    char* s = jsc_value_to_string(message);
    text = s;
    g_free(s);
  }
  const auto answer = self->service_.handle(text, from_app);
  if (answer.ok) {
    JSCValue* value = jsc_value_new_from_json(jsc_value_get_context(message), answer.payload.c_str());
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
  } else {
    g_message("bridge call refused (%s): %s", uri ? uri : "no page", answer.payload.c_str());
    webkit_script_message_reply_return_error_message(reply, answer.payload.c_str());
  }
  return TRUE;
}

}  // namespace qingchuan::gtk
