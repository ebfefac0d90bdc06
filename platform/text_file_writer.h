#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/text_buffer.h"
#include "platform/text_encoding.h"

// Writes a text file through one large buffer, lines ending in CR LF, no
// end-of-file character. Failures throw RuntimeError, naming the file as given.
//
// A new file, or an existing regular file with no other hard link, is written
// to an unnamed file in the folder of the file it replaces (through any
// symbolic links: the links stay), which Close links under the new name, or
// for a file it replaces under a temporary name renamed over it at once: a
// failure or any kill leaves no file behind and the earlier file as it was.
// Where the folder takes no unnamed file, or the link cannot be made, the
// bytes go to a named temporary file, which an ending signal removes. The
// replacement keeps the mode and, where allowed, the owner of the file it
// replaces. Anything else (a FIFO, a device, a file with other hard links, a
// folder where no new file may be made) is written in place, and what was
// written before a failure stays in it as far as it got.
class TextFileWriter final : public TextBuffer {
 public:
  // Creates the file or replaces an existing one. Where it is written in
  // place, before_writing_in_place runs first: what it throws leaves an
  // earlier file as it was, not truncated. The text written is UTF-8; with an
  // encoding named (by iconv), it goes out converted into that encoding.
  // What an existing file of the name may be. A file that replaces the input
  // it is made from is never written in place, which would cut the input
  // short before it is read: where it cannot be replaced whole, it is refused
  // with nothing written. Under kNoFile a file of the name, of any kind, is
  // left as it is, one that comes while the output is written too: the output
  // is refused and gone.
  enum class Replacing { kAnotherFile, kTheInput, kNoFile };
  explicit TextFileWriter(std::string_view file_name,
                          const std::function<void()>& before_writing_in_place = {},
                          std::string_view encoding = {},
                          Replacing replacing = Replacing::kAnotherFile);
  // Writes in place to an open descriptor, such as standard output, which
  // stays open: a copy of it is written and closed. before_writing runs first;
  // name is what messages call it.
  TextFileWriter(int descriptor, std::string_view name,
                 const std::function<void()>& before_writing, std::string_view encoding = {});
  // Without Close: a temporary file is removed, a file written in place keeps
  // what was written (what was buffered too, unless it was to be converted).
  ~TextFileWriter();

  // Writes out what is buffered, then the texts as they are, with no copy:
  // in one call to the system where it can.
  void WriteBlocks(std::span<const std::string_view> texts);
  // Writes out the rest and closes; a temporary file then takes the final name.
  // No fsync: the bytes are with the system and close succeeded.
  void Close();

 private:
  static constexpr std::size_t kBufferSize = 1 << 20;

  // Writes out the full buffer.
  bool MakeRoom() override;
  // Where the file is made apart from its final name, its room is taken ahead
  // of the bytes, in steps as large as what was written so far (at most
  // kMostReservedAhead): the file system then allocates a step at once rather
  // than each page as it is written. Close cuts the file back to its bytes.
  void ReserveAhead(std::size_t bytes);
  static constexpr off_t kMostReservedAhead = off_t{64} << 20;
  void WriteDirectly(std::string_view text);
  // Throws the failure of the write, after which nothing is buffered.
  [[noreturn]] void ThrowWriteFailure(int error_code);
  // The bytes that go out for text.
  std::string_view Encoded(std::string_view text) {
    return encoder_ ? encoder_->Encode(text) : text;
  }
  void OpenInPlace(const std::function<void()>& before_writing);
  // False when no temporary file could be made beside final_name.
  bool CreateTemporaryFile(const std::string& final_name, const struct stat* replaced_file);
  // An unnamed file in the folder of final_name; false where it takes none.
  bool CreateUnnamedFile(const std::string& final_name);
  // A named temporary file beside final_name, recorded for the signal
  // handlers; its descriptor, or -1.
  int CreateNamedTemporaryFile(const std::string& final_name);
  // Gives the unnamed file its name at the end, or a temporary name where it
  // replaces a file; where the link cannot be made, its bytes are copied into
  // a named temporary file, which then takes the descriptor's place.
  // True where it was linked under final_name_ itself.
  bool NameUnnamedFile();
  void RemoveTemporaryFile();
  // Where existing files are kept: the output's name is taken.
  [[noreturn]] void RefuseExistingFile() const;

  std::string file_name_;
  int descriptor_ = -1;
  // Set while a temporary file stands in for final_name_.
  std::string temporary_name_;
  // Set where the output is not written in place.
  std::string final_name_;
  // The descriptor is an unnamed file that final_name_ will name.
  bool unnamed_ = false;
  bool replaces_file_ = false;
  bool keeps_existing_file_ = false;
  int temporary_slot_ = -1;
  // The bytes that went out of the full buffer, and the end of the room
  // asked for the file so far (0: none).
  off_t flushed_ = 0;
  off_t reserved_ = 0;
  bool reserves_ = true;
  // Only where an encoding was named.
  std::unique_ptr<OutputEncoder> encoder_;
};
