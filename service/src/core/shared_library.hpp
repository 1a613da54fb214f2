#pragma once

// A library opened by its soname (or its path) when a feature first needs it, not when the
// program starts: the service links none of the libraries only some installations use
// (PostgreSQL's client, libcurl, the PDF reader's module), so a desktop window that never calls
// them never maps them.

#include <cstdlib>
#include <string>

namespace tessaro::service {

class SharedLibrary {
 public:
  // Opens `soname`, or the file at that path, for the rest of the process's life (it is never
  // closed: the functions found in it stay valid); when it cannot be opened, error() says why.
  explicit SharedLibrary(const char* soname);

  // Sets `function` to the library's function `name`. A missing one leaves it null and marks
  // the whole library unusable: a table with holes would crash at the first call through one.
  template <typename Function>
  void find(Function*& function, const char* name) {
    function = reinterpret_cast<Function*>(address(name));
  }

  bool usable() const { return m_error.empty(); }
  // Names the library and what is wrong with it; empty while usable.
  const std::string& error() const { return m_error; }

 private:
  void* address(const char* name);

  std::string m_soname;
  void* m_handle = nullptr;
  std::string m_error;
};

// A table of a library's functions, or why the library is unusable.
template <typename Calls>
struct LoadedCalls {
  Calls calls{};
  std::string error;
};

// The table `load` gives, loaded on the first call and kept for the process; null, with `error`
// set when asked, while the library is unusable.
template <typename Calls, LoadedCalls<Calls> (*load)()>
const Calls* calls_loaded_once(std::string* error) {
  static const LoadedCalls<Calls> loaded = load();
  if (!loaded.error.empty()) {
    if (error != nullptr) *error = loaded.error;
    return nullptr;
  }
  return &loaded.calls;
}

// For code reached only after its library loaded; a null table would crash at the call anyway.
template <typename Calls>
const Calls& calls_already_loaded(const Calls* calls) {
  if (calls == nullptr) std::abort();
  return *calls;
}

}  // namespace tessaro::service
