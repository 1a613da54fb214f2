/*
 * Builds and drives the toplevel window that holds the web view. create_window applies the
 * configured title, size, resizability and frame, and connects delete-event and destroy. A close
 * from the window manager goes through the host's close-request handler, while close_impl sets
 * m_closing so that its own close is not questioned. Button presses on the view are recorded so
 * start_dragging_impl can begin a native move during a held primary press. The state queries give
 * sizes and positions in device pixels and return defaults once the window is gone.
 */
#include "compat.hpp"
#include "engine.hpp"

namespace tessaro::platform::gtk {

void GtkEngine::create_window(const WindowConfig& config) {
  m_window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(m_window, config.title.c_str());
  gtk_window_set_default_size(m_window, config.width, config.height);
  gtk_window_set_resizable(m_window, config.resizable);
  // The widget name, which GTK CSS can match.
  gtk_widget_set_name(GTK_WIDGET(m_window), config.label.c_str());
  if (!config.decorations) {
    if (config.shadow) {
      // An empty, hidden title bar keeps GTK's client-side frame (shadow and resize edges on a
      // compositing desktop) while the page draws the only visible title bar.
      GtkWidget* titlebar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
      gtk_window_set_titlebar(m_window, titlebar);
    } else {
      // Without a shadow there is no frame at all: neither the window manager nor GTK draws one.
      gtk_window_set_decorated(m_window, FALSE);
    }
  }
  // Asked before the window is shown, so it first appears maximized.
  if (config.maximized) gtk_window_maximize(m_window);
  g_signal_connect(m_window, "delete-event", G_CALLBACK(&GtkEngine::on_delete), this);
  g_signal_connect(m_window, "destroy", G_CALLBACK(&GtkEngine::on_destroy), this);
}

void GtkEngine::set_close_request_handler_impl(CloseRequestHandler handler) {
  m_close_request_handler = std::move(handler);
}

// The window manager's close (its button, Alt+F4, a close from a task bar) arrives here.
gboolean GtkEngine::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  auto* engine = static_cast<GtkEngine*>(self);
  // FALSE lets GTK go on and destroy the window, so a close by the host, or any close with no
  // handler set, happens without asking.
  if (engine->m_closing || !engine->m_close_request_handler) return FALSE;
  // The handler returns true to allow the close; false stops the event and keeps the window.
  return engine->m_close_request_handler() ? FALSE : TRUE;
}

void GtkEngine::track_presses() {
  // The view must receive press and release events for these two signals to fire.
  gtk_widget_add_events(GTK_WIDGET(m_view), GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK);
  g_signal_connect(m_view, "button-press-event", G_CALLBACK(&GtkEngine::on_button_press), this);
  g_signal_connect(m_view, "button-release-event", G_CALLBACK(&GtkEngine::on_button_release), this);
}

gboolean GtkEngine::on_button_press(GtkWidget*, GdkEventButton* event, gpointer self) {
  auto* engine = static_cast<GtkEngine*>(self);
  // Double and triple clicks arrive as other event types and leave the record unchanged; only a
  // plain press replaces it.
  if (event->type == GDK_BUTTON_PRESS) {
    engine->m_press = {true, event->button, event->x_root, event->y_root, event->time};
  }
  return FALSE;  // the page still gets the press
}

gboolean GtkEngine::on_button_release(GtkWidget*, GdkEventButton* event, gpointer self) {
  auto* engine = static_cast<GtkEngine*>(self);
  // Only a release of the recorded button ends the hold.
  if (event->button == engine->m_press.button) engine->m_press.held = false;
  return FALSE;
}

