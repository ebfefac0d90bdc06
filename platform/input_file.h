#pragma once

#include <sys/types.h>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// Bytes that come once, in order: what a stream input is read from.
class ByteStream {
 public:
  virtual ~ByteStream() = default;
  // Reads up to size bytes into buffer; 0 at the end. Failures throw.
  virtual std::size_t Read(char* buffer, std::size_t size) = 0;
};

// An input opened once for reading. Every reader of a conversion reads
// through it at offsets of its own, so that a file saved over the name during
// the conversion (written anew and renamed over) is never mixed in. A stream
// (standard input that is no regular file, or bytes decoded as they are read)
// keeps its first kKeptStreamBytes in memory, to be read again at will, and
// is read past them once, in order. Failures throw RuntimeError.
class InputFile {
 public:
  // What detection, the encoding check and a first line's frame rate may
  // read again of a stream.
  static constexpr std::size_t kKeptStreamBytes = 64 << 10;

  // Opens file_name; only a regular file is taken.
  explicit InputFile(std::string_view file_name);
  // Takes over an open descriptor of a regular file, named name in messages.
  InputFile(int descriptor, std::string name);
  // Reads stream, named name in messages.
  InputFile(std::unique_ptr<ByteStream> stream, std::string name);
  // Standard input, named name: a regular file read in place from where its
  // position stands, anything else (a pipe, a terminal, a socket) as a stream.
  static std::unique_ptr<InputFile> StandardInput(std::string name);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Reads up to size bytes from offset into buffer; 0 at the end of the file.
  // Safe from several threads at once on a file: nothing moves a shared file
  // position. A stream is read by one thread, past its kept start only where
  // the last read ended, else a Refusal says it cannot be read again.
  std::size_t ReadAt(char* buffer, std::size_t size, std::uint64_t offset) const;

  // The name it was opened by.
  const std::string& Name() const { return name_; }
  // The size of the file when it was opened; of a stream, its size where it
  // ended within its kept start, else UINT64_MAX (not known).
  std::uint64_t Size() const;
  bool IsStream() const { return stream_ != nullptr; }
  // Whether file_name now names this very file (by device and inode).
  bool IsSameFileAs(std::string_view file_name) const;

 private:
  // Keeps the open descriptor_ if it is a regular file, else closes it and throws.
  void TakeOpenFile();
  std::size_t ReadStreamAt(char* buffer, std::size_t size, std::uint64_t offset) const;
  // Reads the stream until the kept start holds size bytes, or the stream ends.
  void KeepStreamUpTo(std::size_t size) const;

  std::string name_;
  int descriptor_ = -1;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  std::uint64_t size_ = 0;
  // Where offset 0 lies in the file: standard input is read from where it stands.
  std::uint64_t start_ = 0;
  std::unique_ptr<ByteStream> stream_;
  mutable std::string kept_;
  // The bytes read from the stream so far.
  mutable std::uint64_t streamed_ = 0;
  mutable bool stream_ended_ = false;
};
