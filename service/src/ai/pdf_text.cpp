#include "ai/pdf_text.hpp"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <semaphore>

#include "ai/limited_child.hpp"
#include "ai/pdf_module_loader.hpp"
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

// What the child gathers from the module's pages.
struct Gathered {
  PdfText result;
  size_t max_text_bytes = 0;
};

int add_page(void* context, const char* utf8, size_t size) {
  auto* gathered = static_cast<Gathered*>(context);
  PdfText& result = gathered->result;
  const std::string text = trim(std::string_view(utf8, size));
  if (text.empty()) return 1;
  if (!result.text.empty()) result.text += "\n\n";
  result.text += text;
  if (result.text.size() > gathered->max_text_bytes) {
    cut_utf8(result.text, gathered->max_text_bytes);
    result.cut = true;
    return 0;
  }
  return 1;
}

// Runs in the child.
int read_pdf(PdfReadFunction read, std::string_view bytes, size_t max_text_bytes, int out) {
  Gathered gathered;
  gathered.max_text_bytes = max_text_bytes;
  const int pages = read(bytes.data(), bytes.size(), add_page, &gathered);
  if (pages < 0) return write_all(out, &kUnreadable, 1) ? 0 : 1;
  const PdfText& result = gathered.result;
  char header[kHeaderBytes];
  header[0] = kText;
  const auto page_count = static_cast<uint32_t>(pages);
  std::memcpy(header + 1, &page_count, 4);
  header[5] = result.cut ? 1 : 0;
  const auto length = static_cast<uint64_t>(result.text.size());
  std::memcpy(header + 6, &length, 8);
  const bool sent = write_all(out, header, sizeof header) &&
                    write_all(out, result.text.data(), result.text.size());
  return sent ? 0 : 1;
}

// The module's entry point, loaded here in the parent before the first child is forked. When it
// cannot be loaded, every PDF is refused as such (not as a damaged file, which would send the user
// looking at the wrong thing) and standard error, which the service's unit sends to the journal,
// says why, once.
PdfReadFunction pdf_reader() {
  static const PdfReadFunction read = [] {
    std::string error;
    const PdfReadFunction found = load_pdf_module(&error);
    if (found == nullptr) {
      std::fprintf(stderr, "PDF attachments cannot be read: %s\n", error.c_str());
    }
    return found;
  }();
  return read;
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
  const PdfReadFunction read = pdf_reader();
  if (read == nullptr) return PdfFailure::no_reader;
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
      child, [&](int out) { return read_pdf(read, bytes, limits.max_text_bytes, out); });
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
    case PdfFailure::no_reader:
      return "无法读取 PDF 附件：本程序缺少 PDF 读取组件，请重新安装";
  }
  return "无法读取 PDF 附件";
}

}  // namespace tessaro::service::ai
