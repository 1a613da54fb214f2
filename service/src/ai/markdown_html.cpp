/*
 * Turns a Markdown answer into the view's HTML in a fixed order. protect_math swaps TeX for
 * placeholders, a cmark-gfm parser with four extensions builds the tree, and rewrite() restores
 * the math and replaces raw HTML and code blocks. The rendered HTML then loses the line breaks
 * that follow block tags. The spans from protect_math are the ones rewrite passes to every
 * restore_math call.
 */
#include "ai/markdown_html.hpp"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <cctype>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <vector>

#include "ai/code_block_html.hpp"
#include "ai/math_spans.hpp"
#include "core/crypto.hpp"

namespace tessaro::service::ai {
namespace {

// These deleters let unique_ptr free the parser, the tree and the iterator on every way out,
// including an exception from attach().
struct ParserFree {
  void operator()(cmark_parser* parser) const { cmark_parser_free(parser); }
};
struct NodeFree {
  void operator()(cmark_node* node) const { cmark_node_free(node); }
};
struct IterFree {
  void operator()(cmark_iter* iter) const { cmark_iter_free(iter); }
};

// `~~` only: a single tilde is a range in Chinese text ("3~5天").
constexpr int kOptions = CMARK_OPT_DEFAULT | CMARK_OPT_STRIKETHROUGH_DOUBLE_TILDE;

void ensure_extensions() {
  static std::once_flag once;
  // Registration is process-wide; call_once keeps concurrent first renders from doing it twice.
  std::call_once(once, [] { cmark_gfm_core_extensions_ensure_registered(); });
}

void attach(cmark_parser* parser, const char* name) {
  cmark_syntax_extension* extension = cmark_find_syntax_extension(name);
  // A missing extension aborts the render with this exception instead of quietly dropping tables
  // or task lists.
  if (extension == nullptr) throw std::runtime_error(std::string("cmark-gfm lacks ") + name);
  cmark_parser_attach_syntax_extension(parser, extension);
}

// cmark returns null for absent values, such as a link without a title, and building a std::string
// from null is undefined.
std::string text_of(const char* value) {
  return value == nullptr ? std::string() : value;
}

void restore_literal(cmark_node* node, const std::vector<std::string>& spans) {
  const char* literal = cmark_node_get_literal(node);
  if (literal == nullptr) return;
  const std::string restored = restore_math(literal, spans);
  if (restored != literal) cmark_node_set_literal(node, restored.c_str());
}

void restore_link(cmark_node* node, const std::vector<std::string>& spans) {
  const std::string url = text_of(cmark_node_get_url(node));
  const std::string title = text_of(cmark_node_get_title(node));
  cmark_node_set_url(node, restore_math(url, spans).c_str());
  cmark_node_set_title(node, restore_math(title, spans).c_str());
}

// Replaces `old_node` with `new_node` and frees the old one.
void swap_node(cmark_node* old_node, cmark_node* new_node) {
  cmark_node_replace(old_node, new_node);
  // cmark_node_replace only unlinks the old node, so it is freed here.
  cmark_node_free(old_node);
}

cmark_node* text_node(const std::string& literal) {
  cmark_node* text = cmark_node_new(CMARK_NODE_TEXT);
  cmark_node_set_literal(text, literal.c_str());
  return text;
}

// Walks the parsed tree once: math back into literals, raw HTML turned into text, code blocks
// into their final form. Nodes are collected first because the tree changes under the walk.
void rewrite(cmark_node* document, const std::vector<std::string>& spans,
             const CodeIdSource& next_code_id) {
  std::vector<cmark_node*> nodes;
  {
    std::unique_ptr<cmark_iter, IterFree> iter(cmark_iter_new(document));
    cmark_event_type event;
    while ((event = cmark_iter_next(iter.get())) != CMARK_EVENT_DONE) {
      // Only ENTER events are kept, so each node is listed once.
      if (event == CMARK_EVENT_ENTER) nodes.push_back(cmark_iter_get_node(iter.get()));
    }
  }
  for (cmark_node* node : nodes) {
    switch (cmark_node_get_type(node)) {
      case CMARK_NODE_TEXT:
      case CMARK_NODE_CODE:
        restore_literal(node, spans);
        break;
      case CMARK_NODE_LINK:
      case CMARK_NODE_IMAGE:
        restore_link(node, spans);
        break;
      case CMARK_NODE_HTML_INLINE:
        // A text node is escaped when rendered, so `<b>` reaches the page as visible characters.
        swap_node(node, text_node(restore_math(text_of(cmark_node_get_literal(node)), spans)));
        break;
      case CMARK_NODE_HTML_BLOCK: {
        std::string literal = restore_math(text_of(cmark_node_get_literal(node)), spans);
        while (!literal.empty() && literal.back() == '\n') literal.pop_back();
        // A text node is inline and cannot stand where a block was, so it goes inside a paragraph.
        cmark_node* paragraph = cmark_node_new(CMARK_NODE_PARAGRAPH);
        cmark_node_append_child(paragraph, text_node(literal));
        swap_node(node, paragraph);
        break;
      }
      case CMARK_NODE_CODE_BLOCK: {
        std::string code = restore_math(text_of(cmark_node_get_literal(node)), spans);
        // Only the final line feed the parser leaves is removed; any deliberate blank lines at the
        // end stay.
        if (!code.empty() && code.back() == '\n') code.pop_back();
        const std::string info = text_of(cmark_node_get_fence_info(node));
        // A custom block is written out as given, so the form survives the safe renderer.
        cmark_node* block = cmark_node_new(CMARK_NODE_CUSTOM_BLOCK);
        // next_code_id is called once per code block, in document order.
        cmark_node_set_on_enter(block, code_block_html(info, code, next_code_id()).c_str());
        cmark_node_set_on_exit(block, "");
        swap_node(node, block);
        break;
      }
      default:
        break;
    }
  }
}

// The renderer ends block elements with a line break; the view preserves white space, so
// those breaks would show as blank lines. Line breaks inside text and code are untouched (code
// holds no literal '<' or '>', being escaped).
std::string drop_block_breaks(const std::string& html) {
  // std::less<> lets the lookup take the string_view below without building a string.
  static const std::set<std::string, std::less<>> block_tags = {
      "p",  "h1",    "h2",    "h3",    "h4", "h5", "h6", "ul",  "ol",  "li",        "br",
      "hr", "table", "thead", "tbody", "tr", "th", "td", "div", "pre", "blockquote"};
  std::string out;
  out.reserve(html.size());
  size_t at = 0;
  while (at < html.size()) {
    const size_t open = html.find('<', at);
    if (open == std::string::npos) break;
    const size_t close = html.find('>', open);
    if (close == std::string::npos) break;
    out.append(html, at, close + 1 - at);
    at = close + 1;
    size_t name_start = open + 1;
    // The slash is skipped, so `</p>` and `<p>` both give the name p.
    if (name_start < close && html[name_start] == '/') ++name_start;
    size_t name_end = name_start;
    // The name ends at the first non-alphanumeric byte: `<td align="left">` gives td, and `<h1>`
    // gives h1.
    while (name_end < close && std::isalnum(static_cast<unsigned char>(html[name_end]))) {
      ++name_end;
    }
    const std::string_view name(html.data() + name_start, name_end - name_start);
    // For example, `<p>a</p>\n<p>b</p>\n` becomes `<p>a</p><p>b</p>`, while a break after `</a>`
    // stays.
    if (at < html.size() && html[at] == '\n' && block_tags.count(name) > 0) ++at;
  }
  // Text after the last complete tag is copied as it stands, and so is everything when there is no
  // tag.
  out.append(html, at, std::string::npos);
  return out;
}

}  // namespace

CodeIdSource random_code_ids() {
  return [] { return "code-" + random_hex(6); };
}

std::string render_markdown(std::string_view markdown, const CodeIdSource& next_code_id) {
  ensure_extensions();
  const ProtectedText protected_text = protect_math(markdown);

  std::unique_ptr<cmark_parser, ParserFree> parser(cmark_parser_new(kOptions));
  for (const char* name : {"table", "strikethrough", "autolink", "tasklist"}) {
    attach(parser.get(), name);
  }
  cmark_parser_feed(parser.get(), protected_text.text.data(), protected_text.text.size());
  // The document is declared after the parser, so it is freed first; the parser must live until
  // rendering, which uses its extension list.
  std::unique_ptr<cmark_node, NodeFree> document(cmark_parser_finish(parser.get()));
  rewrite(document.get(), protected_text.spans, next_code_id);

  char* rendered =
      cmark_render_html(document.get(), kOptions, cmark_parser_get_syntax_extensions(parser.get()));
  std::string html = rendered == nullptr ? std::string() : rendered;
  free(rendered);
  return drop_block_breaks(html);
}

}  // namespace tessaro::service::ai
