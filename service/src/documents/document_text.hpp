#pragma once

// The searchable text of a document's stored content.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace tessaro::service::documents {

// The editor's content is an array of blocks: elements with `children`, and text leaves with
// `text`. A block's leaves run together (marks split words into several leaves); blocks are
// separated by a line break. Other members (image addresses, ids, marks) are not text. Content
// stored as a string is an HTML fragment: its tags are dropped and its entities read.
std::string document_text(const nlohmann::json& content);

// The same for content as stored (JSON text). Only the members that hold text are built while
// it is read, not the megabytes of images beside them. Throws nlohmann::json::exception when the
// text is not JSON.
std::string document_text_of(std::string_view json_text);

// The text of an HTML fragment: tags dropped, a line break where a block ends, the common
// entities read.
std::string html_fragment_text(const std::string& html);

}  // namespace tessaro::service::documents
