#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/input_file.h"

// A file with no name in the temporary folder ($TMPDIR, else /tmp), written once
// and then read as a conversion's one open input: bytes that cannot be read
// twice (a library's stream, a file decoded on the way in) can be tested whole
// before anything is written, in bounded memory. Having no name, it is gone
// whatever ends the program. Failures throw RuntimeError naming the input.
class SpooledInput {
 public:
  // name is what messages call the input.
  explicit SpooledInput(std::string name);
  ~SpooledInput();
  SpooledInput(const SpooledInput&) = delete;
  SpooledInput& operator=(const SpooledInput&) = delete;

  void Write(std::string_view bytes);
  // The bytes written, as an open input by the name given; the spool is spent.
  std::unique_ptr<InputFile> Finish();

 private:
  std::string name_;
  int descriptor_ = -1;
};
