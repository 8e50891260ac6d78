/*
 * Carries calls between page scripts and host code through two injected scripts and a WebKit
 * message handler. A call travels as a JSON envelope from the page script over the port to the
 * relay, then to on_message, where the service either settles it or delegates it to a registered
 * handler along with a BridgeAnswer. The host's questions run the other way: ask() starts
 * askPage() in the relay's world, and on_question_finished hands the page's reply to the callback.
 * The handler name and the world name tie the scripts to the C++ side, so both sides must agree on
 * them.
 */
#include "gtk/bridge.h"

#include <memory>
#include <string>
#include <utility>

#include "core/backup_content.h"
#include "gtk/view_origin.h"

namespace qingchuan::gtk {

namespace {

// The relay script and the signal detail in the constructor spell this name out again, so a change
// here must be made there too.
constexpr const char* kHandlerName = "qingchuanHost";
// Handler registration, relay injection and ask() must all use this one world: askPage() is
// defined on that world's window and cannot be found from another.
constexpr const char* kWorldName = "qingchuan-bridge";

// Runs in the isolated world of the top frame only. It is the sole holder of
// the message handler; the page gets a MessagePort, which structured-clones
// every message across the world boundary, so no object of one world ever
// reaches the other. The host's questions to the page go out through the same
// port: the host runs askPage() in this world and awaits its promise.
constexpr const char* kRelayScript = R"JS((() => {
  'use strict';
  const handler = window.webkit.messageHandlers.qingchuanHost;
  const { port1, port2 } = new MessageChannel();
  const questions = new Map();
  let nextQuestion = 1;
  port1.onmessage = (event) => {
    const data = event.data ?? {};
    if (Object.hasOwn(data, 'answer')) {
      const settle = questions.get(data.answer);
      questions.delete(data.answer);
      settle?.(data.ok ? JSON.stringify(data.result ?? null) : null);
      return;
    }
    const { id, method, params } = data;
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
  Object.defineProperty(window, 'askPage', {
    value: (name, detail) => new Promise((settle) => {
      const question = nextQuestion++;
      questions.set(question, settle);
      port1.postMessage({ question, name, detail: JSON.parse(detail) });
    }),
  });
  window.postMessage({ qingchuanHostPort: 1 }, '*', [port2]);
})();)JS";

// Runs in the page's own world before any page script. The handshake listener
// is registered first and in the capture phase, so page scripts never see the
// port message.
constexpr const char* kPageScript = R"JS(((facts) => {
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
      if (data?.question !== undefined) {
        answerHost(data);
        return;
      }
      const call = pending.get(data?.id);
      if (!call) return;
      pending.delete(data.id);
      if (data.ok) call.resolve(data.result);
      else call.reject(new Error(data.error));
    };
    for (const message of queued.splice(0)) port.postMessage(message);
  };
  window.addEventListener('message', onHandshake, true);
  const answerers = new Map();
  const answerHost = ({ question, name, detail }) => {
    const reply = (message) => {
      try {
        port.postMessage({ answer: question, ...message });
      } catch (error) {
        port.postMessage({ answer: question, ok: false, error: String(error) });
      }
    };
    Promise.resolve()
      .then(() => {
        const answerer = answerers.get(name);
        if (!answerer) throw new Error('no answer for ' + name);
        return answerer(detail);
      })
      .then((result) => reply({ ok: true, result }), (error) => reply({ ok: false, error: String(error?.message ?? error) }));
  };
  const answer = (name, answerer) => {
    if (typeof name !== 'string' || typeof answerer !== 'function') throw new TypeError('answer(name, function)');
    answerers.set(name, answerer);
  };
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
    value: Object.freeze({
      invoke, answer, storage: Object.freeze({ ...facts.storage }), backups: Object.freeze({ ...facts.backups }),
      reminders: Object.freeze({ ...facts.reminders }),
    }),
    enumerable: false, configurable: false, writable: false,
  });
}))JS";

// A null `world` puts the script in the page's own world. The two null lists set no address
// filter, so the script runs in whatever document the top frame loads.
void add_script(WebKitUserContentManager* manager, const char* source, const char* world) {
  g_autoptr(WebKitUserScript) script =
      world ? webkit_user_script_new_for_world(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world, nullptr, nullptr)
            : webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  // The manager takes its own reference, so the one held here can be dropped on return.
  webkit_user_content_manager_add_script(manager, script);
}

}  // namespace

