#pragma once

// The chat call with `stream` true: the same turn as the envelope form (the same stored user
// message, answer and HTML), but the answer leaves as the vendor writes it, as a line stream:
//   0:"…"                    a piece of the answer's text (Markdown, inline reasoning left out)
//   2:[{"reasoning":"…"}]    a piece of the model's reasoning
//   2:[{"html":"…"}]         the HTML of the answer so far, at most every `html_interval`
//   2:[{"reply":{…}}]        the envelope the envelope form would have answered
//   d:{"finishReason":"…"}   the end of a complete answer
//   3:"…"                    a failure, in the envelope form's words
// An answer cut off by a broken vendor stream is stored as cut off and sent as a reply before
// the failure; one whose reader left is stored the same way and the vendor call stops, noticed
// within about a second even while the vendor is silent. A newer question on the conversation
// stops the answer running there and is stored after it (see AnswerLanes).

#include <chrono>
#include <functional>
#include <memory>
#include <string_view>
#include <variant>
#include <vector>

#include "ai/answer_lanes.hpp"
#include "ai/chat_call.hpp"
#include "ai/openai_client.hpp"
#include "ai/vendor_access.hpp"

namespace tessaro::service::ai {

using TextPieceFunction = std::function<bool(std::string_view piece)>;

// `wanted` is asked while the vendor call runs, also while the vendor is silent; false stops it.
using ChatStreamFunction = std::function<std::variant<StreamEnd, VendorError>(
    const ModelRoute& model, const std::vector<ChatMessage>& messages,
    const TextPieceFunction& on_text, const TextPieceFunction& on_reasoning,
    const std::function<bool()>& wanted)>;

// The streamed vendor call with a streamed answer's time-outs, through the access's gate.
ChatStreamFunction vendor_chat_streaming(VendorAccess access);

struct ChatStreamServices {
  ChatServices chat;  // storing, rendering, titles
  ChatStreamFunction stream;
  std::shared_ptr<AnswerLanes> lanes;  // shared by every call of the service
  std::chrono::milliseconds html_interval{100};
};

// Always a line stream once signed in: a request it cannot serve gets a stream of one `3:`.
Reply answer_chat_stream(const ChatStreamServices& services, const Call& call);

}  // namespace tessaro::service::ai
