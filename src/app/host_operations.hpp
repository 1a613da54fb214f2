#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "app/app_config.hpp"
#include "core/event_registry.hpp"
#include "platform/engine.hpp"

namespace tessaro::app {

// Carries out the page's calls for one window, in the order they arrive, on the main thread,
// and delivers host events to the page's listeners.
class HostOperations {
 public:
  HostOperations(platform::Engine& engine, AppIdentity identity, std::string window_label);

  // A bridge message {id, name, args}; `reply` gets {id, ok, value|error}.
  void handle_message(std::string_view message, const platform::ReplyFn& reply);
  void handle_drop(const platform::DropEvent& event);
  // A new document has no listeners yet.
  void page_replaced() { m_events.clear(); }

  void emit(std::string_view event, const nlohmann::json& payload);

 private:
  using Done = std::function<void(Result<nlohmann::json>)>;
  void run(const std::string& name, const nlohmann::json& args, const Done& done);

  platform::Engine& m_engine;
  AppIdentity m_identity;
  std::string m_label;
  EventRegistry m_events;
};

}  // namespace tessaro::app
