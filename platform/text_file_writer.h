#pragma once

#include <charconv>
#include <concepts>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "common/copy_bytes.h"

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

  // Each part is text (anything that converts to std::string_view), a char, or an integer.
  template <typename... Parts>
  void Write(const Parts&... parts) {
    (WritePart(parts), ...);
  }
  template <typename... Parts>
  void Line(const Parts&... parts) {
    (WritePart(parts), ...);
    WritePart(std::string_view("\r\n"));
  }
  void Close();

 private:
  static constexpr std::size_t kBufferSize = 1 << 20;

  void WritePart(std::string_view text) {
    if (text.size() > kBufferSize - used_) {
      WriteLarge(text);
      return;
    }
    CopyBytes(buffer_.get() + used_, text.data(), text.size());
    used_ += text.size();
  }
  void WritePart(char c) { WritePart(std::string_view(&c, 1)); }
  template <std::integral Number>
    requires(!std::same_as<Number, char> && !std::same_as<Number, bool>)
  void WritePart(Number number) {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, number);
    WritePart(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
  }
  void WriteLarge(std::string_view text);
  void Flush();

  std::string file_name_;
  int descriptor_ = -1;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
};
