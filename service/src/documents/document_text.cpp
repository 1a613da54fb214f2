/*
 * Turns a document's stored content into plain searchable text. JSON content is walked by
 * append_block, which recurses through element nodes until it reaches one with a text leaf among
 * its children, starts a new line and appends that block's whole inline run through append_inline.
 * String content goes to html_fragment_text instead, which drops tags, breaks lines at block tags
 * and reads a fixed set of entities. document_text_of parses with a callback that discards every
 * object member except text and children, then hands the result to document_text.
 */
#include "documents/document_text.hpp"

#include <array>
#include <string_view>
#include <utility>

namespace tessaro::service::documents {
namespace {

using nlohmann::json;

// One leaf among the direct children is enough, so a paragraph mixing leaves and links is read
// inline as a whole.
bool has_text_leaf(const json& children) {
  for (const json& child : children) {
    if (child.is_object() && child.contains("text") && !child.contains("children")) return true;
  }
  return false;
}

// Text of an inline run: leaves and inline elements (links, mentions) joined as written.
void append_inline(const json& node, std::string& out) {
  // Non-string text is ignored; a node holding both text and children gives its text before its
  // children's.
  if (!node.is_object()) return;
  const auto text = node.find("text");
  if (text != node.end() && text->is_string()) out += text->get_ref<const std::string&>();
  const auto children = node.find("children");
  if (children != node.end() && children->is_array()) {
    for (const json& child : *children) append_inline(child, out);
  }
}

void append_block(const json& node, std::string& out) {
  if (!node.is_object()) return;
  const auto children = node.find("children");
  // A node without a children array adds its text with no line break before it.
  if (children == node.end() || !children->is_array()) {
    append_inline(node, out);
    return;
  }
  if (has_text_leaf(*children)) {
    // The break goes in only after earlier output that does not already end a line, so blocks "ab"
    // and "cd" give "ab\ncd" with no leading newline.
    if (!out.empty() && out.back() != '\n') out += '\n';
    for (const json& child : *children) append_inline(child, out);
    return;
  }
  // Wrappers whose children are all elements add no text of their own.
  for (const json& child : *children) append_block(child, out);
}

// Entities are tried in this order and the first match wins; any other '&' is copied as is.
// Decoding is one pass, so "&amp;lt;" yields "&lt;".
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kEntities = {{
    {"&amp;", "&"},
    {"&lt;", "<"},
    {"&gt;", ">"},
    {"&quot;", "\""},
    {"&#39;", "'"},
    {"&nbsp;", " "},
}};

// Gets the text between '<' and '>'; the name ends at whitespace, a slash or '>', so "Br/" becomes
// "br" after ASCII lowercasing.
bool is_block_tag(std::string_view tag) {
  // The tag's name, without the slash of an end tag.
  if (!tag.empty() && tag.front() == '/') tag.remove_prefix(1);
  const size_t end = tag.find_first_of(" \t\r\n/>");
  std::string name(tag.substr(0, end));
  for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  for (std::string_view block : {"p", "div", "br", "li", "tr", "h1", "h2", "h3", "h4", "h5", "h6",
                                 "pre", "blockquote", "td", "th", "hr"}) {
    if (name == block) return true;
  }
  return false;
}

}  // namespace

std::string html_fragment_text(const std::string& html) {
  std::string out;
  out.reserve(html.size());
  for (size_t at = 0; at < html.size();) {
    if (html[at] == '<') {
      const size_t close = html.find('>', at);
      if (close == std::string::npos) break;  // an unclosed tag: nothing after it is text
      // Opening and closing block tags both count, so "<p>a</p><p>b</p>" gives "a\nb\n": the
      // second "<p>" sees a newline already there.
      if (is_block_tag(std::string_view(html).substr(at + 1, close - at - 1)) && !out.empty() &&
          out.back() != '\n') {
        out += '\n';
      }
      at = close + 1;
      continue;
    }
    if (html[at] == '&') {
      bool read = false;
      for (const auto& [entity, text] : kEntities) {
        if (html.compare(at, entity.size(), entity) == 0) {
          out += text;
          at += entity.size();
          read = true;
          break;
        }
      }
      if (read) continue;
    }
    // Any other byte, including a stray '>', is copied unchanged.
    out += html[at++];
  }
  return out;
}

std::string document_text_of(std::string_view json_text) {
  // Objects keep only their text and children; other members (ids, marks, image data) are
  // dropped as soon as they are read.
  const json::parser_callback_t text_members = [](int, json::parse_event_t event, json& parsed) {
    // Returning false for a key event drops that key together with its value, so large sibling
    // members are never stored.
    if (event != json::parse_event_t::key) return true;
    const auto& key = parsed.get_ref<const std::string&>();
    return key == "text" || key == "children";
  };
  return document_text(json::parse(json_text, text_members));
}

std::string document_text(const json& content) {
  // Other kinds of JSON value (number, boolean, null) give an empty string.
  if (content.is_string()) return html_fragment_text(content.get_ref<const std::string&>());
  std::string out;
  if (content.is_array()) {
    for (const json& block : content) append_block(block, out);
  } else if (content.is_object()) {
    append_block(content, out);
  }
  return out;
}

}  // namespace tessaro::service::documents
