#pragma once
// A system library opened when it is first needed instead of at start, and
// its functions looked up by name.
#include <dlfcn.h>

#include <initializer_list>

namespace vestrant::platform {

// The first of `names` that opens; null when none does. It stays open: its
// functions are in use until the process ends.
inline void* OpenSystemLibrary(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    if (void* lib = ::dlopen(name, RTLD_NOW | RTLD_LOCAL)) return lib;
  }
  return nullptr;
}

// `fn` set to the library's function `name`; false when it has none.
template <typename F>
bool BindFunction(void* lib, const char* name, F& fn) {
  fn = reinterpret_cast<F>(::dlsym(lib, name));
  return fn != nullptr;
}

}  // namespace vestrant::platform
