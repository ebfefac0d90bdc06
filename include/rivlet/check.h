#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <rivlet/options.h>
#include <rivlet/streams.h>

#pragma GCC visibility push(default)
namespace rivlet {

// One problem of one cue that check finds.
struct Problem {
  // The cue's place in the input, from 1.
  std::int64_t cue = 0;
  std::int64_t start_ms = 0;
  // A stable name: overlap, out_of_order, duration, empty, short, long,
  // reading_speed, line_length, lines or gap.
  std::string problem;
  // The problem in words: "overlaps the next cue", "out of order", "zero or
  // negative duration", "empty", "shorter than --min-duration", "longer than
  // --max-duration", "N characters per second", "line longer than N", "more
  // than N lines", "gap below --min-gap".
  std::string message;
};

// Reads input as Reader does and hands report each problem of its cues, cue
// by cue in their order: overlaps, cues out of order, durations of zero or
// less and cues without text always; the rules of Options::min_duration_ms,
// max_duration_ms, max_cps, max_line_length, max_lines and min_gap_ms where
// they are set. Memory stays flat. Returns how many problems it found;
// throws Error where the input cannot be read.
std::int64_t check(const Input& input, const Options& options,
                   const std::function<void(const Problem&)>& report);

}  // namespace rivlet
#pragma GCC visibility pop
