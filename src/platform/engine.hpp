#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "drop_event.hpp"
#include "logic/result.hpp"

namespace tessaro::platform {

struct WindowConfig {
  std::string label;
  std::string title;
  int width = 800;  // inner size, logical pixels
  int height = 600;
  bool resizable = true;
  bool decorations = true;
  bool shadow = true;
  bool visible = true;
  bool focused = true;
  bool maximized = false;
  std::string_view icon_png;  // compiled-in image; empty for none
};

struct WebViewConfig {
  // The one origin ("scheme://host") the window shows: page scripts, the page-to-host channel and
  // every navigation are limited to its documents.
  std::string origin;
  std::filesystem::path data_dir;   // persistent storage (local storage, IndexedDB, ...)
  std::filesystem::path cache_dir;  // disposable caches
  bool automation = false;          // let a WebDriver drive this view
  std::string app_name;             // reported to automation clients
  std::string app_version;
};

// One request the web view made to the host's private scheme. Answered once, on the main thread.
class SchemeRequest {
 public:
  struct Response {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;  // Content-Type included
    std::string body;
    int stream_fd = -1;  // when set, the body is read from this descriptor (ownership passes)
  };

  virtual ~SchemeRequest() = default;
  virtual const std::string& method() const = 0;
  virtual const std::string& path() const = 0;  // percent-encoded, without query
  virtual const std::string& query() const = 0;
  virtual const std::map<std::string, std::string>& headers() const = 0;  // lower-case names
  virtual const std::string& body() const = 0;
  virtual void respond(Response response) = 0;
};

struct Size {
  int width = 0;
  int height = 0;
};
struct Point {
  int x = 0;
  int y = 0;
};

using SchemeHandler = std::function<void(std::shared_ptr<SchemeRequest>)>;
using ReplyFn = std::function<void(std::string json)>;
// The page's message (JSON text) and the way to answer it (JSON text), main thread only.
using MessageHandler = std::function<void(std::string_view message, ReplyFn reply)>;
using DropHandler = std::function<void(const DropEvent&)>;
using PageHandler = std::function<void()>;
using DoneFn = std::function<void(Result<void>)>;
// Whether a close the user asked for (window manager, keyboard) may happen now; false keeps the
// window open, and whoever said so closes it later with Engine::close().
using CloseRequestHandler = std::function<bool()>;

// Where a page script runs: beside the page's own scripts, or in a world of the host's own that
// shares the document but no script objects with the page. Only the host's world can reach the
// page-to-host channel.
enum class ScriptWorld { Page, Host };

// The window and web view the host runs in. Public methods are the stable surface for the rest
// of the host; each backend implements the protected *_impl methods. Every method except
// dispatch() must be called on the main thread.
class Engine {
 public:
  virtual ~Engine() = default;

  // Web view. Schemes, handlers and scripts are set up before the first navigate().
  void register_scheme(const std::string& scheme, SchemeHandler handler) {
    register_scheme_impl(scheme, std::move(handler));
  }
  // Runs `source` before any script of each main-frame document of the own origin; never in
  // sub-frames or in documents from anywhere else.
  void add_document_start_script(const std::string& source, ScriptWorld world = ScriptWorld::Page) {
    add_script_impl(source, world);
  }
  // Messages from the host's script world of the main frame, while it shows the own origin.
  void set_message_handler(MessageHandler handler) { set_message_handler_impl(std::move(handler)); }
  void set_drop_handler(DropHandler handler) { set_drop_handler_impl(std::move(handler)); }
  // Called whenever a new document replaces the old one (load, reload).
  void set_page_handler(PageHandler handler) { set_page_handler_impl(std::move(handler)); }
  // Asked whenever the user or the system asks the window to close; without one it closes.
  void set_close_request_handler(CloseRequestHandler handler) {
    set_close_request_handler_impl(std::move(handler));
  }
  // A visible window appears at the first navigate(), once its page has started loading.
  void navigate(const std::string& url) { navigate_impl(url); }
  // Runs `script` in the page's world of the main frame, if it shows the own origin.
  void eval(const std::string& script) { eval_impl(script); }

  // Window.
  bool is_maximized() const { return is_maximized_impl(); }
  bool is_minimized() const { return is_minimized_impl(); }
  bool is_focused() const { return is_focused_impl(); }
  bool is_visible() const { return is_visible_impl(); }
  bool is_decorated() const { return is_decorated_impl(); }
  bool is_resizable() const { return is_resizable_impl(); }
  std::string title() const { return title_impl(); }
  Size inner_size() const { return inner_size_impl(); }  // physical pixels
  Size outer_size() const { return outer_size_impl(); }
  Point outer_position() const { return outer_position_impl(); }
  double scale_factor() const { return scale_factor_impl(); }
  void maximize() { maximize_impl(); }
  void unmaximize() { unmaximize_impl(); }
  void minimize() { minimize_impl(); }
  // Closes the window now, without asking the close request handler.
  void close() { close_impl(); }
  // Starts a native move with the pointer button that is still held over the web view.
  Result<void> start_dragging() { return start_dragging_impl(); }

  // System.
  void open_url(const std::string& url, DoneFn done) { open_url_impl(url, std::move(done)); }
  // Runs `fn` on the main thread; callable from any thread.
  void dispatch(std::function<void()> fn) { dispatch_impl(std::move(fn)); }
  // Runs `fn` on the main thread once `delay` has passed (main thread only).
  void dispatch_after(std::chrono::milliseconds delay, std::function<void()> fn) {
    dispatch_after_impl(delay, std::move(fn));
  }
  // Runs the event loop until the window is closed.
  int run() { return run_impl(); }

 protected:
  virtual void register_scheme_impl(const std::string& scheme, SchemeHandler handler) = 0;
  virtual void add_script_impl(const std::string& source, ScriptWorld world) = 0;
  virtual void set_message_handler_impl(MessageHandler handler) = 0;
  virtual void set_drop_handler_impl(DropHandler handler) = 0;
  virtual void set_page_handler_impl(PageHandler handler) = 0;
  virtual void set_close_request_handler_impl(CloseRequestHandler handler) = 0;
  virtual void navigate_impl(const std::string& url) = 0;
  virtual void eval_impl(const std::string& script) = 0;

  virtual bool is_maximized_impl() const = 0;
  virtual bool is_minimized_impl() const = 0;
  virtual bool is_focused_impl() const = 0;
  virtual bool is_visible_impl() const = 0;
  virtual bool is_decorated_impl() const = 0;
  virtual bool is_resizable_impl() const = 0;
  virtual std::string title_impl() const = 0;
  virtual Size inner_size_impl() const = 0;
  virtual Size outer_size_impl() const = 0;
  virtual Point outer_position_impl() const = 0;
  virtual double scale_factor_impl() const = 0;
  virtual void maximize_impl() = 0;
  virtual void unmaximize_impl() = 0;
  virtual void minimize_impl() = 0;
  virtual void close_impl() = 0;
  virtual Result<void> start_dragging_impl() = 0;

  virtual void open_url_impl(const std::string& url, DoneFn done) = 0;
  virtual void dispatch_impl(std::function<void()> fn) = 0;
  virtual void dispatch_after_impl(std::chrono::milliseconds delay, std::function<void()> fn) = 0;
  virtual int run_impl() = 0;
};

// The backend compiled into this build. Returns an error when no display can be opened.
Result<std::unique_ptr<Engine>> create_engine(const WindowConfig& window,
                                              const WebViewConfig& web_view);

}  // namespace tessaro::platform
