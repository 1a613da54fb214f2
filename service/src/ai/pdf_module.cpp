// libtessaro-pdf.so: poppler behind the single C entry point of pdf_module_entry.hpp.

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-page.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "ai/pdf_module_entry.hpp"

extern "C" __attribute__((visibility("default"))) int tessaro_pdf_read(
    const char* bytes, size_t size, tessaro_pdf_page_text on_page, void* context) {
  try {
    // Damaged files are an expected input here; poppler would print every complaint to stderr.
    poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr);
    std::vector<char> data(bytes, bytes + size);
    std::unique_ptr<poppler::document> document(poppler::document::load_from_data(&data));
    if (!document || document->is_locked()) return -1;
    const int pages = document->pages();
    for (int index = 0; index < pages; ++index) {
      std::unique_ptr<poppler::page> page(document->create_page(index));
      if (!page) continue;
      const poppler::byte_array utf8 = page->text().to_utf8();
      if (on_page(context, utf8.data(), utf8.size()) == 0) break;
    }
    return pages;
  } catch (...) {
    // Out of memory under the child's limit, most likely: the caller reads a killed child.
    std::abort();
  }
}
