#pragma once

#include <cassert>
#include <charconv>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "common/copy_bytes.h"
#include "common/digit_pairs.h"

// A part that makes its own text right in the buffer.
template <typename Part>
concept MadeInPlace = requires(const Part& part, char* out) {
  { part.MostBytes() } -> std::convertible_to<std::size_t>;
  { part.PutInto(out) } -> std::same_as<char*>;
};

// Texts written one after the other with a separator between each two, as
// one part of any length: a cue's display lines joined by a format's markup.
struct JoinedTexts {
  std::span<const std::string_view> texts;
  std::string_view separator;
  // Texts after the first are left out, with their separator, where empty.
  bool leaves_out_empty = false;
};

// Text put together in one large buffer, lines ending in CR LF. What happens
// when the buffer is full is up to the kind of buffer (MakeRoom).
class TextBuffer {
 public:
  TextBuffer(const TextBuffer&) = delete;
  TextBuffer& operator=(const TextBuffer&) = delete;

  // Each part is text (anything that converts to std::string_view), a char, an
  // integer, or made in place. A character array is taken as a string literal:
  // its text is all but the closing NUL, known without a search.
  template <typename... Parts>
  void Write(const Parts&... parts) {
    WritePieces(false, PieceOf(parts)...);
  }
  template <typename... Parts>
  void Line(const Parts&... parts) {
    WritePieces(true, PieceOf(parts)...);
  }

  std::size_t Size() const { return used_; }
  std::string_view Text() const { return {buffer_.get(), used_}; }
  // Whether a call found no room: its pieces, and all that came after, were dropped.
  bool Overflowed() const { return overflowed_; }
  // Keeps the first size bytes and forgets an overflow.
  void Rollback(std::size_t size) {
    used_ = size;
    overflowed_ = false;
  }

 protected:
  explicit TextBuffer(std::size_t capacity) : buffer_(new char[capacity]), capacity_(capacity) {}
  ~TextBuffer() = default;

  // Called when the pieces of one call do not fit: empties the buffer and
  // returns true, or returns false to drop them.
  virtual bool MakeRoom() = 0;

  std::unique_ptr<char[]> buffer_;
  const std::size_t capacity_;
  std::size_t used_ = 0;

 private:
  bool overflowed_ = false;
  // Digits and sign of the longest 64-bit integer.
  static constexpr std::size_t kMostIntegerBytes = 20;

  template <std::size_t Size>
  static std::string_view PieceOf(const char (&literal)[Size]) {
    // A char buffer that is not a literal would be written whole: the checked
    // builds catch that.
    assert(std::char_traits<char>::length(literal) == Size - 1);
    return {literal, Size - 1};
  }
  template <typename Part>
  static auto PieceOf(const Part& part) {
    if constexpr (std::is_integral_v<Part> || MadeInPlace<Part> ||
                  std::is_same_v<Part, JoinedTexts>) {
      return part;
    } else {
      return std::string_view(part);
    }
  }

  template <typename... Pieces>
  void WritePieces(bool ends_line, const Pieces&... pieces) {
    if (overflowed_) return;
    // One test for room for all the pieces, then plain copies.
    const std::size_t most = (MostBytesOf(pieces) + ... + 2);
    if (most > capacity_ - used_ && !MakeRoomFor(most, ends_line, pieces...)) return;
    char* out = buffer_.get() + used_;
    ((out = PutPart(out, pieces)), ...);
    if (ends_line) {
      out[0] = '\r';
      out[1] = '\n';
      out += 2;
    }
    used_ = static_cast<std::size_t>(out - buffer_.get());
  }

  // Where the pieces of a call do not fit: empties the buffer and returns
  // true, or writes pieces larger than the whole buffer one by one, or drops
  // them, and returns false. Apart from WritePieces, so that what every call
  // runs stays small.
  template <typename... Pieces>
  bool MakeRoomFor(std::size_t most, bool ends_line, const Pieces&... pieces) {
    if (!MakeRoom()) {
      overflowed_ = true;
      return false;
    }
    if (most <= capacity_) return true;
    (WriteOversized(pieces), ...);
    if (ends_line) WriteOversized(std::string_view("\r\n"));
    return false;
  }

