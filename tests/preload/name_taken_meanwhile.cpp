// Preloaded (LD_PRELOAD) into a run of the program to stand for another
// program that makes a file of the output's name while the output is being
// written: just before the output is linked under its final name, a file of
// that name comes into being, holding "came meanwhile\n".
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

namespace {

void MakeFileOfName(const char* name) {
  // The program's own temporary names are left to it.
  if (std::strstr(name, ".rivlet-") != nullptr) return;
  const int descriptor = open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (descriptor < 0) return;
  constexpr char kText[] = "came meanwhile\n";
  if (write(descriptor, kText, sizeof kText - 1) < 0) {
    // The test reads the file and says what it holds.
  }
  close(descriptor);
}

}  // namespace

extern "C" int linkat(int from_folder, const char* from, int to_folder, const char* to, int flags) {
  MakeFileOfName(to);
  using Linkat = int (*)(int, const char*, int, const char*, int);
  static const auto next = reinterpret_cast<Linkat>(dlsym(RTLD_NEXT, "linkat"));
  return next(from_folder, from, to_folder, to, flags);
}

extern "C" int link(const char* from, const char* to) {
  MakeFileOfName(to);
  using Link = int (*)(const char*, const char*);
  static const auto next = reinterpret_cast<Link>(dlsym(RTLD_NEXT, "link"));
  return next(from, to);
}

extern "C" int rename(const char* from, const char* to) {
  MakeFileOfName(to);
  using Rename = int (*)(const char*, const char*);
  static const auto next = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
  return next(from, to);
}
