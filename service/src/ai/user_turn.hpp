#pragma once

// The new user message of a chat request: what the vendor receives, what is stored as context
// and what the conversation view shows.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>
#include <vector>

namespace tessaro::service::ai {

struct AttachmentNote {
  enum class Kind { image, pdf } kind = Kind::image;
  std::string data_url;  // images only
  int pages = 0;         // PDFs only
};

struct UserTurn {
  std::string text;  // what the user typed, as plain text (the interface sends it escaped)
  // The content parts for the vendor and for later context: the text, images as they came,
  // each PDF replaced by a text part holding its text.
  nlohmann::json parts = nlohmann::json::array();
  std::vector<AttachmentNote> attachments;
  // Notes attached by id (parts of type "document"), each once, in the order given. Their text
  // is never part of the request: the service reads it from the user's own documents.
  std::vector<int64_t> document_ids;
};

// Reads the last "user" element of the request's `messages` (content as an array of parts or
// as a string). Returns a Chinese message naming the problem for bad input.
std::variant<UserTurn, std::string> read_user_turn(const nlohmann::json& messages);

// The user's bubble: the text escaped, line breaks as <br>, then the attachments (images as
// <img>, PDFs as a file chip).
std::string user_turn_html(const UserTurn& turn);

// The five entities the interface's escaping produces, turned back into characters.
std::string unescape_html(std::string_view text);

}  // namespace tessaro::service::ai
