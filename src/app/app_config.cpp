/*
 * Builds the application's fixed settings from build-time values: its identity, its single window,
 * the service address and the update settings. `service_base_url` removes trailing slashes, and
 * `update_config` builds on it, falling back to the private origin when no service address was
 * built in.
 */
#include "app_config.hpp"

#include "app/build_config.hpp"
#include "app/compiled_in_files.hpp"

namespace tessaro::app {

AppIdentity app_identity() {
  return {"Tessaro", TESSARO_VERSION, "com.lumo.tessaro"};
}

platform::WindowConfig main_window_config() {
  platform::WindowConfig window;
  window.label = "main";
  window.title = "Tessaro";
  window.width = 1024;
  window.height = 600;
  window.resizable = true;
  window.decorations = false;  // the interface draws its own title bar
  window.shadow = true;
  window.visible = true;
  window.focused = true;
  window.maximized = false;
  window.icon_png = generated::window_icon_png();
  return window;
}

std::string service_base_url() {
  std::string base = TESSARO_SERVICE_BASE;
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

UpdateConfig update_config() {
  std::string base = service_base_url();
  if (base.empty()) base = kOrigin;
  return {true, {base + "/api/vip/auto_update"}, TESSARO_UPDATE_PUBKEY, "passive"};
}

std::string start_url() {
  return std::string(kOrigin) + "/";
}

}  // namespace tessaro::app
