/*
 * Answers page messages sent on the host's channel. on_message wraps WebKit's reply in a shared
 * PendingReply and passes the message text to the host handler, together with a callback that
 * answers through that reply. It returns TRUE so WebKit waits for the reply, and the first answer
 * reaches the page as a JavaScript string.
 */
#include "script_bridge.hpp"

#include <memory>
#include <string>

#include "compat.hpp"

namespace tessaro::platform::gtk {
namespace {

// Holds the page's pending promise; one that is dropped unanswered is rejected, never left open.
class PendingReply {
 public:
  // The message's JavaScript context is kept so the answer can be made as a value of that same
  // context.
  PendingReply(WebKitScriptMessageReply* reply, JSCValue* message)
      : m_reply(webkit_script_message_reply_ref(reply)),
        m_context(JSC_CONTEXT(g_object_ref(jsc_value_get_context(message)))) {}
  ~PendingReply() {
    if (!m_done) webkit_script_message_reply_return_error_message(m_reply, "no answer");
    webkit_script_message_reply_unref(m_reply);
    g_object_unref(m_context);
  }
  void answer(const std::string& json) {
    // Only the first answer is sent; later ones are dropped.
    if (m_done) return;
    m_done = true;
    JSCValue* value = jsc_value_new_string(m_context, json.c_str());
    webkit_script_message_reply_return_value(m_reply, value);
    g_object_unref(value);
  }

 private:
  WebKitScriptMessageReply* m_reply;
  JSCContext* m_context;
  bool m_done = false;
};

}  // namespace

GtkScriptBridge::GtkScriptBridge(WebKitUserContentManager* manager, MessageHandler handler)
    : m_handler(std::move(handler)) {
  compat::register_reply_handler(manager, kChannel, kWorld);
  std::string signal = std::string("script-message-with-reply-received::") + kChannel;
  g_signal_connect(manager, signal.c_str(), G_CALLBACK(&GtkScriptBridge::on_message), this);
}

gboolean GtkScriptBridge::on_message(WebKitUserContentManager*, JSCValue* message,
                                     WebKitScriptMessageReply* reply, gpointer self) {
  auto* bridge = static_cast<GtkScriptBridge*>(self);
  auto pending = std::make_shared<PendingReply>(reply, message);
  // A message that is not a string reaches the host as an empty text.
  char* text = jsc_value_is_string(message) ? jsc_value_to_string(message) : nullptr;
  std::string body = text ? text : "";
  g_free(text);
  bridge->m_handler(body, [pending](std::string json) { pending->answer(json); });
  return TRUE;  // answered now or later through `pending`
}

}  // namespace tessaro::platform::gtk
