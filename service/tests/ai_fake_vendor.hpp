#pragma once

// An OpenAI-compatible vendor on a loopback port for the AI family's tests: answers chat
// completions and embeddings the way the test sets it up, and keeps every request it got.

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

namespace tessaro::service::testing {

struct VendorAnswer {
  int status = 200;
  std::string content;
  std::string reasoning_content;  // sent as its own field when not empty
  std::string error_message;      // for error statuses
  std::chrono::milliseconds delay{0};
};

// How the fake sends its replies, for the tests of odd and slow vendors.
struct VendorDelivery {
  // When set, sent as the body as it is (an HTML error page, say) with this content type.
  std::string raw_body;
  std::string raw_type = "text/html";
  // When set, the body goes out one byte at a time with this pause before each byte.
  std::chrono::milliseconds trickle{0};
  // Sent before the body, one space at a time every `keep_alive` (as vendors that keep a
  // connection open while the model works do).
  int keep_alive_spaces = 0;
  std::chrono::milliseconds keep_alive{0};
};

// How the fake answers a chat request with `"stream": true`: `events` written one after the
// other exactly as given (the test writes the "data: …\n\n" itself, so it can send broken
// ones too), `pause` before each after the first. After `hold_after` events the fake waits for
// release() (at most `hold_limit`), or until the service closes the connection. With `cut` the
// connection is dropped after the last event instead of the body ending properly.
struct VendorStream {
  std::vector<std::string> events;
  std::chrono::milliseconds pause{0};
  size_t hold_after = static_cast<size_t>(-1);
  std::chrono::milliseconds hold_limit{10000};
  bool cut = false;
  int status = 200;  // another status sends `events` joined as the body, at once
};

// One server-sent event carrying a piece of the answer, and the closing ones.
std::string sse_text(const std::string& text);
std::string sse_finish(const std::string& reason, int prompt_tokens = -1,
                       int completion_tokens = -1);
inline const std::string kSseDone = "data: [DONE]\n\n";

struct VendorRequest {
  std::string path;
  std::string authorization;
  std::string organization;
  std::string project;
  nlohmann::json body;
};

class FakeVendor {
 public:
  FakeVendor();
  ~FakeVendor();
  FakeVendor(const FakeVendor&) = delete;
  FakeVendor& operator=(const FakeVendor&) = delete;

  // "http://127.0.0.1:PORT/v1"
  std::string base_url() const;

  // Every chat completion gets this answer from now on.
  void answer(VendorAnswer answer);
  // Or the answer is chosen per request (e.g. a title request beside the chat request).
  void answer_with(std::function<VendorAnswer(const nlohmann::json& request)> responder);
  // Chat replies are sent this way from now on.
  void deliver(VendorDelivery delivery);
  // Refuses message content given as an array, as string-only vendors do.
  void accept_strings_only(bool only);
  // Streamed requests are answered this way from now on.
  void stream(VendorStream stream);
  // Lets a held stream go on.
  void release();
  // Whether a stream has written its last event (and ended or dropped the connection).
  bool stream_finished() const { return m_stream_finished.load(); }
  // Whether the service closed a stream's connection before its last event was written.
  bool stream_left_by_reader() const { return m_stream_left.load(); }
  // When the latest stream's first event was written (benchmarks time what follows).
  std::chrono::steady_clock::time_point first_event_at() const {
    return std::chrono::steady_clock::time_point(
        std::chrono::steady_clock::duration(m_first_event_at.load()));
  }

  std::vector<VendorRequest> requests();
  // Chat requests being answered right now, and the most there ever were at once.
  int in_flight() const { return m_in_flight.load(); }
  int most_in_flight() const { return m_most_in_flight.load(); }
  std::vector<VendorRequest> chat_requests();

  // The fake's embedding of a text: characters hashed into 64 dimensions, normalised, so
  // texts sharing characters are close.
  static std::vector<float> embedding_of(const std::string& text);

 private:
  void serve_chat(const httplib::Request& request, httplib::Response& response);
  void serve_embeddings(const httplib::Request& request, httplib::Response& response);
  void record(const httplib::Request& request, const nlohmann::json& body);
  static void send(httplib::Response& response, const VendorDelivery& delivery,
                   const std::string& body, const std::string& type);
  void send_stream(httplib::Response& response, const VendorStream& stream);
  // Waits for release(); false when the connection closed meanwhile.
  bool hold(std::chrono::milliseconds limit, httplib::DataSink& sink);

  httplib::Server m_server;
  std::thread m_thread;
  int m_port = 0;
  std::mutex m_mutex;
  std::function<VendorAnswer(const nlohmann::json&)> m_responder;
  bool m_strings_only = false;
  VendorDelivery m_delivery;
  VendorStream m_stream;
  std::condition_variable m_released_signal;
  bool m_released = false;
  std::atomic<bool> m_stream_finished{false};
  std::atomic<bool> m_stream_left{false};
  std::atomic<std::chrono::steady_clock::rep> m_first_event_at{0};
  std::vector<VendorRequest> m_requests;
  std::atomic<int> m_in_flight{0};
  std::atomic<int> m_most_in_flight{0};
};

}  // namespace tessaro::service::testing