  static std::size_t MostBytesOf(std::string_view text) { return text.size(); }
  static std::size_t MostBytesOf(const JoinedTexts& joined) {
    // Nearly every cue has one or two lines: the first and the last bound
    // them, with no turn of a loop that the line count leaves to chance.
    if (joined.texts.size() <= 2 && !joined.texts.empty()) {
      return joined.texts.front().size() + joined.texts.back().size() +
             2 * joined.separator.size();
    }
    std::size_t bytes = 0;
    for (const std::string_view text : joined.texts) bytes += text.size() + joined.separator.size();
    return bytes;
  }
  static std::size_t MostBytesOf(char) { return 1; }
  template <std::integral Number>
    requires(!std::same_as<Number, char> && !std::same_as<Number, bool>)
  static std::size_t MostBytesOf(Number) {
    return kMostIntegerBytes;
  }
  template <MadeInPlace Part>
  static std::size_t MostBytesOf(const Part& part) {
    return part.MostBytes();
  }
  // Stores the part at out, which has room for it; returns the end of what was stored.
  static char* PutPart(char* out, std::string_view text) {
    CopyBytes(out, text.data(), text.size());
    return out + text.size();
  }
  static char* PutPart(char* out, const JoinedTexts& joined) {
    if (joined.texts.empty()) return out;
    out = PutPart(out, joined.texts.front());
    for (const std::string_view text : joined.texts.subspan(1)) {
      if (joined.leaves_out_empty && text.empty()) continue;
      out = PutPart(PutPart(out, joined.separator), text);
    }
    return out;
  }
  static char* PutPart(char* out, char c) {
    *out = c;
    return out + 1;
  }
  template <std::integral Number>
    requires(!std::same_as<Number, char> && !std::same_as<Number, bool>)
  static char* PutPart(char* out, Number number) {
    // Cue numbers and times in milliseconds nearly always fit 32 bits; a
    // negative number converts to a value past them.
    if (static_cast<std::uint64_t>(number) <= UINT32_MAX) {
      return PutDecimal(out, static_cast<std::uint32_t>(number));
    }
    return std::to_chars(out, out + kMostIntegerBytes, number).ptr;
  }
  template <MadeInPlace Part>
  static char* PutPart(char* out, const Part& part) {
    return part.PutInto(out);
  }

  // Only the pieces of a call larger than the whole buffer come here, one by
  // one; a text larger than the buffer goes through it in buffer-sized parts.
  template <typename Piece>
  void WriteOversized(const Piece& piece) {
    if constexpr (std::is_same_v<Piece, JoinedTexts>) {
      if (piece.texts.empty()) return;
      WriteOversized(piece.texts.front());
      for (const std::string_view text : piece.texts.subspan(1)) {
        if (piece.leaves_out_empty && text.empty()) continue;
        WriteOversized(piece.separator);
        WriteOversized(text);
      }
    } else if constexpr (std::is_same_v<Piece, std::string_view>) {
      std::string_view rest = piece;
      while (rest.size() > capacity_ - used_ && !overflowed_) {
        const std::size_t part = capacity_ - used_;
        CopyBytes(buffer_.get() + used_, rest.data(), part);
        used_ = capacity_;
        rest.remove_prefix(part);
        if (!MakeRoom()) overflowed_ = true;
      }
      if (overflowed_) return;
      used_ = static_cast<std::size_t>(PutPart(buffer_.get() + used_, rest) - buffer_.get());
    } else {
      if (MostBytesOf(piece) > capacity_ - used_ && !MakeRoom()) overflowed_ = true;
      if (overflowed_) return;
      used_ = static_cast<std::size_t>(PutPart(buffer_.get() + used_, piece) - buffer_.get());
    }
  }
};

// A block of text in memory of a fixed size: what does not fit is dropped, and
// Overflowed() tells.
class TextBlock final : public TextBuffer {
 public:
  explicit TextBlock(std::size_t capacity) : TextBuffer(capacity) {}
  void Clear() { Rollback(0); }

 private:
  bool MakeRoom() override { return false; }
};
