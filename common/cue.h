#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>

// The nearest whole number to value, halves away from zero (std::llround),
// the largest or smallest count past the range and 0 for no number. Below
// 2^52 a half added is exact or rounds within the whole number it is in, so
// that cutting the sum gives the nearest; past it every double is whole.
constexpr std::int64_t NearestWhole(double value) {
  if (value >= 0.5 && value < 0x1p52) return static_cast<std::int64_t>(value + 0.5);
  if (value <= -0.5 && value > -0x1p52) return -static_cast<std::int64_t>(0.5 - value);
  if (!(value > -0x1p63 && value < 0x1p63)) return value > 0 ? INT64_MAX : value < 0 ? INT64_MIN : 0;
  return static_cast<std::int64_t>(value);
}

// The least whole number not below value (std::ceil), saturating as
// NearestWhole does. Below 2^52 cutting is exact; past it every double is whole.
constexpr std::int64_t WholeNotBelow(double value) {
  if (!(value > -0x1p63 && value < 0x1p63)) return value > 0 ? INT64_MAX : value < 0 ? INT64_MIN : 0;
  const auto whole = static_cast<std::int64_t>(value);
  return static_cast<double>(whole) < value ? whole + 1 : whole;
}

// When a cue starts or ends, in milliseconds, for every input. Where the input
// counted frames (MicroDVD, MacSub, PJS, MPlayer), the time keeps its frame
// number and the rate it is timed at besides, and every writer times it from
// them exactly as it always has, never from the rounded milliseconds; the
// frame-numbered targets copy the frame. A stage that moves a frame time
// keeps the frame and carries the move, which the writers add once the frame
// is timed: the frame holds no more.
class CueTime {
 public:
  static constexpr CueTime Milliseconds(std::int64_t milliseconds) {
    CueTime time;
    time.milliseconds_ = milliseconds;
    return time;
  }
  // A frame of an input at frame_rate, at its nearest millisecond (0 where
  // the rate is not known, not positive). The milliseconds are counted when
  // asked for: the writers time frames from frame and rate.
  static constexpr CueTime Frame(std::int32_t frame, double frame_rate) {
    CueTime time;
    time.frame_rate_ = frame_rate;
    time.frame_ = frame;
    time.is_frame_ = true;
    time.milliseconds_counted_ = false;
    return time;
  }

  // The time in milliseconds, a frame time's with its move; only a frame time
  // moved before zero is below zero (its writers time it at zero).
  constexpr std::int64_t MillisecondCount() const {
    if (milliseconds_counted_) return milliseconds_;
    return frame_rate_ > 0 ? NearestWhole(static_cast<double>(frame_) * 1000.0 / frame_rate_) : 0;
  }

  // Whether the input counted frames.
  constexpr bool IsFrame() const { return is_frame_; }
  // Only for a frame time.
  constexpr std::int32_t FrameNumber() const { return frame_; }
  // What a frame time was moved by, in milliseconds; 0 for a millisecond time.
  constexpr std::int64_t FrameShift() const { return frame_shift_; }
  // Whether the time is its frame's own: a frame time that no stage moved.
  constexpr bool FrameHolds() const { return is_frame_ && frame_shift_ == 0; }

  // The time moved by milliseconds; a millisecond time that would become
  // negative becomes zero, as does a frame time once it is timed.
  constexpr CueTime MovedBy(std::int64_t milliseconds) const {
    CueTime moved = *this;
    moved.MoveBy(milliseconds);
    return moved;
  }
  // What MovedBy gives, in place: a stage that changes the times of its copy
  // of a cue builds no time apart to copy in.
  constexpr void MoveBy(std::int64_t milliseconds) {
    milliseconds_ = Sum(MillisecondCount(), milliseconds, !is_frame_);
    milliseconds_counted_ = true;
    if (is_frame_) frame_shift_ = Sum(frame_shift_, milliseconds, false);
  }
  // The time at milliseconds (below zero: at zero), in place, its frame kept.
  constexpr void MoveTo(std::int64_t milliseconds) {
    const std::int64_t at = std::max<std::int64_t>(milliseconds, 0);
    if (is_frame_) frame_shift_ = Sum(frame_shift_, at - MillisecondCount(), false);
    milliseconds_ = at;
    milliseconds_counted_ = true;
  }

 private:
  constexpr CueTime() = default;

  static constexpr std::int64_t Sum(std::int64_t count, std::int64_t move, bool at_least_zero) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(count, move, &sum)) {
      sum = move > 0 ? INT64_MAX : INT64_MIN;
    }
    return at_least_zero && sum < 0 ? 0 : sum;
  }

  std::int64_t milliseconds_ = 0;
  std::int64_t frame_shift_ = 0;
  double frame_rate_ = 0.0;
  std::int32_t frame_ = 0;
  bool is_frame_ = false;
  // Whether milliseconds_ holds the count; else a frame time counts it from its frame.
  bool milliseconds_counted_ = true;
};

// A styled stretch of one display line, as bytes [begin, end) of it.
struct StyleSpan {
  enum class Kind : std::uint8_t { kItalic, kBold, kUnderline, kStrike, kColour, kFont, kSize };
  Kind kind;
  std::uint32_t begin;
  std::uint32_t end;
  // The colour as 0xBBGGRR, or the size in points; 0 for the other kinds.
  std::uint32_t value = 0;
  // The font name, a view into what the reader holds; empty for the other kinds.
  std::string_view font;
};

// One cue as every reader gives it to every writer. The views point into
// what the reader holds, which outlives the cue while writers see it.
struct Cue {
  CueTime start = CueTime::Milliseconds(0);
  CueTime end = CueTime::Milliseconds(0);
  // The display lines, each of any length; a cue has at least one.
  std::span<const std::string_view> lines;
  // The style spans of each line, in the order of lines; empty where the
  // reader gives none.
  std::span<const std::span<const StyleSpan>> styles;
  // Where the cue stands on screen, as on a numeric keypad (8 the top centre);
  // 0 where the reader says nothing, and the target's default holds.
  std::uint8_t alignment = 0;
  // A WebVTT input's cue settings ("line:0 align:start"), the valid ones one
  // space apart, for a WebVTT target to copy: they place a cue more finely
  // than the alignment can. Empty for other inputs.
  std::string_view webvtt_settings;
  // An LRC input's ID tags ("[ar:...]", "[ti:...]", "[al:...]", "[by:...]")
  // that stood before this cue, "\n" between them, for an LRC target to
  // copy. Empty for other inputs.
  std::string_view lrc_tags;
  // A Spruce STL input's settings ("$FontName = Arial") that stood before
  // this cue, "\n" between them, for a Spruce STL target to copy. Empty for
  // other inputs.
  std::string_view spruce_settings;
  // The frame numbers as the input wrote them (leading zeros kept), for the
  // formats that copy them; empty unless the times are frames.
  std::string_view start_frame_text;
  std::string_view end_frame_text;
  // Whether this is the last line of the input; the conversion loop sets it.
  bool is_last = false;
};
