#pragma once

// A PDF attachment as plain text, so that models without file input can read it. The file is
// parsed in a child process under a time and memory limit: a hostile PDF can exhaust the
// child, never the service or the desktop window it runs in.

#include <chrono>
#include <string>
#include <string_view>
#include <variant>

namespace tessaro::service::ai {

struct PdfText {
  std::string text;  // the pages' text in reading order, pages separated by a blank line
  int pages = 0;
  bool cut = false;  // the text went on past PdfLimits::max_text_bytes and was cut there
};

struct PdfLimits {
  std::chrono::milliseconds time{20000};
  size_t memory_bytes = 512 * 1024 * 1024;
  size_t max_text_bytes = 1024 * 1024;
};

enum class PdfFailure {
  unreadable,   // not a PDF, damaged, or locked with a password
  over_limits,  // the parse ran out of time or memory (or crashed on the file)
  busy,         // too many PDFs are being read at once and none finished in time
  no_reader,    // this program's PDF reader module is missing or broken: no PDF can be read
};

std::variant<PdfText, PdfFailure> extract_pdf_text(std::string_view bytes,
                                                   const PdfLimits& limits = {});

// The failure as the user reads it.
std::string describe(PdfFailure failure);

}  // namespace tessaro::service::ai
