#include "platform/text_file_writer.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/uio.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/refusal.h"
#include "platform/runtime_error.h"
#include "platform/temporary_files.h"
#include "platform/write_all.h"

namespace {

// As many links as the system follows before it gives ELOOP.
constexpr int kMaxSymbolicLinks = 40;
constexpr int kMaxNameAttempts = 100;
// The temporary name adds ".", ".rivlet-" and six characters: it must stay
// within the system's 255 bytes.
constexpr std::size_t kMaxNamePartInTemporaryName = 200;

// The file that a name finally stands for, through any symbolic links.
struct OutputTarget {
  std::string name;
  // 0 when the file exists (then info describes it), else the lstat failure:
  // ENOENT for a file yet to be made.
  int error = 0;
  struct stat info {};
};

OutputTarget FollowSymbolicLinks(const std::string& file_name) {
  OutputTarget target{.name = file_name};
  for (int links = 0;; ++links) {
    if (lstat(target.name.c_str(), &target.info) != 0) {
      target.error = errno;
      return target;
    }
    if (!S_ISLNK(target.info.st_mode)) return target;
    if (links == kMaxSymbolicLinks) {
      target.error = ELOOP;
      return target;
    }
    char link[PATH_MAX];
    const ssize_t length = readlink(target.name.c_str(), link, sizeof link);
    if (length < 0 || length == static_cast<ssize_t>(sizeof link)) {
      target.error = length < 0 ? errno : ENAMETOOLONG;
      return target;
    }
    const std::string_view link_text(link, static_cast<std::size_t>(length));
    // A relative link is relative to the folder that holds it.
    const std::size_t slash = target.name.rfind('/');
    if (link_text.starts_with('/') || slash == std::string::npos) {
      target.name = link_text;
    } else {
      target.name = target.name.substr(0, slash + 1).append(link_text);
    }
  }
}

// ".NAME.rivlet-" beside final_name, for a random suffix to end.
std::string TemporaryNamePrefix(const std::string& final_name) {
  const std::size_t slash = final_name.rfind('/');
  const std::size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  return final_name.substr(0, name_start) + "." +
         final_name.substr(name_start, kMaxNamePartInTemporaryName) + ".rivlet-";
}

// Six letters or digits that differ from call to call and from process to
// process; O_EXCL settles any clash.
std::string RandomSuffix() {
  static std::atomic<std::uint64_t> calls{0};
  std::uint64_t bits =
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
      (static_cast<std::uint64_t>(getpid()) << 40) ^ (++calls * 0x9E3779B97F4A7C15u);
  // splitmix64's finish spreads every input bit over the result.
  bits = (bits ^ (bits >> 30)) * 0xBF58476D1CE4E5B9u;
  bits = (bits ^ (bits >> 27)) * 0x94D049BB133111EBu;
  bits ^= bits >> 31;
  constexpr std::string_view kCharacters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string suffix;
  for (int i = 0; i < 6; ++i) {
    suffix += kCharacters[bits % kCharacters.size()];
    bits /= kCharacters.size();
  }
  return suffix;
}

// Writes every byte of the pieces, as WriteAllBytes does for one piece:
// several at a time where the system takes them. Returns 0 or the errno value.
int WriteAllPieces(int descriptor, std::span<iovec> pieces) {
  while (!pieces.empty()) {
    const std::size_t batch = std::min<std::size_t>(pieces.size(), IOV_MAX);
    const ssize_t count = writev(descriptor, pieces.data(), static_cast<int>(batch));
    if (count <= 0) {
      // WriteAllBytes retries, waits or reports what stopped this piece.
      if (const int error_code = WriteAllBytes(
              descriptor, {static_cast<const char*>(pieces.front().iov_base),
                           pieces.front().iov_len});
          error_code != 0) {
        return error_code;
      }
      pieces = pieces.subspan(1);
      continue;
    }
    auto written = static_cast<std::size_t>(count);
    while (written > 0 && written >= pieces.front().iov_len) {
      written -= pieces.front().iov_len;
      pieces = pieces.subspan(1);
    }
    if (written > 0) {
      pieces.front().iov_base = static_cast<char*>(pieces.front().iov_base) + written;
      pieces.front().iov_len -= written;
    }
  }
  return 0;
}

}  // namespace

