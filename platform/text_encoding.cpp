#include "platform/text_encoding.h"

#include <dlfcn.h>
#include <iconv.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <new>
#include <optional>
#include <type_traits>

#include "platform/refusal.h"
#include "platform/spooled_input.h"

namespace {

constexpr std::size_t kBlockBytes = 1 << 16;
// Room for a block decoded into UTF-8: no encoding takes fewer than one byte
// for what UTF-8 writes in three, nor fewer than two for four.
constexpr std::size_t kDecodedBlockBytes = 3 * kBlockBytes;
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
// The detector is slow on text past ASCII (some 10 MB a second), and this much
// of a subtitle file is many times what it needs.
constexpr std::size_t kDetectionBytes = 1 << 20;

// uchardet, loaded when an input needs it: the program starts without it
// and builds without its headers. Its C interface, as uchardet.h declares it.
constexpr const char* kUchardetLibrary = "libuchardet.so.0";
constexpr const char* kUchardetPackage = "libuchardet0";
struct UchardetDetector;
struct Uchardet {
  UchardetDetector* (*create)();
  void (*destroy)(UchardetDetector*);
  int (*handle_data)(UchardetDetector*, const char*, std::size_t);
  void (*data_end)(UchardetDetector*);
  const char* (*charset)(UchardetDetector*);
};

// The library's functions, loaded once and kept for the rest of the run;
// nothing where the library or one of them is missing.
std::optional<Uchardet> LoadUchardet() {
  void* const library = dlopen(kUchardetLibrary, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return std::nullopt;
  const auto find = [library](auto& function, const char* name) {
    function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
    return function != nullptr;
  };
  Uchardet uchardet{};
  if (!find(uchardet.create, "uchardet_new") || !find(uchardet.destroy, "uchardet_delete") ||
      !find(uchardet.handle_data, "uchardet_handle_data") ||
      !find(uchardet.data_end, "uchardet_data_end") ||
      !find(uchardet.charset, "uchardet_get_charset")) {
    dlclose(library);
    return std::nullopt;
  }
  return uchardet;
}

const Uchardet& LoadedUchardet(const std::string& input_name) {
  static const std::optional<Uchardet> uchardet = LoadUchardet();
  if (!uchardet) {
    throw Refusal(input_name + ": its encoding cannot be detected, as the uchardet library (" +
                  kUchardetLibrary + ") is missing; install the package " + kUchardetPackage);
  }
  return *uchardet;
}

constexpr std::uint64_t kLowBits = 0x0101010101010101;
constexpr std::uint64_t kHighBits = 0x8080808080808080;

// Whether a byte of bytes is past ASCII, a word at a time.
bool HasNonAsciiByte(std::string_view bytes) {
  std::uint64_t seen = 0;
  std::size_t at = 0;
  for (; bytes.size() - at >= sizeof seen; at += sizeof seen) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes.data() + at, sizeof word);
    seen |= word;
  }
  for (; at < bytes.size(); ++at) seen |= static_cast<unsigned char>(bytes[at]);
  return (seen & kHighBits) != 0;
}

// What the bytes taken block by block are: UTF-8 (no overlong form, no
// surrogate, nothing past U+10FFFF) and ASCII alone, and whether ASCII has an
// escape that uchardet takes for a 7-bit encoding (ESC, or "~{" of HZ).
class Utf8Scan {
 public:
  // Runs of ASCII, as nearly all of a subtitle file is, a word at a time.
  void Take(std::string_view bytes) {
    const char* next = bytes.data();
    const char* const end = next + bytes.size();
    while (next != end) {
      if (following_ == 0) {
        next = TakeAsciiWords(next, end);
        if (next == end) break;
      }
      Take(static_cast<unsigned char>(*next++));
    }
  }
  // Whether the bytes so far are UTF-8, where the last character may go on.
  bool IsUtf8() const { return utf8_; }
  // Whether they end with a whole character.
  bool EndsWhole() const { return following_ == 0; }
  bool IsAscii() const { return ascii_; }
  bool HasAsciiEscape() const { return escape_; }

