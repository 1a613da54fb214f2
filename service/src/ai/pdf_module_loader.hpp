#pragma once

// Finds and loads libtessaro-pdf.so. It lives in lib/<program>/modules/ beside the program's bin/
// folder: each package ships its own copy, and every program of a build tree finds the one in
// <build>/lib/tessaro/modules/.

#include <filesystem>
#include <string>
#include <vector>

#include "ai/pdf_module_entry.hpp"

namespace tessaro::service::ai {

// Where the program at `program` looks for the module, first choice first.
std::vector<std::filesystem::path> pdf_module_places(const std::filesystem::path& program);

// Loads the module once per process (any thread may be first) and returns its entry point;
// null when no place holds a usable module, with why in `error` when given. Call it before
// forking, never in a child: loading a library after a fork of a threaded process can hang.
PdfReadFunction load_pdf_module(std::string* error = nullptr);

}  // namespace tessaro::service::ai
