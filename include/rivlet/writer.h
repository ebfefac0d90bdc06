#pragma once

#include <memory>
#include <span>

#include <rivlet/cue.h>
#include <rivlet/options.h>
#include <rivlet/streams.h>

#pragma GCC visibility push(default)
namespace rivlet {

// Writes cues held in memory in Options::format, as a conversion writes the
// cues of an input timed in milliseconds: moved by Options::shift_ms, each
// time to the nearest unit shown, frame numbers at Options::to_fps (or fps),
// the output encoded in Options::to_encoding. What every output shares is
// made once: the options checked, the template read.
class Writer {
 public:
  // Throws Error for options that no cues can be written with.
  explicit Writer(const Options& options);

  // Throws Error; the output is then left as it was.
  void write(std::span<const Cue> cues, const Output& output) const;

 private:
  struct Setup;
  std::shared_ptr<const Setup> setup_;
};

}  // namespace rivlet
#pragma GCC visibility pop
