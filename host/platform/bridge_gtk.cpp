// The page's requests: read from the script message handler, routed by the
// dispatcher, and each answered exactly once.

#include <memory>
#include <string>
#include <string_view>

#include "platform/shell_gtk.h"

namespace plumeta::platform {
namespace {

// Holds a pending reply until its request has been answered, exactly once.
struct PendingReply {
  WebKitScriptMessageReply* reply;
  JSCContext* context;
  bool answered = false;
  PendingReply(WebKitScriptMessageReply* r, JSCContext* c)
      : reply(webkit_script_message_reply_ref(r)), context(JSC_CONTEXT(g_object_ref(c))) {}
  ~PendingReply() {
    if (!answered) {
      const std::string text = app::failure_reply(app::kDroppedRequestMessage).json;
      webkit_script_message_reply_return_error_message(reply, text.c_str());
    }
    webkit_script_message_reply_unref(reply);
    g_object_unref(context);
  }
};

void answer(PendingReply& pending, const bridge::Reply& reply) {
  if (pending.answered) return;
  pending.answered = true;
  if (reply.ok) {
    // The page's client parses the JSON text itself.
    GBytes* bytes = g_bytes_new(reply.json.data(), reply.json.size());
    JSCValue* value = jsc_value_new_string_from_bytes(pending.context, bytes);
    g_bytes_unref(bytes);
    webkit_script_message_reply_return_value(pending.reply, value);
    g_object_unref(value);
    return;
  }
  // A failure travels as the JSON text of its message, which the page's
  // client decodes: the error channel takes a C string, and a message may
  // hold a NUL (a path sent with one, for instance) that would cut it short.
  webkit_script_message_reply_return_error_message(pending.reply, reply.json.c_str());
}

// The request as JSON, or the reason it cannot be read.
nlohmann::json read_request(JSCValue* value, std::string& unreadable) {
  JSCContext* context = jsc_value_get_context(value);
  char* text = jsc_value_to_json(value, 0);
  if (text == nullptr) {
    JSCException* exception = jsc_context_get_exception(context);
    const char* what = exception ? jsc_exception_get_message(exception) : nullptr;
    unreadable = app::unreadable_request_message(what ? what : "");
    jsc_context_clear_exception(context);
    return nullptr;
  }
  std::string_view json_text(text);
  auto message = app::parse_request(json_text, unreadable);
  g_free(text);
  return message;
}

}  // namespace

gboolean on_bridge_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                           gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(value));
  shielded("a request from the page", [&] {
    std::string unreadable;
    nlohmann::json message = read_request(value, unreadable);
    if (!unreadable.empty()) return answer(*pending, app::failure_reply(unreadable));
    shell->dispatcher.dispatch_message(message, [pending](bridge::Reply r) { answer(*pending, r); });
  });
  return TRUE;
}

}  // namespace plumeta::platform