// Takes its own references because a handler may answer long after the signal that delivered the
// reply has returned.
BridgeAnswer::BridgeAnswer(WebKitScriptMessageReply* reply, JSCContext* context)
    : reply_(webkit_script_message_reply_ref(reply)), context_(GObjectPtr<JSCContext>::ref(context)) {}

// Emptying the source matters: its destructor still runs, and with the pointer left in place it
// would reject a call that the new owner is yet to answer.
BridgeAnswer::BridgeAnswer(BridgeAnswer&& other) noexcept
    : reply_(std::exchange(other.reply_, nullptr)), context_(std::move(other.context_)) {}

BridgeAnswer::~BridgeAnswer() {
  if (reply_) reject("the host gave no answer");
}

// The text is parsed into a JavaScript value first, so the page's promise yields an object or
// number rather than a JSON string.
void BridgeAnswer::resolve(const std::string& json) {
  if (!reply_) return;
  g_autoptr(JSCValue) value = jsc_value_new_from_json(context_.get(), json.c_str());
  webkit_script_message_reply_return_value(reply_, value);
  // Clearing the pointer is what makes a later resolve(), reject() or the destructor do nothing.
  webkit_script_message_reply_unref(std::exchange(reply_, nullptr));
}

// The message reaches the relay as a rejected promise and ends as the text of the Error that the
// page's invoke() rejects with.
void BridgeAnswer::reject(const std::string& message) {
  if (!reply_) return;
  webkit_script_message_reply_return_error_message(reply_, message.c_str());
  webkit_script_message_reply_unref(std::exchange(reply_, nullptr));
}

Bridge::Bridge(WebKitUserContentManager* manager, core::AppInfo info, PageFacts facts) : service_(std::move(info)) {
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, kHandlerName, kWorldName);
  message_ = connect(manager, "script-message-with-reply-received::qingchuanHost", on_message, this);
  // The relay can go in before the page script that listens for its port, since window.postMessage
  // delivers in a later task.
  add_script(manager, kRelayScript, kWorldName);
  // What the page must know before its first line runs, handed in as the
  // script's argument.
  const auto flag = [](bool value) { return value ? "true" : "false"; };
  // Booleans and numbers alone go in, so nothing needs escaping. An interval of 10 minutes, for
  // example, becomes "intervalMs":600000.
  const std::string facts_json = std::string("{\"storage\":{\"persistent\":") + flag(facts.storage_persistent) +
                                 "},\"backups\":{\"intervalMs\":" + std::to_string(facts.backup_interval.count()) +
                                 ",\"maxBytes\":" + std::to_string(core::kMaxBackupBytes) +
                                 "},\"reminders\":{\"hostDelivers\":" + flag(facts.reminders_host_delivers) + "}}";
  // kPageScript is a function expression in parentheses; appending the facts in parentheses turns
  // it into a call.
  add_script(manager, (std::string(kPageScript) + "(" + facts_json + ");").c_str(), nullptr);
}

void Bridge::attach(WebKitWebView* view) {
  view_ = view;
  // Once the view is gone, the null pointer makes ask() answer at once instead of calling into a
  // dead widget.
  view_destroyed_ = connect(
      view, "destroy", +[](GtkWidget*, gpointer self) { static_cast<Bridge*>(self)->view_ = nullptr; }, this);
}

// The service and the handler map must learn of a method together: on_message looks up whatever
// name the service delegates. Adding the same method again replaces its handler.
void Bridge::add_method(const std::string& method, Handler handler, std::size_t max_message_bytes) {
  service_.add_host_method(method, max_message_bytes);
  handlers_[method] = std::move(handler);
}

