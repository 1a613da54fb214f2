#pragma once

// TeX in a model's Markdown must reach the typesetter exactly as written: Markdown would read
// `_` and `*` inside it as emphasis and drop the backslash of `\(` or `\\`. The spans are cut
// out before parsing and put back into the parsed tree's literals afterwards.

#include <string>
#include <string_view>
#include <vector>

namespace tessaro::service::ai {

struct ProtectedText {
  std::string text;                // the input with every math span replaced by a placeholder
  std::vector<std::string> spans;  // the spans, delimiters included, in placeholder order
};

// Finds `$$…$$`, `\[…\]`, `\(…\)` and `$…$` (opening `$` not followed by white space, closing
// `$` not preceded by white space nor followed by a digit) outside fenced code and inline code.
ProtectedText protect_math(std::string_view markdown);

// Puts the spans back in place of their placeholders (any text the placeholders ended up in).
std::string restore_math(std::string_view text, const std::vector<std::string>& spans);

}  // namespace tessaro::service::ai
