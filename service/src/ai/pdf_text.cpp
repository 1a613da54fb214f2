#include "ai/pdf_text.hpp"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-page.h>

#include <memory>
#include <mutex>
#include <vector>

#include "ai/reasoning_split.hpp"

namespace tessaro::service::ai {

std::optional<PdfText> extract_pdf_text(std::string_view bytes) {
  static std::once_flag quiet;
  // Damaged files are an expected input here; poppler would print every complaint to stderr.
  std::call_once(
      quiet, [] { poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr); });
  if (bytes.size() < 5 || bytes.substr(0, 5) != "%PDF-") return std::nullopt;
  std::vector<char> data(bytes.begin(), bytes.end());
  std::unique_ptr<poppler::document> document(poppler::document::load_from_data(&data));
  if (!document || document->is_locked()) return std::nullopt;
  PdfText out;
  out.pages = document->pages();
  for (int index = 0; index < out.pages; ++index) {
    std::unique_ptr<poppler::page> page(document->create_page(index));
    if (!page) continue;
    const poppler::byte_array utf8 = page->text().to_utf8();
    const std::string text = trim(std::string_view(utf8.data(), utf8.size()));
    if (text.empty()) continue;
    if (!out.text.empty()) out.text += "\n\n";
    out.text += text;
  }
  return out;
}

}  // namespace tessaro::service::ai
