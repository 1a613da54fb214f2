/*
 * Hands an address to the desktop's default application without blocking; the heap copy of done is
 * freed in the async callback after it reports success or the GIO error message.
 */
#include "engine.hpp"

namespace tessaro::platform::gtk {

void GtkEngine::open_url_impl(const std::string& url, DoneFn done) {
  auto* pending = new DoneFn(std::move(done));
  g_app_info_launch_default_for_uri_async(
      url.c_str(), nullptr, nullptr,
      [](GObject*, GAsyncResult* result, gpointer data) {
        std::unique_ptr<DoneFn> done(static_cast<DoneFn*>(data));
        GError* error = nullptr;
        if (g_app_info_launch_default_for_uri_finish(result, &error)) {
          (*done)({});
        } else {
          std::string message = error ? error->message : "cannot open the address";
          g_clear_error(&error);
          (*done)(Error{message});
        }
      },
      pending);
}

}  // namespace tessaro::platform::gtk
