#pragma once

#include <sys/types.h>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// An input file opened once for reading. Every reader of a conversion reads
// through it at offsets of its own, so that a file saved over the name during
// the conversion (written anew and renamed over) is never mixed in. Failures
// throw RuntimeError.
class InputFile {
 public:
  // Opens file_name; only a regular file is taken.
  explicit InputFile(std::string_view file_name);
  // Takes over an open descriptor of a regular file, named name in messages.
  InputFile(int descriptor, std::string name);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Reads up to size bytes from offset into buffer; 0 at the end of the file.
  // Safe from several threads at once: nothing moves a shared file position.
  std::size_t ReadAt(char* buffer, std::size_t size, std::uint64_t offset) const;

  // The name it was opened by.
  const std::string& Name() const { return name_; }
  // The size of the file when it was opened.
  std::uint64_t Size() const { return size_; }
  // Whether file_name now names this very file (by device and inode).
  bool IsSameFileAs(std::string_view file_name) const;

 private:
  // Keeps the open descriptor_ if it is a regular file, else closes it and throws.
  void TakeOpenFile();

  std::string name_;
  int descriptor_ = -1;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  std::uint64_t size_ = 0;
};
