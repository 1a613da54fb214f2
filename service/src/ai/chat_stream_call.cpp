#include "ai/chat_stream_call.hpp"

#include <optional>

#include "ai/line_stream.hpp"
#include "ai/think_stream.hpp"

namespace tessaro::service::ai {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A line stream holding only this failure.
Reply refuse(std::string message) {
  return Reply::streamed(kLineStreamType, [message = std::move(message)](const ChunkSink& sink) {
    sink(error_line(message));
  });
}

// The reply exactly as the envelope form sends it.
json envelope_json(const Reply& reply) {
  return json::parse(envelope(reply).body);
}

// Sent after the cut-off answer when a newer question on the conversation stopped it.
constexpr const char* kStoppedByNewerQuestion = "对话中有了新的提问，这个回答已停止";

// One answer on its way to the reader: every line it sends, and what it has heard so far.
class AnswerStream {
 public:
  AnswerStream(const ChatStreamServices& services, const ChunkSink& sink,
               const AnswerLanes::Hold& hold)
      : m_services(services), m_sink(sink), m_hold(hold) {}

  bool reader_here() const { return m_reader_here; }
  ChatAnswer& answer() { return m_answer; }

  bool send(const std::string& line) {
    if (m_reader_here) m_reader_here = m_sink(line);
    return m_reader_here;
  }

  // Whether the vendor call should go on: someone reads, and no newer question stopped it. The
  // sink, given no bytes, only says whether the reader is still there.
  bool wanted() {
    if (m_hold.stop_asked()) return false;
    return send({});
  }

  // A piece counts as arrived once it was handed on; one the reader left before is not kept,
  // so a cancelled answer is stored as the reader last saw it.
  bool on_text(std::string_view text) {
    if (m_hold.stop_asked() || !send_pieces(m_think.feed(text))) return false;
    m_answer.content.append(text);
    send_html_if_due();
    return m_reader_here;
  }

  bool on_reasoning(std::string_view reasoning) {
    if (m_hold.stop_asked() || !send(data_line({{"reasoning", std::string(reasoning)}}))) {
      return false;
    }
    m_answer.reasoning.append(reasoning);
    return true;
  }

  // What the inline-reasoning reader still held once the vendor is done.
  bool flush() { return send_pieces(m_think.finish()); }

 private:
  bool send_pieces(const ThinkStream::Pieces& pieces) {
    if (!pieces.reasoning.empty() && !send(data_line({{"reasoning", pieces.reasoning}}))) {
      return false;
    }
    if (pieces.answer.empty()) return m_reader_here;
    if (!send(text_line(pieces.answer))) return false;
    m_shown.append(pieces.answer);
    m_html_due = true;
    return true;
  }

  // The page shows this HTML and the plain text after it, so pieces need not wait for it.
  void send_html_if_due() {
    const auto now = Clock::now();
    if (!m_html_due || now - m_html_sent < m_services.html_interval) return;
    m_html_sent = now;
    m_html_due = false;
    send(data_line({{"html", render_markdown(m_shown, m_services.chat.code_ids)}}));
  }

