#pragma once

#include <cassert>
#include <charconv>
#include <concepts>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "common/copy_bytes.h"
#include "platform/background_writer.h"

// A part that makes its own text right in the writer's buffer.
template <typename Part>
concept MadeInPlace = requires(const Part& part, char* out) {
  { part.MostBytes() } -> std::convertible_to<std::size_t>;
  { part.PutInto(out) } -> std::same_as<char*>;
};

// Writes a text file through one large buffer, lines ending in CR LF, no
// end-of-file character. Failures throw RuntimeError; what was written before a
// failure stays in the file as far as it got.
class TextFileWriter {
 public:
  // Creates the file or replaces an existing one.
  explicit TextFileWriter(std::string_view file_name);
  ~TextFileWriter();
  TextFileWriter(const TextFileWriter&) = delete;
  TextFileWriter& operator=(const TextFileWriter&) = delete;

  // Each part is text (anything that converts to std::string_view), a char, an
  // integer, or made in place. A character array is taken as a string literal: its text is all
  // but the closing NUL, known without a search.
  template <typename... Parts>
  void Write(const Parts&... parts) {
    WritePieces(false, PieceOf(parts)...);
  }
  template <typename... Parts>
  void Line(const Parts&... parts) {
    WritePieces(true, PieceOf(parts)...);
  }
  void Close();

 private:
  static constexpr std::size_t kBufferSize = 1 << 20;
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
    if constexpr (std::is_integral_v<Part> || MadeInPlace<Part>) {
      return part;
    } else {
      return std::string_view(part);
    }
  }

  template <typename... Pieces>
  void WritePieces(bool ends_line, const Pieces&... pieces) {
    // One test for room for all the pieces, then plain copies.
    const std::size_t most = (MostBytesOf(pieces) + ... + 2);
    if (most > kBufferSize - used_) {
      Flush();
      if (most > kBufferSize) {
        (WriteOversized(pieces), ...);
        if (ends_line) WriteOversized(std::string_view("\r\n"));
        return;
      }
    }
    char* out = buffer_.get() + used_;
    ((out = PutPart(out, pieces)), ...);
    if (ends_line) {
      out[0] = '\r';
      out[1] = '\n';
      out += 2;
    }
    used_ = static_cast<std::size_t>(out - buffer_.get());
  }

  static std::size_t MostBytesOf(std::string_view text) { return text.size(); }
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
  static char* PutPart(char* out, char c) {
    *out = c;
    return out + 1;
  }
  template <std::integral Number>
    requires(!std::same_as<Number, char> && !std::same_as<Number, bool>)
  static char* PutPart(char* out, Number number) {
    return std::to_chars(out, out + kMostIntegerBytes, number).ptr;
  }

  template <MadeInPlace Part>
  static char* PutPart(char* out, const Part& part) {
    return part.PutInto(out);
  }

  // Only a text larger than the whole buffer comes here: it goes out directly.
  template <typename Piece>
  void WriteOversized(const Piece& piece) {
    if (MostBytesOf(piece) > kBufferSize - used_) Flush();
    if constexpr (std::is_same_v<Piece, std::string_view>) {
      if (piece.size() > kBufferSize) {
        WriteDirectly(piece);
        return;
      }
    }
    used_ = static_cast<std::size_t>(PutPart(buffer_.get() + used_, piece) - buffer_.get());
  }
  void WriteDirectly(std::string_view text);
  void Flush();

  std::string file_name_;
  int descriptor_ = -1;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
  // The buffer being written while buffer_ fills, and its writer.
  std::unique_ptr<char[]> spare_buffer_;
  std::unique_ptr<BackgroundWriter> background_;
};
