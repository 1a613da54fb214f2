#include <string_view>

#include "compat.hpp"
#include "drag_drop.hpp"
#include "engine.hpp"
#include "logic/navigation_rules.hpp"
#include "scheme_handler.hpp"
#include "script_bridge.hpp"

namespace tessaro::platform::gtk {
namespace {

bool has_scheme(std::string_view uri, std::string_view scheme) {
  return uri.size() > scheme.size() && uri.substr(0, scheme.size()) == scheme &&
         uri[scheme.size()] == ':';
}

bool opens_outside(std::string_view uri) {
  return has_scheme(uri, "http") || has_scheme(uri, "https") || has_scheme(uri, "mailto") ||
         has_scheme(uri, "tel");
}

}  // namespace

void GtkEngine::create_web_view(const WebViewConfig& config) {
  m_origin = config.origin;
  m_context = compat::new_context_with_storage(config.data_dir.c_str(), config.cache_dir.c_str());
  // One page whose files the host serves from memory: the memory and back/forward caches of the
  // default model (web browser) would only hold second copies of them. Small: about 3 MB less PSS
  // with the login page shown.
  webkit_web_context_set_cache_model(m_context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  m_content = webkit_user_content_manager_new();
  if (config.automation) enable_automation(config);

  // Compositing stays on. Without it (acceleration policy "never", or no DMA-BUF renderer, which
  // turns compositing off as well) a bare view with a long page takes 15-130 MB less PSS and types
  // with less delay, but its scrolling then waits for the page's own thread: with that thread busy
  // (an answer streaming in), the same wheel input scrolled composited views 10-30% further
  // (bench/host-startup-rendering.sh). The DMA-BUF renderer on shared memory saves nothing without
  // a GPU; painting the tiles on the CPU there does, about 28 MB, and types and scrolls more
  // evenly (create_engine() chooses it). The process model has nothing to try: one view has one
  // web process, and the shared-process model is gone from WebKitGTK.
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);

  m_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", m_context,
                                        "user-content-manager", m_content, "settings", settings,
                                        "is-controlled-by-automation", config.automation, nullptr));
  g_object_unref(settings);
  g_signal_connect(m_view, "decide-policy", G_CALLBACK(&GtkEngine::on_decide_policy), this);
  g_signal_connect(m_view, "load-changed", G_CALLBACK(&GtkEngine::on_load_changed), this);
  g_signal_connect(m_view, "load-failed", G_CALLBACK(&GtkEngine::on_load_failed), this);
  g_signal_connect(m_view, "close", G_CALLBACK(&GtkEngine::on_view_close), this);
}

void GtkEngine::register_scheme_impl(const std::string& scheme, SchemeHandler handler) {
  m_scheme_handler = std::make_unique<GtkSchemeHandler>(m_context, scheme, std::move(handler));
}

void GtkEngine::add_script_impl(const std::string& source, ScriptWorld world) {
  // WebKit matches the allow-list against the document's address, so documents from anywhere
  // else (even in this window) never get the host's scripts.
  const std::string pattern = origin_pattern(m_origin);
  const char* allow[] = {pattern.c_str(), nullptr};
  WebKitUserScript* script =
      world == ScriptWorld::Host
          ? webkit_user_script_new_for_world(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                                             GtkScriptBridge::kWorld, allow, nullptr)
          : webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(m_content, script);
  webkit_user_script_unref(script);
}

void GtkEngine::set_message_handler_impl(MessageHandler handler) {
  // The channel lives in the host's world, which only our top-frame scripts use; a message that
  // still arrives while the main frame shows anything but our own documents goes unanswered.
  m_bridge = std::make_unique<GtkScriptBridge>(
      m_content, [this, handler = std::move(handler)](std::string_view message, ReplyFn reply) {
        if (m_own_page) handler(message, std::move(reply));
      });
}

void GtkEngine::set_drop_handler_impl(DropHandler handler) {
  m_drag_drop = std::make_unique<GtkDragDrop>(GTK_WIDGET(m_view), std::move(handler));
}

void GtkEngine::set_page_handler_impl(PageHandler handler) {
  m_page_handler = std::move(handler);
}

void GtkEngine::navigate_impl(const std::string& url) {
  if (m_view) webkit_web_view_load_uri(m_view, url.c_str());
  // The load starts the web process; showing (realizing the window and the view, mapping them)
  // and decoding the window icon then happen while that process starts, rather than before.
  show_window();
}

void GtkEngine::eval_impl(const std::string& script) {
  if (!m_view || !m_own_page) return;
  webkit_web_view_evaluate_javascript(m_view, script.c_str(), -1, nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
}

void GtkEngine::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  auto* engine = static_cast<GtkEngine*>(self);
  const char* uri = webkit_web_view_get_uri(engine->m_view);
  // The navigation policy cannot tell the main frame from sub-frames, so it lets the embeds'
  // providers through for both; only the main frame's loads come here, and the main frame is held
  // to the program's own documents.
  if (event == WEBKIT_LOAD_STARTED || event == WEBKIT_LOAD_REDIRECTED) {
    if (uri != nullptr && !may_load_in_main_frame(uri, engine->m_origin))
      webkit_web_view_stop_loading(engine->m_view);
    return;
  }
  if (event != WEBKIT_LOAD_COMMITTED) return;
  engine->m_own_page = uri != nullptr && is_own_origin_url(uri, engine->m_origin);
  if (engine->m_page_handler) engine->m_page_handler();
}

// A main-frame load stopped above (or failing on its way) leaves the interface as it was: no
// error page naming the other address takes its place.
gboolean GtkEngine::on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* failing_uri, GError*,
                                   gpointer self) {
  auto* engine = static_cast<GtkEngine*>(self);
  return failing_uri != nullptr && !may_load_in_main_frame(failing_uri, engine->m_origin);
}

void GtkEngine::on_view_close(WebKitWebView*, gpointer self) {
  auto* engine = static_cast<GtkEngine*>(self);
  if (engine->m_window) gtk_widget_destroy(GTK_WIDGET(engine->m_window));
}

// The page scripts open outside links themselves; this catches what they cannot see (window.open,
// links activated without a click, script and frame navigations) so that no frame of the window
// ever shows anything but the interface, and no other window opens.
gboolean GtkEngine::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer self) {
  auto* engine = static_cast<GtkEngine*>(self);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(navigation);
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* uri_text = webkit_uri_request_get_uri(request);
  std::string uri = uri_text ? uri_text : "";

  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      may_load_in_window(uri, engine->m_origin))
    return FALSE;
  webkit_policy_decision_ignore(decision);
  // What the user chose to follow goes to the system's handler instead.
  if (webkit_navigation_action_is_user_gesture(action) && opens_outside(uri))
    engine->open_url(uri, [](Result<void>) {});
  return TRUE;
}

}  // namespace tessaro::platform::gtk
