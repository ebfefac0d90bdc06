#include "stages/timing_fixes.h"

#include <algorithm>
#include <string>

#include "common/cue.h"
#include "stages/visible_text.h"

namespace {

// A table of the reading times of counts below this: longer than most cues.
constexpr std::size_t kReadingTimesWorkedOut = 256;

// Some 285,000 years: a rate of next to nothing (--max-cps 1e-300) gives a
// time that, added to a cue's start, still counts on.
constexpr std::int64_t kLongestReadingMilliseconds = std::int64_t{1} << 53;

std::int64_t ReadingTime(std::size_t characters, double characters_per_second) {
  return std::min(WholeNotBelow(static_cast<double>(characters) * 1000.0 / characters_per_second),
                  kLongestReadingMilliseconds);
}

}  // namespace

TimingFixes::TimingFixes(CueReader& source, const StageSettings& settings,
                         Diagnostics* diagnostics)
    : CueStage(source),
      settings_(settings),
      diagnostics_(diagnostics),
      source_keeps_cues_(source.CuesLastOneCallMore()) {
  if (!settings_.max_characters_per_second) return;
  reading_milliseconds_.reserve(kReadingTimesWorkedOut);
  for (std::size_t characters = 0; characters < kReadingTimesWorkedOut; ++characters) {
    reading_milliseconds_.push_back(ReadingTime(characters, *settings_.max_characters_per_second));
  }
}

std::int64_t TimingFixes::ReadingMilliseconds(std::size_t characters) const {
  if (characters < reading_milliseconds_.size()) return reading_milliseconds_[characters];
  return ReadingTime(characters, *settings_.max_characters_per_second);
}

const Cue* TimingFixes::Next() {
  if (!started_) {
    started_ = true;
    ReadAhead();
  }
  if (ahead_ == nullptr) return nullptr;
  // It stays through the next read, as the cue ahead does.
  const Cue* const cue = ahead_;
  ReadAhead();
  ++cues_given_;
  const std::int64_t end = FixedEnd(*cue, ahead_);
  const bool is_last = ahead_ == nullptr;
  // Most cues need no fix: they go on as they came.
  if (end == cue->end.MillisecondCount() && cue->is_last == is_last) return cue;
  given_ = *cue;
  given_.is_last = is_last;
  if (end != given_.end.MillisecondCount()) given_.end.MoveTo(end);
  return &given_;
}

void TimingFixes::ReadAhead() {
  ahead_ = Source().Next();
  if (ahead_ == nullptr || source_keeps_cues_) return;
  copies_.Advance();
  copies_.Ahead().Assign(*ahead_);
  ahead_ = &copies_.Ahead().TheCue();
}

std::int64_t TimingFixes::FixedEnd(const Cue& cue, const Cue* next) {
  const std::int64_t start = cue.start.MillisecondCount();
  std::int64_t end = cue.end.MillisecondCount();
  const std::int64_t next_start = next != nullptr ? next->start.MillisecondCount() : 0;
  // Where the next cue starts at or before this one, neither is moved.
  const bool next_in_order = next != nullptr && next_start > start;
  if (next != nullptr && !next_in_order && settings_.fix_overlaps && diagnostics_ != nullptr) {
    WarnOfPairOutOfOrder();
  }
  // How far the cue may reach; a next cue out of order stops any lengthening.
  std::int64_t latest_end = INT64_MAX;
  if (next != nullptr) {
    latest_end = next_in_order ? next_start - settings_.min_gap_milliseconds : end;
  }
  if (settings_.fix_overlaps && next_in_order && end > latest_end) {
    // A gap wider than the cue leaves it a millisecond at least.
    end = std::max(latest_end, std::min(start + 1, next_start));
  }
  if (settings_.max_duration_milliseconds) {
    latest_end = std::min(latest_end, start + *settings_.max_duration_milliseconds);
  }
  const auto lengthen_to = [&](std::int64_t wanted) {
    end = std::max(end, std::min(wanted, latest_end));
  };
  if (settings_.min_duration_milliseconds) lengthen_to(start + *settings_.min_duration_milliseconds);
  if (settings_.max_characters_per_second && latest_end > end) {
    std::size_t bytes = 0;
    for (const std::string_view line : cue.lines) bytes += line.size();
    // A cue long enough to read its bytes needs no count of its characters.
    if (start + ReadingMilliseconds(bytes) > end) {
      std::size_t characters = 0;
      for (const std::string_view line : cue.lines) characters += VisibleCharacters(line);
      lengthen_to(start + ReadingMilliseconds(characters));
    }
  }
  if (settings_.max_duration_milliseconds) {
    end = std::min(end, start + *settings_.max_duration_milliseconds);
  }
  return end;
}

void TimingFixes::WarnOfPairOutOfOrder() {
  diagnostics_->Warn("cues " + std::to_string(cues_given_) + " and " +
                     std::to_string(cues_given_ + 1) +
                     ": the second starts at or before the first; --fix-overlaps leaves both "
                     "as they are");
}