 private:
  void Take(unsigned char byte) {
    if (following_ > 0) {
      if (byte < least_ || byte > most_) utf8_ = false;
      --following_;
      least_ = 0x80;
      most_ = 0xBF;
      return;
    }
    if (byte < 0x80) {
      escape_ = escape_ || byte == 0x1B || (byte == '{' && after_tilde_);
      after_tilde_ = byte == '~';
      return;
    }
    ascii_ = false;
    after_tilde_ = false;
    if (byte >= 0xC2 && byte <= 0xDF) {
      following_ = 1;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
      following_ = 2;
      if (byte == 0xE0) least_ = 0xA0;
      if (byte == 0xED) most_ = 0x9F;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
      following_ = 3;
      if (byte == 0xF0) least_ = 0x90;
      if (byte == 0xF4) most_ = 0x8F;
    } else {
      utf8_ = false;
    }
  }

  static constexpr bool kLittleEndian = std::endian::native == std::endian::little;

  // The high bit of every byte of an ASCII word that equals value (ASCII): no
  // byte's sum carries into the next, so each byte is told on its own.
  static std::uint64_t BytesEqual(std::uint64_t word, unsigned char value) {
    const std::uint64_t differences = word ^ (kLowBits * value);
    return ~((differences + ~kHighBits) | differences) & kHighBits;
  }

  // The words of ASCII from next on, as the byte steps below take them one by
  // one; returns where the first byte past ASCII, or the last short word,
  // starts. The state is kept in locals, which the bytes read cannot alias.
  const char* TakeAsciiWords(const char* next, const char* end) {
    bool escape = escape_;
    bool after_tilde = after_tilde_;
    for (; end - next >= static_cast<std::ptrdiff_t>(sizeof(std::uint64_t));
         next += sizeof(std::uint64_t)) {
      std::uint64_t word = 0;
      std::memcpy(&word, next, sizeof word);
      if ((word & kHighBits) != 0) break;
      if (escape) continue;  // nothing more to find
      const std::uint64_t tildes = BytesEqual(word, '~');
      // Without a tilde before it, a brace is no escape: most words have none.
      if (tildes == 0 && !after_tilde) {
        escape = BytesEqual(word, 0x1B) != 0;
        continue;
      }
      // The mark of the byte before each, the first byte's from the word before.
      const std::uint64_t after_tildes =
          kLittleEndian ? tildes << 8 | (after_tilde ? 0x80 : 0)
                        : tildes >> 8 | (after_tilde ? std::uint64_t{1} << 63 : 0);
      escape = (BytesEqual(word, 0x1B) | (BytesEqual(word, '{') & after_tildes)) != 0;
      after_tilde = (tildes & (kLittleEndian ? std::uint64_t{1} << 63 : 0x80)) != 0;
    }
    escape_ = escape;
    after_tilde_ = after_tilde;
    return next;
  }

  bool utf8_ = true;
  bool ascii_ = true;
  bool escape_ = false;
  bool after_tilde_ = false;
  // The continuation bytes that the last lead byte asks for, and the range of the next.
  int following_ = 0;
  unsigned char least_ = 0x80;
  unsigned char most_ = 0xBF;
};

