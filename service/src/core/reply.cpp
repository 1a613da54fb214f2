/*
 * Builds replies and turns them into HTTP responses. Each factory fills one kind of Reply.
 * envelope then picks, in this order, a stream, handler-written text, or the
 * Status/Message/payload object built here, and marks every response no-store.
 */
#include "core/reply.hpp"

namespace tessaro::service {

Reply Reply::ok(nlohmann::json payload, std::string message) {
  Reply reply;
  reply.payload = std::move(payload);
  reply.message = std::move(message);
  return reply;
}

Reply Reply::fail(int status, std::string message) {
  Reply reply;
  reply.status = status;
  reply.message = std::move(message);
  return reply;
}

Reply Reply::ok_written(std::string envelope_text) {
  Reply reply;
  reply.written = std::move(envelope_text);
  return reply;
}

Reply Reply::streamed(std::string content_type, std::function<void(const ChunkSink&)> producer) {
  Reply reply;
  reply.stream = std::move(producer);
  reply.stream_content_type = std::move(content_type);
  return reply;
}

Response envelope(const Reply& reply, int http_status) {
  Response response;
  response.status = http_status;
  // A stream takes precedence over everything else: status, message, payload and written text are
  // all ignored.
  if (reply.stream) {
    response.headers.emplace_back("Content-Type", reply.stream_content_type);
    response.headers.emplace_back("Cache-Control", "no-store");
    response.stream = reply.stream;
    return response;
  }
  response.headers.emplace_back("Content-Type", "application/json; charset=utf-8");
  response.headers.emplace_back("Cache-Control", "no-store");
  // Written text is sent as it is, so its Status and Message are whatever the handler wrote, not
  // reply.status or reply.message.
  if (!reply.written.empty()) {
    response.body = reply.written;
    return response;
  }
  nlohmann::json body = nlohmann::json::object();
  body["Status"] = reply.status;
  body["Message"] = reply.message;
  if (reply.payload.is_object()) {
    for (const auto& [name, value] : reply.payload.items()) {
      // Payload members named Status or Message are skipped so they cannot override the envelope's
      // own. A payload that is not an object is left out entirely.
      if (name != "Status" && name != "Message") body[name] = value;
    }
  }
  // Stored text may hold broken UTF-8 from old clients: replace it rather than fail the reply.
  response.body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return response;
}

}  // namespace tessaro::service
