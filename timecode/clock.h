#pragma once

#include <cstddef>
#include <cstdint>

#include "common/cue.h"
#include "common/short_string.h"
#include "timecode/decimal_time.h"
#include "timecode/retiming.h"

// How a clock time is written; every style but the last is named after a
// format that writes it. A writer picks one for its whole output.
enum class ClockStyle {
  kSub,     // HH:MM:SS.FF
  kSsa,     // H:MM:SS.FF, the last digit of the hours only
  kPsb,     // HH:MM:SS
  kSrt,     // HH:MM:SS,FF0
  kVsf,     // HH:MM:SS,FF0, as kSrt
  kTxt,     // HH:MM:SS,F
  kVtt,     // HH:MM:SS.FF0, milliseconds when rounded to the nearest
  kColons,  // HH:MM:SS:FF
};

// The clock text of the time in the style, a frame time at frame_rate. Digits
// are cut, never rounded up, to hundredths (the milliseconds styles append a
// 0); hours past 99 take as many digits as they need. A retiming that rounds
// to the nearest unit shows every digit the style has room for (milliseconds
// for kSrt and kVsf) and writes the hours of kSsa whole. For a frame time,
// throws std::invalid_argument unless frame_rate is positive and finite.
ShortString TimeToClock(CueTime time, double frame_rate, ClockStyle style,
                        const Retiming& retiming = {});

// TimeToClock as a part for TextFileWriter: the text is made right in the
// writer's buffer, with no copy between.
class ClockText {
 public:
  // Room for the hours of the largest time before the cut, and the fixed part.
  static constexpr std::size_t kMostBytes = DecimalDigits::kCapacity + 16;

  ClockText(CueTime time, double frame_rate, ClockStyle style, const Retiming& retiming = {})
      : time_(time), frame_rate_(frame_rate), style_(style), retiming_(retiming) {}
  std::size_t MostBytes() const { return kMostBytes; }
  // Stores the text at out, which has MostBytes() of room; returns its end.
  char* PutInto(char* out) const;

 private:
  CueTime time_;
  double frame_rate_;
  ClockStyle style_;
  Retiming retiming_;
};
