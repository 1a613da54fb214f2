#pragma once

// OpenAI-compatible calls: chat completions and embeddings.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ai/vendor.hpp"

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

// The request body for `model` (the vendor's model name) with `stream` false.
nlohmann::json completion_request(const VendorEndpoint& endpoint, const std::string& model,
                                  const std::vector<ChatMessage>& messages);

// The answer in a completion reply, or a bad_reply error.
std::variant<Completion, VendorError> read_completion(const std::string& body);

std::variant<Completion, VendorError> complete_chat(const VendorEndpoint& endpoint,
                                                    const std::string& model,
                                                    const std::vector<ChatMessage>& messages,
                                                    const VendorTimeouts& timeouts);

using Embedding = std::vector<float>;

// One vector per input text, in input order.
std::variant<std::vector<Embedding>, VendorError> embed_texts(const VendorEndpoint& endpoint,
                                                              const std::string& model,
                                                              const std::vector<std::string>& texts,
                                                              const VendorTimeouts& timeouts);

}  // namespace tessaro::service::ai
