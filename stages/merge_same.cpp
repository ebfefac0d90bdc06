#include "stages/merge_same.h"

#include <algorithm>

namespace {

bool SameSpans(std::span<const StyleSpan> first, std::span<const StyleSpan> second) {
  return std::equal(first.begin(), first.end(), second.begin(), second.end(),
                    [](const StyleSpan& a, const StyleSpan& b) {
                      return a.kind == b.kind && a.begin == b.begin && a.end == b.end &&
                             a.value == b.value && a.font == b.font;
                    });
}

std::span<const StyleSpan> SpansOfLine(const Cue& cue, std::size_t line) {
  return line < cue.styles.size() ? cue.styles[line] : std::span<const StyleSpan>();
}

}  // namespace

bool HaveSameText(const Cue& first, const Cue& second) {
  if (first.alignment != second.alignment || first.webvtt_settings != second.webvtt_settings ||
      !std::equal(first.lines.begin(), first.lines.end(), second.lines.begin(),
                  second.lines.end())) {
    return false;
  }
  for (std::size_t line = 0; line < first.lines.size(); ++line) {
    if (!SameSpans(SpansOfLine(first, line), SpansOfLine(second, line))) return false;
  }
  return true;
}

const Cue* MergeSame::Next() {
  if (!started_) {
    started_ = true;
    if (const Cue* first = Source().Next()) {
      copies_.Ahead().Assign(*first);
      has_ahead_ = true;
    }
  }
  if (!has_ahead_) return nullptr;
  copies_.Advance();
  Cue& merged = copies_.Given().TheCue();
  has_ahead_ = false;
  while (const Cue* next = Source().Next()) {
    const std::int64_t gap = next->start.MillisecondCount() - merged.end.MillisecondCount();
    if (gap <= gap_milliseconds_ && HaveSameText(merged, *next)) {
      copies_.Given().TakeEndOf(*next);
      continue;
    }
    copies_.Ahead().Assign(*next);
    has_ahead_ = true;
    break;
  }
  merged.is_last = !has_ahead_;
  return &merged;
}
