#pragma once

#include <gtk/gtk.h>

#include <string_view>

namespace tessaro::platform::gtk {

// Gives `window` its icon from a compiled-in PNG (which must outlive the program), decoded and
// scaled to the sizes window managers show on a worker thread: decoding the large source image
// took the window's thread several milliseconds at start, and its full-size pixels stayed in
// memory for good. The icon arrives on the main thread shortly after; a window destroyed
// meanwhile gets none.
void set_window_icon_async(GtkWindow* window, std::string_view png);

}  // namespace tessaro::platform::gtk
