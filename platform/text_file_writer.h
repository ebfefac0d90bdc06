#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/background_writer.h"
#include "platform/text_buffer.h"

// Writes a text file through one large buffer, lines ending in CR LF, no
// end-of-file character. Failures throw RuntimeError; what was written before a
// failure stays in the file as far as it got.
class TextFileWriter final : public TextBuffer {
 public:
  // Creates the file or replaces an existing one.
  explicit TextFileWriter(std::string_view file_name);
  ~TextFileWriter();

  // Writes out what is buffered, then text as it is, with no copy.
  void WriteBlock(std::string_view text);
  void Close();

 private:
  static constexpr std::size_t kBufferSize = 1 << 20;

  // Hands the full buffer to the background writer.
  bool MakeRoom() override;
  void WriteDirectly(std::string_view text);

  std::string file_name_;
  int descriptor_ = -1;
  // The buffer being written while buffer_ fills, and its writer.
  std::unique_ptr<char[]> spare_buffer_;
  std::unique_ptr<BackgroundWriter> background_;
};
