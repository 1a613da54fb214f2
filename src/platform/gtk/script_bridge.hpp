#pragma once

#include <webkit2/webkit2.h>

#include "platform/engine.hpp"

namespace tessaro::platform::gtk {

// The page-to-host channel: a script of the host's world posts a JSON text and awaits the
// host's JSON text answer. The page's own scripts cannot see the channel.
class GtkScriptBridge {
 public:
  static constexpr const char* kChannel = "tessaro";
  static constexpr const char* kWorld = "tessaro-host";

  GtkScriptBridge(WebKitUserContentManager* manager, MessageHandler handler);

 private:
  static gboolean on_message(WebKitUserContentManager*, JSCValue* message,
                             WebKitScriptMessageReply* reply, gpointer self);
  MessageHandler m_handler;
};

}  // namespace tessaro::platform::gtk
