/*
 * Keeps one folder per process for the files that a fuzz target writes and reads back. The first
 * call that needs the folder makes it, and later calls share it. Reads and writes use file
 * descriptors directly and loop until all bytes are through; a failed open, or a read or write
 * that fails for more than an interruption, ends the run.
 */
#include "support/scratch_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "support/fuzz_check.h"

namespace {

class OwnedFolder {
 public:
  OwnedFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "rivlet-fuzz-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    // mkdtemp writes the chosen name over the X characters, so it needs a writable buffer that
    // ends in a null.
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) Fail("scratch folder can be made", pattern);
    path_ = buffer.data();
  }
  ~OwnedFolder() {
    // A destructor must not throw, so the error of a failed removal is taken here and dropped.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  OwnedFolder(const OwnedFolder&) = delete;
  OwnedFolder& operator=(const OwnedFolder&) = delete;

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

const std::string& ScratchFolder() {
  static const OwnedFolder folder;
  return folder.Path();
}

std::string ScratchFile(std::string_view name) { return ScratchFolder() + "/" + std::string(name); }

void WriteScratchFile(const std::string& path, std::string_view bytes) {
  const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (descriptor < 0) Fail("scratch file can be created", path);
  while (!bytes.empty()) {
    const ssize_t count = write(descriptor, bytes.data(), bytes.size());
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) Fail("scratch file can be written", path);
    // write may take only part of the bytes; the rest goes round again.
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
  close(descriptor);
}

std::string ReadScratchFile(const std::string& path) {
  const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) Fail("scratch file can be opened", path);
  std::string bytes;
  char chunk[1 << 16];
  for (;;) {
    const ssize_t count = read(descriptor, chunk, sizeof chunk);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) Fail("scratch file can be read", path);
    if (count == 0) break;
    bytes.append(chunk, static_cast<std::size_t>(count));
  }
  close(descriptor);
  return bytes;
}
