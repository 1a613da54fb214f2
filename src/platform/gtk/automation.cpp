/*
 * Lets WebKit accept WebDriver sessions, tells each session the app name and version, and hands
 * back the host's one web view whenever a session asks for a new one.
 */
#include <sstream>

#include "engine.hpp"

namespace tessaro::platform::gtk {
namespace {

// Heap-allocated by enable_automation and shared by both signal handlers; deleted only when the
// context's automation-started connection is destroyed.
struct AutomationTarget {
  GtkEngine* engine;
  std::string name;
  std::string version;
};

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data) {
  // The one window of the program is the browsing context a WebDriver session drives.
  return static_cast<AutomationTarget*>(data)->engine->view();
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto* target = static_cast<AutomationTarget*>(data);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, target->name.c_str());
  unsigned major = 0, minor = 0, micro = 0;
  char dot;
  // Reads "major.minor.micro"; parts that are missing or not numeric stay 0, e.g. "2.1" gives 2,
  // 1, 0, because the second read of `dot` fails at the end.
  std::istringstream(target->version) >> major >> dot >> minor >> dot >> micro;
  webkit_application_info_set_version(info, major, minor, micro);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  // Passes the same target on without a destroy notify, so this connection never frees it.
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), data);
}

}  // namespace

void GtkEngine::enable_automation(const WebViewConfig& config) {
  webkit_web_context_set_automation_allowed(m_context, TRUE);
  // Copies name and version, so `config` need not outlive this call.
  auto* target = new AutomationTarget{this, config.app_name, config.app_version};
  g_signal_connect_data(
      m_context, "automation-started", G_CALLBACK(on_automation_started), target,
      [](gpointer data, GClosure*) { delete static_cast<AutomationTarget*>(data); },
      GConnectFlags(0));
}

}  // namespace tessaro::platform::gtk