// One iconv conversion descriptor.
class Converter {
 public:
  Converter(std::string_view to_encoding, std::string_view from_encoding)
      : handle_(iconv_open(std::string(to_encoding).c_str(), std::string(from_encoding).c_str())) {}
  ~Converter() {
    if (IsOpen()) iconv_close(handle_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool IsOpen() const { return handle_ != reinterpret_cast<iconv_t>(-1); }
  // As iconv: converts from in on into out on, moving both; returns 0 or the
  // errno value. With no input it returns to the first shift state.
  int Convert(const char*& in, std::size_t& in_left, char*& out, std::size_t& out_left) {
    char* in_bytes = const_cast<char*>(in);
    const std::size_t result =
        in == nullptr ? iconv(handle_, nullptr, nullptr, &out, &out_left)
                      : iconv(handle_, &in_bytes, &in_left, &out, &out_left);
    if (in != nullptr) in = in_bytes;
    return result == static_cast<std::size_t>(-1) ? errno : 0;
  }

 private:
  iconv_t handle_;
};

// Line ends as the reader takes them: CR, LF, or CR LF as one.
class LineEndCount {
 public:
  void Count(std::string_view text) {
    for (const char byte : text) {
      if (byte == '\n') {
        if (!after_cr_) ++count_;
        after_cr_ = false;
      } else {
        after_cr_ = byte == '\r';
        if (after_cr_) ++count_;
      }
    }
  }
  std::uint64_t LineNumber() const { return count_ + 1; }

 private:
  std::uint64_t count_ = 0;
  bool after_cr_ = false;
};

std::string DecimalText(std::uint64_t number) {
  char digits[24];
  return {digits, std::to_chars(digits, digits + sizeof digits, number).ptr};
}

std::string ByteText(char byte) {
  constexpr std::string_view kHexDigits = "0123456789ABCDEF";
  const auto value = static_cast<unsigned char>(byte);
  return std::string("byte 0x") + kHexDigits[value >> 4] + kHexDigits[value & 15];
}

// The length of the UTF-8 character that text starts with; 0 when it is none.
std::size_t Utf8CharacterLength(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text.front());
  const std::size_t length = lead < 0x80           ? 1
                             : (lead >> 5) == 0x6  ? 2
                             : (lead >> 4) == 0xE  ? 3
                             : (lead >> 3) == 0x1E ? 4
                                                   : 0;
  if (length == 0 || length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 0;
  }
  return length;
}

// Upper case without the separators that names may or may not have: "cp-1250",
// "CP1250" and "cp_1250" are one. Any "//" suffix for iconv is left out.
std::string NameKey(std::string_view name) {
  name = name.substr(0, name.find("//"));
  std::string key;
  for (const char c : name) {
    if (c == '-' || c == '_' || c == ' ') continue;
    key += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return key;
}

// The number that follows prefix and ends key.
std::optional<int> NumberAfter(std::string_view key, std::string_view prefix) {
  if (!key.starts_with(prefix) || key.size() == prefix.size()) return std::nullopt;
  int number = 0;
  const auto [end, error] = std::from_chars(key.data() + prefix.size(), key.data() + key.size(), number);
  if (error != std::errc() || end != key.data() + key.size()) return std::nullopt;
  return number;
}

// Calls take(block, bytes) for the blocks that detection reads: all of the
// ASCII start and kDetectionBytes from the first block with other bytes on
// (the ASCII before it goes fast); of a stream, only the start it keeps, as
// the rest is read once, by its reader. False from take stops early. The
// number of bytes read.
template <typename Take>
std::uint64_t ForEachDetectionBlock(const InputFile& input, Take take) {
  const std::unique_ptr<char[]> block(new char[kBlockBytes]);
  const std::uint64_t end = input.IsStream() ? InputFile::kKeptStreamBytes : UINT64_MAX;
  std::uint64_t offset = 0;
  std::size_t text_to_tell = 0;
  while (text_to_tell < kDetectionBytes && offset < end) {
    const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(kBlockBytes, end - offset));
    const std::size_t count = input.ReadAt(block.get(), size, offset);
    if (count == 0) break;
    offset += count;
    if (!take(std::string_view(block.get(), count))) break;
    if (text_to_tell > 0 || HasNonAsciiByte(std::string_view(block.get(), count))) {
      text_to_tell += count;
    }
  }
  return offset;
}

// An input decoded from an encoding into UTF-8, block by block from its
// start, with no byte order mark. A byte that cannot be converted is refused
// (Refusal) by a message that names the input and its line.
class Utf8Decoding {
 public:
  Utf8Decoding(const InputFile& input, std::string encoding)
      : input_(input), encoding_(std::move(encoding)), converter_("UTF-8", encoding_) {
    if (!converter_.IsOpen()) {
      throw Refusal(input_.Name() + ": the encoding " + encoding_ + " is not known");
    }
  }

