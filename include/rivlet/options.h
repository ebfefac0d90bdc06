#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#pragma GCC visibility push(default)
namespace rivlet {

// What becomes of style codes and markup: kept as text, taken out, or
// translated into the target's markup.
enum class Styles { keep, strip, translate };

// --change-fps FROM:TO: the rate a file was timed for, and the rate it is played at.
struct FrameRateChange {
  double from = 0.0;
  double to = 0.0;
};

// One pair of --sync OLD=NEW: a time of the file, and where it belongs.
struct SyncPoint {
  std::int64_t old_ms = 0;
  std::int64_t new_ms = 0;
};

// Everything that rivlet's options ask of a conversion, each member named as
// its option, each default the option's default.
struct Options {
  // --format: the name of the output format (rivlet::formats()); empty:
  // each input is written in the format it is read as.
  std::string format;
  // --in-place: an output file may be the input itself, which it replaces
  // whole once it is written, the input read through the file opened before.
  bool in_place = false;
  // -n, --no-clobber: an output file that exists, of any kind, is left as it
  // is and that conversion refused; so is one that comes while the output is
  // written, which then goes. Not with in_place.
  bool no_clobber = false;
  // --from: the name of the input format; empty: told from the content.
  std::string from;
  // -r, --fps: the video's frame rate; unset: an input's {1}{1}RATE line gives it.
  std::optional<double> fps;
  // --to-fps: the rate a format that writes frame numbers writes them at.
  std::optional<double> to_fps;
  // --shift: every cue moved by so many milliseconds; a time below zero
  // becomes zero. Set, even to 0, it has copied frame numbers go through times.
  std::optional<std::int64_t> shift_ms;
  // --change-fps: every time scaled by from / to. The frames of an input that
  // counts them are read at to (with a warning where the rate given or found
  // is not from); a target that counts frames keeps them and writes to as its
  // rate.
  std::optional<FrameRateChange> change_fps;
  // --sync: one pair moves every cue from old to new; two map the times on
  // the line through both pairs. Not with change_fps.
  std::vector<SyncPoint> sync;
  // --remove-hi: text for the hearing impaired taken out ([...], (...),
  // speaker labels in capitals, lines of music signs); a cue left empty goes.
  bool remove_hi = false;
  // --merge-same: consecutive cues of the same text at most merge_gap_ms
  // apart (unset: 100) become one.
  bool merge_same = false;
  std::optional<std::int64_t> merge_gap_ms;
  // --max-line-length: a cue with a longer line, in characters, is broken anew.
  std::optional<int> max_line_length;
  // --fix-overlaps: each cue ends at least min_gap_ms (unset: 0) before the
  // next starts; the gap also bounds the lengthening below.
  bool fix_overlaps = false;
  std::optional<std::int64_t> min_gap_ms;
  // --min-duration, --max-duration: cues lengthened (never into the next) or
  // shortened to these.
  std::optional<std::int64_t> min_duration_ms;
  std::optional<std::int64_t> max_duration_ms;
  // --max-cps: a cue read faster than this many characters a second is
  // lengthened, as --min-duration lengthens.
  std::optional<double> max_cps;
  // --join-offset: where Converter joins several inputs into one subtitle,
  // input k + 1 is moved by the sum of the first k of these; empty: each by
  // the end of the latest cue before it.
  std::vector<std::int64_t> join_offset_ms;
  // --max-lines: a rule of check alone, a cue of more lines being a problem.
  std::optional<int> max_lines;
  // --legacy: the bytes that batch mode wrote before today's defaults, those
  // of the dialogue (the style codes kept as text, each "|" as written, times
  // cut to the unit shown, the input's own encoding); false (--clean, the
  // default): output as today's players want it (every "|" a break, blank
  // lines skipped, times rounded to the nearest unit shown, whole SubStation
  // scripts, the encoding detected and UTF-8 written). The formats that only
  // batch mode offers are written as today's players want them either way.
  bool legacy = false;
  // --styles; unset: translate, or keep under legacy.
  std::optional<Styles> styles;
  // --from-encoding: a name iconv knows, or "auto" to detect it; unset: auto,
  // or under legacy the input read as it is.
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
