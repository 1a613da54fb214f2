#include "http/http_server.hpp"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "http/cors.hpp"
#include "http/ui_folder.hpp"
#include "tessaro/service/api_path.hpp"
#include "tessaro/service/elastic_pool.hpp"
#include "tessaro/service/refusal.hpp"

namespace tessaro::service::http {
namespace {

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

Request to_core(const httplib::Request& in) {
  Request out;
  out.method = in.method;
  out.path = in.path;
  for (const auto& [name, value] : in.headers) out.headers.emplace(lower(name), value);
  out.body = in.body;
  out.remote_address = in.remote_addr;
  return out;
}

// The library's task queue on the elastic pool: it gives each open connection one task for as
// long as the connection stays open, so a fixed pool smaller than the number of clients would
// leave the rest waiting for a thread.
class PoolTaskQueue final : public httplib::TaskQueue {
 public:
  PoolTaskQueue(size_t min_threads, size_t max_threads) : m_pool(min_threads, max_threads) {}
  void enqueue(std::function<void()> task) override { m_pool.enqueue(std::move(task)); }
  // Queued tasks still run: each holds an accepted socket to answer and close.
  void shutdown() override { m_pool.finish(); }

 private:
  ElasticPool m_pool;
};

// Bodies up to this size grow step by step; see answer_with_body().
constexpr size_t kGrowInSteps = 1024 * 1024;

bool is_chunked(const httplib::Request& req) {
  return lower(req.get_header_value("Transfer-Encoding")).find("chunked") != std::string::npos;
}

// An envelope the front-end gives itself, for a request it could not read; the connection is
// closed after it, since the rest of that request's bytes are still on the way.
void refuse_unreadable(const httplib::Request& req, httplib::Response& res) {
  const Response refused = refusal(req.path, 400, "请求格式错误");
  res.status = refused.status;
  res.set_header("Connection", "close");
  res.set_content(refused.body, "application/json; charset=utf-8");
}

// The library compresses text for clients that accept it, and its compressor holds the pieces
// of a stream back until its buffer fills: a streamed answer goes out as it is. (The library
// decides from the request's header once the handler has returned.)
void keep_stream_uncompressed(const httplib::Request& req, const Response& response) {
  if (response.stream) const_cast<httplib::Request&>(req).headers.erase("Accept-Encoding");
}

void to_wire(const Response& in, httplib::Response& out) {
  out.status = in.status;
  std::string content_type = "application/octet-stream";
  for (const auto& [name, value] : in.headers) {
    if (lower(name) == "content-type") {
      content_type = value;
    } else {
      out.set_header(name, value);
    }
  }
  if (in.stream) {
    auto producer = in.stream;
    out.set_chunked_content_provider(content_type, [producer](size_t, httplib::DataSink& sink) {
      producer([&sink](std::string_view chunk) {
        if (chunk.empty()) return sink.is_writable();
        return sink.write(chunk.data(), chunk.size());
      });
      sink.done();
      return true;
    });
  } else if (!in.body.empty() || in.status != 204) {
    out.set_content(in.body, content_type);
  }
}

}  // namespace

struct HttpServer::State {
  Service& service;
  HttpOptions options;
  std::optional<UiFolder> ui;
  httplib::Server server;
  socket_t listen_socket = INVALID_SOCKET;

  State(Service& s, HttpOptions o) : service(s), options(std::move(o)) {
    if (options.ui_dir) ui.emplace(*options.ui_dir);
  }

  void add_cors(const httplib::Request& req, httplib::Response& res) const {
    const std::string origin = req.get_header_value("Origin");
    if (!is_allowed_origin(origin, options.allowed_origins)) return;
    res.set_header("Access-Control-Allow-Origin", origin);
    res.set_header("Vary", "Origin");
    if (req.method == "OPTIONS") {
      res.set_header("Access-Control-Allow-Methods", "GET, POST, OPTIONS");
      const std::string asked = req.get_header_value("Access-Control-Request-Headers");
      res.set_header("Access-Control-Allow-Headers",
                     asked.empty() ? "Content-Type, Authorization, deviceid, tel" : asked);
      res.set_header("Access-Control-Max-Age", "600");
    }
  }

  void answer(const httplib::Request& req, httplib::Response& res) {
    const bool page_request = req.method == "GET" || req.method == "HEAD";
    if (ui && page_request && !is_api_path(req.path)) {
      to_wire(ui->serve(req.path, req.method == "HEAD"), res);
    } else {
      const Response response = service.handle(to_core(req));
      keep_stream_uncompressed(req, response);
      to_wire(response, res);
    }
    add_cors(req, res);
  }

