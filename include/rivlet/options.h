#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#pragma GCC visibility push(default)
namespace rivlet {

// What becomes of style codes and markup: kept as text, taken out, or
// translated into the target's markup.
enum class Styles { keep, strip, translate };

// Everything that rivlet's options ask of a conversion, each member named as
// its option, each default the option's default.
struct Options {
  // --format: the name of the output format (rivlet::formats()).
  std::string format;
  // --from: the name of the input format; empty: told from the content.
  std::string from;
  // -r, --fps: the video's frame rate; unset: an input's {1}{1}RATE line gives it.
  std::optional<double> fps;
  // --to-fps: the rate a format that writes frame numbers writes them at.
  std::optional<double> to_fps;
  // --shift: every cue moved by so many milliseconds; a time below zero
  // becomes zero. Set, even to 0, it has copied frame numbers go through times.
  std::optional<std::int64_t> shift_ms;
  // --clean: output as today's players want it (every "|" a break, blank
  // lines skipped, times rounded to the nearest unit shown, whole
  // SubStation scripts, the encoding detected).
  bool clean = false;
  // --styles; unset: translate under clean, else keep.
  std::optional<Styles> styles;
  // --from-encoding: a name iconv knows, or "auto" to detect it; unset: auto
  // under clean, else the input is read as it is.
  std::optional<std::string> from_encoding;
  // --to-encoding: the encoding the output is written in; unset: UTF-8, or
  // the input's own bytes where it is read as it is.
  std::optional<std::string> to_encoding;
  // --template: the custom format's template file.
  std::optional<std::string> template_file;
  // --time-structure: the custom format fills in clock times of this pattern.
  std::optional<std::string> time_structure;
  // --newline: the custom format's text for each "|" of a cue; unset: none.
  std::optional<std::string> newline;
  // Each warning about an input (cues out of order, a line cut short), with
  // no name before it; unset: they are dropped. May be called from several
  // threads at once.
  std::function<void(std::string_view message)> on_warning;
};

// Sets the option of that long name ("to-fps", "styles", "clean" with an
// empty value...) from its text as rivlet's command line takes it. A value
// it does not take throws Error (ErrorCode::usage, or for a frame rate
// ErrorCode::invalid_number or refused), with rivlet's message.
void set_option(Options& options, std::string_view name, std::string_view value);

}  // namespace rivlet
#pragma GCC visibility pop
