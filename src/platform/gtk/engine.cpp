/*
 * Starts the GTK backend and runs its main loop. create_engine() first decides whether WebKit
 * should paint tiles on the CPU, then opens the display and builds a GtkEngine. The engine's
 * constructor makes the window and the web view, records button presses, and leaves the window
 * hidden until the first navigation. Work posted from the host runs later on the GLib main loop as
 * one-shot idle or timeout sources. The main window's destroy signal marks the engine destroyed
 * and leaves that loop.
 */
#include "engine.hpp"

#include <cstdlib>
#include <optional>
#include <string_view>

#include "drag_drop.hpp"
#include "logic/tile_painting.hpp"
#include "scheme_handler.hpp"
#include "script_bridge.hpp"
#include "window_icon.hpp"

namespace tessaro::platform {
namespace {

// Wraps getenv: an unset variable gives nullopt, while a set but empty one gives an empty view, so
// the two cases stay apart.
std::optional<std::string_view> variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string_view>(value) : std::nullopt;
}

// Set in the environment the web process inherits, while the program has no other thread.
void choose_tile_painting() {
  const PaintingFacts facts{variable("WEBKIT_SKIA_ENABLE_CPU_RENDERING"),
                            variable("LIBGL_ALWAYS_SOFTWARE"), has_render_node("/dev/dri")};
  // When the rule picks the CPU, the variable is set to 1, replacing any value it already had; it
  // is never cleared.
  if (paint_tiles_on_cpu(facts)) g_setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", TRUE);
}

}  // namespace

Result<std::unique_ptr<Engine>> create_engine(const WindowConfig& window,
                                              const WebViewConfig& web_view) {
  choose_tile_painting();
  // A missing display comes back as an error instead of ending the process, which plain gtk_init
  // would do.
  if (!gtk_init_check(nullptr, nullptr)) return Error{"cannot open the display"};
  return std::unique_ptr<Engine>(std::make_unique<gtk::GtkEngine>(window, web_view));
}

}  // namespace tessaro::platform

namespace tessaro::platform::gtk {

GtkEngine::GtkEngine(const WindowConfig& window, const WebViewConfig& web_view) {
  create_window(window);
  create_web_view(web_view);
  gtk_container_add(GTK_CONTAINER(m_window), GTK_WIDGET(m_view));
  track_presses();
  // Only the view is shown here; the window itself stays hidden until show_window() runs.
  gtk_widget_show(GTK_WIDGET(m_view));
  // Shown at the first navigate(), once the page's load has started: see navigate_impl().
  m_show = {true, window.visible, window.focused, window.icon_png};
}

void GtkEngine::show_window() {
  // Runs at most once, because the flag is cleared before anything else, and it does nothing after
  // the window has been destroyed.
  if (!m_show.pending || !m_window) return;
  m_show.pending = false;
  if (m_show.visible) {
    gtk_widget_show(GTK_WIDGET(m_window));
    if (m_show.focused) gtk_window_present(m_window);
  }
  // The icon is set even when the window stays hidden.
  set_window_icon_async(m_window, m_show.icon_png);
}

GtkEngine::~GtkEngine() {
  // Reset before the window is destroyed, so the drag handler is torn down while the view it was
  // given still exists.
  m_drag_drop.reset();
  // After on_destroy has run, m_window is already null, so the toplevel is not destroyed twice.
  if (!m_destroyed && m_window) gtk_widget_destroy(GTK_WIDGET(m_window));
  if (m_content) g_object_unref(m_content);
  if (m_context) g_object_unref(m_context);
}

void GtkEngine::dispatch_impl(std::function<void()> fn) {
  // The callable is moved to the heap and owned by the idle source: it runs once
  // (G_SOURCE_REMOVE), and the destroy notify deletes it, even if the source is removed before it
  // runs.
  auto* task = new std::function<void()>(std::move(fn));
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      task, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

void GtkEngine::dispatch_after_impl(std::chrono::milliseconds delay, std::function<void()> fn) {
  auto* task = new std::function<void()>(std::move(fn));
  // Same ownership as dispatch_impl, but the source fires once after the delay; for example, 250
  // ms becomes a 250 ms timeout.
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, static_cast<guint>(delay.count()),
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      task, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

int GtkEngine::run_impl() {
  // A window closed before run() leaves nothing to wait for, so the loop is not entered.
  if (m_destroyed) return 0;
  // on_destroy quits only while this is set, so a destroy outside the loop does not try to quit a
  // loop that is not running.
  m_running = true;
  gtk_main();
  m_running = false;
  return 0;
}

void GtkEngine::on_destroy(GtkWidget*, gpointer self) {
  auto* engine = static_cast<GtkEngine*>(self);
  engine->m_destroyed = true;
  // The window queries and actions that test these pointers then do nothing or return defaults.
  engine->m_window = nullptr;
  engine->m_view = nullptr;
  // Closing the main window ends the program.
  if (engine->m_running) gtk_main_quit();
}

}  // namespace tessaro::platform::gtk
