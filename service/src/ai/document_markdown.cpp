/*
 * Renders the editor's stored block JSON as Markdown. Writer walks the top-level blocks and
 * dispatches each by type in block(). Each rendered block becomes a Piece, and finish() joins the
 * pieces with blank lines, except between consecutive list items. Inline content goes through
 * inline_markdown, inline_element and leaf_markdown, which apply marks, links, mentions and math.
 * Code and captions use inline_text, which keeps characters unchanged. Containers holding blocks
 * (quotes, list items, table cells) are rendered by a fresh Writer and flattened. m_numbers
 * carries flat-list numbering between items and is cleared by any other block.
 */
#include "ai/document_markdown.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "conversations/client_message_html.hpp"

namespace tessaro::service::ai {
namespace {

using nlohmann::json;

// Element types that sit inside a line of text rather than being blocks of their own.
const std::set<std::string> kInlineTypes = {
    "a", "date", "mention", "mention_input", "slash_input", "emoji_input", "inline_equation"};
const std::set<std::string> kOrderedStyles = {"decimal", "lower-alpha", "upper-alpha",
                                              "lower-roman", "upper-roman"};

// Gives "" when the node is not an object or the field is missing or not a string, so callers
// never check types.
std::string text_field(const json& node, const char* name) {
  if (!node.is_object()) return {};
  const auto found = node.find(name);
  return found != node.end() && found->is_string() ? found->get<std::string>() : std::string();
}

bool is_element(const json& node) {
  return node.is_object() && node.contains("type") && node["type"].is_string();
}

// Returns a static empty array when there are no children, so callers can always iterate, and the
// reference stays valid.
const json& children_of(const json& node) {
  static const json kNone = json::array();
  if (!node.is_object()) return kNone;
  const auto found = node.find("children");
  return found != node.end() && found->is_array() ? *found : kNone;
}

// A text leaf has no string "type", so it is never a block.
bool is_block(const json& node) {
  return is_element(node) && kInlineTypes.count(node["type"].get<std::string>()) == 0;
}

bool has_block_children(const json& node) {
  const json& children = children_of(node);
  return std::any_of(children.begin(), children.end(), is_block);
}

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The longest run of `c` in `text`, so a fence or a code span can be made longer than it.
size_t longest_run(const std::string& text, char c) {
  // For example, "a``b```" gives 3.
  size_t longest = 0;
  size_t run = 0;
  for (char ch : text) {
    run = ch == c ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

// Declared ahead of its definition because inline_element and inline_markdown call each other.
std::string inline_markdown(const json& children);

// A text leaf with its marks. Markdown wants the markers against the text, so surrounding
// spaces stay outside them.
std::string leaf_markdown(const json& leaf) {
  const std::string text = text_field(leaf, "text");
  const std::string core = trimmed(text);
  // A leaf of only white space comes back unchanged, with no markers.
  if (core.empty()) return text;
  // The first occurrence of `core` starts at the first non-space character. For example, "  hi "
  // in bold becomes "  **hi** ".
  const size_t lead = text.find(core);
  const std::string before = text.substr(0, lead);
  const std::string after = text.substr(lead + core.size());
  const auto on = [&](const char* mark) {
    const auto found = leaf.find(mark);
    return found != leaf.end() && found->is_boolean() && found->get<bool>();
  };
  std::string out = core;
  if (on("code")) {
    // Backtick count is one more than the longest run inside. A space of padding is added when the
    // text starts or ends with a backtick. For example, "a`b" becomes "``a`b``" and "`x" becomes
    // "`` `x ``".
    const std::string ticks(longest_run(core, '`') + 1, '`');
    const char* pad = core.front() == '`' || core.back() == '`' ? " " : "";
    out = ticks + pad + core + pad + ticks;
  } else {
    // Code excludes the other marks. Otherwise strikethrough is innermost and bold outermost: all
    // three give "***~~x~~***".
    if (on("strikethrough")) out = "~~" + out + "~~";
    if (on("italic")) out = "*" + out + "*";
    if (on("bold")) out = "**" + out + "**";
  }
  return before + out + after;
}

std::string inline_element(const json& node) {
  const std::string type = node["type"].get<std::string>();
  if (type == "inline_equation") return "$" + text_field(node, "texExpression") + "$";
  if (type == "a") {
    const std::string label = inline_markdown(children_of(node));
    const std::string url = text_field(node, "url");
    // A link without a url gives only its label.
    return url.empty() ? label : "[" + label + "](" + url + ")";
  }
  if (type == "mention") {
    const std::string value = text_field(node, "value");
    // A mention without a value, and a date without a date, fall through to their children's text,
    // as do the other inline types.
    if (!value.empty()) return "@" + value;
  }
  if (type == "date") {
    const std::string date = text_field(node, "date");
    if (!date.empty()) return date;
  }
  return inline_markdown(children_of(node));
}

// A line's content. A block found where text belongs (a malformed paragraph) gives its text.
std::string inline_markdown(const json& children) {
  std::string out;
  for (const json& child : children) {
    if (is_element(child)) {
      out += inline_element(child);
    } else if (child.is_object() && child.contains("text")) {
      out += leaf_markdown(child);
    }
  }
  return out;
}

// One rendered block; list items sit on consecutive lines, everything else between blank lines.
struct Piece {
  // The block's Markdown, without a trailing line break.
  std::string text;
  // Only list items set this. It selects a single line break between two list items.
  bool list_item = false;
};

class Writer {
 public:
  void blocks(const json& nodes) {
    for (const json& node : nodes) {
      // Bare text leaves at block level are skipped.
      if (is_element(node)) block(node);
    }
  }

  std::string finish() const {
    std::string out;
    for (size_t i = 0; i < m_pieces.size(); ++i) {
      if (i > 0) out += m_pieces[i].list_item && m_pieces[i - 1].list_item ? "\n" : "\n\n";
      out += m_pieces[i].text;
    }
    // Any non-empty output ends in exactly one line break.
    if (!out.empty()) out += "\n";
    return out;
  }

 private:
  void add(std::string text) {
    // Any non-list block ends the numbering of flat lists before it.
    m_numbers.clear();
    // A block that renders to white space only is dropped.
    if (!trimmed(text).empty()) m_pieces.push_back({std::move(text), false});
  }

  // An item of the editor's flat lists: a paragraph with a list style and an indent level.
  void list_item(const json& node, const std::string& style, const std::string& text) {
    // A missing or non-integer indent counts as 1, and the indent is clamped to 1 through 12.
    // Indent 3 gives 8 spaces before the marker.
    int indent = 1;
    if (node.contains("indent") && node["indent"].is_number_integer()) {
      indent = std::max(1, node["indent"].get<int>());
    }
    indent = std::min(indent, 12);
    // Numbering restarts below a shallower item and after anything that is not a list item.
    for (auto it = m_numbers.upper_bound(indent); it != m_numbers.end();) it = m_numbers.erase(it);
    std::string marker;
    if (style == "todo") {
      const bool checked =
          node.contains("checked") && node["checked"].is_boolean() && node["checked"].get<bool>();
      marker = checked ? "- [x] " : "- [ ] ";
      m_numbers.erase(indent);
    } else if (kOrderedStyles.count(style) > 0) {
      // Continues from the last number at this indent. Items at indents 1, 1, 2 and 1 get 1, 2, 1
      // and then 3, because the deeper counter was erased above. A listStart overrides the count.
      int number = m_numbers.count(indent) > 0 ? m_numbers[indent] + 1 : 1;
      if (node.contains("listStart") && node["listStart"].is_number_integer()) {
        number = node["listStart"].get<int>();
      }
      m_numbers[indent] = number;
      marker = std::to_string(number) + ". ";
    } else {
      marker = "- ";
      m_numbers.erase(indent);
    }
    m_pieces.push_back(
        {std::string(static_cast<size_t>(indent - 1) * 4, ' ') + marker + text, true});
  }

  void text_block(const json& node, const std::string& prefix) {
    const std::string text = inline_markdown(children_of(node));
    const std::string style = text_field(node, "listStyleType");
    // A paragraph with a list style becomes a list item even when its text is empty.
    if (!style.empty()) return list_item(node, style, trimmed(text));
    if (!trimmed(text).empty()) add(prefix + text);
  }

  // HTML-style ul/ol lists with their li children. A nested list is rendered at depth + 1, and
  // each non-list block in an item gets its own marker line. A child that is not an li is taken as
  // an item's only part.
  void classic_list(const json& node, int depth) {
    const bool ordered = node["type"] == "ol";
    int number = 0;
    for (const json& item : children_of(node)) {
      if (!is_element(item)) continue;
      const json parts = item["type"] == "li" ? children_of(item) : json::array({item});
      for (const json& part : parts) {
        if (!is_element(part)) continue;
        if (part["type"] == "ul" || part["type"] == "ol") {
          classic_list(part, depth + 1);
          continue;
        }
        const std::string marker = ordered ? std::to_string(++number) + ". " : "- ";
        m_pieces.push_back(
            {std::string(static_cast<size_t>(depth) * 4, ' ') + marker + trimmed(plain_of(part)),
             true});
      }
    }
    // Stops a flat numbered list that follows from continuing a count from before this list.
    m_numbers.clear();
  }

  static std::string plain_of(const json& node) {
    // Blocks inside are rendered by a fresh Writer, and the line breaks are turned into spaces so
    // the item stays on one line.
    if (!has_block_children(node)) return inline_markdown(children_of(node));
    Writer inner;
    inner.blocks(children_of(node));
    std::string text = trimmed(inner.finish());
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
  }

  void code_block(const json& node) {
    std::string code;
    bool first = true;
    for (const json& line : children_of(node)) {
      if (!first) code += "\n";
      first = false;
      // Each line element gives one line of code; a bare leaf gives its text.
      code += is_element(line) ? inline_text(children_of(line)) : text_field(line, "text");
    }
    std::string lang = text_field(node, "lang");
    if (lang == "text" || lang == "plaintext") lang.clear();
    // The fence is at least three backticks and longer than any run in the code, so the code
    // cannot close it. "text" and "plaintext" are dropped as languages.
    const std::string fence(std::max<size_t>(3, longest_run(code, '`') + 1), '`');
    m_numbers.clear();
    // Pushed directly rather than through add(), so an empty code block is still kept.
    m_pieces.push_back({fence + lang + "\n" + code + "\n" + fence, false});
  }

  // Code keeps its characters exactly: no marks.
  static std::string inline_text(const json& children) {
    std::string out;
    for (const json& child : children) {
      out += is_element(child) ? inline_text(children_of(child)) : text_field(child, "text");
    }
    return out;
  }

  static std::string cell_text(const json& cell) {
    std::string text;
    if (has_block_children(cell)) {
      for (const json& block : children_of(cell)) {
        if (!is_element(block)) continue;
        const std::string part = trimmed(plain_of(block));
        if (part.empty()) continue;
        if (!text.empty()) text += " ";
        text += part;
      }
    } else {
      text = trimmed(inline_markdown(children_of(cell)));
    }
    std::string out;
    for (char c : text) {
      // A pipe is escaped and a line break becomes a space, so a cell cannot split its row.
      if (c == '|') {
        out += "\\|";
      } else {
        out += c == '\n' ? ' ' : c;
      }
    }
    return out;
  }

  void table(const json& node) {
    std::vector<std::vector<std::string>> rows;
    size_t columns = 0;
    for (const json& row : children_of(node)) {
      if (!is_element(row)) continue;
      std::vector<std::string> cells;
      for (const json& cell : children_of(row)) {
        if (is_element(cell)) cells.push_back(cell_text(cell));
      }
      // The column count is that of the widest row. Shorter rows are padded with empty cells, and
      // the first row serves as the header.
      columns = std::max(columns, cells.size());
      rows.push_back(std::move(cells));
    }
    // A table with no rows or no cells gives nothing.
    if (rows.empty() || columns == 0) return;
    const auto line = [&](const std::vector<std::string>& cells) {
      std::string out = "|";
      for (size_t i = 0; i < columns; ++i) out += " " + (i < cells.size() ? cells[i] : "") + " |";
      return out;
    };
    std::string text = line(rows[0]) + "\n|";
    for (size_t i = 0; i < columns; ++i) text += " --- |";
    for (size_t i = 1; i < rows.size(); ++i) text += "\n" + line(rows[i]);
    add(text);
  }

  void quote(const json& node) {
    std::string inner = has_block_children(node) ? [&] {
      Writer writer;
      writer.blocks(children_of(node));
      return trimmed(writer.finish());
    }()
                                                 : trimmed(inline_markdown(children_of(node)));
    if (inner.empty()) return;
    std::string text = "> ";
    for (char c : inner) {
      text += c;
      // Every line of the inner text is prefixed, blank lines included, so the quotation stays one
      // block.
      if (c == '\n') text += "> ";
    }
    add(text);
  }

  void block(const json& node) {
    const std::string type = node["type"].get<std::string>();
    if (type == "p") return text_block(node, "");
    // h1 through h6 become one to six "#" signs before the text.
    if (type.size() == 2 && type[0] == 'h' && type[1] >= '1' && type[1] <= '6') {
      return text_block(node, std::string(static_cast<size_t>(type[1] - '0'), '#') + " ");
    }
    if (type == "blockquote") return quote(node);
    if (type == "code_block") return code_block(node);
    if (type == "table") return table(node);
    if (type == "hr") return add("---");
    if (type == "equation") {
      const std::string tex = trimmed(text_field(node, "texExpression"));
      if (!tex.empty()) add("$$\n" + tex + "\n$$");
      return;
    }
    if (type == "img" || type == "media_embed") {
      const std::string url = text_field(node, "url");
      // An image or embed without a url is dropped. Without a caption, a fixed label for its type
      // is used.
      if (url.empty()) return;
      std::string caption;
      if (node.contains("caption") && node["caption"].is_array()) {
        caption = trimmed(inline_text(node["caption"]));
      }
      if (caption.empty()) caption = type == "img" ? "图片" : "视频";
      return add("[" + caption + "](" + url + ")");
    }
    if (type == "ul" || type == "ol") return classic_list(node, 0);
    if (type == "action_item") {
      json item = node;
      item["listStyleType"] = "todo";
      return text_block(item, "");
    }
    if (type == "code_line") return add(inline_text(children_of(node)));
    // Columns, toggles, callouts and anything else: their blocks, or what they say.
    if (has_block_children(node)) return blocks(children_of(node));
    // A node with only inline content becomes a paragraph, or a list item if it has a list style.
    text_block(node, "");
  }

  std::vector<Piece> m_pieces;
  // Keyed by indent level, 1 to 12.
  std::map<int, int> m_numbers;  // the last number given at each indent of a numbered list
};

}  // namespace

std::string document_markdown(const json& content) {
  // Content kept as a string is HTML. Only its text is extracted, ending in one line break when
  // non-empty, like finish().
  if (content.is_string()) {
    // Saved before documents were kept as blocks: only their text is trusted.
    std::string text = conversations::html_message_text(content.get_ref<const std::string&>());
    return text.empty() ? text : text + "\n";
  }
  // Anything that is neither a string nor an array of blocks gives "".
  if (!content.is_array()) return {};
  Writer writer;
  writer.blocks(content);
  return writer.finish();
}

}  // namespace tessaro::service::ai