  // The next decoded bytes, valid until the next call; empty at the end.
  std::string_view Next() {
    for (;;) {
      if (converting_) {
        const int error = Convert(in_, in_left_);
        if (error == EILSEQ) Refuse(ByteText(*in_) + " cannot be converted from " + encoding_);
        if (error != 0 && error != E2BIG && error != EINVAL) {
          Refuse("cannot be converted from " + encoding_);
        }
        converting_ = error == E2BIG;
        if (!converting_) {
          // The bytes of a character that the block cut short go on with the next.
          std::copy(in_, in_ + in_left_, in_block_.get());
          carried_ = in_left_;
        }
        if (!decoded_.empty()) return decoded_;
        continue;
      }
      if (finished_) return {};
      const std::size_t count =
          input_.ReadAt(in_block_.get() + carried_, kBlockBytes - carried_, offset_);
      if (count == 0) {
        finished_ = true;
        if (carried_ != 0) Refuse("the file ends within a character of " + encoding_);
        const char* no_input = nullptr;
        std::size_t no_bytes = 0;
        Convert(no_input, no_bytes);
        return decoded_;
      }
      offset_ += count;
      in_ = in_block_.get();
      in_left_ = carried_ + count;
      converting_ = true;
    }
  }

 private:
  int Convert(const char*& in, std::size_t& in_left) {
    char* out = out_block_.get();
    std::size_t out_left = kDecodedBlockBytes;
    const int error = converter_.Convert(in, in_left, out, out_left);
    decoded_ = std::string_view(out_block_.get(), kDecodedBlockBytes - out_left);
    // The mark says only how the input was encoded.
    if (at_start_ && !decoded_.empty()) {
      at_start_ = false;
      if (decoded_.starts_with(kUtf8ByteOrderMark)) decoded_.remove_prefix(kUtf8ByteOrderMark.size());
    }
    line_ends_.Count(decoded_);
    return error;
  }

  [[noreturn]] void Refuse(const std::string& what) const {
    throw Refusal::AtLine(input_.Name(), line_ends_.LineNumber(), what);
  }

  const InputFile& input_;
  const std::string encoding_;
  Converter converter_;
  const std::unique_ptr<char[]> in_block_{new char[kBlockBytes]};
  const std::unique_ptr<char[]> out_block_{new char[kDecodedBlockBytes]};
  std::string_view decoded_;
  LineEndCount line_ends_;
  bool at_start_ = true;
  std::uint64_t offset_ = 0;
  // The bytes of a character that the last block cut short, at the start of in_block_.
  std::size_t carried_ = 0;
  // What of in_block_ is left to convert, while converting_.
  const char* in_ = nullptr;
  std::size_t in_left_ = 0;
  bool converting_ = false;
  bool finished_ = false;
};

// A stream decoded as it is read, holding the input it decodes.
class DecodedStream final : public ByteStream {
 public:
  DecodedStream(std::shared_ptr<const InputFile> input, std::string encoding)
      : input_(std::move(input)), decoding_(*input_, std::move(encoding)) {}

  std::size_t Read(char* buffer, std::size_t size) override {
    if (pending_.empty()) pending_ = decoding_.Next();
    const std::size_t count = std::min(size, pending_.size());
    std::copy_n(pending_.data(), count, buffer);
    pending_.remove_prefix(count);
    return count;
  }

 private:
  const std::shared_ptr<const InputFile> input_;
  Utf8Decoding decoding_;
  // What the last block decoded that is not read yet.
  std::string_view pending_;
};

}  // namespace

bool IsKnownEncoding(std::string_view name) {
  return !name.empty() && Converter("UTF-8", name).IsOpen() && Converter(name, "UTF-8").IsOpen();
}

