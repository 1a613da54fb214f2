#pragma once

// The one function of libtessaro-pdf.so, the module that holds everything touching poppler. The
// service loads it when the first PDF attachment is read, so poppler and the libraries it
// brings stay out of every process that never reads one.

#include <cstddef>

extern "C" {

// Receives each page's text as UTF-8, in page order; returns 0 to stop reading further pages.
typedef int (*tessaro_pdf_page_text)(void* context, const char* utf8, size_t size);

// Reads the PDF in `bytes` and hands every page whose text could be made to `on_page`. Returns
// the document's page count, or -1 when it cannot be opened (damaged, not a PDF, locked with a
// password). Never throws: a failure inside the parser ends the process, which is the child
// made for this read.
int tessaro_pdf_read(const char* bytes, size_t size, tessaro_pdf_page_text on_page, void* context);
}

namespace tessaro::service::ai {

using PdfReadFunction = decltype(&tessaro_pdf_read);
inline constexpr const char* kPdfModuleFile = "libtessaro-pdf.so";
inline constexpr const char* kPdfReadName = "tessaro_pdf_read";

}  // namespace tessaro::service::ai
