#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "tessaro/service/core.hpp"

namespace tessaro::service {

// What a handler answers: an outcome for the envelope, or a stream in its place.
struct Reply {
  int status = 200;                                   // the envelope's Status
  std::string message;                                // the envelope's Message, Chinese
  nlohmann::json payload = nlohmann::json::object();  // members beside Status and Message
  // A body produced chunk by chunk in place of the envelope (the front-end sends it chunked).
  std::function<void(const ChunkSink&)> stream;
  std::string stream_content_type;
  // The whole envelope as JSON text, written by the handler in place of `payload` (a reply of
  // megabytes costs a tree of values before the writer even starts). Empty for none.
  std::string written;

  static Reply ok(nlohmann::json payload = nlohmann::json::object(), std::string message = {});
  static Reply fail(int status, std::string message);
  // `envelope_text` must be the envelope the payload would give: Status 200, Message "", the
  // members in the writer's order (sorted by name).
  static Reply ok_written(std::string envelope_text);
  static Reply streamed(std::string content_type, std::function<void(const ChunkSink&)> producer);
};

// The one way a reply leaves the service: `{"Status":…, "Message":…, payload…}` as JSON.
// `http_status` is the transport status (200 for every path whose caller reads Status).
Response envelope(const Reply& reply, int http_status = 200);

}  // namespace tessaro::service
