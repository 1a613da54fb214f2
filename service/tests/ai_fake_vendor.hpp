#pragma once

// An OpenAI-compatible vendor on a loopback port for the AI family's tests: answers chat
// completions and embeddings the way the test sets it up, and keeps every request it got.

#include <httplib.h>

#include <atomic>
#include <chrono>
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

  httplib::Server m_server;
  std::thread m_thread;
  int m_port = 0;
  std::mutex m_mutex;
  std::function<VendorAnswer(const nlohmann::json&)> m_responder;
  bool m_strings_only = false;
  VendorDelivery m_delivery;
  std::vector<VendorRequest> m_requests;
  std::atomic<int> m_in_flight{0};
  std::atomic<int> m_most_in_flight{0};
};

}  // namespace tessaro::service::testing
