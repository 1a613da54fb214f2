#pragma once

// A PDF attachment as plain text, so that models without file input can read it.

#include <optional>
#include <string>
#include <string_view>

namespace tessaro::service::ai {

struct PdfText {
  std::string text;  // the pages' text in reading order, pages separated by a blank line
  int pages = 0;
};

// nullopt when the bytes are not a readable PDF (damaged, or locked with a password).
std::optional<PdfText> extract_pdf_text(std::string_view bytes);

}  // namespace tessaro::service::ai