Result<void> GtkEngine::start_dragging_impl() {
  if (!m_window) return Error{"the window is gone"};
  // The page's request can arrive after a quick click has already been released; moving then
  // would glue the window to the pointer.
  if (!m_press.held || m_press.button != GDK_BUTTON_PRIMARY)
    return Error{"no primary button is held over the window"};
  // Cleared so a second request during the same press does not start another move.
  m_press.held = false;
  // The press's own root coordinates and time are passed, so the move starts where the button went
  // down.
  gtk_window_begin_move_drag(m_window, static_cast<gint>(m_press.button),
                             static_cast<gint>(m_press.x_root), static_cast<gint>(m_press.y_root),
                             m_press.time);
  return {};
}

bool GtkEngine::is_maximized_impl() const {
  return m_window && gtk_window_is_maximized(m_window);
}

bool GtkEngine::is_minimized_impl() const {
  // Minimized is read from the GDK window state bits.
  return m_window && (compat::window_state(GTK_WIDGET(m_window)) & GDK_WINDOW_STATE_ICONIFIED);
}

bool GtkEngine::is_focused_impl() const {
  return m_window && gtk_window_is_active(m_window);
}

bool GtkEngine::is_visible_impl() const {
  // A minimized window counts as not visible even though its widget is still shown.
  return m_window && gtk_widget_get_visible(GTK_WIDGET(m_window)) && !is_minimized_impl();
}

// With the hidden, empty title bar from create_window, the window reports itself undecorated even
// though GTK still draws its client-side frame.
bool GtkEngine::is_decorated_impl() const {
  // The frame the user sees is the page's own title bar.
  return m_window && gtk_window_get_titlebar(m_window) == nullptr &&
         gtk_window_get_decorated(m_window);
}

bool GtkEngine::is_resizable_impl() const {
  return m_window && gtk_window_get_resizable(m_window);
}

std::string GtkEngine::title_impl() const {
  const char* title = m_window ? gtk_window_get_title(m_window) : nullptr;
  return title ? title : "";
}

double GtkEngine::scale_factor_impl() const {
  // An integer factor, for example 2 on a doubled display; 1 without a window.
  return m_window ? gtk_widget_get_scale_factor(GTK_WIDGET(m_window)) : 1.0;
}

// The allocated size in logical pixels times the integer scale: 800x600 at scale 2 gives
// 1600x1200.
Size GtkEngine::inner_size_impl() const {
  if (!m_view) return {};
  int scale = gtk_widget_get_scale_factor(GTK_WIDGET(m_view));
  return {gtk_widget_get_allocated_width(GTK_WIDGET(m_view)) * scale,
          gtk_widget_get_allocated_height(GTK_WIDGET(m_view)) * scale};
}

Size GtkEngine::outer_size_impl() const {
  GdkWindow* window = m_window ? gtk_widget_get_window(GTK_WIDGET(m_window)) : nullptr;
  if (!window) return {};
  GdkRectangle frame;
  // The frame extents include the window manager's frame, unlike the allocation used for the inner
  // size.
  gdk_window_get_frame_extents(window, &frame);
  int scale = gdk_window_get_scale_factor(window);
  return {frame.width * scale, frame.height * scale};
}

Point GtkEngine::outer_position_impl() const {
  GdkWindow* window = m_window ? gtk_widget_get_window(GTK_WIDGET(m_window)) : nullptr;
  if (!window) return {};
  GdkRectangle frame;
  gdk_window_get_frame_extents(window, &frame);
  int scale = gdk_window_get_scale_factor(window);
  return {frame.x * scale, frame.y * scale};
}

void GtkEngine::maximize_impl() {
  if (m_window) gtk_window_maximize(m_window);
}

void GtkEngine::unmaximize_impl() {
  if (m_window) gtk_window_unmaximize(m_window);
}

void GtkEngine::minimize_impl() {
  if (m_window) gtk_window_iconify(m_window);
}

void GtkEngine::close_impl() {
  if (!m_window) return;
  // Set first so that on_delete lets this close through without asking the handler.
  m_closing = true;
  gtk_window_close(m_window);
}

}  // namespace tessaro::platform::gtk
