#include "host_operations.hpp"

#include <cerrno>

#include "core/bridge_message.hpp"
#include "core/drop_payload.hpp"
#include "core/external_link.hpp"
#include "core/operations.hpp"
#include "core/read_file.hpp"

namespace tessaro::app {

using nlohmann::json;

HostOperations::HostOperations(platform::Engine& engine, AppIdentity identity,
                               std::string window_label)
    : m_engine(engine),
      m_identity(std::move(identity)),
      m_label(std::move(window_label)),
      m_reader(std::make_unique<BackgroundWorker>()) {}

HostOperations::~HostOperations() = default;

void HostOperations::page_replaced() {
  m_events.clear();
  m_grants.clear();
}

void HostOperations::handle_message(std::string_view message, const platform::ReplyFn& reply) {
  json id;
  auto call = parse_bridge_call(message, id);
  if (!call) return reply(bridge_failure(id, call.error().message));
  if (call.value().name == "trace.rendered" && m_rendered) {
    m_rendered();
    return reply(bridge_success(id, nullptr));
  }

  auto allowed = check_call(m_label, call.value().name, call.value().args);
  if (!allowed) return reply(bridge_failure(id, allowed.error().message));

  run(call.value().name, call.value().args, [reply, id](Result<json> result) {
    reply(result ? bridge_success(id, result.value()) : bridge_failure(id, result.error().message));
  });
}

void HostOperations::run(const std::string& name, const json& args, const Done& done) {
  platform::Engine& w = m_engine;
  const json none = nullptr;
  if (name == "window.is_maximized") return done(json(w.is_maximized()));
  if (name == "window.is_minimized") return done(json(w.is_minimized()));
  if (name == "window.is_focused") return done(json(w.is_focused()));
  if (name == "window.is_visible") return done(json(w.is_visible()));
  if (name == "window.is_decorated") return done(json(w.is_decorated()));
  if (name == "window.is_resizable") return done(json(w.is_resizable()));
  if (name == "window.title") return done(json(w.title()));
  if (name == "window.scale_factor") return done(json(w.scale_factor()));
  if (name == "window.inner_size" || name == "window.outer_size") {
    platform::Size size = name == "window.inner_size" ? w.inner_size() : w.outer_size();
    return done(json{{"width", size.width}, {"height", size.height}});
  }
  if (name == "window.outer_position") {
    platform::Point at = w.outer_position();
    return done(json{{"x", at.x}, {"y", at.y}});
  }
  if (name == "window.maximize") return w.maximize(), done(none);
  if (name == "window.unmaximize") return w.unmaximize(), done(none);
  if (name == "window.toggle_maximize") {
    w.is_maximized() ? w.unmaximize() : w.maximize();
    return done(none);
  }
  if (name == "window.minimize") return w.minimize(), done(none);
  if (name == "window.close") {
    // Answer first: the page's promise settles before the window goes away.
    done(none);
    return m_engine.dispatch([&engine = m_engine] { engine.close(); });
  }
  if (name == "window.start_dragging") {
    auto started = w.start_dragging();
    return started ? done(none) : done(started.error());
  }
  if (name == "window.set_title") return w.set_title(args["title"].get<std::string>()), done(none);
  if (name == "window.set_size")
    return w.set_size({args["width"].get<int>(), args["height"].get<int>()}), done(none);
  if (name == "app.name") return done(json(m_identity.name));
  if (name == "app.version") return done(json(m_identity.version));
  if (name == "app.identifier") return done(json(m_identity.identifier));
  if (name == "event.listen") return done(json(m_events.listen(args["event"].get<std::string>())));
  if (name == "event.unlisten") return m_events.unlisten(args["id"].get<int64_t>()), done(none);
  if (name == "open") {
    const auto address = args["path"].get<std::string>();
    if (!is_external_link(address))
      return done(Error{"command `open` only opens http, https, mailto and tel addresses"});
    return m_engine.open_url(address, [done](Result<void> opened) {
      opened ? done(json(nullptr)) : done(opened.error());
    });
  }
  if (name == "read_file_as_base64")
    return read_dropped_file(args["filePath"].get<std::string>(), done);
  done(Error{"operation `" + name + "` is not available"});
}

void HostOperations::read_dropped_file(const std::string& path, const Done& done) {
  // Anything but a path just dropped is refused as the system refuses an unreadable file.
  if (!m_grants.take(path, DropGrants::Clock::now())) return done(Error{os_error_text(EACCES)});
  m_reader->post([path, done, &engine = m_engine]() mutable {
    auto text = read_file_as_base64(path);
    // The page's promise is settled on the main thread; the worker keeps no reference to it.
    engine.dispatch([done = std::move(done), text = std::move(text)]() mutable {
      text ? done(json(std::move(text).value())) : done(text.error());
    });
  });
}

void HostOperations::handle_drop(const platform::DropEvent& event) {
  const std::string_view name = drop_event_name(event.kind);
  // The page learns the paths of a drop only through its listeners; those paths become readable.
  if (event.kind == platform::DropEvent::Kind::Drop && m_events.has_listeners(name))
    m_grants.grant(event.paths, DropGrants::Clock::now());
  emit(name, drop_payload(event));
}

void HostOperations::emit(std::string_view event, const json& payload) {
  if (!m_events.has_listeners(event)) return;
  const json message{{"event", event}, {"payload", payload}};
  m_engine.eval("window.__TESSARO_INTERNAL__ && window.__TESSARO_INTERNAL__.emit(" +
                to_json_text(message) + ");");
}

}  // namespace tessaro::app
