/*
 * Declares the GTK backend of the platform Engine: one toplevel window that holds one WebKit web
 * view. The engine owns the web context and the user content manager it creates, and releases them
 * in its destructor. The scheme handler, script bridge and drag handler are held through unique
 * pointers and are made only when the host registers a scheme or sets the matching handler. State
 * passes through the members: the button callbacks write m_press and start_dragging_impl reads it,
 * and m_window and m_view become null once the window is destroyed.
 */
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>

#include "platform/engine.hpp"

namespace tessaro::platform::gtk {

// Forward declared so this header needs only the unique_ptr members; the destructor is defined
// where these types are complete.
class GtkSchemeHandler;
class GtkDragDrop;
class GtkScriptBridge;

// The GTK 3 + WebKitGTK backend. Its members are defined per concern: window.cpp, web_view.cpp,
// scheme_handler.cpp, script_bridge.cpp, drag_drop.cpp, open_url.cpp, automation.cpp.
class GtkEngine final : public Engine {
 public:
  GtkEngine(const WindowConfig& window, const WebViewConfig& web_view);
  ~GtkEngine() override;

  // Both return null after the window's destroy signal.
  GtkWindow* window() const { return m_window; }
  WebKitWebView* view() const { return m_view; }

 protected:
  void register_scheme_impl(const std::string& scheme, SchemeHandler handler) override;
  void add_script_impl(const std::string& source, ScriptWorld world) override;
  void set_message_handler_impl(MessageHandler handler) override;
  void set_drop_handler_impl(DropHandler handler) override;
  void set_page_handler_impl(PageHandler handler) override;
  void set_close_request_handler_impl(CloseRequestHandler handler) override;
  void navigate_impl(const std::string& url) override;
  void eval_impl(const std::string& script) override;

  bool is_maximized_impl() const override;
  bool is_minimized_impl() const override;
  bool is_focused_impl() const override;
  bool is_visible_impl() const override;
  bool is_decorated_impl() const override;
  bool is_resizable_impl() const override;
  std::string title_impl() const override;
  Size inner_size_impl() const override;
  Size outer_size_impl() const override;
  Point outer_position_impl() const override;
  double scale_factor_impl() const override;
  void maximize_impl() override;
  void unmaximize_impl() override;
  void minimize_impl() override;
  void close_impl() override;
  // Fails unless a primary press recorded in m_press is still held.
  Result<void> start_dragging_impl() override;

  // done runs later from the main loop, with the outcome of the launch.
  void open_url_impl(const std::string& url, DoneFn done) override;
  void dispatch_impl(std::function<void()> fn) override;
  void dispatch_after_impl(std::chrono::milliseconds delay, std::function<void()> fn) override;
  int run_impl() override;

 private:
  // The last primary-button press over the web view, for native moves started by the page.
  struct Press {
    // Cleared by the matching release or when a move starts, so one press starts at most one move.
    bool held = false;
    guint button = 0;
    gdouble x_root = 0;
    gdouble y_root = 0;
    // The press's event time, passed on to the window manager with the move.
    guint32 time = 0;
  };

  // How the window is shown once its page has started loading.
  struct Show {
    // Set by the constructor and cleared by show_window(), so showing happens once.
    bool pending = false;
    bool visible = false;
    bool focused = false;
    // Only a view: the bytes it refers to must stay valid at least until show_window() reads them.
    std::string_view icon_png;
  };

  void create_window(const WindowConfig& config);
  void show_window();
  void create_web_view(const WebViewConfig& config);
  void enable_automation(const WebViewConfig& config);
  void track_presses();

  static gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer self);
  static gboolean on_button_release(GtkWidget*, GdkEventButton* event, gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* failing_uri, GError*,
                                 gpointer self);
  static void on_view_close(WebKitWebView*, gpointer self);
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);

  GtkWindow* m_window = nullptr;
  WebKitWebContext* m_context = nullptr;
  WebKitUserContentManager* m_content = nullptr;
  WebKitWebView* m_view = nullptr;
  // The program's own origin, against which navigations, messages and injected scripts are
  // checked.
  std::string m_origin;
  bool m_own_page = false;  // the main frame's committed document is of the own origin
  Press m_press;
  Show m_show;
  // True only while gtk_main is running.
  bool m_running = false;
  // Set by the destroy signal; from then on the window and view pointers are null.
  bool m_destroyed = false;
  PageHandler m_page_handler;
  CloseRequestHandler m_close_request_handler;
  bool m_closing = false;  // the host itself closes the window: no one is asked
  // Made only when the host registers a scheme or sets the matching handler.
  std::unique_ptr<GtkSchemeHandler> m_scheme_handler;
  std::unique_ptr<GtkScriptBridge> m_bridge;
  std::unique_ptr<GtkDragDrop> m_drag_drop;
};

}  // namespace tessaro::platform::gtk
