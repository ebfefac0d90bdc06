#pragma once

#include <cstdint>
#include <string>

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