  // A request that may carry a body. The body is read here, counted as it arrives, so a chunked
  // body past the limit is refused after at most that many bytes, before the core (and with it
  // authentication) sees the request.
  void answer_with_body(const httplib::Request& req, httplib::Response& res,
                        const httplib::ContentReader& read) {
    Request request = to_core(req);
    const size_t limit = options.max_body_bytes;
    const bool has_length = req.has_header("Content-Length");
    const uint64_t declared = has_length ? req.get_header_value<uint64_t>("Content-Length") : 0;
    if (has_length && declared > limit) {
      request.body_too_large = true;
      // A body up to twice the limit is read and dropped, so that a client which sends its whole
      // body before it reads the answer (a browser's upload) still sees the message. Past that
      // the connection is closed unread.
      if (declared / 2 > limit) {
        res.set_header("Connection", "close");
      } else {
        read([](const char*, size_t) { return true; });
      }
    } else if (has_length || is_chunked(req)) {
      // Without a length or chunks a request has no body (HTTP/1.1): it is never waited for.
      request.body.reserve(declared);
      const bool complete = read([&request, limit](const char* data, size_t size) {
        std::string& body = request.body;
        if (size > limit - body.size()) {
          request.body_too_large = true;
          return false;
        }
        // Past its first megabyte a body of unknown length gets room up to the limit at once:
        // pages are only taken as they are written, while growing by doubling would leave each
        // smaller copy behind in the allocator, about as much again as the body.
        if (body.size() + size > body.capacity()) {
          const size_t wanted = body.size() + size;
          body.reserve(wanted > kGrowInSteps ? limit : std::max(body.capacity() * 2, wanted));
        }
        body.append(data, size);
        return true;
      });
      if (request.body_too_large) {
        request.body = std::string();
        res.set_header("Connection", "close");
      } else if (!complete) {
        refuse_unreadable(req, res);
        add_cors(req, res);
        return;
      }
    }
    const Response response = service.handle(request);
    keep_stream_uncompressed(req, response);
    to_wire(response, res);
    add_cors(req, res);
  }
};

HttpServer::HttpServer(Service& service, HttpOptions options)
    : m_state(std::make_unique<State>(service, std::move(options))) {
  auto& server = m_state->server;
  State* state = m_state.get();
  const size_t threads = std::max<size_t>(1, state->options.threads);
  const size_t max_threads = std::max(threads, state->options.max_threads);
  server.new_task_queue = [threads, max_threads] {
    return new PoolTaskQueue(threads, max_threads);
  };
  server.set_payload_max_length(state->options.max_body_bytes);
  server.set_keep_alive_max_count(state->options.keep_alive_max_count);
  server.set_keep_alive_timeout(state->options.keep_alive_timeout_seconds);
  // The socket is remembered so that bind() can lengthen the library's short listen backlog.
  server.set_socket_options([state](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    state->listen_socket = sock;
  });
  // Headers and body go out in separate writes: without this, Nagle's algorithm holds the body
  // until the peer's delayed acknowledgement, about 40 ms per reply.
  server.set_tcp_nodelay(true);

  const auto handler = [state](const httplib::Request& req, httplib::Response& res) {
    state->answer(req, res);
  };
  const auto body_handler = [state](const httplib::Request& req, httplib::Response& res,
                                    const httplib::ContentReader& read) {
    state->answer_with_body(req, res, read);
  };
  server.Get(".*", handler);
  server.Post(".*", body_handler);
  server.Put(".*", body_handler);
  server.Patch(".*", body_handler);
  server.Delete(".*", body_handler);
  server.Options(".*", handler);
  // The library would read the chunked body of any other method whole before a handler runs.
  server.set_pre_routing_handler([state](const httplib::Request& req, httplib::Response& res) {
    const bool reads_body = req.method == "POST" || req.method == "PUT" || req.method == "PATCH" ||
                            req.method == "DELETE";
    if (reads_body || !is_chunked(req)) return httplib::Server::HandlerResponse::Unhandled;
    refuse_unreadable(req, res);
    state->add_cors(req, res);
    return httplib::Server::HandlerResponse::Handled;
  });

  // The library itself reads the bodies of the other methods and answers one over the limit
  // with 413 before any handler runs: let the core give its envelope for it, so the caller sees
  // Status 400 and a readable message.
  server.set_error_handler(httplib::Server::HandlerWithResponse(
      [state](const httplib::Request& req, httplib::Response& res) {
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        if (res.status == 413) {
          Request request = to_core(req);
          request.body.clear();
          request.body_too_large = true;
          to_wire(state->service.handle(request), res);
        } else if (res.status == 400 || res.status == 411) {
          // A request the library could not read (a malformed length or chunk): still an envelope.
          res.status = 200;
          res.set_content(R"({"Status":400,"Message":"请求格式错误"})",
                          "application/json; charset=utf-8");
        } else {
          return httplib::Server::HandlerResponse::Unhandled;
        }
        state->add_cors(req, res);
        return httplib::Server::HandlerResponse::Handled;
      }));
  server.set_exception_handler(
      [state](const httplib::Request& req, httplib::Response& res, std::exception_ptr) {
        res.status = 500;
        res.set_content(R"({"Status":500,"Message":"服务器内部错误，请稍后重试"})",
                        "application/json; charset=utf-8");
        state->add_cors(req, res);
      });
}

HttpServer::~HttpServer() {
  stop();
}

std::optional<int> HttpServer::bind(const std::string& host, int port) {
  auto& server = m_state->server;
  int bound = port;
  if (port == 0) {
    bound = server.bind_to_any_port(host);
    if (bound <= 0) return std::nullopt;
  } else if (!server.bind_to_port(host, port)) {
    return std::nullopt;
  }
  // The library listens with a backlog of 5; listening again on the bound socket only
  // lengthens the queue (the system caps it at net.core.somaxconn).
  if (m_state->options.listen_backlog > 0 && m_state->listen_socket != INVALID_SOCKET) {
    ::listen(m_state->listen_socket, m_state->options.listen_backlog);
  }
  return bound;
}

void HttpServer::run() {
  m_state->server.listen_after_bind();
}

void HttpServer::start() {
  // The socket already listens after bind(), so callers may connect before the loop runs.
  m_thread = std::thread([this] { run(); });
}

void HttpServer::stop() {
  m_state->server.stop();
  if (m_thread.joinable()) m_thread.join();
}

}  // namespace tessaro::service::http
