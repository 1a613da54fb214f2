#pragma once

// OpenAI-compatible calls: chat completions and embeddings.

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ai/vendor.hpp"
#include "ai/vendor_stream.hpp"

namespace tessaro::service::ai {

struct ChatMessage {
  std::string role;        // "system", "user" or "assistant"
  nlohmann::json content;  // a string, or an array of content parts
};

struct Completion {
  std::string content;    // the message content as the vendor sent it
  std::string reasoning;  // `reasoning_content` (or `reasoning`); empty when absent
};

// The message content in the form the vendor accepts: parts as they are, or (for vendors that
// only take strings) the text parts joined, with a note where images had to be left out.
nlohmann::json content_for(const VendorEndpoint& endpoint, const nlohmann::json& content);

struct CompletionOptions {
  bool stream = false;
  std::optional<int> max_tokens;  // the vendor's own limit when absent
};

// The request body for `model` (the vendor's model name).
nlohmann::json completion_request(const VendorEndpoint& endpoint, const std::string& model,
                                  const std::vector<ChatMessage>& messages,
                                  const CompletionOptions& options = {});

// The answer in a completion reply, or a bad_reply error.
std::variant<Completion, VendorError> read_completion(const std::string& body);

// The vendor's message in a reply's `error` member (`{"error":{"message":…}}` or
// `{"error":"…"}`), if it has one.
std::optional<std::string> error_message(const nlohmann::json& reply);

std::variant<Completion, VendorError> complete_chat(const VendorEndpoint& endpoint,
                                                    const std::string& model,
                                                    const std::vector<ChatMessage>& messages,
                                                    const VendorTimeouts& timeouts,
                                                    std::optional<int> max_tokens = std::nullopt);

struct StreamEnd {
  bool reader_gone = false;  // on_text said to stop; nothing else is set
  std::string finish_reason;
  std::optional<StreamUsage> usage;
};

// The answer asked with `stream` true, each piece of text handed to `on_text` as soon as the
// vendor sent it; on_text returns false to stop (the reader has gone). A failure after some
// text was handed over (a cut connection, a malformed event, the idle time-out, a stream that
// ends without finishing) is still a failure. Pieces of the model's reasoning go to
// `on_reasoning` the same way when it is set (and are dropped otherwise). `reader_here`, when
// set, is asked several times a second while the answer runs, also while the vendor is silent;
// false stops the call as on_text's false does.
std::variant<StreamEnd, VendorError> stream_chat(
    const VendorEndpoint& endpoint, const std::string& model,
    const std::vector<ChatMessage>& messages, const VendorTimeouts& timeouts,
    const std::function<bool(std::string_view text)>& on_text,
    const std::function<bool(std::string_view reasoning)>& on_reasoning = {},
    const std::function<bool()>& reader_here = {});

using Embedding = std::vector<float>;

// One vector per input text, in input order.
std::variant<std::vector<Embedding>, VendorError> embed_texts(const VendorEndpoint& endpoint,
                                                              const std::string& model,
                                                              const std::vector<std::string>& texts,
                                                              const VendorTimeouts& timeouts);

}  // namespace tessaro::service::ai
