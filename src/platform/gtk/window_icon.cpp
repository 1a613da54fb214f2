#include "window_icon.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace tessaro::platform::gtk {
namespace {

// Task bars, switchers and title bars pick from these; larger views use the desktop entry's
// icon theme instead.
constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128};

GdkPixbuf* decode_png(std::string_view png, GError** error) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", error);
  if (loader == nullptr) return nullptr;
  GdkPixbuf* pixbuf = nullptr;
  if (gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png.data()), png.size(),
                              error) &&
      gdk_pixbuf_loader_close(loader, error)) {
    pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
    if (pixbuf) g_object_ref(pixbuf);
  } else {
    gdk_pixbuf_loader_close(loader, nullptr);
  }
  g_object_unref(loader);
  return pixbuf;
}

void free_icon_list(gpointer list) {
  g_list_free_full(static_cast<GList*>(list), g_object_unref);
}

// Worker thread: no GTK or GDK calls here, only the image library.
void scale_icons(GTask* task, gpointer, gpointer task_data, GCancellable*) {
  const auto* png = static_cast<const std::string_view*>(task_data);
  GError* error = nullptr;
  GdkPixbuf* source = decode_png(*png, &error);
  if (source == nullptr) {
    if (error == nullptr)
      error = g_error_new_literal(GDK_PIXBUF_ERROR, GDK_PIXBUF_ERROR_CORRUPT_IMAGE, "no image");
    return g_task_return_error(task, error);
  }
  GList* icons = nullptr;
  for (int size : kIconSizes) {
    if (size > gdk_pixbuf_get_width(source) || size > gdk_pixbuf_get_height(source)) continue;
    if (GdkPixbuf* icon = gdk_pixbuf_scale_simple(source, size, size, GDK_INTERP_HYPER))
      icons = g_list_append(icons, icon);
  }
  // A source smaller than every size is used as it is.
  if (icons == nullptr) icons = g_list_append(icons, g_object_ref(source));
  g_object_unref(source);
  g_task_return_pointer(task, icons, free_icon_list);
}

// Main thread, from the thread-default context the task was made in.
void icons_ready(GObject* source, GAsyncResult* result, gpointer) {
  GError* error = nullptr;
  auto* icons = static_cast<GList*>(g_task_propagate_pointer(G_TASK(result), &error));
  if (error != nullptr) {
    if (!g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
      g_printerr("tessaro: the window icon cannot be read: %s\n", error->message);
    g_error_free(error);
    return;
  }
  gtk_window_set_icon_list(GTK_WINDOW(source), icons);
  free_icon_list(icons);
}

}  // namespace

void set_window_icon_async(GtkWindow* window, std::string_view png) {
  if (png.empty()) return;
  GCancellable* cancellable = g_cancellable_new();
  // Cancelled with the window, so the answer never lands on a destroyed one.
  g_signal_connect_object(window, "destroy", G_CALLBACK(g_cancellable_cancel), cancellable,
                          G_CONNECT_SWAPPED);
  GTask* task = g_task_new(window, cancellable, icons_ready, nullptr);
  g_task_set_task_data(task, new std::string_view(png),
                       [](gpointer data) { delete static_cast<std::string_view*>(data); });
  g_task_run_in_thread(task, scale_icons);
  g_object_unref(task);
  g_object_unref(cancellable);
}

}  // namespace tessaro::platform::gtk
