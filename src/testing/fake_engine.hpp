#pragma once

// A window and web view that exist only in memory, for tests of the host's logic.

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/engine.hpp"

namespace tessaro::testing {

namespace platform = tessaro::platform;
using tessaro::Error;
using tessaro::Result;

// Records what the host asks of the window; answers like a window that exists.
class FakeEngine final : public platform::Engine {
 public:
  bool maximized = false;
  bool minimized = false;
  bool closed = false;
  bool button_held = false;
  std::vector<std::string> opened;
  std::vector<std::string> scripts;
  std::deque<std::function<void()>> queued;  // dispatched work, run by the test
  // Work dispatched for later, with its delay; the test runs it when it wants time to pass.
  std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> delayed;
  platform::CloseRequestHandler close_request_handler;

  // What the window manager's close does: closes unless the handler keeps the window open.
  void request_close() {
    if (!close_request_handler || close_request_handler()) closed = true;
  }
  std::mutex queue_mutex;

  // Runs dispatched work in order until there is none; returns how many ran.
  size_t run_queued() {
    size_t count = 0;
    for (;;) {
      std::function<void()> next;
      {
        std::lock_guard lock(queue_mutex);
        if (queued.empty()) return count;
        next = std::move(queued.front());
        queued.pop_front();
      }
      next();
      ++count;
    }
  }

 protected:
  void register_scheme_impl(const std::string&, platform::SchemeHandler) override {}
  void add_script_impl(const std::string&, platform::ScriptWorld) override {}
  void set_message_handler_impl(platform::MessageHandler) override {}
  void set_drop_handler_impl(platform::DropHandler) override {}
  void set_page_handler_impl(platform::PageHandler) override {}
  void set_close_request_handler_impl(platform::CloseRequestHandler handler) override {
    close_request_handler = std::move(handler);
  }
  void navigate_impl(const std::string&) override {}
  void eval_impl(const std::string& script) override { scripts.push_back(script); }
  bool is_maximized_impl() const override { return maximized; }
  bool is_minimized_impl() const override { return minimized; }
  bool is_focused_impl() const override { return true; }
  bool is_visible_impl() const override { return !minimized; }
  bool is_decorated_impl() const override { return false; }
  bool is_resizable_impl() const override { return true; }
  std::string title_impl() const override { return "Tessaro"; }
  platform::Size inner_size_impl() const override { return {1024, 600}; }
  platform::Size outer_size_impl() const override { return {1024, 600}; }
  platform::Point outer_position_impl() const override { return {10, 20}; }
  double scale_factor_impl() const override { return 1; }
  void maximize_impl() override { maximized = true; }
  void unmaximize_impl() override { maximized = false; }
  void minimize_impl() override { minimized = true; }
  void close_impl() override { closed = true; }
  Result<void> start_dragging_impl() override {
    if (!button_held) return Error{"no primary button is held over the window"};
    return {};
  }
  void open_url_impl(const std::string& url, platform::DoneFn done) override {
    opened.push_back(url);
    done({});
  }
  void dispatch_impl(std::function<void()> fn) override {
    std::lock_guard lock(queue_mutex);
    queued.push_back(std::move(fn));
  }
  void dispatch_after_impl(std::chrono::milliseconds delay, std::function<void()> fn) override {
    delayed.emplace_back(delay, std::move(fn));
  }
  int run_impl() override { return 0; }
};

}  // namespace tessaro::testing
