#include "ai/pdf_text.hpp"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-page.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <semaphore>
#include <vector>

#include "ai/limited_child.hpp"
#include "ai/reasoning_split.hpp"

namespace tessaro::service::ai {
namespace {

// Children reading PDFs at once; each may use PdfLimits::memory_bytes.
constexpr std::ptrdiff_t kParallelReads = 4;

// What the child writes: 'U' for an unreadable file, or 'T', the page count (4 bytes), the
// cut flag (1 byte), the text's length (8 bytes) and the text. A result is whole only when all
// of the text arrived, whatever ended the child.
constexpr char kUnreadable = 'U';
constexpr char kText = 'T';
constexpr size_t kHeaderBytes = 1 + 4 + 1 + 8;

// Cuts at a character boundary, so the text stays valid UTF-8.
void cut_utf8(std::string& text, size_t max_bytes) {
  if (text.size() <= max_bytes) return;
  size_t end = max_bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
}

// Runs in the child.
int read_pdf(std::string_view bytes, size_t max_text_bytes, int out) {
  // Damaged files are an expected input here; poppler would print every complaint to stderr.
  poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr);
  std::vector<char> data(bytes.begin(), bytes.end());
  std::unique_ptr<poppler::document> document(poppler::document::load_from_data(&data));
  if (!document || document->is_locked()) {
    return write_all(out, &kUnreadable, 1) ? 0 : 1;
  }
  PdfText result;
  result.pages = document->pages();
  for (int index = 0; index < result.pages && !result.cut; ++index) {
    std::unique_ptr<poppler::page> page(document->create_page(index));
    if (!page) continue;
    const poppler::byte_array utf8 = page->text().to_utf8();
    const std::string text = trim(std::string_view(utf8.data(), utf8.size()));
    if (text.empty()) continue;
    if (!result.text.empty()) result.text += "\n\n";
    result.text += text;
    if (result.text.size() > max_text_bytes) {
      cut_utf8(result.text, max_text_bytes);
      result.cut = true;
    }
  }
  char header[kHeaderBytes];
  header[0] = kText;
  const auto pages = static_cast<uint32_t>(result.pages);
  std::memcpy(header + 1, &pages, 4);
  header[5] = result.cut ? 1 : 0;
  const auto length = static_cast<uint64_t>(result.text.size());
  std::memcpy(header + 6, &length, 8);
  const bool sent = write_all(out, header, sizeof header) &&
                    write_all(out, result.text.data(), result.text.size());
  return sent ? 0 : 1;
}

std::variant<PdfText, PdfFailure> read_result(const std::string& output) {
  if (output.size() == 1 && output[0] == kUnreadable) return PdfFailure::unreadable;
  if (output.size() < kHeaderBytes || output[0] != kText) return PdfFailure::over_limits;
  uint32_t pages = 0;
  uint64_t length = 0;
  std::memcpy(&pages, output.data() + 1, 4);
  std::memcpy(&length, output.data() + 6, 8);
  if (output.size() - kHeaderBytes != length) return PdfFailure::over_limits;
  PdfText result;
  result.pages = static_cast<int>(pages);
  result.cut = output[5] != 0;
  result.text = output.substr(kHeaderBytes);
  return result;
}

}  // namespace

std::variant<PdfText, PdfFailure> extract_pdf_text(std::string_view bytes,
                                                   const PdfLimits& limits) {
  if (bytes.size() < 5 || bytes.substr(0, 5) != "%PDF-") return PdfFailure::unreadable;
  static std::counting_semaphore<kParallelReads> slots(kParallelReads);
  if (!slots.try_acquire_for(limits.time)) return PdfFailure::busy;
  struct Release {
    ~Release() { slots.release(); }
  } release;
  ChildLimits child;
  child.time = limits.time;
  child.memory_bytes = limits.memory_bytes;
  child.max_output_bytes = kHeaderBytes + limits.max_text_bytes;
  const ChildOutcome outcome = run_limited_child(
      child, [&](int out) { return read_pdf(bytes, limits.max_text_bytes, out); });
  if (outcome.end == ChildOutcome::End::failed_to_start) return PdfFailure::busy;
  return read_result(outcome.output);
}

std::string describe(PdfFailure failure) {
  switch (failure) {
    case PdfFailure::unreadable:
      return "无法读取 PDF 附件（文件已损坏或受密码保护）";
    case PdfFailure::over_limits:
      return "无法在限定的时间和内存内读取 PDF 附件（文件过大、过于复杂或已损坏）";
    case PdfFailure::busy:
      return "服务正忙于读取其他 PDF 附件，请稍后重试";
  }
  return "无法读取 PDF 附件";
}

}  // namespace tessaro::service::ai
