/*
 * Answers the page's bridge calls for one window and sends host events back into the page. A call
 * is parsed, looked up in the static operation table, checked against the window label and the
 * operation's argument specs, and then handed to its handler, whose `done` becomes the reply.
 * Reading a dropped file and writing a saved one run on `m_reader`, and their answers are
 * dispatched back to the main thread. Drops grant one read per path, but only when a drop listener
 * exists. A close passes through `m_close`, and `m_alive` stops delayed callbacks from touching a
 * destroyed object.
 */
#include "host_operations.hpp"

#include <cerrno>

#include "app/save_file.hpp"
#include "logic/bridge_message.hpp"
#include "logic/drop_payload.hpp"
#include "logic/external_link.hpp"
#include "logic/operations.hpp"
#include "logic/read_file.hpp"

namespace tessaro::app {

using nlohmann::json;

// `m_reader` is created here, and because it is declared last it is also destroyed first, which
// lets work it is running still dispatch through `m_engine`.
HostOperations::HostOperations(platform::Engine& engine, AppIdentity identity,
                               std::string window_label)
    : m_engine(engine),
      m_identity(std::move(identity)),
      m_label(std::move(window_label)),
      m_reader(std::make_unique<BackgroundWorker>()) {}

HostOperations::~HostOperations() = default;

// Listener ids and drop grants belong to the old document, so both are dropped. If a close was
// waiting on the page, the gate may now answer Close, because that page can no longer reply.
void HostOperations::page_replaced() {
  m_events.clear();
  m_grants.clear();
  close_if(m_close.page_replaced());
}

// Any step other than AskPage (for example, no close listener, or a second request) returns true
// so that the window closes at once.
bool HostOperations::close_requested() {
  if (m_close.requested(m_events.has_listeners(kCloseRequestedEvent)) != CloseGate::Step::AskPage)
    return true;
  emit(kCloseRequestedEvent, json(nullptr));
  // The time limit captures the current wait from the gate so the gate can judge whether that wait
  // still matters when it fires. A weak pointer makes the callback do nothing once this object is
  // gone.
  m_engine.dispatch_after(kCloseWait,
                          [this, alive = std::weak_ptr<bool>(m_alive), wait = m_close.wait()] {
                            if (!alive.expired()) close_if(m_close.time_limit(wait));
                          });
  return false;
}

void HostOperations::close_if(CloseGate::Step step) {
  // Later, not inside whatever signal of the window or the web view brought us here.
  if (step == CloseGate::Step::Close) m_engine.dispatch([&engine = m_engine] { engine.close(); });
}

// Every path answers exactly once through `reply`. If parsing fails, `id` holds whatever the
// parser filled in (null for unparsable text, as the tests show).
void HostOperations::handle_message(std::string_view message, const platform::ReplyFn& reply) {
  json id;
  auto call = parse_bridge_call(message, id);
  if (!call) return reply(bridge_failure(id, call.error().message));

  // An operation that exists but has not been granted gives the same "unknown operation" answer,
  // so the page cannot tell it from a name that does not exist.
  const Operation* operation = find(call.value().name);
  if (operation == nullptr)
    return reply(bridge_failure(id, unknown_operation(call.value().name).message));
  // Window label and argument checks run before any handler, so the handlers below read their
  // required arguments with `get<>` and do not check them again.
  auto allowed = check_call(m_label, operation->name, operation->args, call.value().args);
  if (!allowed) return reply(bridge_failure(id, allowed.error().message));

  // `reply` and `id` are captured by copy because reads and saves call `done` later, after this
  // function has returned.
  operation->handler(*this, call.value().args, [reply, id](Result<json> result) {
    reply(result ? bridge_success(id, result.value()) : bridge_failure(id, result.error().message));
  });
}

const HostOperations::Operation* HostOperations::find(std::string_view name) const {
  // These two operations exist only once their callbacks have been set with trace_rendering() or
  // use_save_dialog().
  if (name == "trace.rendered" && !m_rendered) return nullptr;
  if (name == "save_file" && !m_save_dialog) return nullptr;
  for (const Operation& operation : operations())
    if (operation.name == name) return &operation;
  return nullptr;
}

namespace {

using Done = std::function<void(Result<json>)>;

// A third field of `false` marks an argument the page may leave out. For example, "target" may be
// omitted when listening to close-requested.
constexpr ArgSpec kListenArgs[] = {{"event", ArgType::String},
                                   {"target", ArgType::StringOrObject, false}};
constexpr ArgSpec kUnlistenArgs[] = {{"id", ArgType::Integer}};
constexpr ArgSpec kOpenArgs[] = {{"path", ArgType::String}};
constexpr ArgSpec kReadFileArgs[] = {{"filePath", ArgType::String}};
constexpr ArgSpec kSaveFileArgs[] = {
    {"fileName", ArgType::String}, {"text", ArgType::String}, {"title", ArgType::String, false}};

// The timeline may be missing, but if present it must be an object; a string such as "late" is
// refused.
constexpr ArgSpec kTraceArgs[] = {{"timeline", ArgType::Object, false}};

// For example, a 1024 by 600 window gives {"width":1024,"height":600}.
json size_json(platform::Size size) {
  return json{{"width", size.width}, {"height", size.height}};
}

}  // namespace

// Every operation the page can call, granted to the main window. The window's title and size are
// fixed at build time, so the page can read but not change them.
std::span<const HostOperations::Operation> HostOperations::operations() {
  using H = HostOperations;
  // Function-local static, built once. find() scans it in order and returns the first matching
  // name.
  static const Operation table[] = {
      {"window.is_maximized",
       {},
       [](H& h, const json&, const Done& done) { done(json(h.m_engine.is_maximized())); }},
      {"window.is_minimized",
       {},
       [](H& h, const json&, const Done& done) { done(json(h.m_engine.is_minimized())); }},
      {"window.is_focused",
       {},
       [](H& h, const json&, const Done& done) { done(json(h.m_engine.is_focused())); }},
      {"window.is_visible",
       {},
       [](H& h, const json&, const Done& done) { done(json(h.m_engine.is_visible())); }},
      {"window.is_decorated",
       {},
       [](H& h, const json&, const Done& done) { done(json(h.m_engine.is_decorated())); }},
      {"window.is_resizable",
       {},
       [](H& h, const json&, const Done& done) { done(json(h.m_engine.is_resizable())); }},
      {"window.title",
       {},
       [](H& h, const json&, const Done& done) { done(json(h.m_engine.title())); }},
      {"window.scale_factor",
       {},
       [](H& h, const json&, const Done& done) { done(json(h.m_engine.scale_factor())); }},
      {"window.inner_size",
       {},
       [](H& h, const json&, const Done& done) { done(size_json(h.m_engine.inner_size())); }},
      {"window.outer_size",
       {},
       [](H& h, const json&, const Done& done) { done(size_json(h.m_engine.outer_size())); }},
      {"window.outer_position",
       {},
       [](H& h, const json&, const Done& done) {
         const platform::Point at = h.m_engine.outer_position();
         done(json{{"x", at.x}, {"y", at.y}});
       }},
      {"window.maximize",
       {},
       [](H& h, const json&, const Done& done) {
         h.m_engine.maximize();
         done(json(nullptr));
       }},
      {"window.unmaximize",
       {},
       [](H& h, const json&, const Done& done) {
         h.m_engine.unmaximize();
         done(json(nullptr));
       }},
      {"window.toggle_maximize",
       {},
       [](H& h, const json&, const Done& done) {
         // Reads the current state and then does the opposite, so two toggles bring the window
         // back to where it started.
         h.m_engine.is_maximized() ? h.m_engine.unmaximize() : h.m_engine.maximize();
         done(json(nullptr));
       }},
      {"window.minimize",
       {},
       [](H& h, const json&, const Done& done) {
         h.m_engine.minimize();
         done(json(nullptr));
       }},
      {"window.close",
       {},
       [](H& h, const json&, const Done& done) {
         // Answer first: the page's promise settles before the window goes away.
         done(json(nullptr));
         // The close itself is dispatched by close_if(), so it runs after this reply has been
         // sent.
         h.close_if(h.m_close.page_closes());
       }},
      {"window.start_dragging",
       {},
       [](H& h, const json&, const Done& done) {
         auto started = h.m_engine.start_dragging();
         // A failure is sent back to the page as the error text; the tests show that dragging
         // fails unless a mouse button is held.
         started ? done(json(nullptr)) : done(started.error());
       }},
      {"app.name", {}, [](H& h, const json&, const Done& done) { done(json(h.m_identity.name)); }},
      {"app.version",
       {},
       [](H& h, const json&, const Done& done) { done(json(h.m_identity.version)); }},
      {"app.identifier",
       {},
       [](H& h, const json&, const Done& done) { done(json(h.m_identity.identifier)); }},
      {"event.listen", kListenArgs,
       [](H& h, const json& args, const Done& done) {
         // The result is the new listener id, which the page later passes to "event.unlisten".
         // "target" is checked but not used here.
         done(json(h.m_events.listen(args["event"].get<std::string>())));
       }},
      {"event.unlisten", kUnlistenArgs,
       [](H& h, const json& args, const Done& done) {
         h.m_events.unlisten(args["id"].get<int64_t>());
         done(json(nullptr));
       }},
      {"open", kOpenArgs,
       [](H& h, const json& args, const Done& done) {
         const auto address = args["path"].get<std::string>();
         // Only addresses that pass `is_external_link` are opened, and anything else is refused
         // before the engine is reached.
         if (!is_external_link(address))
           return done(Error{"command `open` only opens http, https, mailto and tel addresses"});
         // The system's answer comes back asynchronously, and `done` is copied into that callback.
         h.m_engine.open_url(address, [done](Result<void> opened) {
           opened ? done(json(nullptr)) : done(opened.error());
         });
       }},
      {"read_file_as_base64", kReadFileArgs,
       [](H& h, const json& args, const Done& done) {
         h.read_dropped_file(args["filePath"].get<std::string>(), done);
       }},
      // Found only when a save dialog was given (see find()).
      {"save_file", kSaveFileArgs,
       [](H& h, const json& args, const Done& done) { h.save_file(args, done); }},
      // Found only while start-up tracing is on (see find()).
      {"trace.rendered", kTraceArgs,
       [](H& h, const json& args, const Done& done) {
         // If "timeline" is absent, `rendered` gets an empty object rather than null.
         h.m_rendered(args.value("timeline", json::object()));
         done(json(nullptr));
       }},
  };
  return table;
}

// `take` consumes the grant, so a second read of the same path is refused. A refusal consumes
// nothing, and the path must match the dropped text exactly.
void HostOperations::read_dropped_file(const std::string& path, const Done& done) {
  // Anything but a path just dropped is refused as the system refuses an unreadable file.
  if (!m_grants.take(path, DropGrants::Clock::now())) return done(Error{os_error_text(EACCES)});
  // Only copies cross to the worker. `engine` is captured by reference, which holds because the
  // worker ends before the members declared above it.
  m_reader->post([path, done, &engine = m_engine]() mutable {
    auto text = read_file_as_base64(path);
    // The page's promise is settled on the main thread; the worker keeps no reference to it.
    engine.dispatch([done = std::move(done), text = std::move(text)]() mutable {
      // On success the page receives the file content as base64 text; on failure it receives the
      // error.
      text ? done(json(std::move(text).value())) : done(text.error());
    });
  });
}

void HostOperations::save_file(const json& args, const Done& done) {
  // The page proposes a name; the place is the user's choice in the dialog, and nothing else.
  auto name = proposed_file_name(args["fileName"].get<std::string>());
  if (!name) return done(Error{"command `save_file`: " + name.error().message});
  // A second save_file call while a dialog is open is refused, not queued. `m_saving` is cleared
  // only when the dialog answers.
  if (m_saving) return done(Error{"command `save_file`: a save dialog is already open"});
  m_saving = true;
  platform::SaveDialogRequest request;
  // A title that is missing or is not a string falls back to the built-in default title.
  request.title = args.contains("title") && args["title"].is_string()
                      ? args["title"].get<std::string>()
                      : std::string("保存文件");
  request.suggested_name = std::move(name).value();
  // For example, "notes.md" or "a.markdown" gets the Markdown filter, while "notes.txt" gets no
  // filter.
  if (request.suggested_name.ends_with(".md") || request.suggested_name.ends_with(".markdown")) {
    request.filter_name = "Markdown";
    request.filter_patterns = {"*.md", "*.markdown"};
  }
  // The text is copied into the callback because `args` will not outlive this call.
  m_save_dialog(request, [this, alive = std::weak_ptr<bool>(m_alive), done,
                          text = args["text"].get<std::string>()](
                             std::optional<std::filesystem::path> chosen) mutable {
    // If this object is gone, nothing happens, not even an answer to the page.
    if (alive.expired()) return;
    m_saving = false;
    // Cancelling is not an error: the page receives null.
    if (!chosen) return done(json(nullptr));  // cancelled
    m_reader->post(
        [path = std::move(*chosen), text = std::move(text), done, &engine = m_engine]() mutable {
          auto written = write_text_file(path, text);
          engine.dispatch([done = std::move(done), written = std::move(written), path] {
            // On success the page receives the path that was written, as text.
            written ? done(json(path.string())) : done(written.error());
          });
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
  // Without a listener, no script runs at all. The script also checks that the page's internal
  // object exists before calling `emit` on it.
  if (!m_events.has_listeners(event)) return;
  const json message{{"event", event}, {"payload", payload}};
  m_engine.eval("window.__TESSARO_INTERNAL__ && window.__TESSARO_INTERNAL__.emit(" +
                to_json_text(message) + ");");
}

}  // namespace tessaro::app
