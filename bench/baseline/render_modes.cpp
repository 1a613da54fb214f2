// A web view showing a long conversation-like page, for comparing the web view's rendering modes:
// prints whether a snapshot of the view finishes (the WebDriver's screenshots need one), the PSS
// of the program and its web processes once idle, the frame intervals (requestAnimationFrame
// deltas) while the page scrolls, by script and by wheel events, and while typing into an
// editable part of it, each key's time from its input event to the frame after it.
//   render_modes [never]   "never": hardware acceleration policy never (no compositing)
// The DMA-BUF renderer and its shared-memory form are chosen with WebKit's own variables.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// Set once in main and used by every callback below.
WebKitWebView* view = nullptr;
// While true, the 16 ms wheel timer keeps sending scroll events; cleared when the wheel
// measurement returns.
bool wheeling = false;
// While true, the 60 ms key timer keeps typing; cleared when the typing measurement returns.
bool typing = false;

std::string long_page() {
  std::string html =
      "<!doctype html><html><head><style>body{font:15px sans-serif;margin:0 auto;max-width:760px}"
      ".m{margin:12px;padding:12px 16px;border-radius:14px;box-shadow:0 1px 4px rgba(0,0,0,.2);"
      "background:#f4f6fb}.u{background:#dbeafe;margin-left:120px}pre{background:#222;color:#eee;"
      "padding:8px;border-radius:6px}</style></head><body>";
  // 400 blocks alternating plain and user-styled; every fifth one (0, 5, 10 and so on) also gets a
  // code block, giving 80 of them.
  for (int i = 0; i < 400; ++i) {
    html += i % 2 ? "<div class='m u'>" : "<div class='m'>";
    html += "<p>" + std::to_string(i) +
            " The quick brown fox jumps over the lazy dog. "
            "这是一段较长的中文文本，用来测试滚动时的绘制。"
            " Lorem ipsum dolor sit amet, consectetur adipiscing elit.</p>";
    if (i % 5 == 0) html += "<pre>for (int i = 0; i &lt; n; ++i) sum += values[i];</pre>";
    html += "</div>";
  }
  // A page whose own thread is busy most of the time, as while an answer streams in.
  if (g_getenv("BENCH_BUSY_PAGE"))
    html +=
        "<script>setInterval(() => { const end = performance.now() + 30;"
        " while (performance.now() < end); }, 50);</script>";
  return html + "</body></html>";
}

// After the command's last ')' comes a space, the one-letter state and a space, so the parent id
// starts four characters on: "12 (a b) S 45 ..." gives 45. A missing process gives empty text and
// returns 0.
int parent_of(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const auto end = text.rfind(')');
  return end == std::string::npos ? 0 : std::atoi(text.c_str() + end + 4);
}

// This program and every process it started (web and network processes).
double pss_mb() {
  // Adds the Pss of each process whose chain of parents, walked up at most six steps and stopping
  // at pid 1 or 0, reaches this program; the process itself matches at depth 0. smaps_rollup
  // reports in kB, hence the division by 1024.
  double kb = 0;
  GDir* proc = g_dir_open("/proc", 0, nullptr);
  while (const char* name = g_dir_read_name(proc)) {
    if (!g_ascii_isdigit(name[0])) continue;
    int pid = std::atoi(name);
    for (int up = pid, depth = 0; up > 1 && depth < 6; up = parent_of(up), ++depth) {
      if (up != getpid()) continue;
      std::ifstream rollup(std::string("/proc/") + name + "/smaps_rollup");
      for (std::string line; std::getline(rollup, line);)
        if (line.rfind("Pss:", 0) == 0) kb += std::atof(line.c_str() + 4);
      break;
    }
  }
  g_dir_close(proc);
  return kb / 1024;
}

