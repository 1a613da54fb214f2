#pragma once

// Reading a streamed chat completion: server-sent events (`data:` lines, events ended by an
// empty line, `data: [DONE]` at the end), each event one completion chunk as JSON. Pure: bytes
// in, what they said out, so any transport (and the chat's own streaming) can use it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ai/vendor.hpp"

namespace tessaro::service::ai {

// Splits bytes into events, however the bytes were cut. Lines end with LF, CRLF or CR; only
// `data` fields are kept (comments, `event`, `id` and `retry` are skipped); the data lines of
// one event are joined with LF. A multi-byte character cut between two feeds is whole again,
// since nothing is read before its line is complete.
class SseReader {
 public:
  // The data of every event the bytes completed, in order.
  std::vector<std::string> feed(std::string_view bytes);
  // At the end of the body: the data of an event that was not ended by an empty line.
  std::optional<std::string> finish();

 private:
  void take_line(std::string_view line, std::vector<std::string>& events);

  std::string m_pending;  // bytes of a line not yet ended
  bool m_after_cr = false;
  std::string m_data;  // the data of the event being read
  bool m_has_data = false;
};

struct StreamUsage {
  int64_t prompt_tokens = 0;
  int64_t completion_tokens = 0;
};

// One completion chunk as far as the answer goes.
struct StreamChunk {
  std::string text;                          // choices[0].delta.content; may be empty
  std::string reasoning;                     // delta.reasoning_content (or reasoning); may be empty
  std::optional<std::string> finish_reason;  // set on the chunk that ends the answer
  std::optional<StreamUsage> usage;          // often only on the last chunk
};

// The marker that ends the stream.
inline constexpr std::string_view kStreamDone = "[DONE]";

// One event's data read as a chunk. A vendor's `{"error":…}` event is a vendor_error with its
// message; anything else that is not a chunk is a bad_reply.
std::variant<StreamChunk, VendorError> read_stream_chunk(const std::string& data);

// What a whole stream said so far, fed chunk by chunk of bytes.
class VendorStreamReader {
 public:
  struct Step {
    std::vector<std::string> texts;       // the answer's new pieces, in order
    std::vector<std::string> reasonings;  // the model's new pieces of reasoning, in order
    std::optional<VendorError> error;     // the stream is broken: stop reading
  };

  Step feed(std::string_view bytes);
  // At the end of the body. An error when the stream never said it was finished. A body
  // without any event that is a whole completion (a vendor that ignored `stream`) gives its
  // answer as one piece.
  Step finish();

  bool done() const { return m_done; }
  // The body read so far (up to a limit) while it held no event at all; nullopt once one came.
  std::optional<std::string_view> unstreamed_body() const {
    if (m_any_event) return std::nullopt;
    return m_body;
  }
  const std::optional<std::string>& finish_reason() const { return m_finish_reason; }
  const std::optional<StreamUsage>& usage() const { return m_usage; }

 private:
  void take(const std::string& data, Step& step);

  SseReader m_events;
  bool m_any_event = false;
  std::string m_body;   // the bytes read while no event came, up to a limit
  bool m_done = false;  // [DONE] seen
  bool m_failed = false;
  std::optional<std::string> m_finish_reason;
  std::optional<StreamUsage> m_usage;
};

}  // namespace tessaro::service::ai
