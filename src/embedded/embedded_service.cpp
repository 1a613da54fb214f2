#include "embedded_service.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include "assets/asset_path.hpp"
#include "tessaro/service/refusal.hpp"

namespace tessaro::embedded {
namespace {

// Workers kept ready for the page's first calls.
constexpr size_t kIdleWorkers = 2;
// A call holds its worker while it waits on a vendor, and a stream for its whole life; the
// service refuses vendor calls past Config::vendor_calls at once instead of queueing them, so
// at most that many workers wait on vendors. These are always left for everything else (the
// page's lists, documents, settings), so streams never starve the short calls.
constexpr size_t kWorkersBesideVendorCalls = 8;

}  // namespace

struct EmbeddedService::State {
  platform::Engine* engine;
  std::shared_future<std::shared_ptr<service::Service>> service;
  std::mutex mutex;
  std::condition_variable idle;
  size_t running = 0;
  bool closed = false;
  // Requests waiting for their answer; touched on the main thread only.
  std::map<uint64_t, std::shared_ptr<platform::SchemeRequest>> waiting;
  uint64_t next_id = 1;

  // Runs `fn` on the main thread unless the program is shutting down.
  bool post(std::function<void()> fn) {
    std::lock_guard lock(mutex);
    if (closed) return false;
    engine->dispatch(std::move(fn));
    return true;
  }

  void finished() {
    std::lock_guard lock(mutex);
    --running;
    idle.notify_all();
  }

  // Kept while a call is queued or running, so shut_down() knows when none is left, however
  // the call ends (dropped unrun included).
  class Running {
   public:
    explicit Running(std::shared_ptr<State> state) : m_state(std::move(state)) {
      std::lock_guard lock(m_state->mutex);
      ++m_state->running;
    }
    ~Running() { m_state->finished(); }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

   private:
    std::shared_ptr<State> m_state;
  };

  std::shared_ptr<platform::SchemeRequest> take(uint64_t id) {
    auto it = waiting.find(id);
    if (it == waiting.end()) return nullptr;
    auto request = std::move(it->second);
    waiting.erase(it);
    return request;
  }
};

namespace {

// No bytes: only whether the page still reads (it closed its end when it stopped).
bool page_reads(int fd) {
  pollfd watched{fd, POLLOUT, 0};
  while (::poll(&watched, 1, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return (watched.revents & (POLLERR | POLLHUP | POLLNVAL)) == 0;
}

bool write_all(int fd, std::string_view bytes) {
  if (bytes.empty()) return page_reads(fd);
  while (!bytes.empty()) {
    ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return false;  // EPIPE: the page stopped reading
    }
    bytes.remove_prefix(static_cast<size_t>(wrote));
  }
  return true;
}

}  // namespace

EmbeddedService::EmbeddedService(platform::Engine& engine, Opener open, size_t vendor_calls)
    : m_state(std::make_shared<State>()),
      m_pool(std::make_unique<service::ElasticPool>(kIdleWorkers,
                                                    vendor_calls + kWorkersBesideVendorCalls)) {
  m_state->engine = &engine;
  std::packaged_task<std::shared_ptr<service::Service>()> task(
      [open = std::move(open)]() -> std::shared_ptr<service::Service> {
        try {
          return open();
        } catch (const std::exception& error) {
          std::fprintf(stderr, "tessaro: the embedded service cannot start: %s\n", error.what());
          throw;
        }
      });
  m_state->service = task.get_future().share();
  std::thread(std::move(task)).detach();
}

EmbeddedService::~EmbeddedService() {
  shut_down(std::chrono::milliseconds(0));
}

size_t EmbeddedService::workers() const {
  return m_pool->threads();
}

void EmbeddedService::handle(std::shared_ptr<platform::SchemeRequest> request) {
  service::Request call{request->method(), assets::percent_decode(request->path()),
                        request->headers(), request->body()};
  const uint64_t id = m_state->next_id++;
  m_state->waiting.emplace(id, std::move(request));
  auto running = std::make_shared<State::Running>(m_state);
  const bool queued = m_pool->enqueue([state = m_state, id, call = std::move(call), running]() {
    service::Response response;
    std::shared_ptr<service::Service> service;
    try {
      service = state->service.get();
    } catch (const std::exception&) {
      response = service::refusal(call.path, 503, "本地服务无法启动");
    }
    try {
      if (service) response = service->handle(call);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "tessaro: service call %s failed: %s\n", call.path.c_str(),
                   error.what());
      response = service::refusal(call.path, 500, "服务器内部错误，请稍后重试");
    }

    if (!response.stream) {
      state->post([state, id, response = std::move(response)]() mutable {
        if (auto request = state->take(id))
          request->respond(
              {response.status, std::move(response.headers), std::move(response.body)});
      });
      return;
    }

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
      state->post([state, id, path = call.path] {
        if (auto request = state->take(id)) {
          service::Response broken = service::refusal(path, 500, "回复无法传送，请稍后重试");
          request->respond({broken.status, broken.headers, broken.body});
        }
      });
      return;
    }
    // A page that stops reading must end the stream with EPIPE, not the process with SIGPIPE.
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
    const int read_end = fds[0];
    const int write_end = fds[1];
    const bool posted = state->post(
        [state, id, read_end, status = response.status, headers = response.headers]() mutable {
          auto request = state->take(id);
          if (!request) return (void)::close(read_end);
          request->respond({status, std::move(headers), {}, read_end});
        });
    if (!posted) ::close(read_end);
    response.stream([write_end](std::string_view chunk) { return write_all(write_end, chunk); });
    ::close(write_end);
  });
  // Only after shut_down(), which released the request already.
  if (!queued) m_state->take(id);
}

bool EmbeddedService::shut_down(std::chrono::milliseconds limit) {
  // Unanswered requests are released here, on the main thread, where the web view expects them.
  m_state->waiting.clear();
  {
    std::lock_guard lock(m_state->mutex);
    m_state->closed = true;
  }
  // Calls not yet begun are never answered now; those running end on their own (a stream once
  // the page closed its end) and nothing joins them, so closing the window never waits on a
  // vendor.
  m_pool->abandon();
  std::unique_lock lock(m_state->mutex);
  return m_state->idle.wait_for(lock, limit, [&] { return m_state->running == 0; });
}

}  // namespace tessaro::embedded
