#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/cue.h"

// The display lines of one cue as a reader takes its markup out: text is
// appended, styles are switched on and off where the markup says, and a
// style still on at a line break goes on in the next line. Everything the cue
// points to lives until Clear.
class StyledLines {
 public:
  void Clear();
  void Append(std::string_view text) { text_.append(text); }
  void Append(char c) { text_.push_back(c); }
  // Starts the kind's span here (on) or ends it; a new value or font while on
  // ends the span of the old one and starts another.
  void Set(StyleSpan::Kind kind, bool on, std::uint32_t value = 0, std::string_view font = {});
  bool IsOn(StyleSpan::Kind kind) const { return running_[Index(kind)].on; }
  std::uint32_t ValueOf(StyleSpan::Kind kind) const { return running_[Index(kind)].value; }
  void BreakLine();
  // Gives the lines to cue, and their spans where with_styles.
  void GiveTo(Cue& cue, bool with_styles);

 private:
  struct Running {
    bool on = false;
    std::uint32_t since = 0;
    std::uint32_t value = 0;
    std::string_view font;
  };
  static constexpr std::size_t kKinds = 7;
  static std::size_t Index(StyleSpan::Kind kind) { return static_cast<std::size_t>(kind); }
  std::uint32_t Position() const { return static_cast<std::uint32_t>(text_.size() - line_start_); }
  void EndRunning(StyleSpan::Kind kind);

  std::array<Running, kKinds> running_{};
  std::string text_;
  std::size_t line_start_ = 0;
  std::vector<std::pair<std::size_t, std::size_t>> line_bounds_;
  std::vector<StyleSpan> spans_;
  std::vector<std::size_t> line_span_ends_;
  std::vector<std::string_view> lines_;
  std::vector<std::span<const StyleSpan>> line_spans_;
};
