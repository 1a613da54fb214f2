#pragma once

#include <webkit2/webkit2.h>

#include "platform/engine.hpp"

namespace tessaro::platform::gtk {

// Serves one private scheme of the web context: registered secure and CORS-enabled, so the page
// served from it is a secure context and may call the service from it.
class GtkSchemeHandler {
 public:
  GtkSchemeHandler(WebKitWebContext* context, const std::string& scheme, SchemeHandler handler);

 private:
  static void on_request(WebKitURISchemeRequest* request, gpointer self);
  SchemeHandler m_handler;
};

}  // namespace tessaro::platform::gtk
