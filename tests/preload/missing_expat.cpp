// Preloaded (LD_PRELOAD) into a run of the program to stand for a machine
// without expat: loading its library fails, anything else loads as usual.
#include <dlfcn.h>

#include <cstring>

extern "C" void* dlopen(const char* file, int mode) {
  if (file != nullptr && std::strstr(file, "libexpat") != nullptr) return nullptr;
  using Dlopen = void* (*)(const char*, int);
  static const auto next = reinterpret_cast<Dlopen>(dlsym(RTLD_NEXT, "dlopen"));
  return next(file, mode);
}
