#include "pipeline/styled_lines.h"

#include <algorithm>

void StyledLines::Clear() {
  running_ = {};
  text_.clear();
  line_start_ = 0;
  line_bounds_.clear();
  spans_.clear();
  line_span_ends_.clear();
}

void StyledLines::EndRunning(StyleSpan::Kind kind) {
  Running& running = running_[Index(kind)];
  if (running.on && running.since < Position()) {
    spans_.push_back({kind, running.since, Position(), running.value, running.font});
  }
}

void StyledLines::Set(StyleSpan::Kind kind, bool on, std::uint32_t value, std::string_view font) {
  Running& running = running_[Index(kind)];
  if (running.on == on && (!on || (running.value == value && running.font == font))) return;
  EndRunning(kind);
  running = {on, Position(), value, font};
}

void StyledLines::BreakLine() {
  for (std::size_t kind = 0; kind < kKinds; ++kind) {
    EndRunning(static_cast<StyleSpan::Kind>(kind));
    running_[kind].since = 0;
  }
  line_bounds_.emplace_back(line_start_, text_.size() - line_start_);
  line_span_ends_.push_back(spans_.size());
  line_start_ = text_.size();
}

void StyledLines::GiveTo(Cue& cue, bool with_styles) {
  BreakLine();
  lines_.clear();
  line_spans_.clear();
  for (const auto& [offset, length] : line_bounds_) {
    lines_.push_back(std::string_view(text_).substr(offset, length));
  }
  cue.lines = lines_;
  if (!with_styles || spans_.empty()) {
    cue.styles = {};
    return;
  }
  std::size_t begin = 0;
  for (const std::size_t end : line_span_ends_) {
    const auto first = spans_.begin() + static_cast<std::ptrdiff_t>(begin);
    std::stable_sort(first, spans_.begin() + static_cast<std::ptrdiff_t>(end),
                     [](const StyleSpan& a, const StyleSpan& b) { return a.begin < b.begin; });
    line_spans_.emplace_back(spans_.data() + begin, end - begin);
    begin = end;
  }
  cue.styles = line_spans_;
}
