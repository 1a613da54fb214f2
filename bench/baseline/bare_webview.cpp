// The baseline for the host benchmarks: a plain GTK window with a WebKitGTK view at the host's
// window size that loads a one-line page (or the address given as its argument), keeps storage in
// a data folder like the host does, and under TESSARO_TRACE_STARTUP traces the same start-up steps
// as the host: main entered, window and web view made, each request to its scheme until the page
// has painted, and the painting itself (always reported, for the benchmarks).
//   bare_webview [URL]
// The one-line page comes from a custom scheme answered from memory, as the host serves its
// interface, so "request /" marks the same moment in both programs: the web process asks for the
// document.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "process_clock.hpp"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

bool tracing = false;
bool rendered = false;

void step(const char* name) {
  if (tracing)
    std::fprintf(stderr, "baseline: %s at %.1f ms since start\n", name, ms_since_process_start());
}

constexpr const char* kPage = "<!doctype html><p>Hello from the baseline.</p>";

void answer_page(WebKitURISchemeRequest* request, gpointer) {
  if (tracing && !rendered) {
    const std::string name = std::string("request ") + webkit_uri_scheme_request_get_path(request);
    step(name.c_str());
  }
  GInputStream* body = g_memory_input_stream_new_from_data(kPage, std::strlen(kPage), nullptr);
  webkit_uri_scheme_request_finish(request, body, std::strlen(kPage), "text/html");
  g_object_unref(body);
}

constexpr const char* kReport =
    "document.addEventListener('DOMContentLoaded', () => requestAnimationFrame(() =>"
    " window.webkit.messageHandlers.bench.postMessage('rendered')));";

// The host's main window (src/app/app_config.cpp): the same size keeps the web process drawing
// the same area.
constexpr int kWidth = 1024;
constexpr int kHeight = 600;

}  // namespace

int main(int argc, char** argv) {
  tracing = g_getenv("TESSARO_TRACE_STARTUP") != nullptr;
  step("main entered");
  gtk_init(&argc, &argv);
  const std::string data = std::string(g_get_user_data_dir()) + "/tessaro-bench-baseline";
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  WebKitWebsiteDataManager* manager =
      webkit_website_data_manager_new("base-data-directory", data.c_str(), "base-cache-directory",
                                      (data + "-cache").c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  G_GNUC_END_IGNORE_DEPRECATIONS
  webkit_web_context_register_uri_scheme(context, "bare", answer_page, nullptr, nullptr);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler(content, "bench");
  WebKitUserScript* script =
      webkit_user_script_new(kReport, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), kWidth, kHeight);
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "user-content-manager", content, nullptr));
  g_signal_connect(content, "script-message-received::bench",
                   G_CALLBACK(+[](WebKitUserContentManager*, JSCValue*, gpointer view) {
                     if (rendered) return;
                     rendered = true;
                     const double now = ms_since_process_start();
                     GtkWidget* widget = GTK_WIDGET(view);
                     if (tracing)
                       std::fprintf(stderr, "baseline: view %dx%d\n",
                                    gtk_widget_get_allocated_width(widget),
                                    gtk_widget_get_allocated_height(widget));
                     std::fprintf(stderr, "baseline: rendered %.1f ms after start\n", now);
                   }),
                   view);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  step("window and web view made");
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argc > 1 ? argv[1] : "bare://page/");
  gtk_widget_show_all(window);
  step("load started, window shown");
  gtk_main();
  return 0;
}
