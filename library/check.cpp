#include <rivlet/check.h>
#include <rivlet/reader.h>

#include <algorithm>
#include <charconv>
#include <utility>
#include <optional>
#include <string_view>

#include "stages/visible_text.h"

namespace {

std::string NumberText(double number) {
  char digits[32];
  const auto result =
      std::to_chars(digits, digits + sizeof digits, number, std::chars_format::fixed, 1);
  return std::string(digits, result.ptr);
}

// The rules that check tests each cue by, as the options set them.
class CueRules {
 public:
  CueRules(const rivlet::Options& options,
           const std::function<void(const rivlet::Problem&)>& report)
      : options_(options), report_(report) {}

  // Tells the problems of cue, the count-th, given the start of the cue
  // before it and of the cue after it, where there are.
  void Test(const rivlet::Cue& cue, std::int64_t count, std::optional<std::int64_t> previous_start,
            std::optional<std::int64_t> next_start) {
    const auto tell = [&](std::string problem, std::string message) {
      ++found_;
      report_({count, cue.start_ms, std::move(problem), std::move(message)});
    };
    const std::int64_t duration = cue.end_ms - cue.start_ms;
    const bool next_in_order = next_start && *next_start >= cue.start_ms;
    if (next_in_order && cue.end_ms > *next_start) tell("overlap", "overlaps the next cue");
    if (previous_start && cue.start_ms < *previous_start) tell("out_of_order", "out of order");
    if (duration <= 0) tell("duration", "zero or negative duration");
    std::size_t characters = 0;
    std::size_t longest_line = 0;
    for (const std::string& line : cue.lines) {
      const std::size_t line_characters = VisibleCharacters(line);
      characters += line_characters;
      longest_line = std::max(longest_line, line_characters);
    }
    if (!HasText(cue)) tell("empty", "empty");
    if (options_.min_duration_ms && duration > 0 && duration < *options_.min_duration_ms) {
      tell("short", "shorter than --min-duration");
    }
    if (options_.max_duration_ms && duration > *options_.max_duration_ms) {
      tell("long", "longer than --max-duration");
    }
    if (options_.max_cps && duration > 0) {
      const double per_second = static_cast<double>(characters) * 1000.0 / static_cast<double>(duration);
      if (per_second > *options_.max_cps) {
        tell("reading_speed", NumberText(per_second) + " characters per second");
      }
    }
    if (options_.max_line_length &&
        longest_line > static_cast<std::size_t>(*options_.max_line_length)) {
      tell("line_length", "line longer than " + std::to_string(*options_.max_line_length));
    }
    if (options_.max_lines && cue.lines.size() > static_cast<std::size_t>(*options_.max_lines)) {
      tell("lines", "more than " + std::to_string(*options_.max_lines) + " lines");
    }
    if (options_.min_gap_ms && next_in_order && cue.end_ms <= *next_start &&
        *next_start - cue.end_ms < *options_.min_gap_ms) {
      tell("gap", "gap below --min-gap");
    }
  }

  std::int64_t Found() const { return found_; }

 private:
  static bool HasText(const rivlet::Cue& cue) {
    for (const std::string& line : cue.lines) {
      const std::string_view visible = line;
      for (std::size_t at = 0; at < visible.size();) {
        const std::size_t markup_end = EndOfMarkupAt(visible, at);
        if (markup_end != at) {
          at = markup_end;
          continue;
        }
        if (visible[at] != ' ' && visible[at] != '\t') return true;
        ++at;
      }
    }
    return false;
  }

  const rivlet::Options& options_;
  const std::function<void(const rivlet::Problem&)>& report_;
  std::int64_t found_ = 0;
};

}  // namespace

namespace rivlet {

std::int64_t check(const Input& input, const Options& options,
                   const std::function<void(const Problem&)>& report) {
  Reader reader(input, options);
  CueRules rules(options, report);
  std::optional<Cue> cue = reader.next();
  std::optional<std::int64_t> previous_start;
  for (std::int64_t count = 1; cue; ++count) {
    std::optional<Cue> next = reader.next();
    rules.Test(*cue, count, previous_start,
               next ? std::optional(next->start_ms) : std::nullopt);
    previous_start = cue->start_ms;
    cue = std::move(next);
  }
  return rules.Found();
}

}  // namespace rivlet
