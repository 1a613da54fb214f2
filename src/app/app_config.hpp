#pragma once

#include <string>
#include <vector>

#include "platform/engine.hpp"

namespace tessaro::app {

struct AppIdentity {
  std::string name;
  std::string version;
  std::string identifier;
};

// The update facility's configuration. It is carried so that a signed-update client can be
// switched on later, but nothing in the program ever checks for, downloads or installs updates.
struct UpdateConfig {
  bool active = true;
  std::vector<std::string> endpoints;
  std::string pubkey;  // base64 of a two-line signing public key
  std::string install_mode;
};

// The private scheme the interface is served from, and its origin.
inline constexpr const char* kScheme = "tessaro";
inline constexpr const char* kOrigin = "tessaro://app";

AppIdentity app_identity();
// The only window; fixed at build time.
platform::WindowConfig main_window_config();
UpdateConfig update_config();
// The service the interface talks to: empty when it is embedded and reached on our own origin.
std::string service_base_url();
// Where the interface starts.
std::string start_url();

}  // namespace tessaro::app