TextFileWriter::TextFileWriter(std::string_view file_name,
                               const std::function<void()>& before_writing_in_place,
                               std::string_view encoding, Replacing replacing)
    : TextBuffer(kBufferSize), file_name_(file_name) {
  if (!encoding.empty()) encoder_ = std::make_unique<OutputEncoder>(encoding, file_name_);
  keeps_existing_file_ = replacing == Replacing::kNoFile;
  struct stat info {};
  if (keeps_existing_file_ && lstat(file_name_.c_str(), &info) == 0) RefuseExistingFile();
  const OutputTarget target = FollowSymbolicLinks(file_name_);
  if (target.error == ELOOP) ThrowFileError(FailingOperation::kCreateOutput, file_name_, ELOOP);
  // Renaming over a file with other hard links would part them from the new bytes.
  const bool exists = target.error == 0;
  const bool replaceable = target.error == ENOENT || (exists && S_ISREG(target.info.st_mode) &&
                                                      target.info.st_nlink == 1);
  if (replaceable && exists) {
    // Renaming needs only the folder's permission: the file's own must decide.
    const int probe = open(target.name.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (probe < 0) ThrowFileError(FailingOperation::kCreateOutput, file_name_, errno);
    ::close(probe);
  }
  if (replaceable && CreateTemporaryFile(target.name, exists ? &target.info : nullptr)) return;
  if (replacing == Replacing::kTheInput) {
    throw Refusal(file_name_ + (replaceable ? ": no new file can be made in its folder"
                                            : ": it has other hard links or is no regular file") +
                  ", so it cannot be replaced whole while it is read; nothing was written");
  }
  OpenInPlace(before_writing_in_place);
}

TextFileWriter::TextFileWriter(int descriptor, std::string_view name,
                               const std::function<void()>& before_writing,
                               std::string_view encoding)
    : TextBuffer(kBufferSize), file_name_(name) {
  if (!encoding.empty()) encoder_ = std::make_unique<OutputEncoder>(encoding, file_name_);
  if (before_writing) before_writing();
  // A copy of its own, so that Close reports what closing it finds.
  descriptor_ = fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
  if (descriptor_ < 0) ThrowFileError(FailingOperation::kCreateOutput, file_name_, errno);
}

bool TextFileWriter::CreateTemporaryFile(const std::string& final_name,
                                         const struct stat* replaced_file) {
  if (!CreateUnnamedFile(final_name)) {
    descriptor_ = CreateNamedTemporaryFile(final_name);
    // The folder takes no new file (or the name is taken over and over):
    // writing in place reports what stands in the way, if anything does.
    if (descriptor_ < 0) return false;
  }
  final_name_ = final_name;
  replaces_file_ = replaced_file != nullptr;
  if (replaced_file == nullptr) return true;
  if (fchown(descriptor_, replaced_file->st_uid, replaced_file->st_gid) != 0) {
    // Only root may give a file away: anyone else's replacement stays theirs.
  }
  // After fchown, which clears the set-id bits.
  if (fchmod(descriptor_, replaced_file->st_mode & 07777) == 0) return true;
  ::close(descriptor_);
  descriptor_ = -1;
  unnamed_ = false;
  final_name_.clear();
  if (!temporary_name_.empty()) RemoveTemporaryFile();
  return false;
}

bool TextFileWriter::CreateUnnamedFile(const std::string& final_name) {
  const std::size_t slash = final_name.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : final_name.substr(0, slash + 1);
  // Readable too, so that its bytes can be copied where it cannot be linked.
  // Mode 0666 less the umask, as a file created in place would have.
  const int descriptor = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  if (descriptor < 0) return false;
  descriptor_ = descriptor;
  unnamed_ = true;
  return true;
}

int TextFileWriter::CreateNamedTemporaryFile(const std::string& final_name) {
  const std::string prefix = TemporaryNamePrefix(final_name);
  // So that a signal that comes once the file exists finds it removable.
  PrepareForTemporaryFiles();
  for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
    std::string name = prefix + RandomSuffix();
    const int descriptor =
        open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (descriptor < 0 && errno == EEXIST) continue;
    if (descriptor < 0) return -1;
    temporary_name_ = std::move(name);
    temporary_slot_ = RecordTemporaryFile(temporary_name_);
    return descriptor;
  }
  return -1;
}

