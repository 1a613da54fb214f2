// Rendering of model answers: code-block form, escaping of raw HTML, TeX kept for the
// typesetter, GitHub-flavoured extensions.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "ai/markdown_html.hpp"
#include "ai/math_spans.hpp"

namespace tessaro::service::ai {
namespace {

// Returns an id source whose counter lives in a shared_ptr captured by the lambda, so every copy
// of the source draws from one sequence: the first call gives "code-1", the next "code-2". Each
// call to counting_ids starts a new counter at 0.
CodeIdSource counting_ids() {
  auto next = std::make_shared<int>(0);
  return [next] { return "code-" + std::to_string(++*next); };
}

// Each render gets a fresh counting source, so ids start at "code-1" in every call and the
// exact-string expectations stay stable.
std::string render(std::string_view markdown) {
  return render_markdown(markdown, counting_ids());
}

// Plain substring test, used where only part of the rendered HTML matters.
bool contains(const std::string& html, std::string_view part) {
  return html.find(part) != std::string::npos;
}

TEST(MarkdownHtml, FencedCodeBecomesTheCodeBlockForm) {
  const std::string html = render("Intro\n\n```python\nprint(\"<hi>\")\nx = 1 & 2\n```\n");
  // The expected string fixes the whole code-block form. The header holds the language label and a
  // copy button whose data-code-id equals the code element's id. Quotes, angle brackets and
  // ampersands in the code are escaped. Nothing separates the paragraph from the block, and the
  // fence's final newline is dropped.
  EXPECT_EQ(html,
            "<p>Intro</p>"
            "<div class=\"code-block\"><div class=\"code-header\"><span class=\"code-lang\">python"
            "</span><button type=\"button\" class=\"copy-btn\" data-code-id=\"code-1\">"
            "<span>复制</span></button></div><pre><code id=\"code-1\" class=\"language-python\">"
            "print(&quot;&lt;hi&gt;&quot;)\nx = 1 &amp; 2</code></pre></div>");
}

TEST(MarkdownHtml, EveryCodeBlockGetsItsOwnIdSharedByButtonAndCode) {
  // Uses random_code_ids rather than the counting source, so ids are "code-" plus 12 lowercase hex
  // digits. The three blocks are a fenced block with a language, a fenced block without one, and
  // an indented block.
  const std::string html =
      render_markdown("```js\na()\n```\n\n```\nplain\n```\n\n    indented\n", random_code_ids());
  // Captures the id carried by each copy button.
  const std::regex button(R"re(data-code-id="(code-[0-9a-f]{12})")re");
  std::set<std::string> ids;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), button);
       it != std::sregex_iterator(); ++it) {
    const std::string id = (*it)[1];
    ids.insert(id);
    // Each button's id must also sit on a code element, which ties the button to its block.
    EXPECT_TRUE(contains(html, "<code id=\"" + id + "\" class=\"language-")) << id;
  }
  // The set holds three ids only if the three blocks got distinct ones; a repeated id would
  // collapse in the set.
  EXPECT_EQ(ids.size(), 3u);
  EXPECT_TRUE(contains(html, "class=\"language-js\""));
  // A block without a language still names one, so the header is never empty.
  EXPECT_TRUE(contains(html, "<span class=\"code-lang\">plaintext</span>"));
}

TEST(MarkdownHtml, LanguageNamesAreSanitisedAndTheGrammarIsLowerCase) {
  // The first info string carries a trailing attribute group; the second tries to break out of the
  // HTML attribute.
  const std::string html = render("```C++ {linenos}\nint x;\n```\n\n```\"><script>\nx\n```\n");
  EXPECT_TRUE(contains(html, "<span class=\"code-lang\">C++</span>"));
  // The label keeps the case as written ("C++") while the grammar class is lower-cased ("c++"),
  // and the "{linenos}" group is dropped.
  EXPECT_TRUE(contains(html, "class=\"language-c++\""));
  EXPECT_FALSE(contains(html, "<script>"));
  // The breakout attempt reduces to "language-script": the quote and angle brackets are gone.
  EXPECT_TRUE(contains(html, "class=\"language-script\""));
}

// One escaping case: name labels failures, and both substrings are checked against the same
// output.
struct EscapeCase {
  const char* name;
  const char* markdown;
  const char* must_contain;
  const char* must_not_contain;
};

TEST(MarkdownHtml, RawHtmlFromTheModelIsShownAsText) {
  // Each raw HTML form must show up escaped as text, and its live form must be absent; the
  // javascript link keeps its text but gets an empty href.
  const EscapeCase cases[] = {
      {"script block", "<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;",
       "<script"},
      {"inline tag", "press <b onclick=\"x()\">here</b> now", "&lt;b onclick=&quot;x()&quot;&gt;",
       "<b "},
      {"html block", "<div style=\"position:fixed\">\ncover\n</div>",
       "&lt;div style=", "<div style"},
      {"image handler", "<img src=x onerror=alert(1)>", "&lt;img src=x onerror=alert(1)&gt;",
       "<img"},
      {"javascript link", "[click](javascript:alert(1))", "<a href=\"\">click</a>", "javascript:"},
      {"comment", "<!-- hidden -->", "&lt;!-- hidden --&gt;", "<!--"},
  };
  for (const auto& c : cases) {
    const std::string html = render(c.markdown);
    EXPECT_TRUE(contains(html, c.must_contain)) << c.name << ": " << html;
    EXPECT_FALSE(contains(html, c.must_not_contain)) << c.name << ": " << html;
  }
}

