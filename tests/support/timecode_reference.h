#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "timecode/clock.h"
#include "timecode/seconds.h"

// Slow references for the timecode renderers, written independently of them.

// A time rounded to 11 significant digits and cut to hundredths.
struct ReferenceTime {
  std::uint64_t whole_seconds;
  std::string hundredths;  // two digits
};

// frame / rate as the exact decimal value of the double, rounded half to even
// to 11 significant digits by hand with digit strings; a time that is not
// positive gives zero.
ReferenceTime ReferenceOf(std::int32_t frame, double rate);

// The time of a count of whole hundredths.
ReferenceTime ReferenceOfHundredths(std::uint64_t hundredths);

// The clock text of a style tag: a base text, edited by style.
std::string ReferenceClock(const ReferenceTime& time, const std::string& tag);

// The seconds text of a style tag: cycled seconds for "sub", tenths otherwise.
std::string ReferenceSeconds(const ReferenceTime& time, const std::string& tag);

// Each style with the tag the references know it by.
struct ClockStyleTag {
  ClockStyle style;
  const char* tag;
};
inline constexpr ClockStyleTag kClockStyleTags[] = {
    {ClockStyle::kSub, "sub"}, {ClockStyle::kSsa, "ssa"}, {ClockStyle::kPsb, "psb"},
    {ClockStyle::kSrt, "srt"}, {ClockStyle::kVsf, "vsf"}, {ClockStyle::kTxt, "txt"},
    {ClockStyle::kColons, "jss"},
};
struct SecondsStyleTag {
  SecondsStyle style;
  const char* tag;
};
inline constexpr SecondsStyleTag kSecondsStyleTags[] = {{SecondsStyle::kSub, "sub"},
                                                        {SecondsStyle::kMpl, "mpl"}};

// The tag of a style, for messages.
std::string_view TagOf(ClockStyle style);
std::string_view TagOf(SecondsStyle style);