bool TextFileWriter::NameUnnamedFile() {
  unnamed_ = false;
  // By its descriptor where the system lets the file's opener do so (Linux
  // 6.10 on, or CAP_DAC_READ_SEARCH; ENOENT elsewhere), else through /proc,
  // whose first look in a process takes as long as a small conversion's link.
  const auto link_as = [this](const std::string& name) {
    if (linkat(descriptor_, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
    if (errno != ENOENT) return errno;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", descriptor_);
    return linkat(AT_FDCWD, path, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
  };
  // A file of that name that came meanwhile is replaced, as one before would
  // be, unless existing files are kept.
  if (!replaces_file_) {
    const int error_code = link_as(final_name_);
    if (error_code == 0) return true;
    if (error_code == EEXIST && keeps_existing_file_) RefuseExistingFile();
    if (error_code != EEXIST && error_code != EXDEV && error_code != EPERM &&
        error_code != EOPNOTSUPP && error_code != ENOENT) {
      ThrowFileError(FailingOperation::kCloseOutput, file_name_, error_code);
    }
  }
  const std::string prefix = TemporaryNamePrefix(final_name_);
  for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
    std::string name = prefix + RandomSuffix();
    // Recorded before it exists, so that no signal finds it unrecorded.
    temporary_slot_ = RecordTemporaryFile(name);
    const int error_code = link_as(name);
    if (error_code == 0) {
      temporary_name_ = std::move(name);
      return false;
    }
    ForgetTemporaryFile(temporary_slot_);
    temporary_slot_ = -1;
    if (error_code != EEXIST) break;
  }
  // No link can be made (another file system under the name, /proc missing,
  // a file system without links): the bytes go to a named temporary file.
  struct stat info {};
  const int copy = CreateNamedTemporaryFile(final_name_);
  if (copy < 0 || fstat(descriptor_, &info) != 0) {
    const int error_code = errno;
    if (copy >= 0) ::close(copy);
    ThrowFileError(FailingOperation::kCloseOutput, file_name_, error_code);
  }
  if (fchmod(copy, info.st_mode & 07777) != 0) {
    // The mode of a new file is the umask's anyway.
  }
  // On the heap: on the stack, its 64 KiB would put every naming's calls on fresh pages.
  constexpr std::size_t kBlockBytes = 1 << 16;
  const std::unique_ptr<char[]> block(new char[kBlockBytes]);
  for (off_t offset = 0;;) {
    const ssize_t count = pread(descriptor_, block.get(), kBlockBytes, offset);
    if (count < 0 && errno == EINTR) continue;
    if (count == 0) break;
    const int error_code =
        count < 0 ? errno : WriteAllBytes(copy, {block.get(), static_cast<std::size_t>(count)});
    if (error_code != 0) {
      ::close(copy);
      ThrowFileError(FailingOperation::kWriteOutput, file_name_, error_code);
    }
    offset += count;
  }
  ::close(descriptor_);
  descriptor_ = copy;
  return false;
}

void TextFileWriter::OpenInPlace(const std::function<void()>& before_writing) {
  // Opening a FIFO waits for its reader, and a signal may cut that wait short.
  // Opened without truncation, which waits until before_writing has passed.
  const int only_new = keeps_existing_file_ ? O_EXCL : 0;
  do {
    descriptor_ =
        open(file_name_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | only_new, 0666);
  } while (descriptor_ < 0 && errno == EINTR);
  if (descriptor_ < 0 && errno == EEXIST && keeps_existing_file_) RefuseExistingFile();
  if (descriptor_ < 0) ThrowFileError(FailingOperation::kCreateOutput, file_name_, errno);
  const auto give_up = [this] {
    ::close(descriptor_);
    descriptor_ = -1;
  };
  try {
    if (before_writing) before_writing();
  } catch (...) {
    give_up();
    throw;
  }
  // Only a regular file has a length to cut; a FIFO or a device has none.
  struct stat info {};
  if (fstat(descriptor_, &info) == 0 && S_ISREG(info.st_mode) && ftruncate(descriptor_, 0) != 0) {
    const int error_code = errno;
    give_up();
    ThrowFileError(FailingOperation::kCreateOutput, file_name_, error_code);
  }
}

void TextFileWriter::RefuseExistingFile() const {
  throw Refusal(file_name_ + " exists; it is left alone (--no-clobber)");
}

void TextFileWriter::RemoveTemporaryFile() {
  unlink(temporary_name_.c_str());
  ForgetTemporaryFile(temporary_slot_);
  temporary_slot_ = -1;
  temporary_name_.clear();
}

TextFileWriter::~TextFileWriter() {
  if (descriptor_ >= 0) {
    // Unwinding from a failure: in place, keep as much as was written, report
    // nothing more. After a failed write nothing follows, so the file has no gap.
    // Converting could fail again, and nothing may be thrown here.
    if (final_name_.empty() && !encoder_) WriteAllBytes(descriptor_, {buffer_.get(), used_});
    ::close(descriptor_);
  }
  if (!temporary_name_.empty()) RemoveTemporaryFile();
}

void TextFileWriter::ThrowWriteFailure(int error_code) {
  used_ = 0;
  ThrowFileError(FailingOperation::kWriteOutput, file_name_, error_code);
}

void TextFileWriter::WriteDirectly(std::string_view text) {
  if (const int error_code = WriteAllBytes(descriptor_, Encoded(text)); error_code != 0) {
    ThrowWriteFailure(error_code);
  }
}

void TextFileWriter::WriteBlocks(std::span<const std::string_view> texts) {
  if (encoder_) {
    // Each text's encoded bytes last only until the next is encoded.
    const std::size_t used = used_;
    used_ = 0;
    WriteDirectly({buffer_.get(), used});
    for (const std::string_view text : texts) WriteDirectly(text);
    return;
  }
  std::vector<iovec> pieces;
  pieces.reserve(texts.size() + 1);
  const auto add = [&pieces](std::string_view text) {
    if (!text.empty()) pieces.push_back({const_cast<char*>(text.data()), text.size()});
  };
  add({buffer_.get(), used_});
  for (const std::string_view text : texts) add(text);
  used_ = 0;
  if (const int error_code = WriteAllPieces(descriptor_, pieces); error_code != 0) {
    ThrowWriteFailure(error_code);
  }
}

void TextFileWriter::ReserveAhead(std::size_t bytes) {
  const off_t end = flushed_ + static_cast<off_t>(bytes);
  if (final_name_.empty() || !reserves_ || end <= reserved_) return;
  const off_t length = std::min(end, kMostReservedAhead) + (end - reserved_);
  // Any failure (no room for the step, a file system that reserves none)
  // leaves the writes to report what they meet; a step taken in part is cut
  // back as a whole one is.
  if (fallocate(descriptor_, 0, reserved_, length) != 0) reserves_ = false;
  reserved_ += length;
}

bool TextFileWriter::MakeRoom() {
  const std::size_t used = used_;
  used_ = 0;
  ReserveAhead(used);
  WriteDirectly({buffer_.get(), used});
  flushed_ += static_cast<off_t>(used);
  return true;
}

void TextFileWriter::Close() {
  if (descriptor_ < 0) return;
  WriteDirectly({buffer_.get(), used_});
  used_ = 0;
  if (encoder_) {
    if (const int error_code = WriteAllBytes(descriptor_, encoder_->Finish()); error_code != 0) {
      ThrowFileError(FailingOperation::kWriteOutput, file_name_, error_code);
    }
  }
  if (reserved_ > 0) {
    // The room taken ahead past the last byte goes, before anyone sees the file.
    const off_t end = lseek(descriptor_, 0, SEEK_CUR);
    if (end < 0 || ftruncate(descriptor_, end) != 0) {
      ThrowFileError(FailingOperation::kCloseOutput, file_name_, errno);
    }
  }
  const bool named_at_end = unnamed_ && NameUnnamedFile();
  const int descriptor = descriptor_;
  descriptor_ = -1;
  if (::close(descriptor) != 0 && errno != EINTR) {
    const int error_code = errno;
    if (named_at_end) unlink(final_name_.c_str());
    ThrowFileError(FailingOperation::kCloseOutput, file_name_, error_code);
  }
  if (temporary_name_.empty()) return;
  if (keeps_existing_file_) {
    // A link, unlike a rename, fails where a file of the name came meanwhile.
    if (link(temporary_name_.c_str(), final_name_.c_str()) != 0) {
      const int error_code = errno;
      RemoveTemporaryFile();
      if (error_code == EEXIST) RefuseExistingFile();
      ThrowFileError(FailingOperation::kCloseOutput, file_name_, error_code);
    }
    RemoveTemporaryFile();
    return;
  }
  // A plain rename over the earlier file, never a swap and unlink: ext4 then
  // puts the new bytes on the disk before the rename can be replayed, so a
  // power cut leaves the earlier file or the new one whole, never an empty one.
  if (rename(temporary_name_.c_str(), final_name_.c_str()) != 0) {
    ThrowFileError(FailingOperation::kCloseOutput, file_name_, errno);
  }
  // Forgotten only now: a signal in between finds the name gone, which is harmless.
  ForgetTemporaryFile(temporary_slot_);
  temporary_slot_ = -1;
  temporary_name_.clear();
}
