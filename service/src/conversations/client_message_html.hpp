#pragma once

// A message record that a client stores with a new conversation (add_chat) brings its own
// `message_html`, and the page shows that member as HTML. The service never passes a client's
// markup on: it takes the text out of it and renders that text itself, the way it renders a
// message the user typed.

#include <string>
#include <string_view>

namespace tessaro::service::conversations {

// The text of an HTML fragment: tags dropped (script and style with their content), character
// references decoded, line breaks where <br> or a block ends; trimmed.
std::string html_message_text(std::string_view html);

// Text as the conversation view shows a typed message: escaped, line breaks as <br>.
std::string text_message_html(std::string_view text);

}  // namespace tessaro::service::conversations
