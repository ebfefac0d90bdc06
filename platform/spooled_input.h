#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/input_file.h"

// A file with no name in the temporary folder ($TMPDIR, else /tmp), written once
// and then read as a conversion's one open input: a stream that cannot be read
// twice (standard input, bytes converted on the way in) can be tested whole
// before anything is written, in bounded memory. Having no name, it is gone
// whatever ends the program. Failures throw RuntimeError naming the input.
class SpooledInput {
 public:
  // name is what messages call the input, such as "-" for standard input.
  explicit SpooledInput(std::string name);
  ~SpooledInput();
  SpooledInput(const SpooledInput&) = delete;
  SpooledInput& operator=(const SpooledInput&) = delete;

  void Write(std::string_view bytes);
  // Copies what descriptor gives until its end, or once at least limit bytes
  // are in the spool; true where the end came.
  bool CopyFrom(int descriptor, std::uint64_t limit = UINT64_MAX);
  // The first size bytes written, or all where there are fewer.
  std::string Start(std::size_t size) const;
  // The bytes written, as an open input by the name given; the spool is spent.
  std::unique_ptr<InputFile> Finish();

 private:
  std::string name_;
  int descriptor_ = -1;
};