// Frame intervals over four seconds; the script scrolls each frame unless wheel events do.
constexpr const char* kFrames = R"JS(
  const deltas = [];
  const top = scrollY;
  const until = performance.now() + 4000;
  await new Promise((done) => {
    let last = 0;
    const step = (t) => {
      if (last) deltas.push(t - last);
      last = t;
      if (!wheel) scrollBy(0, 24);
      if (t < until) requestAnimationFrame(step); else done();
    };
    requestAnimationFrame(step);
  });
  deltas.sort((a, b) => a - b);
  const at = (q) => deltas[Math.min(deltas.length - 1, Math.floor(q * deltas.length))];
  const late = deltas.filter((d) => d > 25).length;
  return `${deltas.length} frames, median ${at(0.5).toFixed(1)} ms, p95 ${at(0.95).toFixed(1)} ms, ` +
    `${(100 * late / deltas.length).toFixed(0)}% over 25 ms, ${scrollY - top} px`;
)JS";

// Key events arrive every 60 ms for three seconds; each input's time until the frame that shows
// it has been drawn (the task after that frame's animation callbacks).
constexpr const char* kTyping = R"JS(
  const editable = document.querySelector('.m p');
  editable.contentEditable = 'true';
  editable.focus();
  getSelection().collapse(editable, editable.childNodes.length);
  const latencies = [];
  editable.addEventListener('input', (event) => {
    const start = event.timeStamp;
    requestAnimationFrame(() => setTimeout(() => latencies.push(performance.now() - start)));
  });
  await new Promise((done) => setTimeout(done, 3300));
  latencies.sort((a, b) => a - b);
  if (latencies.length === 0) return 'no key arrived';
  const at = (q) => latencies[Math.min(latencies.length - 1, Math.floor(q * latencies.length))];
  return `${latencies.length} keys, input to frame median ${at(0.5).toFixed(1)} ms, ` +
    `p95 ${at(0.95).toFixed(1)} ms`;
)JS";

// Builds a synthetic press or release of the 'a' key on the view's window and delivers it at once
// through GTK's own dispatch. The window gets an extra reference because freeing the event
// releases one.
void send_key(GdkEventType type) {
  GdkEvent* event = gdk_event_new(type);
  event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(view))));
  event->key.send_event = TRUE;
  event->key.time = GDK_CURRENT_TIME;
  event->key.keyval = GDK_KEY_a;
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  // The keymap supplies a hardware keycode for the key; without an entry the keycode stays 0.
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()),
                                        GDK_KEY_a, &keys, &count) &&
      count > 0)
    event->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
  g_free(keys);
  gdk_event_set_device(
      event, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
  gtk_main_do_event(event);
  gdk_event_free(event);
}

// Each tick sends a press and then a release; the timer removes itself once typing is cleared.
gboolean key_step(gpointer) {
  if (!typing) return G_SOURCE_REMOVE;
  send_key(GDK_KEY_PRESS);
  send_key(GDK_KEY_RELEASE);
  return G_SOURCE_CONTINUE;
}

// Last step of the chain: prints the script's result (or the error message when there is no
// value), stops the key timer and quits the main loop.
void typed(GObject*, GAsyncResult* result, gpointer) {
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(view, result, &error);
  char* text = value ? jsc_value_to_string(value) : g_strdup(error->message);
  std::printf("typing: %s\n", text);
  std::fflush(stdout);
  g_free(text);
  typing = false;
  gtk_main_quit();
}

// The view takes focus so the synthetic keys reach the editable paragraph; keys start together
// with the script, which waits 3.3 s, so roughly 55 keys arrive 60 ms apart.
void type() {
  gtk_widget_grab_focus(GTK_WIDGET(view));
  typing = true;
  g_timeout_add(60, key_step, nullptr);
  webkit_web_view_call_async_javascript_function(view, kTyping, -1, nullptr, nullptr, nullptr,
                                                 nullptr, typed, nullptr);
}

