// The desktop host: one frameless window whose web view shows the compiled-in interface.
#include <glib.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/app_config.hpp"
#include "app/compiled_in_files.hpp"
#include "app/data_dirs.hpp"
#include "app/host_operations.hpp"
#include "app/scheme_router.hpp"
#include "app/startup_clock.hpp"
#include "app/startup_trace.hpp"
#include "logic/background_worker.hpp"
#include "platform/engine.hpp"
#include "platform/save_dialog.hpp"

#if TESSARO_EMBED_SERVICE
#include "embedded/embedded_service.hpp"
#include "embedded/notify_code_sender.hpp"
#endif

namespace fs = std::filesystem;
using namespace tessaro;

namespace {

void make_folder(const fs::path& path) {
  std::error_code error;
  fs::create_directories(path, error);
  if (error)
    std::fprintf(stderr, "tessaro: cannot create %s: %s\n", path.c_str(), error.message().c_str());
}

}  // namespace

int main() {
  // A streamed answer whose reader went away must end the stream, not the process.
  std::signal(SIGPIPE, SIG_IGN);

  const app::AppIdentity identity = app::app_identity();
  const app::DataDirs dirs =
      app::data_dirs(g_get_user_data_dir(), g_get_user_cache_dir(), identity.identifier);
  make_folder(dirs.web_view);
  make_folder(dirs.web_view_cache);

  platform::WebViewConfig web_view{app::kOrigin,
                                   dirs.web_view,
                                   dirs.web_view_cache,
                                   /*automation=*/g_getenv("WEBKIT_INSPECTOR_SERVER") != nullptr,
                                   identity.name,
                                   identity.version};
  // Start-up tracing for benchmarks: the steps from process start until the interface painted.
  const bool trace = g_getenv("TESSARO_TRACE_STARTUP") != nullptr;
  const auto step = [trace](std::string_view name) {
    if (trace) app::print_trace_step(name, app::ms_since_process_start());
  };
  step("main entered");

  auto created = platform::create_engine(app::main_window_config(), web_view);
  if (!created) {
    std::fprintf(stderr, "tessaro: fatal: %s\n", created.error().message.c_str());
    return 1;
  }
  platform::Engine& engine = *created.value();
  step("window and web view made");

  const AssetTable assets(generated::interface_assets());
  app::SchemeRouter::ApiHandler api;
#if TESSARO_EMBED_SERVICE
  // Set before run(): no request reaches the scheme until the main loop runs.
  std::unique_ptr<embedded::EmbeddedService> service;
  api = [&service](std::shared_ptr<platform::SchemeRequest> request) {
    service->handle(std::move(request));
  };
#endif
  // Files are decompressed on a thread of their own, in the order the page asks for them.
  BackgroundWorker file_worker;
  const app::SchemeRouter router(
      assets, api,
      {[&file_worker](std::function<void()> job) { file_worker.post(std::move(job)); },
       [&engine](std::function<void()> answer) { engine.dispatch(std::move(answer)); }});
  // While tracing, each request until the interface has painted is a step.
  bool rendered = !trace;
  engine.register_scheme(
      app::kScheme, [&router, &rendered, step](std::shared_ptr<platform::SchemeRequest> request) {
        if (!rendered) step("request " + request->path());
        router.handle(request);
      });

  app::HostOperations operations(engine, identity, "main");
  operations.use_save_dialog(platform::native_save_dialog(engine));
  if (trace) {
    operations.trace_rendering([&rendered, &engine](const nlohmann::json& timeline) {
      const double now = app::ms_since_process_start();
      // The benchmarks compare it with the bare web view's, which draws the same area.
      const platform::Size view = engine.inner_size();
      std::fprintf(stderr, "tessaro: view %dx%d\n", view.width, view.height);
      for (const app::TraceStep& page : app::page_steps(timeline, now))
        app::print_trace_step("page: " + page.name, page.ms);
      rendered = true;
      std::fprintf(stderr, "tessaro: rendered %.1f ms after start\n", now);
    });
  }
  engine.set_message_handler([&operations](std::string_view message, platform::ReplyFn reply) {
    operations.handle_message(message, reply);
  });
  engine.set_drop_handler(
      [&operations](const platform::DropEvent& event) { operations.handle_drop(event); });
  engine.set_page_handler([&operations] { operations.page_replaced(); });
  engine.set_close_request_handler([&operations] { return operations.close_requested(); });

  engine.add_document_start_script(std::string(generated::bridge_relay_js()),
                                   platform::ScriptWorld::Host);
  for (std::string_view script :
       {generated::bridge_js(), generated::drag_region_js(), generated::link_open_js()})
    engine.add_document_start_script(std::string(script));
  if (trace) engine.add_document_start_script(std::string(generated::startup_trace_js()));

  // The load starts first, so the web process starts while the rest is set up.
  engine.navigate(app::start_url());
  step("load started, window shown");
#if TESSARO_EMBED_SERVICE
  make_folder(dirs.service);
  service = std::make_unique<embedded::EmbeddedService>(engine, [folder = dirs.service, step] {
    service::Config config;
    config.data_dir = folder;
    config.code_sender = std::make_shared<embedded::NotifyCodeSender>();
    // A model server on this machine or the local network is normal for a desktop user, and the
    // program has one user, who may use every vendor slot.
    config.allow_private_vendors = true;
    config.vendor_calls_per_user = config.vendor_calls;
    auto opened = service::Service::open(std::move(config));
    step("embedded service opened");
    return opened;
  });
#endif
  const int code = engine.run();

#if TESSARO_EMBED_SERVICE
  if (!service->shut_down(std::chrono::seconds(3))) {
    // A call still runs inside the service; leave without tearing it down under its feet.
    std::fflush(nullptr);
    std::_Exit(code);
  }
#endif
  return code;
}