// Each case pairs markdown with the exact TeX expected in the output. Underscores and asterisks
// inside math must not turn into emphasis, while HTML-special characters are still escaped: &
// becomes &amp; and < becomes &lt;.
TEST(MarkdownHtml, TexReachesTheTypesetterUntouched) {
  const struct {
    const char* markdown;
    const char* tex;
  } cases[] = {
      {"Inline $a_1 * b_2 * c$ here", "$a_1 * b_2 * c$"},
      {"Display:\n\n$$\n\\begin{pmatrix} a & b \\\\ c & d \\end{pmatrix}\n$$\n",
       "$$\n\\begin{pmatrix} a &amp; b \\\\ c &amp; d \\end{pmatrix}\n$$"},
      {"Paren \\(x_{i} = \\{1,2\\}\\) form", "\\(x_{i} = \\{1,2\\}\\)"},
      {"Bracket \\[\\sum_{k=1}^{n} k^*\\]", "\\[\\sum_{k=1}^{n} k^*\\]"},
      {"Compare $a < b$ and $c > d$", "$a &lt; b$"},
      {"- item $\\alpha_1$ and *em*", "$\\alpha_1$"},
  };
  for (const auto& c : cases) {
    const std::string html = render(c.markdown);
    EXPECT_TRUE(contains(html, c.tex)) << c.markdown << "\n=> " << html;
    // If the underscores in "a_1 * b_2" were read as emphasis, the output would contain "<em>1".
    EXPECT_FALSE(contains(html, "<em>1")) << html;
  }
  // Markdown still works around the math.
  EXPECT_TRUE(contains(render("- item $\\alpha_1$ and *em*"), "<em>em</em>"));
}

TEST(MarkdownHtml, DollarsThatAreNotMathStayOrdinaryText) {
  // The two amounts must not pair up into a math span running from "$5" to "$10".
  EXPECT_EQ(render("It costs $5 and $10 today"), "<p>It costs $5 and $10 today</p>");
  // Inside code, dollars and backslashes are code.
  const std::string html = render("`$x_1$` and\n\n```sh\necho $HOME_DIR $PATH_X\n```\n");
  // Code spans and fenced code keep dollars and underscores as they are.
  EXPECT_TRUE(contains(html, "<code>$x_1$</code>"));
  EXPECT_TRUE(contains(html, "echo $HOME_DIR $PATH_X</code>"));
}

TEST(MarkdownHtml, GithubExtensions) {
  const std::string table = render("| a | b |\n|---|:-:|\n| 1 | 2 |\n");
  EXPECT_TRUE(contains(table, "<table>")) << table;
  EXPECT_TRUE(contains(table, "<th>a</th>"));
  // The ":-:" separator centres the second column.
  EXPECT_TRUE(contains(table, "<td align=\"center\">2</td>"));

  EXPECT_TRUE(contains(render("~~gone~~"), "<del>gone</del>"));
  // A single tilde is a range in Chinese text, not strikethrough.
  EXPECT_EQ(render("3~5天或 7~9 天"), "<p>3~5天或 7~9 天</p>");
  // A bare URL is linked with its query string intact.
  EXPECT_TRUE(contains(render("see https://example.com/a?b=1 now"),
                       "<a href=\"https://example.com/a?b=1\">https://example.com/a?b=1</a>"));
  const std::string tasks = render("- [x] done\n- [ ] open\n");
  // The ticked item renders as a checked checkbox input.
  EXPECT_TRUE(contains(tasks, "checked=\"\"")) << tasks;
  EXPECT_TRUE(contains(tasks, "type=\"checkbox\"")) << tasks;
}

TEST(MarkdownHtml, NoLineBreaksBetweenBlocksButSoftBreaksInsideParagraphsStay) {
  const std::string html = render("# Title\n\nline one\nline two\n\n- a\n- b\n\n---\n");
  // Blocks are joined with no newline between them, while the newline inside the paragraph is
  // kept. "---" becomes "<hr />".
  EXPECT_EQ(html, "<h1>Title</h1><p>line one\nline two</p><ul><li>a</li><li>b</li></ul><hr />");
}

TEST(MathSpans, PlaceholdersRoundTripAndCannotBeForged) {
  // protect_math lifts each math span out of the text, keeping the spans in order; restore_math
  // puts them back and must reproduce the input exactly.
  const ProtectedText cut = protect_math("a $x$ b \\(y\\) c");
  ASSERT_EQ(cut.spans.size(), 2u);
  EXPECT_EQ(cut.spans[0], "$x$");
  EXPECT_EQ(cut.spans[1], "\\(y\\)");
  EXPECT_EQ(restore_math(cut.text, cut.spans), "a $x$ b \\(y\\) c");
  // The placeholder characters in the input are dropped, never read as placeholders.
  const ProtectedText forged = protect_math(
      "a \xEE\x80\x80"
      "0\xEE\x80\x81 b $z$");
  // The injected sequences around "0" are dropped, "0" stays as text, and the real span $z$ is
  // still restored.
  EXPECT_EQ(restore_math(forged.text, forged.spans), "a 0 b $z$");
}

TEST(MathSpans, MathNeverCrossesAParagraph) {
  // The two dollars are separated by a blank line, so no span forms and nothing is lifted.
  const ProtectedText cut = protect_math("price $5\n\nand $x");
  EXPECT_TRUE(cut.spans.empty());
}

}  // namespace
}  // namespace tessaro::service::ai