// A smooth scroll of 0.5 at (300, 300) in the view's window, sent every 16 ms until wheeling is
// cleared.
gboolean wheel_step(gpointer) {
  if (!wheeling) return G_SOURCE_REMOVE;
  GdkEvent* event = gdk_event_new(GDK_SCROLL);
  event->scroll.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(view))));
  event->scroll.send_event = TRUE;
  event->scroll.x = 300;
  event->scroll.y = 300;
  event->scroll.direction = GDK_SCROLL_SMOOTH;
  event->scroll.delta_y = 0.5;
  gdk_event_set_device(
      event, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
  gtk_main_do_event(event);
  gdk_event_free(event);
  return G_SOURCE_CONTINUE;
}

void scroll(bool wheel);

// The wheel flag arrives as the callback's data pointer. The script pass is followed by the wheel
// pass, and the wheel pass by typing.
void scrolled(GObject*, GAsyncResult* result, gpointer wheel) {
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(view, result, &error);
  char* text = value ? jsc_value_to_string(value) : g_strdup(error->message);
  std::printf("%s scroll: %s\n", wheel ? "wheel " : "script", text);
  std::fflush(stdout);
  g_free(text);
  wheeling = false;
  if (!wheel) return scroll(true);
  type();
}

// Passes the flag to the script as `wheel`, so the script stops calling scrollBy itself while
// wheel events move the page; the wheel timer starts before the script begins counting frames.
void scroll(bool wheel) {
  GVariantDict args;
  g_variant_dict_init(&args, nullptr);
  g_variant_dict_insert(&args, "wheel", "i", wheel ? 1 : 0);
  if (wheel) {
    wheeling = true;
    g_timeout_add(16, wheel_step, nullptr);
  }
  webkit_web_view_call_async_javascript_function(view, kFrames, -1, g_variant_dict_end(&args),
                                                 nullptr, nullptr, nullptr, scrolled,
                                                 GINT_TO_POINTER(wheel));
}

// The start time travels as a pointer-sized integer; the elapsed microseconds are printed as
// milliseconds.
void snapshot_taken(GObject*, GAsyncResult* result, gpointer started) {
  cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(view, result, nullptr);
  std::printf("snapshot %s in %.0f ms\n", surface ? "taken" : "failed",
              (g_get_monotonic_time() - GPOINTER_TO_SIZE(started)) / 1000.0);
  if (surface) cairo_surface_destroy(surface);
}

// Only a finished load counts. After 3 s idle it records PSS, asks for a snapshot without waiting
// for it, and starts the scroll passes alongside it.
void loaded(WebKitWebView*, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  g_timeout_add(
      3000,
      [](gpointer) -> gboolean {
        std::printf("PSS %.1f MB after 3 s idle\n", pss_mb());
        webkit_web_view_get_snapshot(view, WEBKIT_SNAPSHOT_REGION_VISIBLE,
                                     WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr, snapshot_taken,
                                     GSIZE_TO_POINTER(g_get_monotonic_time()));
        scroll(false);
        return G_SOURCE_REMOVE;
      },
      nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  WebKitSettings* settings = webkit_settings_new();
  // Any argument other than "never" leaves WebKit's default acceleration policy in place.
  if (argc > 1 && std::strcmp(argv[1], "never") == 0)
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1024, 700);
  view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "settings", settings, nullptr));
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(view, "load-changed", G_CALLBACK(loaded), nullptr);
  // The page is given as a string with an about:blank base, so no network or scheme handler is
  // involved.
  webkit_web_view_load_html(view, long_page().c_str(), "about:blank");
  gtk_widget_show_all(window);
  // A guard that quits the loop after 90 s if the chain has not reached typed by then, for example
  // when a script never returns.
  g_timeout_add_seconds(
      90,
      [](gpointer) -> gboolean {
        std::printf("gave up after 90 s\n");
        gtk_main_quit();
        return G_SOURCE_REMOVE;
      },
      nullptr);
  gtk_main();
  return 0;
}
