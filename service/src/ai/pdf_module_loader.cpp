/*
 * Finds the PDF module beside the running program and resolves its read function. The result is
 * shared across callers through calls_loaded_once.
 */
#include "ai/pdf_module_loader.hpp"

#include <system_error>

#include "core/shared_library.hpp"

namespace tessaro::service::ai {
namespace {

struct PdfCalls {
  PdfReadFunction read = nullptr;
};

LoadedCalls<PdfCalls> load() {
  LoadedCalls<PdfCalls> loaded;
  std::error_code failed;
  // The real path of the running program anchors the search, so the module is found relative to
  // the installed binary wherever it was started from.
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failed);
  if (failed) {
    loaded.error = "cannot find the running program: " + failed.message();
    return loaded;
  }
  for (const auto& place : pdf_module_places(program)) {
    if (!std::filesystem::exists(place, failed)) continue;
    // Opened at once, not lazily: the child that reads the PDF must not need the loader to bind
    // a call.
    SharedLibrary module(place.c_str());
    module.find(loaded.calls.read, kPdfReadName);
    // The first place that exists ends the search whether or not the lookup succeeded; later
    // places are not tried.
    loaded.error = module.error();
    return loaded;
  }
  loaded.error = "no ";
  loaded.error.append(kPdfModuleFile).append(" in");
  for (const auto& place : pdf_module_places(program)) {
    loaded.error += " " + place.parent_path().string();
  }
  return loaded;
}

}  // namespace

std::vector<std::filesystem::path> pdf_module_places(const std::filesystem::path& program) {
  const std::filesystem::path lib = program.parent_path().parent_path() / "lib";
  // For /opt/x/bin/tessaro-dev the places are /opt/x/lib/tessaro-dev/modules/libtessaro-pdf.so and
  // then /opt/x/lib/tessaro/modules/libtessaro-pdf.so. A program named tessaro gets only the
  // first.
  std::vector<std::filesystem::path> places{lib / program.filename() / "modules" / kPdfModuleFile};
  if (program.filename() != "tessaro") {
    places.push_back(lib / "tessaro" / "modules" / kPdfModuleFile);
  }
  return places;
}

PdfReadFunction load_pdf_module(std::string* error) {
  const PdfCalls* calls = calls_loaded_once<PdfCalls, load>(error);
  return calls != nullptr ? calls->read : nullptr;
}

}  // namespace tessaro::service::ai