std::string DetectEncoding(const InputFile& input) {
  char start[kUtf8ByteOrderMark.size()];
  const std::size_t start_size = input.ReadAt(start, sizeof start, 0);
  if (std::string_view(start, start_size) == kUtf8ByteOrderMark) return "UTF-8";
  Utf8Scan scan;
  const std::uint64_t size = ForEachDetectionBlock(input, [&scan](std::string_view bytes) {
    scan.Take(bytes);
    return scan.IsUtf8();
  });
  // Nothing to tell apart: nothing needs converting either.
  if (size == 0) return "ASCII";
  // A character that the end of the input cuts short is no UTF-8; one that
  // the end of what detection reads cuts short may be.
  if (scan.IsUtf8() && !scan.IsAscii() && (scan.EndsWhole() || size < input.Size())) {
    return "UTF-8";
  }
  if (scan.IsAscii() && !scan.HasAsciiEscape()) return "ASCII";

  const Uchardet& uchardet = LoadedUchardet(input.Name());
  const std::unique_ptr<UchardetDetector, void (*)(UchardetDetector*)> detector(uchardet.create(),
                                                                                uchardet.destroy);
  if (!detector) throw std::bad_alloc();
  ForEachDetectionBlock(input, [&](std::string_view bytes) {
    if (uchardet.handle_data(detector.get(), bytes.data(), bytes.size()) != 0) {
      throw std::bad_alloc();
    }
    return true;
  });
  uchardet.data_end(detector.get());
  return uchardet.charset(detector.get());
}

std::string_view ByteOrderMarkEncoding(const InputFile& input) {
  struct Mark {
    std::string_view bytes;
    std::string_view encoding;
  };
  // The longer first: UTF-32LE's mark starts as UTF-16LE's does.
  static constexpr Mark kMarks[] = {
      {std::string_view("\xFF\xFE\0\0", 4), "UTF-32LE"},
      {std::string_view("\0\0\xFE\xFF", 4), "UTF-32BE"},
      {kUtf8ByteOrderMark, "UTF-8"},
      {"\xFF\xFE", "UTF-16LE"},
      {"\xFE\xFF", "UTF-16BE"},
  };
  char start[4];
  const std::string_view read(start, input.ReadAt(start, sizeof start, 0));
  for (const Mark& mark : kMarks) {
    if (read.starts_with(mark.bytes)) return mark.encoding;
  }
  return {};
}

bool NamesByteOrderMarkEncoding(std::string_view name, std::string_view marked) {
  const std::string key = NameKey(name);
  const std::string marked_key = NameKey(marked);
  if (key == marked_key) return true;
  // UTF16 for UTF16LE and UTF16BE.
  return marked_key.size() == key.size() + 2 && marked_key.starts_with(key) &&
         (marked_key.ends_with("LE") || marked_key.ends_with("BE"));
}

std::unique_ptr<InputFile> DecodeToUtf8(std::shared_ptr<const InputFile> input,
                                        std::string_view from_encoding) {
  if (input->IsStream()) {
    const std::string name = input->Name();
    return std::make_unique<InputFile>(
        std::make_unique<DecodedStream>(std::move(input), std::string(from_encoding)), name);
  }
  Utf8Decoding decoding(*input, std::string(from_encoding));
  SpooledInput spool(input->Name());
  for (std::string_view decoded; !(decoded = decoding.Next()).empty();) spool.Write(decoded);
  return spool.Finish();
}

CharacterSet CharacterSetOf(std::string_view encoding) {
  const std::string key = NameKey(encoding);
  if (key == "UTF8") return {"UTF-8", 65001};
  if (key == "UTF16") return {"UTF-16", 1200};
  if (key == "UTF16LE") return {"UTF-16LE", 1200};
  if (key == "UTF16BE") return {"UTF-16BE", 1201};
  if (key == "ASCII" || key == "USASCII") return {"US-ASCII", 20127};
  if (key == "LATIN1" || key == "L1") return {"ISO-8859-1", 28591};
  if (key == "LATIN2" || key == "L2") return {"ISO-8859-2", 28592};
  if (key == "KOI8R") return {"KOI8-R", 20866};
  if (key == "KOI8U") return {"KOI8-U", 21866};
  if (const std::optional<int> part = NumberAfter(key, "ISO8859"); part && *part >= 1 && *part <= 16) {
    return {"ISO-8859-" + DecimalText(static_cast<std::uint64_t>(*part)), 28590 + *part};
  }
  std::optional<int> code_page = NumberAfter(key, "WINDOWS");
  if (!code_page) code_page = NumberAfter(key, "CP");
  if (code_page && *code_page > 0) {
    const bool windows_name = *code_page == 874 || (*code_page >= 1250 && *code_page <= 1258);
    return {windows_name ? "windows-" + DecimalText(static_cast<std::uint64_t>(*code_page))
                         : std::string(encoding),
            code_page};
  }
  return {std::string(encoding), std::nullopt};
}

