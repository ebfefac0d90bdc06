#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// When a cue starts or ends: a frame number, timed by the frame rate the
// conversion is given (MicroDVD, MacSub, PJS, MPlayer), or an exact count of
// milliseconds (the formats that write clock times). A frame time that a stage
// moves keeps its frame and carries the move, added once the frame is timed,
// so that every writer still times it from the frame; a millisecond time is
// moved itself.
class CueTime {
 public:
  static constexpr CueTime Frame(std::int32_t frame) { return CueTime(frame, true); }
  static constexpr CueTime Milliseconds(std::int64_t milliseconds) {
    return CueTime(milliseconds, false);
  }

  constexpr bool IsFrame() const { return is_frame_; }
  // Only for a frame time.
  constexpr std::int32_t FrameNumber() const { return static_cast<std::int32_t>(count_); }
  // Only for a millisecond time.
  constexpr std::int64_t MillisecondCount() const { return count_; }
  // What a frame time was moved by, in milliseconds; 0 for a millisecond time.
  constexpr std::int64_t FrameShift() const { return frame_shift_; }

  // The time moved by milliseconds; one that would become negative becomes
  // zero, as does a frame time moved before zero once it is timed.
  constexpr CueTime MovedBy(std::int64_t milliseconds) const {
    CueTime moved = *this;
    std::int64_t& count = is_frame_ ? moved.frame_shift_ : moved.count_;
    std::int64_t sum = 0;
    if (__builtin_add_overflow(count, milliseconds, &sum)) {
      sum = milliseconds > 0 ? INT64_MAX : (is_frame_ ? INT64_MIN : 0);
    }
    count = is_frame_ || sum > 0 ? sum : 0;
    return moved;
  }

 private:
  constexpr CueTime(std::int64_t count, bool is_frame) : count_(count), is_frame_(is_frame) {}

  std::int64_t count_ = 0;
  std::int64_t frame_shift_ = 0;
  bool is_frame_ = true;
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
  CueTime start = CueTime::Frame(0);
  CueTime end = CueTime::Frame(0);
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
  // The frame numbers as the input wrote them (leading zeros kept), for the
  // formats that copy them; empty unless the times are frames.
  std::string_view start_frame_text;
  std::string_view end_frame_text;
  // Whether this is the last line of the input; the conversion loop sets it.
  bool is_last = false;
};
