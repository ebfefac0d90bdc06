#pragma once

#include <memory>
#include <span>

#include <rivlet/options.h>
#include <rivlet/streams.h>

#pragma GCC visibility push(default)
namespace rivlet {

// Converts inputs as rivlet's batch mode does, byte for byte: each input read
// by its format (Options::from, else told from its content), its encoding
// decoded, the cues moved, re-rated and rounded as the options say, and
// written in Options::format. What every input shares is made once: the
// options checked, the template read.
class Converter {
 public:
  // Throws Error for options that no input can be converted with.
  explicit Converter(const Options& options);

  // Throws Error; the output is then left as it was.
  void convert(const Input& input, const Output& output) const;
  // The inputs, in their order, as one subtitle into one output (--join):
  // each after the first moved by the end of the latest cue before it, or
  // as Options::join_offset_ms says. The first input's frame rate and
  // settings serve them all. Throws Error.
  void convert(std::span<const Input> inputs, const Output& output) const;

  const Options& options() const;

 private:
  struct Setup;
  std::shared_ptr<const Setup> setup_;
};

// One whole conversion: Converter(options).convert(input, output).
void convert(const Input& input, const Output& output, const Options& options);

}  // namespace rivlet
#pragma GCC visibility pop
