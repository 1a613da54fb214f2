/*
 * Turns GTK drag-and-drop signals on the web view into Enter, Over, Drop and Leave events for
 * files dragged in from other programs. The first motion requests the uri-list data, and on_data
 * reports Enter once the paths arrive. A drop requests the data again, and on_data reports Drop.
 * m_waiting records which request is outstanding, m_inside whether Enter was reported, and
 * m_leave_source a delayed Leave. Positions are kept in logical pixels and scaled to physical ones
 * on emit. Drags that start inside the page are left to the web view.
 */
#include "drag_drop.hpp"

namespace tessaro::platform::gtk {
namespace {

GdkAtom uri_list_atom() {
  return gdk_atom_intern_static_string("text/uri-list");
}

// URIs that do not name a local file are skipped, and a null list yields no paths.
std::vector<std::string> paths_from(GtkSelectionData* data) {
  std::vector<std::string> paths;
  gchar** uris = gtk_selection_data_get_uris(data);
  for (gchar** uri = uris; uri && *uri; ++uri) {
    if (gchar* path = g_filename_from_uri(*uri, nullptr, nullptr)) {
      paths.emplace_back(path);
      g_free(path);
    }
  }
  g_strfreev(uris);
  return paths;
}

// GTK announces a leave right before every drop; a leave that is not followed by a drop within
// this time is a real one.
constexpr guint kLeaveDelayMs = 60;

}  // namespace

GtkDragDrop::GtkDragDrop(GtkWidget* view, DropHandler handler)
    : m_view(view), m_handler(std::move(handler)) {
  g_signal_connect(view, "drag-motion", G_CALLBACK(&GtkDragDrop::on_motion), this);
  g_signal_connect(view, "drag-leave", G_CALLBACK(&GtkDragDrop::on_leave), this);
  g_signal_connect(view, "drag-drop", G_CALLBACK(&GtkDragDrop::on_drop), this);
  g_signal_connect(view, "drag-data-received", G_CALLBACK(&GtkDragDrop::on_data), this);
}

GtkDragDrop::~GtkDragDrop() {
  cancel_pending_leave();
  g_signal_handlers_disconnect_by_data(m_view, this);
}

bool GtkDragDrop::is_file_drag(GdkDragContext* context) const {
  // A non-null source widget means the drag began in this process.
  if (gtk_drag_get_source_widget(context) != nullptr) return false;  // a drag inside the page
  for (GList* target = gdk_drag_context_list_targets(context); target; target = target->next) {
    if (GDK_POINTER_TO_ATOM(target->data) == uri_list_atom()) return true;
  }
  return false;
}

void GtkDragDrop::emit(DropEvent::Kind kind, std::vector<std::string> paths) {
  double scale = gtk_widget_get_scale_factor(m_view);
  // With x 100 at scale 2, the event carries 200.
  DropEvent event{kind, std::move(paths), m_x * scale, m_y * scale};
  if (m_handler) m_handler(event);
}

void GtkDragDrop::cancel_pending_leave() {
  if (m_leave_source != 0) {
    g_source_remove(m_leave_source);
    m_leave_source = 0;
  }
}

gboolean GtkDragDrop::on_motion(GtkWidget* view, GdkDragContext* context, gint x, gint y,
                                guint time, gpointer self) {
  auto* drops = static_cast<GtkDragDrop*>(self);
  // Returning FALSE leaves the drag to the web view's own handling.
  if (!drops->is_file_drag(context)) return FALSE;
  drops->cancel_pending_leave();
  drops->m_x = x;
  drops->m_y = y;
  // While the Enter data is still outstanding, motion neither asks again nor reports Over.
  if (!drops->m_inside && drops->m_waiting == Waiting::Nothing) {
    // The paths come with the data; "enter" is reported once they arrive.
    drops->m_waiting = Waiting::EnterPaths;
    gtk_drag_get_data(view, context, uri_list_atom(), time);
  } else if (drops->m_inside) {
    drops->emit(DropEvent::Kind::Over);
  }
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  return TRUE;
}

void GtkDragDrop::on_leave(GtkWidget* view, GdkDragContext* context, guint, gpointer self) {
  auto* drops = static_cast<GtkDragDrop*>(self);
  if (!drops->is_file_drag(context)) return;
  // Keeps the web view's own leave handling from seeing this file drag.
  g_signal_stop_emission_by_name(view, "drag-leave");
  // Before Enter was reported, clearing m_waiting makes on_data ignore a late answer.
  if (!drops->m_inside) {
    drops->m_waiting = Waiting::Nothing;
    return;
  }
  drops->cancel_pending_leave();
  // A drop within kLeaveDelayMs cancels this timer, so the leave GTK sends before every drop is
  // never reported.
  drops->m_leave_source = g_timeout_add(kLeaveDelayMs, &GtkDragDrop::on_leave_timeout, drops);
}

gboolean GtkDragDrop::on_leave_timeout(gpointer self) {
  auto* drops = static_cast<GtkDragDrop*>(self);
  // Cleared first because returning G_SOURCE_REMOVE already removes the source, and it must not be
  // removed twice.
  drops->m_leave_source = 0;
  drops->m_inside = false;
  drops->m_waiting = Waiting::Nothing;
  drops->emit(DropEvent::Kind::Leave);
  return G_SOURCE_REMOVE;
}

gboolean GtkDragDrop::on_drop(GtkWidget* view, GdkDragContext* context, gint x, gint y, guint time,
                              gpointer self) {
  auto* drops = static_cast<GtkDragDrop*>(self);
  if (!drops->is_file_drag(context)) return FALSE;
  drops->cancel_pending_leave();
  // A drop reported at 0,0 keeps the last motion position.
  if (x != 0 || y != 0) {
    drops->m_x = x;
    drops->m_y = y;
  }
  drops->m_waiting = Waiting::DropPaths;
  gtk_drag_get_data(view, context, uri_list_atom(), time);
  return TRUE;
}

void GtkDragDrop::on_data(GtkWidget* view, GdkDragContext* context, gint, gint,
                          GtkSelectionData* data, guint, guint time, gpointer self) {
  auto* drops = static_cast<GtkDragDrop*>(self);
  // Data this class did not request goes on to the web view.
  if (!drops->is_file_drag(context) || drops->m_waiting == Waiting::Nothing) return;
  g_signal_stop_emission_by_name(view, "drag-data-received");
  std::vector<std::string> paths = paths_from(data);
  Waiting waiting = drops->m_waiting;
  drops->m_waiting = Waiting::Nothing;
  if (waiting == Waiting::EnterPaths) {
    drops->m_inside = true;
    drops->emit(DropEvent::Kind::Enter, std::move(paths));
    return;
  }
  // A drop: the page gets the paths; the web view never opens the file.
  gtk_drag_finish(context, !paths.empty(), FALSE, time);
  // If the Enter data never arrived, Enter is reported first with a copy of the paths, so every
  // Drop follows an Enter.
  if (!drops->m_inside) drops->emit(DropEvent::Kind::Enter, paths);
  // Reset before Drop so the next drag starts from outside.
  drops->m_inside = false;
  drops->emit(DropEvent::Kind::Drop, std::move(paths));
}

}  // namespace tessaro::platform::gtk
