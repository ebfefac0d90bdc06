#pragma once

#include <cstdint>

#include "common/cue.h"
#include "timecode/decimal_time.h"

// How a time is brought to the unit a format shows.
enum class TimeRounding {
  kCut,      // cut, never rounded up: the dialogue's times
  kNearest,  // the nearest unit, halves up: what today's players expect
};

// What a conversion does to every cue time before it writes it; decided once
// for the whole conversion.
struct Retiming {
  TimeRounding rounding = TimeRounding::kCut;
  // Added to every time; a time that would become negative becomes zero.
  std::int64_t shift_milliseconds = 0;

  // False for the dialogue's times, which the renderers' own paths give.
  bool ChangesTimes() const { return rounding != TimeRounding::kCut || shift_milliseconds != 0; }
  // The same for one time, whose own move (CueTime::FrameShift) counts too.
  bool ChangesTime(CueTime time) const { return ChangesTimes() || time.FrameShift() != 0; }
  // What one time is moved by: the shift and the time's own move.
  std::int64_t ShiftOf(CueTime time) const { return shift_milliseconds + time.FrameShift(); }
};

// The units of 10^-decimals seconds (decimals 0 to 3) of the time moved by the
// shift (and its own move) and brought to the unit as retiming says. A frame time is frame /
// frame_rate rounded to 11 significant digits, as everywhere, then moved; a
// millisecond time is moved and rounded exactly.
DecimalDigits RetimedUnits(CueTime time, double frame_rate, int decimals, const Retiming& retiming);

// RetimedUnits of a frame time (decimals 0 to 3) by the fast counts of
// decimal_time.h, with no digits, moved or not; false where only RetimedUnits
// can give them.
bool CountRetimedFrameUnitsFast(CueTime time, double frame_rate, int decimals,
                                const Retiming& retiming, std::uint64_t& units);

// The frame at output_rate nearest to the time moved by shift_milliseconds
// and its own move (halves up, negative times at frame 0, past the range its
// largest value).
// A frame time that is neither moved nor read at another rate keeps its frame.
std::int64_t RetimedFrame(CueTime time, double frame_rate, double output_rate,
                          std::int64_t shift_milliseconds);

// A DecimalDigits count as a number, its largest value where it is larger.
std::int64_t SaturatedCount(const DecimalDigits& digits);
