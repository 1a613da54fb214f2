#pragma once

// The document editor's assistant (`/api/vip/ai/chats` without a conversation): the request's
// conversation and system text sent to the user's model with streaming on, each piece of the
// answer passed on as a `0:` line the moment the vendor sends it, then a `d:` line; any failure
// ends the stream with a `3:` line in Chinese. Nothing is stored.

#include <functional>
#include <string_view>
#include <variant>
#include <vector>

#include "ai/model_directory.hpp"
#include "ai/openai_client.hpp"
#include "ai/vendor_access.hpp"
#include "core/call.hpp"
#include "core/log.hpp"
#include "core/reply.hpp"

namespace tessaro::service::ai {

using StreamFunction = std::function<std::variant<StreamEnd, VendorError>(
    const ModelRoute& model, const std::vector<ChatMessage>& messages,
    const std::function<bool(std::string_view text)>& on_text)>;

// The streamed vendor call with the assistant's time-outs, through the access's gate.
StreamFunction vendor_streaming(VendorAccess access);

struct AssistantServices {
  ModelDirectory& models;
  StreamFunction stream;
  Logger& log;
};

// Always a line stream: a request it cannot serve gets a stream of one `3:` line. The
// request's `apiKey` is never used: keys come from the user's providers.
Reply answer_assistant(const AssistantServices& services, const Call& call);

// A vendor failure as the assistant shows it. Failures about the key (or about a missing
// model or provider, which the user fixes in the same place) contain "API key", which is how
// the interface tells them apart.
std::string assistant_failure(const VendorError& error);
std::string assistant_failure(ModelProblem problem);

}  // namespace tessaro::service::ai
