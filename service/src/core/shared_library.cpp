#include "core/shared_library.hpp"

#include <dlfcn.h>

namespace tessaro::service {

SharedLibrary::SharedLibrary(const char* soname) : m_soname(soname) {
  // Local: its symbols must not stand in for another library's of the same name.
  m_handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (m_handle == nullptr) {
    const char* why = dlerror();
    m_error = "cannot load " + m_soname + ": " + (why != nullptr ? why : "unknown error");
  }
}

void* SharedLibrary::address(const char* name) {
  if (m_handle == nullptr) return nullptr;
  void* found = dlsym(m_handle, name);
  if (found == nullptr && m_error.empty()) {
    m_error = m_soname + " has no function " + name;
  }
  return found;
}

}  // namespace tessaro::service
