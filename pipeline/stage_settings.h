#pragma once

#include <cstdint>
#include <optional>

// A straight-line map of times, in milliseconds: a time at old_origin goes to
// new_origin, and every other moves away from it by scale times its distance.
struct TimeMapping {
  std::int64_t old_origin = 0;
  std::int64_t new_origin = 0;
  double scale = 1.0;
};

// What the stages between the reader and the writer are asked to do, besides
// --shift; a stage runs only where its option is given, so that the cues of
// a conversion without them pass untouched.
struct StageSettings {
  // --sync, or --change-fps of an input timed in milliseconds.
  std::optional<TimeMapping> retiming;
  // --remove-hi.
  bool remove_hearing_impaired = false;
  // --merge-same, with cues at most merge_gap_milliseconds apart.
  bool merge_same = false;
  std::int64_t merge_gap_milliseconds = 100;
  // --max-line-length: the longest line, in characters; 0 for none.
  std::int32_t max_line_length = 0;
  // --fix-overlaps, and the gap it and the lengthening leave before the next cue.
  bool fix_overlaps = false;
  std::int64_t min_gap_milliseconds = 0;
  // --min-duration, --max-duration and --max-cps; unset for none.
  std::optional<std::int64_t> min_duration_milliseconds;
  std::optional<std::int64_t> max_duration_milliseconds;
  std::optional<double> max_characters_per_second;

  // Whether any stage compares or moves times, for which the frame times of an
  // input need its rate.
  bool UsesTimes() const {
    return retiming || merge_same || fix_overlaps || min_duration_milliseconds ||
           max_duration_milliseconds || max_characters_per_second;
  }
};
