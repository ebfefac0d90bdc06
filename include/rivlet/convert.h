#pragma once

#include <memory>
#include <span>

#include <rivlet/formats.h>
#include <rivlet/options.h>
#include <rivlet/streams.h>

#pragma GCC visibility push(default)
namespace rivlet {

class Conversion;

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
  // The first half of convert: the input opened, decoded, its format told and
  // its frame rate taken, nothing written yet. Throws Error.
  Conversion open(const Input& input) const;
  // The inputs, in their order, as one subtitle into one output (--join):
  // each after the first moved by the end of the latest cue before it, or
  // as Options::join_offset_ms says. The first input's frame rate and
  // settings serve them all. Throws Error.
  void convert(std::span<const Input> inputs, const Output& output) const;

  const Options& options() const;

 private:
  friend class Conversion;
  struct Setup;
  std::shared_ptr<const Setup> setup_;
};

// One input opened for a conversion (Converter::open), to be written once
// what stands in the way of the output is known, as rivlet checks its
// outputs' names only for an input that can be converted.
class Conversion {
 public:
  // The format the input is read as.
  const Format& input_format() const;
  // The second half of convert; each call reads the input anew. Throws
  // Error; the output is then left as it was.
  void write(const Output& output) const;

 private:
  friend class Converter;
  struct State;
  explicit Conversion(std::shared_ptr<const State> state) : state_(std::move(state)) {}
  std::shared_ptr<const State> state_;
};

// One whole conversion: Converter(options).convert(input, output).
void convert(const Input& input, const Output& output, const Options& options);

}  // namespace rivlet
#pragma GCC visibility pop
