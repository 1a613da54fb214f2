#pragma once

// Notes attached to a chat message: read from the asking user's documents only, rendered to
// Markdown, shared out within the budget for attached documents, and handed to the model as one
// text part ahead of the question. The message itself keeps only which documents they were.

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>
#include <vector>

namespace tessaro::service::documents {
class DocumentStore;
}

namespace tessaro::service::ai {

// At most this many documents go with one message.
inline constexpr size_t kMaxAttachedDocuments = 20;

struct AttachedDocument {
  int64_t id = 0;
  std::string name;
  std::string markdown;
};

// The user's documents of `ids`, in that order. A document that is absent, deleted or another
// user's gives the Chinese message to refuse the request with; all look the same, so a refusal
// says nothing about other users' documents.
std::variant<std::vector<AttachedDocument>, std::string> read_attached_documents(
    documents::DocumentStore& store, int64_t user, const std::vector<int64_t>& ids);

// The text part for the model: each document under its name, within `budget_chars` characters
// of Markdown in all. A document longer than its share is cut, with a notice saying so in the
// text the model reads.
std::string document_context_text(const std::vector<AttachedDocument>& documents,
                                  size_t budget_chars);

// How a stored message remembers an attached document: a content part of type "document" with
// its id and name. Context sent to a model later leaves these parts out.
nlohmann::json attached_document_part(const AttachedDocument& document);

}  // namespace tessaro::service::ai
