#include "http/http_server.hpp"

#include <httplib.h>

#include <algorithm>
#include <cctype>

#include "http/cors.hpp"
#include "http/ui_folder.hpp"

namespace tessaro::service::http {
namespace {

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool is_api_path(const std::string& path) {
  return path.rfind("/api/", 0) == 0;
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
      to_wire(service.handle(to_core(req)), res);
    }
    add_cors(req, res);
  }
};

HttpServer::HttpServer(Service& service, HttpOptions options)
    : m_state(std::make_unique<State>(service, std::move(options))) {
  auto& server = m_state->server;
  State* state = m_state.get();
  const size_t threads = std::max<size_t>(1, state->options.threads);
  server.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  server.set_payload_max_length(state->options.max_body_bytes);
  server.set_keep_alive_max_count(1000);
  // Headers and body go out in separate writes: without this, Nagle's algorithm holds the body
  // until the peer's delayed acknowledgement, about 40 ms per reply.
  server.set_tcp_nodelay(true);

  const auto handler = [state](const httplib::Request& req, httplib::Response& res) {
    state->answer(req, res);
  };
  server.Get(".*", handler);
  server.Post(".*", handler);
  server.Put(".*", handler);
  server.Patch(".*", handler);
  server.Delete(".*", handler);
  server.Options(".*", handler);

  // The library answers an oversized body with 413 before any handler runs: let the core give
  // its envelope for it, so the caller sees Status 400 and a readable message.
  server.set_error_handler(httplib::Server::HandlerWithResponse(
      [state](const httplib::Request& req, httplib::Response& res) {
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        if (res.status == 413) {
          Request request = to_core(req);
          request.body.clear();
          request.body_too_large = true;
          to_wire(state->service.handle(request), res);
        } else if (res.status == 400 || res.status == 411) {
          // A request the library could not read (e.g. a POST without a length): still an envelope.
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
  if (port == 0) {
    const int chosen = server.bind_to_any_port(host);
    if (chosen <= 0) return std::nullopt;
    return chosen;
  }
  if (!server.bind_to_port(host, port)) return std::nullopt;
  return port;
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
