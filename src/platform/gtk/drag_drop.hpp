#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "platform/engine.hpp"

namespace tessaro::platform::gtk {

// Takes file drags from other programs away from the web view (which would open the file) and
// reports them as neutral drop events. Drags inside the page are left to WebKit.
class GtkDragDrop {
 public:
  GtkDragDrop(GtkWidget* view, DropHandler handler);
  ~GtkDragDrop();

 private:
  enum class Waiting { Nothing, EnterPaths, DropPaths };

  static gboolean on_motion(GtkWidget*, GdkDragContext* context, gint x, gint y, guint time,
                            gpointer self);
  static void on_leave(GtkWidget*, GdkDragContext* context, guint time, gpointer self);
  static gboolean on_drop(GtkWidget*, GdkDragContext* context, gint x, gint y, guint time,
                          gpointer self);
  static void on_data(GtkWidget*, GdkDragContext* context, gint x, gint y, GtkSelectionData* data,
                      guint info, guint time, gpointer self);
  static gboolean on_leave_timeout(gpointer self);

  bool is_file_drag(GdkDragContext* context) const;
  void emit(DropEvent::Kind kind, std::vector<std::string> paths = {});
  void cancel_pending_leave();

  GtkWidget* m_view;
  DropHandler m_handler;
  bool m_inside = false;
  Waiting m_waiting = Waiting::Nothing;
  guint m_leave_source = 0;
  double m_x = 0;
  double m_y = 0;
};

}  // namespace tessaro::platform::gtk
