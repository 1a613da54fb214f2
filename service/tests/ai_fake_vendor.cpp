/*
 * Runs an OpenAI-style HTTP server on a free loopback port, in a background thread, that answers
 * chat completions and embeddings as the test has set it up. The test-side setters store their
 * settings under m_mutex. The chat handler copies those settings under the same lock and then
 * replies outside it, so a change made while a request runs only affects later requests. Both
 * handlers record each request before answering it. Streamed replies can stop at a chosen event
 * until release() or until the client hangs up, and they report how they ended through atomics
 * that the test polls.
 */
#include "ai_fake_vendor.hpp"

#include <cmath>
#include <stdexcept>

namespace tessaro::service::testing {

using nlohmann::json;

// The default responder answers every chat with status 200 and fixed content, so a test that sets
// nothing still gets a reply.
FakeVendor::FakeVendor() {
  m_responder = [](const json&) { return VendorAnswer{200, "好的。", "", "", {}}; };
  // Replies go out in two writes; without this the client waits for a delayed ACK.
  m_server.set_tcp_nodelay(true);
  // Enough workers for the tests that hold many slow calls open at once.
  m_server.new_task_queue = [] { return new httplib::ThreadPool(32); };
  m_server.Post("/v1/chat/completions",
                [this](const httplib::Request& request, httplib::Response& response) {
                  serve_chat(request, response);
                });
  m_server.Post("/v1/embeddings",
                [this](const httplib::Request& request, httplib::Response& response) {
                  serve_embeddings(request, response);
                });
  // Asks the system for any free port, so several fakes can run at once; a non-positive result
  // means binding failed, and construction throws instead of handing out a useless URL.
  m_port = m_server.bind_to_any_port("127.0.0.1");
  if (m_port <= 0) throw std::runtime_error("fake vendor cannot bind a port");
  // listen_after_bind blocks, so it gets its own thread. The polling loop below keeps the
  // constructor from returning before the server is running, so a test can send a request at once.
  m_thread = std::thread([this] { m_server.listen_after_bind(); });
  while (!m_server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// release() comes first so that a stream handler waiting in hold() wakes up and ends, instead of
// sleeping out its hold limit before the server stops and the thread can be joined.
FakeVendor::~FakeVendor() {
  release();
  m_server.stop();
  if (m_thread.joinable()) m_thread.join();
}

std::string FakeVendor::base_url() const {
  // The URL ends in /v1, matching the routes registered in the constructor, so a client appends
  // /chat/completions or /embeddings to it.
  return "http://127.0.0.1:" + std::to_string(m_port) + "/v1";
}

// The answer is copied into the lambda, so every later chat gets that same value.
void FakeVendor::answer(VendorAnswer answer) {
  answer_with([answer](const json&) { return answer; });
}

void FakeVendor::answer_with(std::function<VendorAnswer(const json&)> responder) {
  std::lock_guard lock(m_mutex);
  m_responder = std::move(responder);
}

void FakeVendor::deliver(VendorDelivery delivery) {
  std::lock_guard lock(m_mutex);
  m_delivery = std::move(delivery);
}

// Setting a new stream also clears the release flag and both end flags, so results from an earlier
// stream do not leak into this one. A release() meant for this stream must therefore come after
// stream().
void FakeVendor::stream(VendorStream stream) {
  std::lock_guard lock(m_mutex);
  m_stream = std::move(stream);
  m_released = false;
  m_stream_finished = false;
  m_stream_left = false;
}

// Waits in 50 ms slices instead of one long wait, because polling sink.is_writable() is the only
// way to notice that the client left. Returns true both when released and when the limit runs out,
// so a timed-out hold carries on writing events. Returns false only when the connection stopped
// being writable. Example: a 120 ms limit with no release wakes at about 50, 100 and 150 ms, then
// returns true.
bool FakeVendor::hold(std::chrono::milliseconds limit, httplib::DataSink& sink) {
  const auto until = std::chrono::steady_clock::now() + limit;
  std::unique_lock lock(m_mutex);
  // Looks at the connection now and then, as a vendor's server notices a client that left.
  while (!m_released && std::chrono::steady_clock::now() < until) {
    m_released_signal.wait_for(lock, std::chrono::milliseconds(50));
    if (!sink.is_writable()) return false;
  }
  return true;
}

// The flag is set under the lock so a waiter cannot miss it between its check and its wait. The
// flag stays set until the next stream() call, so a later hold does not wait at all.
void FakeVendor::release() {
  {
    std::lock_guard lock(m_mutex);
    m_released = true;
  }
  m_released_signal.notify_all();
}

// Builds one chat.completion.chunk whose delta carries the text and whose finish_reason is null,
// framed as an SSE data line followed by a blank line.
std::string sse_text(const std::string& text) {
  const json chunk = {
      {"id", "chatcmpl-test"},
      {"object", "chat.completion.chunk"},
      {"choices", {{{"index", 0}, {"delta", {{"content", text}}}, {"finish_reason", nullptr}}}}};
  return "data: " + chunk.dump() + "\n\n";
}

// The closing chunk has an empty delta and the given finish reason. Usage is added only when
// prompt_tokens is non-negative, so the default of -1 leaves it out. Example: ("stop", 10, 5) adds
// usage with total_tokens 15.
std::string sse_finish(const std::string& reason, int prompt_tokens, int completion_tokens) {
  json chunk = {
      {"id", "chatcmpl-test"},
      {"object", "chat.completion.chunk"},
      {"choices", {{{"index", 0}, {"delta", json::object()}, {"finish_reason", reason}}}}};
  if (prompt_tokens >= 0) {
    chunk["usage"] = {{"prompt_tokens", prompt_tokens},
                      {"completion_tokens", completion_tokens},
                      {"total_tokens", prompt_tokens + completion_tokens}};
  }
  return "data: " + chunk.dump() + "\n\n";
}

// A non-200 stream goes out at once as one body made of the joined events, and it counts as
// finished immediately. A 200 stream goes through a chunked provider that writes the events in
// order.
void FakeVendor::send_stream(httplib::Response& response, const VendorStream& stream) {
  response.status = stream.status;
  if (stream.status != 200) {
    std::string body;
    for (const std::string& event : stream.events) body += event;
    response.set_content(body, "application/json");
    m_stream_finished = true;
    return;
  }
  // The stream is captured by value because the provider runs after serve_chat has returned. All
  // events are written in this single provider call, which ends with done() or false, so the
  // offset argument is never needed.
  response.set_chunked_content_provider(
      "text/event-stream", [this, stream](size_t, httplib::DataSink& sink) {
        for (size_t index = 0; index < stream.events.size(); ++index) {
          // hold_after defaults to the largest size_t, which no index reaches, so by default
          // nothing is held. With hold_after 2, two events go out and then the fake waits before
          // sending the third.
          if (index == stream.hold_after && !hold(stream.hold_limit, sink)) {
            // The service hung up while the model was silent.
            m_stream_left = true;
            break;
          }
          // There is no pause before the first event, so the first write is not delayed.
          if (index > 0 && stream.pause.count() > 0) std::this_thread::sleep_for(stream.pause);
          const std::string& event = stream.events[index];
          if (index == 0) {
            // Kept as a raw tick count so it fits in an atomic; first_event_at() rebuilds the time
            // point from it.
            m_first_event_at = std::chrono::steady_clock::now().time_since_epoch().count();
          }
          if (!sink.write(event.data(), event.size())) {
            m_stream_left = true;
            break;
          }
        }
        // This is reached on every way out of the loop, including a hang-up, so a test polling
        // stream_finished() sees every 200 stream end.
        m_stream_finished = true;
        if (stream.cut) return false;  // drops the connection without the closing chunk
        sink.done();
        return true;
      });
}

void FakeVendor::accept_strings_only(bool only) {
  std::lock_guard lock(m_mutex);
  m_strings_only = only;
}

// Returns a copy taken under the lock, so a test can read it while handler threads keep appending.
std::vector<VendorRequest> FakeVendor::requests() {
  std::lock_guard lock(m_mutex);
  return m_requests;
}

// Filters the copy from requests(), so embedding calls recorded alongside the chats are left out.
std::vector<VendorRequest> FakeVendor::chat_requests() {
  std::vector<VendorRequest> chats;
  for (auto& request : requests()) {
    if (request.path == "/v1/chat/completions") chats.push_back(request);
  }
  return chats;
}

// Handlers run on several pool threads, so appends are serialised by the lock and stored in the
// order they took it.
void FakeVendor::record(const httplib::Request& request, const json& body) {
  std::lock_guard lock(m_mutex);
  m_requests.push_back({request.path, request.get_header_value("Authorization"),
                        request.get_header_value("OpenAI-Organization"),
                        request.get_header_value("OpenAI-Project"), body});
}

void FakeVendor::serve_chat(const httplib::Request& request, httplib::Response& response) {
  // With exceptions turned off, a malformed body becomes a discarded value instead of throwing. It
  // is still recorded and still passed to the responder, but the is_object() checks below skip the
  // content and stream handling for it.
  const json body = json::parse(request.body, nullptr, false);
  record(request, body);
  std::function<VendorAnswer(const json&)> responder;
  bool strings_only = false;
  VendorDelivery delivery;
  {
    std::lock_guard lock(m_mutex);
    responder = m_responder;
    strings_only = m_strings_only;
    delivery = m_delivery;
  }
  // When enabled, any message whose content is not a string gets a 400 with a vendor-style error
  // object. This check runs before both the streamed and the plain answer.
  if (strings_only && body.is_object()) {
    for (const json& message : body.value("messages", json::array())) {
      if (!message["content"].is_string()) {
        response.status = 400;
        response.set_content(
            json{{"error", {{"message", "messages: content must be a string"}}}}.dump(),
            "application/json");
        return;
      }
    }
  }
  // A streamed request uses the stream settings and skips the responder, so answer delays and the
  // in-flight counts do not apply to it.
  if (body.is_object() && body.value("stream", false)) {
    VendorStream stream;
    {
      std::lock_guard lock(m_mutex);
      stream = m_stream;
    }
    send_stream(response, stream);
    return;
  }
  const VendorAnswer answer = responder(body);
  {
    // The in-flight count covers only the answer's delay. On failure, compare_exchange_weak
    // reloads most with the current maximum, and the loop stops once that maximum is at least now,
    // so concurrent calls can only raise it. Example: with the maximum at 2, a call that brings
    // the count to 3 sets it to 3.
    const int now = ++m_in_flight;
    int most = m_most_in_flight.load();
    while (now > most && !m_most_in_flight.compare_exchange_weak(most, now)) {
    }
    if (answer.delay.count() > 0) std::this_thread::sleep_for(answer.delay);
    --m_in_flight;
  }
  response.status = answer.status;
  // A raw body overrides everything else, even an error status. The status set above is kept, and
  // the page goes out with its configured type, which gives an HTML body with a 502 or a 200.
  if (!delivery.raw_body.empty()) {
    send(response, delivery, delivery.raw_body, delivery.raw_type);
    return;
  }
  if (answer.status != 200) {
    response.set_content(json{{"error", {{"message", answer.error_message}}}}.dump(),
                         "application/json");
    return;
  }
  json message = {{"role", "assistant"}, {"content", answer.content}};
  // reasoning_content is added only when non-empty, so plain answers carry just the role and the
  // content.
  if (!answer.reasoning_content.empty()) message["reasoning_content"] = answer.reasoning_content;
  send(response, delivery,
       json{{"id", "chatcmpl-test"},
            {"object", "chat.completion"},
            {"choices", {{{"index", 0}, {"message", message}, {"finish_reason", "stop"}}}}}
           .dump(),
       "application/json");
}

// With neither trickle nor keep-alive, the body goes out in one piece. Otherwise a content
// provider of known total length writes from the offset it is given. Example: 5 spaces every 300
// ms with no trickle gives five one-byte writes, about 1.5 s in all, and then the whole body in
// one write.
void FakeVendor::send(httplib::Response& response, const VendorDelivery& delivery,
                      const std::string& body, const std::string& type) {
  if (delivery.trickle.count() == 0 && delivery.keep_alive_spaces == 0) {
    response.set_content(body, type);
    return;
  }
  // Streamed piece by piece: the spaces first, then the body.
  const std::string whole = std::string(delivery.keep_alive_spaces, ' ') + body;
  const size_t spaces = delivery.keep_alive_spaces;
  response.set_content_provider(
      whole.size(), type,
      [whole, spaces, delivery](size_t offset, size_t, httplib::DataSink& sink) {
        const bool space = offset < spaces;
        // Each call first waits: keep_alive while still inside the leading spaces, trickle once
        // into the body.
        const auto pause = space ? delivery.keep_alive : delivery.trickle;
        if (pause.count() > 0) std::this_thread::sleep_for(pause);
        // One byte at a time while pausing; the rest of the body at once otherwise.
        size_t length = 1;
        if (!space && delivery.trickle.count() == 0) length = whole.size() - offset;
        return sink.write(whole.data() + offset, length);
      });
}

// Each input string gets its embedding_of vector together with its position, so a client can match
// vectors to texts. A body that is not an object, or that has no input, yields an empty data list.
void FakeVendor::serve_embeddings(const httplib::Request& request, httplib::Response& response) {
  const json body = json::parse(request.body, nullptr, false);
  record(request, body);
  json data = json::array();
  const json input = body.is_object() ? body.value("input", json::array()) : json::array();
  for (size_t index = 0; index < input.size(); ++index) {
    data.push_back({{"object", "embedding"},
                    {"index", index},
                    {"embedding", embedding_of(input[index].get<std::string>())}});
  }
  response.set_content(json{{"object", "list"}, {"data", data}}.dump(), "application/json");
}

// Cuts the text into characters by UTF-8 lead byte, skips spaces and newlines, and adds one to the
// bucket that the character's hash selects out of 64, then scales the vector to unit length.
// Example: two characters landing in different buckets give two entries of about 0.707. Empty or
// all-space text stays all zeros, because a zero norm skips the division.
std::vector<float> FakeVendor::embedding_of(const std::string& text) {
  std::vector<float> vector(64, 0.0f);
  for (size_t at = 0; at < text.size();) {
    // One UTF-8 character at a time.
    size_t length = 1;
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    // A lead byte of 0xF0 or more means 4 bytes, 0xE0 means 3, 0xC0 means 2, and anything lower
    // means 1, so a stray continuation byte is taken alone. substr clips at the end, so a cut-off
    // last character never reads past the text.
    if (lead >= 0xF0)
      length = 4;
    else if (lead >= 0xE0)
      length = 3;
    else if (lead >= 0xC0)
      length = 2;
    const std::string character = text.substr(at, length);
    at += length;
    if (character == " " || character == "\n") continue;
    vector[std::hash<std::string>{}(character) % 64] += 1.0f;
  }
  float norm = 0;
  for (float value : vector) norm += value * value;
  norm = std::sqrt(norm);
  if (norm > 0) {
    for (float& value : vector) value /= norm;
  }
  return vector;
}

}  // namespace tessaro::service::testing