gboolean Bridge::on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                            gpointer data) {
  auto* self = static_cast<Bridge*>(data);
  // Only the top frame has the relay, and foreign frames never load, so the
  // top frame's address is the caller's.
  const bool from_app = view_shows_app(self->view_);
  // A message that is not a string leaves this empty and still goes to the service, so that it is
  // answered like the rest.
  std::string text;
  if (jsc_value_is_string(message)) {
    g_autofree char* s = jsc_value_to_string(message);
    text = s;
  }
  // Made before the service runs, so that each path below ends in an answer, if only the
  // destructor's.
  BridgeAnswer answer(reply, jsc_value_get_context(message));
  const auto outcome = self->service_.handle(text, from_app);
  if (const auto* delegation = std::get_if<core::BridgeDelegation>(&outcome)) {
    // The handler owns the answer from here and may keep it past this call, as download.save does
    // until its download finishes.
    self->handlers_.at(delegation->method)(delegation->params, std::move(answer));
    return TRUE;
  }
  const auto& immediate = std::get<core::BridgeReply>(outcome);
  if (immediate.ok) {
    answer.resolve(immediate.payload);
  } else {
    // Logs the service's own refusals; a handler that rejects later does not pass through here.
    g_message("bridge call refused (%s): %s", view_address_for_log(self->view_).c_str(), immediate.payload.c_str());
    answer.reject(immediate.payload);
  }
  return TRUE;
}

namespace {

// One question to the page. WebKit reports its end only once the page's
// promise settles, also when the question is cancelled, so the timeout gives
// the answer itself; the question is freed when WebKit reports its end.
struct Question {
  Bridge::AnswerCallback done;
  GObjectPtr<GCancellable> cancellable = GObjectPtr<GCancellable>::adopt(g_cancellable_new());
  // Zero means that no timer is pending.
  guint timeout = 0;

  void answer(std::optional<std::string> value) {
    // The callback is taken out before it runs, so a second answer is dropped. After a timeout,
    // the cancelled question still reaches on_question_finished, whose answer then does nothing.
    if (done) std::exchange(done, nullptr)(std::move(value));
  }
};

void on_question_finished(GObject* view, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Question> question(static_cast<Question*>(data));
  // A timer left running would fire on a freed Question.
  if (question->timeout) g_source_remove(question->timeout);
  g_autoptr(GError) error = nullptr;
  g_autoptr(JSCValue) value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  std::optional<std::string> answer;
  // The relay settles with JSON text, or with null when the page failed or had no handler. A
  // handler that returns undefined therefore gives the text "null", while a failure gives no
  // value.
  if (value && jsc_value_is_string(value)) {
    g_autofree char* text = jsc_value_to_string(value);
    answer = text;
  }
  if (error) g_message("the page gave no answer: %s", error->message);
  question->answer(std::move(answer));
}

}  // namespace

void Bridge::ask(const std::string& name, const std::string& detail, guint timeout_ms, AnswerCallback done) {
  if (!view_) {
    // Here the callback runs before ask() returns, so callers must be ready for that.
    done(std::nullopt);
    return;
  }
  // Owned by the pending WebKit call, and freed in on_question_finished rather than by the timer.
  auto* question = new Question{std::move(done)};
  question->timeout = g_timeout_add(
      timeout_ms,
      [](gpointer data) {
        auto* pending = static_cast<Question*>(data);
        // Returning G_SOURCE_REMOVE ends this timer, so its id must not be removed again when the
        // question finishes.
        pending->timeout = 0;
        g_cancellable_cancel(pending->cancellable.get());
        g_message("the page did not answer in time");
        pending->answer(std::nullopt);
        return G_SOURCE_REMOVE;
      },
      question);
  GVariantDict arguments;
  g_variant_dict_init(&arguments, nullptr);
  g_variant_dict_insert(&arguments, "name", "s", name.c_str());
  // Passed as a string that askPage() parses, so `detail` must be valid JSON; otherwise the
  // promise rejects and the callback gets nothing.
  g_variant_dict_insert(&arguments, "detail", "s", detail.c_str());
  // The dictionary's keys become the variables `name` and `detail` in this function body, and
  // awaiting the promise holds back completion until the page settles it.
  webkit_web_view_call_async_javascript_function(view_, "return await askPage(name, detail);", -1,
                                                 g_variant_dict_end(&arguments), kWorldName, nullptr,
                                                 question->cancellable.get(), on_question_finished, question);
}

}  // namespace qingchuan::gtk
