#pragma once

// A note document as Markdown, for a model to read: the editor's stored JSON blocks (or the
// HTML that documents saved before the block form hold) turned into headings, lists, code
// blocks with their language, tables, quotations and math as the TeX it was written as.

#include <nlohmann/json.hpp>
#include <string>

namespace tessaro::service::ai {

// The Markdown of a document's stored content. Blocks the writer does not know come out as
// their text; anything that is neither blocks nor HTML text gives "".
std::string document_markdown(const nlohmann::json& content);

}  // namespace tessaro::service::ai
