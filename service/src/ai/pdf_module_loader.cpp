#include "ai/pdf_module_loader.hpp"

#include <dlfcn.h>

#include <system_error>

namespace tessaro::service::ai {
namespace {

struct Loaded {
  PdfReadFunction read = nullptr;
  std::string error;
};

Loaded load() {
  Loaded loaded;
  std::error_code failed;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failed);
  if (failed) {
    loaded.error = "cannot find the running program: " + failed.message();
    return loaded;
  }
  for (const auto& place : pdf_module_places(program)) {
    if (!std::filesystem::exists(place, failed)) continue;
    // Now, not lazily: the child that reads the PDF must not need the loader to bind a call.
    void* module = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      const char* why = dlerror();
      loaded.error = "cannot load " + place.string() + ": " + (why != nullptr ? why : "");
      return loaded;
    }
    loaded.read = reinterpret_cast<PdfReadFunction>(dlsym(module, kPdfReadName));
    if (loaded.read == nullptr) loaded.error = place.string() + " has no " + kPdfReadName;
    return loaded;
  }
  loaded.error = std::string("no ") + kPdfModuleFile + " in";
  for (const auto& place : pdf_module_places(program)) {
    loaded.error += " " + place.parent_path().string();
  }
  return loaded;
}

}  // namespace

std::vector<std::filesystem::path> pdf_module_places(const std::filesystem::path& program) {
  const std::filesystem::path lib = program.parent_path().parent_path() / "lib";
  std::vector<std::filesystem::path> places{lib / program.filename() / "modules" / kPdfModuleFile};
  if (program.filename() != "tessaro") {
    places.push_back(lib / "tessaro" / "modules" / kPdfModuleFile);
  }
  return places;
}

PdfReadFunction load_pdf_module(std::string* error) {
  static const Loaded loaded = load();
  if (loaded.read == nullptr && error != nullptr) *error = loaded.error;
  return loaded.read;
}

}  // namespace tessaro::service::ai
