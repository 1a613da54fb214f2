// The window the page benchmarks load pages in: the same GTK window and WebKitGTK view as the
// bare baseline (bench/baseline/bare_webview.cpp), storage in its own data folder, plus a
// document-start script that reports the page's milestones, each printed on standard error with
// the time since this process started:
//   probe: <milestone> <page ms> <ms>
// where <page ms> is the page's own clock (performance.now(): since its navigation started).
// Milestones: "loaded" (DOMContentLoaded, then a frame), "root" (#root first has an element, then
// a frame), "form" (an <input> is in the document, then a frame), "fonts" (the form is there and
// every font the document asked for has loaded, then a frame).
//   page_probe URL
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "baseline/process_clock.hpp"

#include <cstdio>
#include <string>

namespace {

// Each milestone is posted once, a frame after its condition first holds; the DOM is polled on
// mutations so the script costs nothing once everything has been seen.
constexpr const char* kMilestones = R"JS(
(() => {
  const post = (name) => requestAnimationFrame(() =>
    window.webkit.messageHandlers.probe.postMessage(`${name} ${performance.now().toFixed(1)}`));
  const seen = new Set();
  const once = (name) => { if (!seen.has(name)) { seen.add(name); post(name); } };
  const check = () => {
    const root = document.getElementById('root');
    if (root && root.childElementCount > 0) once('root');
    if (document.querySelector('input') && !seen.has('form')) {
      once('form');
      document.fonts.ready.then(() => once('fonts'));
    }
    return seen.has('root') && seen.has('form');
  };
  document.addEventListener('DOMContentLoaded', () => {
    once('loaded');
    if (check()) return;
    const observer = new MutationObserver(() => { if (check()) observer.disconnect(); });
    observer.observe(document.documentElement, { childList: true, subtree: true });
  });
})();
)JS";

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: page_probe URL\n");
    return 2;
  }
  const std::string data = std::string(g_get_user_data_dir()) + "/tessaro-bench-page-probe";
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  WebKitWebsiteDataManager* manager =
      webkit_website_data_manager_new("base-data-directory", data.c_str(), "base-cache-directory",
                                      (data + "-cache").c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  G_GNUC_END_IGNORE_DEPRECATIONS
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler(content, "probe");
  g_signal_connect(
      content, "script-message-received::probe",
      G_CALLBACK(+[](WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
        const double now = ms_since_process_start();
        char* name = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
        std::fprintf(stderr, "probe: %s %.1f\n", name, now);
        g_free(name);
      }),
      nullptr);
  WebKitUserScript* script =
      webkit_user_script_new(kMilestones, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1024, 600);
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "user-content-manager", content, nullptr));
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
