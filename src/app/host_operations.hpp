#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>

#include "app/app_config.hpp"
#include "logic/background_worker.hpp"
#include "logic/close_gate.hpp"
#include "logic/drop_grants.hpp"
#include "logic/event_registry.hpp"
#include "logic/operations.hpp"
#include "platform/engine.hpp"
#include "platform/save_dialog.hpp"

namespace tessaro::app {

// Carries out the page's calls for one window, in the order they arrive, on the main thread,
// and delivers host events to the page's listeners. Files are read on a thread of their own and
// answered on the main thread; only files the user dropped on the window can be read, each once.
class HostOperations {
 public:
  HostOperations(platform::Engine& engine, AppIdentity identity, std::string window_label);
  ~HostOperations();

  // Start-up tracing: grants the page's "trace.rendered" call, which runs `rendered` with the
  // page's timeline ({} when it sent none). Without it the operation does not exist for the page.
  using RenderedFn = std::function<void(const nlohmann::json& timeline)>;
  void trace_rendering(RenderedFn rendered) { m_rendered = std::move(rendered); }

  // Saving text to a file the user picks: grants the page's "save_file" call, which opens
  // `dialog` and writes only to the path the user chose there. Without it the operation does not
  // exist for the page.
  void use_save_dialog(platform::SaveDialog dialog) { m_save_dialog = std::move(dialog); }

  // A bridge message {id, name, args}; `reply` gets {id, ok, value|error}.
  void handle_message(std::string_view message, const platform::ReplyFn& reply);
  void handle_drop(const platform::DropEvent& event);
  // A new document has no listeners yet, and the old document's drops are not its own.
  void page_replaced();

  void emit(std::string_view event, const nlohmann::json& payload);

  // The page's event for a close the user asked for outside the page; it answers by sending its
  // pending work and then calling "window.close".
  static constexpr std::string_view kCloseRequestedEvent = "close-requested";
  // How long the window waits for that answer.
  static constexpr std::chrono::milliseconds kCloseWait{5000};
  // The user asked the window to close (window manager, keyboard). True: close now. False: the
  // page was asked, and the window closes when it answers, when kCloseWait has passed or when
  // the user asks once more.
  bool close_requested();

 private:
  using Done = std::function<void(Result<nlohmann::json>)>;
  // One operation the page may call: its name, its named arguments and what carries it out.
  struct Operation {
    std::string_view name;
    std::span<const ArgSpec> args;
    void (*handler)(HostOperations& host, const nlohmann::json& args, const Done& done);
  };
  static std::span<const Operation> operations();
  const Operation* find(std::string_view name) const;

  void read_dropped_file(const std::string& path, const Done& done);
  void save_file(const nlohmann::json& args, const Done& done);
  void close_if(CloseGate::Step step);

  platform::Engine& m_engine;
  AppIdentity m_identity;
  std::string m_label;
  EventRegistry m_events;
  DropGrants m_grants;
  RenderedFn m_rendered;
  platform::SaveDialog m_save_dialog;
  bool m_saving = false;  // a save dialog is open; one at a time
  CloseGate m_close;
  // Expires with this object, so that a time limit still pending does nothing afterwards.
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
  // Last, so that it is ended (and the read or write in hand finished) before the members it
  // reports to. Reads dropped files and writes saved ones.
  std::unique_ptr<BackgroundWorker> m_reader;
};

}  // namespace tessaro::app