struct OutputEncoder::Converter : ::Converter {
  using ::Converter::Converter;
};

struct TextConversion::Converter : ::Converter {
  using ::Converter::Converter;
};

TextConversion::TextConversion(std::string_view to_encoding, std::string_view from_encoding)
    : converter_(std::make_unique<Converter>(to_encoding, from_encoding)) {
  if (!converter_->IsOpen()) {
    throw Refusal("iconv converts no " + std::string(from_encoding) + " into " +
                  std::string(to_encoding));
  }
}

TextConversion::~TextConversion() = default;

bool TextConversion::Convert(std::string_view text, std::string& out) {
  const char* in = nullptr;
  std::size_t in_left = 0;
  // Converts what in holds; with no input, returns to the first shift state.
  const auto run = [&] {
    while (true) {
      char block[256];
      char* block_end = block;
      std::size_t room = sizeof block;
      const int error = converter_->Convert(in, in_left, block_end, room);
      out.append(block, static_cast<std::size_t>(block_end - block));
      if (error != E2BIG) return error == 0;
    }
  };
  // Each text starts in the first shift state and ends back in it.
  run();
  in = text.data();
  in_left = text.size();
  if (!run()) return false;
  in = nullptr;
  return run();
}

OutputEncoder::OutputEncoder(std::string_view to_encoding, std::string file_name)
    : converter_(std::make_unique<Converter>(to_encoding, "UTF-8")),
      to_encoding_(to_encoding),
      file_name_(std::move(file_name)) {
  if (!converter_->IsOpen()) {
    throw Refusal(file_name_ + ": the encoding " + to_encoding_ + " is not known");
  }
}

OutputEncoder::~OutputEncoder() = default;

std::string_view OutputEncoder::Encode(std::string_view utf8) {
  if (carry_.empty()) return EncodeText(utf8, false);
  std::string source = std::move(carry_);
  carry_.clear();
  source.append(utf8);
  return EncodeText(source, false);
}

std::string_view OutputEncoder::Finish() {
  const std::string source = std::move(carry_);
  carry_.clear();
  return EncodeText(source, true);
}

std::string_view OutputEncoder::EncodeText(std::string_view source, bool at_end) {
  std::string& out = encoded_[next_buffer_];
  next_buffer_ ^= 1;
  out.resize(std::max(out.size(), 2 * source.size() + 64));
  const char* in = source.data();
  std::size_t in_left = source.size();
  std::size_t used = 0;
  const auto convert = [&](const char*& from, std::size_t& from_left) {
    for (;;) {
      char* write = out.data() + used;
      std::size_t out_left = out.size() - used;
      const int error = converter_->Convert(from, from_left, write, out_left);
      used = out.size() - out_left;
      if (error != E2BIG) return error;
      out.resize(2 * out.size());
    }
  };
  const int error = in_left == 0 ? 0 : convert(in, in_left);
  const std::string_view done = source.substr(0, source.size() - in_left);
  const std::uint64_t line =
      lines_done_ + 1 + static_cast<std::uint64_t>(std::count(done.begin(), done.end(), '\n'));
  const auto refuse = [&](const std::string& what) {
    throw Refusal::AtLine(file_name_, line, what);
  };
  if (error == EINVAL && !at_end) {
    carry_.assign(in, in_left);
  } else if (error == EINVAL) {
    refuse("the text ends within a UTF-8 character");
  } else if (error != 0) {
    const std::string_view rest(in, in_left);
    const std::size_t length = Utf8CharacterLength(rest);
    if (length == 0) refuse(ByteText(*in) + " is not UTF-8 text, which " + to_encoding_ + " is made from");
    refuse("\"" + std::string(rest.substr(0, length)) + "\" cannot be written in " + to_encoding_);
  }
  lines_done_ = line - 1;
  if (at_end) {
    const char* no_input = nullptr;
    std::size_t no_bytes = 0;
    convert(no_input, no_bytes);
  }
  return {out.data(), used};
}
