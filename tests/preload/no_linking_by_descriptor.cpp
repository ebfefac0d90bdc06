// Preloaded (LD_PRELOAD) into a run of the program to stand for a system that
// links an open file only through /proc (Linux before 6.10, for all but
// root): linkat with AT_EMPTY_PATH fails with ENOENT, as it does there.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

extern "C" int linkat(int from_folder, const char* from, int to_folder, const char* to, int flags) {
  if ((flags & AT_EMPTY_PATH) != 0) {
    errno = ENOENT;
    return -1;
  }
  using Linkat = int (*)(int, const char*, int, const char*, int);
  static const auto next = reinterpret_cast<Linkat>(dlsym(RTLD_NEXT, "linkat"));
  return next(from_folder, from, to_folder, to, flags);
}
