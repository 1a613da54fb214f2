/*
 * Turns the raw bytes of a streamed chat completion into answer pieces. SseReader cuts the bytes
 * into events, read_stream_chunk parses one event's JSON into text, reasoning, finish reason and
 * usage, and VendorStreamReader drives both while keeping the state that spans feeds. Callers feed
 * body bytes as they arrive and call finish once at the end. feed stops after [DONE] or an error,
 * and finish decides whether the stream ended properly. A body that never held an event is kept,
 * up to a limit, so finish can read it as one whole completion.
 */
#include "ai/vendor_stream.hpp"

#include <nlohmann/json.hpp>

#include "ai/openai_client.hpp"

namespace tessaro::service::ai {
namespace {

using nlohmann::json;

// A whole completion is far smaller; past this the body is no answer we could read.
constexpr size_t kMaxUnstreamedBytes = 4 * 1024 * 1024;

// Every malformed-stream case goes through here, so these errors differ only in their detail.
VendorError bad_stream(std::string detail) {
  VendorError error;
  error.kind = VendorError::Kind::bad_reply;
  error.detail = std::move(detail);
  return error;
}

// A missing or non-integer member gives nullopt rather than 0, so the caller can tell an absent
// count from a zero one.
std::optional<int64_t> count_of(const json& usage, const char* name) {
  const auto found = usage.find(name);
  if (found == usage.end() || !found->is_number_integer()) return std::nullopt;
  return found->get<int64_t>();
}

}  // namespace

// Bytes collect in m_pending until CR, LF or CRLF ends the line. m_after_cr survives between
// calls, so a CRLF split as "data: a\r" then "\n" still ends one line, and is not read as an extra
// empty line that would close the event early.
std::vector<std::string> SseReader::feed(std::string_view bytes) {
  std::vector<std::string> events;
  for (const char c : bytes) {
    if (m_after_cr) {
      m_after_cr = false;
      if (c == '\n') continue;  // the LF of a CRLF: the line was already taken
    }
    if (c == '\r' || c == '\n') {
      // Only a CR arms the skip, so LF LF is still a real empty line that ends an event.
      m_after_cr = c == '\r';
      take_line(m_pending, events);
      m_pending.clear();
    } else {
      m_pending.push_back(c);
    }
  }
  return events;
}

// Only an empty line pushes an event, so the final take_line({}) is the only source here and at
// most one event comes out.
std::optional<std::string> SseReader::finish() {
  std::vector<std::string> events;
  if (!m_pending.empty()) take_line(m_pending, events);
  m_pending.clear();
  take_line({}, events);  // an event still open ends with the body
  if (events.empty()) return std::nullopt;
  return events.front();
}

// The field is everything before the first colon, and a line without a colon has an empty value.
// One leading space of the value is dropped. Several data lines are joined with LF: "data: a" then
// "data:b" give "a\nb". An empty line emits only if some data field was seen, so blank lines after
// comments yield nothing.
void SseReader::take_line(std::string_view line, std::vector<std::string>& events) {
  if (line.empty()) {
    if (m_has_data) events.push_back(std::move(m_data));
    // m_data was moved from, so it is cleared to be empty again for the next event.
    m_data.clear();
    m_has_data = false;
    return;
  }
  if (line.front() == ':') return;  // a comment (vendors send them to keep the line open)
  const size_t colon = line.find(':');
  const std::string_view field = line.substr(0, colon);
  if (field != "data") return;
  std::string_view value = colon == std::string_view::npos ? "" : line.substr(colon + 1);
  if (!value.empty() && value.front() == ' ') value.remove_prefix(1);
  if (m_has_data) m_data.push_back('\n');
  m_data.append(value);
  m_has_data = true;
}

// The parse is non-throwing, so invalid JSON fails the object check instead of throwing. Usage is
// read before choices, so the usage-only final chunk still reports its counts. Only the first
// choice is read.
std::variant<StreamChunk, VendorError> read_stream_chunk(const std::string& data) {
  const json chunk = json::parse(data, nullptr, false);
  if (!chunk.is_object()) return bad_stream("事件不是 JSON 对象");
  if (chunk.contains("error")) {
    VendorError failure;
    // An error event keeps the default kind; only the vendor's message is taken.
    failure.detail = error_message(chunk).value_or("");
    return failure;
  }
  StreamChunk read;
  if (const auto usage = chunk.find("usage"); usage != chunk.end() && usage->is_object()) {
    const auto prompt = count_of(*usage, "prompt_tokens");
    const auto completion = count_of(*usage, "completion_tokens");
    // A usage with only one of the counts is still recorded, with the other as 0.
    if (prompt || completion) read.usage = StreamUsage{prompt.value_or(0), completion.value_or(0)};
  }
  const auto choices = chunk.find("choices");
  if (choices == chunk.end() || !choices->is_array()) return bad_stream("事件没有 choices");
  // The last chunk of a stream asked with usage has an empty list of choices.
  if (choices->empty()) return read;
  const json& first = choices->front();
  if (!first.is_object()) return bad_stream("choices 的元素不是对象");
  // A null delta counts as absent; any other non-object delta is rejected.
  if (const auto delta = first.find("delta"); delta != first.end() && !delta->is_null()) {
    if (!delta->is_object()) return bad_stream("delta 不是对象");
    if (const auto content = delta->find("content"); content != delta->end()) {
      if (content->is_string()) {
        read.text = content->get<std::string>();
      } else if (!content->is_null()) {
        return bad_stream("delta.content 不是文字");
      }
    }
    // Reasoning models stream their thinking beside the content, under one of two names.
    for (const char* field : {"reasoning_content", "reasoning"}) {
      const auto reasoning = delta->find(field);
      // The first name holding a string wins, so reasoning_content is preferred over reasoning.
      if (reasoning != delta->end() && reasoning->is_string()) {
        read.reasoning = reasoning->get<std::string>();
        break;
      }
    }
  }
  if (const auto reason = first.find("finish_reason"); reason != first.end()) {
    // A null finish_reason, as on chunks in the middle of an answer, leaves it unset.
    if (reason->is_string()) read.finish_reason = reason->get<std::string>();
  }
  return read;
}

// Once failed or done, every later feed returns an empty step. Events are handled in order, and
// any that follow an error or [DONE] in the same bytes are dropped.
VendorStreamReader::Step VendorStreamReader::feed(std::string_view bytes) {
  Step step;
  if (m_failed || m_done) return step;
  // The size is checked before appending, so the kept body can pass the limit by at most one feed.
  if (!m_any_event && m_body.size() < kMaxUnstreamedBytes) m_body.append(bytes);
  for (const std::string& data : m_events.feed(bytes)) {
    m_any_event = true;
    take(data, step);
    if (step.error || m_done) break;
  }
  return step;
}

VendorStreamReader::Step VendorStreamReader::finish() {
  Step step;
  if (m_failed) return step;
  if (!m_done) {
    if (const auto last = m_events.finish()) {
      m_any_event = true;
      take(*last, step);
    }
  }
  if (!m_any_event) {
    // A body with no event is tried as a non-streamed completion; a successful read sets the
    // finish reason to "stop", so the answer counts as properly ended.
    auto whole = read_completion(m_body);
    if (auto* completion = std::get_if<Completion>(&whole)) {
      if (!completion->reasoning.empty()) {
        step.reasonings.push_back(std::move(completion->reasoning));
      }
      if (!completion->content.empty()) step.texts.push_back(std::move(completion->content));
      m_finish_reason = "stop";
      return step;
    }
  }
  // Some vendors end with the chunk that carries finish_reason and no [DONE].
  if (!step.error && !m_done && !m_finish_reason) {
    step.error = bad_stream("回答没有正常结束就断开了");
    m_failed = true;
  }
  return step;
}

// Empty pieces are not pushed. finish_reason and usage keep the latest value seen, so a usage on
// the last chunk replaces any earlier one.
void VendorStreamReader::take(const std::string& data, Step& step) {
  if (data == kStreamDone) {
    m_done = true;
    return;
  }
  auto read = read_stream_chunk(data);
  if (auto* error = std::get_if<VendorError>(&read)) {
    step.error = std::move(*error);
    m_failed = true;
    return;
  }
  StreamChunk& chunk = std::get<StreamChunk>(read);
  if (!chunk.reasoning.empty()) step.reasonings.push_back(std::move(chunk.reasoning));
  if (!chunk.text.empty()) step.texts.push_back(std::move(chunk.text));
  if (chunk.finish_reason) m_finish_reason = std::move(chunk.finish_reason);
  if (chunk.usage) m_usage = chunk.usage;
}

}  // namespace tessaro::service::ai
