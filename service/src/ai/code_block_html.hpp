#pragma once

// The one form of a fenced code block in answers. The conversation view relies on it:
//
//   <div class="code-block">
//     <div class="code-header"><span class="code-lang">python</span>
//       <button type="button" class="copy-btn" data-code-id="ID"><span>复制</span></button></div>
//     <pre><code id="ID" class="language-python">…escaped code…</code></pre>
//   </div>
//
// (written without the line breaks and indentation shown here).

#include <string>
#include <string_view>

namespace tessaro::service::ai {

// The language named by a fence's info string: its first word with only the characters a
// grammar name uses; "plaintext" when there is none.
std::string code_language(std::string_view info);

// `id` must be unique on the page that shows the block (it joins the button to its code).
std::string code_block_html(std::string_view info, std::string_view code, std::string_view id);

}  // namespace tessaro::service::ai