  const ChatStreamServices& m_services;
  const ChunkSink& m_sink;
  const AnswerLanes::Hold& m_hold;
  bool m_reader_here = true;
  ChatAnswer m_answer;
  ThinkStream m_think;
  std::string m_shown;  // the answer's text so far, without inline reasoning
  Clock::time_point m_html_sent{};
  bool m_html_due = false;  // pieces were sent since the last HTML
};

// Stores the answer unless a newer question went ahead of it, and frees the conversation.
std::optional<Reply> store_in_turn(const ChatStreamServices& services, const ChatTurn& turn,
                                   const ChatAnswer& answer, AnswerLanes::Hold& hold) {
  std::optional<Reply> stored;
  if (hold.claim_storing()) {
    stored = store_chat_answer(services.chat, turn, answer);
  } else {
    services.chat.log.warn("chat with model " + turn.label +
                           " given up: a newer question could wait no longer");
  }
  hold.release();
  return stored;
}

void stream_answer(const ChatStreamServices& services, const ChatTurn& turn,
                   AnswerLanes::Hold& hold, const ChunkSink& sink) {
  AnswerStream out(services, sink, hold);
  const auto outcome = services.stream(
      turn.model, turn.request, [&](std::string_view text) { return out.on_text(text); },
      [&](std::string_view reasoning) { return out.on_reasoning(reasoning); },
      [&] { return out.wanted(); });
  out.flush();
  ChatAnswer& answer = out.answer();

  const auto* end = std::get_if<StreamEnd>(&outcome);
  const bool stopped = hold.stop_asked();
  if (!out.reader_here() || stopped || (end && end->reader_gone)) {
    // What arrived is kept as what it is.
    services.chat.log.info("chat with model " + turn.label +
                           (stopped ? " stopped by a newer question" : " left by its reader"));
    std::optional<Reply> stored;
    if (worth_storing(answer)) {
      answer.cut_off = true;
      stored = store_in_turn(services, turn, answer, hold);
    }
    hold.release();
    if (stopped) {
      // A reader still here (another window) sees the answer end, and why.
      if (stored && stored->status == 200) out.send(data_line({{"reply", envelope_json(*stored)}}));
      out.send(error_line(kStoppedByNewerQuestion));
    }
    return;
  }

  if (const auto* error = std::get_if<VendorError>(&outcome)) {
    const Reply failure = chat_vendor_failure(services.chat, turn, *error);
    if (worth_storing(answer)) {
      answer.cut_off = true;
      const auto stored = store_in_turn(services, turn, answer, hold);
      if (stored && stored->status == 200) out.send(data_line({{"reply", envelope_json(*stored)}}));
    }
    hold.release();
    out.send(error_line(failure.message));
    return;
  }

  if (!worth_storing(answer)) {
    hold.release();
    // As the envelope form answers a reply without content.
    VendorError empty;
    empty.kind = VendorError::Kind::bad_reply;
    empty.detail = "回答为空（finish_reason: " + end->finish_reason + "）";
    out.send(error_line(chat_vendor_failure(services.chat, turn, empty).message));
    return;
  }
  const auto stored = store_in_turn(services, turn, answer, hold);
  if (!stored) {
    out.send(error_line(kStoppedByNewerQuestion));
    return;
  }
  if (stored->status != 200) {
    out.send(error_line(stored->message));
    return;
  }
  if (!out.send(data_line({{"reply", envelope_json(*stored)}}))) return;
  std::optional<LineUsage> usage;
  if (end->usage) usage = LineUsage{end->usage->prompt_tokens, end->usage->completion_tokens};
  out.send(finish_line(end->finish_reason, usage));
}

}  // namespace

ChatStreamFunction vendor_chat_streaming(VendorAccess access) {
  return [access](const ModelRoute& model, const std::vector<ChatMessage>& messages,
                  const TextPieceFunction& on_text, const TextPieceFunction& on_reasoning,
                  const std::function<bool()>& wanted) {
    // Pieces may come slowly, so no low-speed limit; a silence this long ends the answer.
    const VendorTimeouts timeouts{15000ms, 240000ms, LowSpeedLimit{0, 10000ms}, 90000ms};
    VendorEndpoint endpoint = model.endpoint;
    endpoint.private_network_allowed = access.private_network_allowed;
    return through_gate<StreamEnd>(access, [&] {
      return stream_chat(endpoint, model.vendor_model, messages, timeouts, on_text, on_reasoning,
                         wanted);
    });
  };
}

Reply answer_chat_stream(const ChatStreamServices& services, const Call& call) {
  // Held before the question is stored, so it comes after the answer running before it.
  std::shared_ptr<AnswerLanes::Hold> hold = services.lanes->hold(call);
  auto begun = begin_chat_turn(services.chat, call);
  if (auto* refused = std::get_if<Reply>(&begun)) return refuse(refused->message);
  return Reply::streamed(
      kLineStreamType, [services, hold, turn = std::get<ChatTurn>(std::move(begun))](
                           const ChunkSink& sink) { stream_answer(services, turn, *hold, sink); });
}

}  // namespace tessaro::service::ai
