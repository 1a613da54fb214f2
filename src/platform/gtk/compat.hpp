#pragma once

// GTK and WebKitGTK differences between the versions the host builds against, kept in one place.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#if !WEBKIT_CHECK_VERSION(2, 40, 0)
#error "WebKitGTK 2.40 or newer is needed (request bodies and script replies)"
#endif

namespace tessaro::platform::gtk::compat {

// Registers a page-to-host channel, visible only to scripts of the named world, whose messages
// the host answers through a reply object.
inline void register_reply_handler(WebKitUserContentManager* manager, const char* name,
                                   const char* world) {
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, name, world);
}

// The data manager that keeps storage in our own folders. WebKitGTK 2.40+ (4.1 API) still takes
// base directories here; the 6.0 API moves them onto a WebKitNetworkSession.
inline WebKitWebContext* new_context_with_storage(const char* data_dir, const char* cache_dir) {
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", data_dir, "base-cache-directory", cache_dir, nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  G_GNUC_END_IGNORE_DEPRECATIONS
  g_object_unref(manager);
  return context;
}

inline GdkWindowState window_state(GtkWidget* window) {
  GdkWindow* gdk_window = gtk_widget_get_window(window);
  return gdk_window ? gdk_window_get_state(gdk_window) : GdkWindowState(0);
}

}  // namespace tessaro::platform::gtk::compat
