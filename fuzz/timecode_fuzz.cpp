// TimeToClock, TimeToSeconds and CountMilliseconds on any frame and rate: a
// positive finite rate gives texts of the style's exact form that agree with a
// slow reference working on the exact decimal value of the time; any other rate
// is refused with std::invalid_argument.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "support/fuzz_check.h"
#include "support/reference_input.h"
#include "support/time_shapes.h"
#include "timecode/clock.h"
#include "timecode/milliseconds.h"
#include "timecode/seconds.h"

namespace {

// A whole number in decimal digits, most significant first, no leading zeros.
using Digits = std::string;

// number * factor, for a factor below 2^32.
Digits Multiply(const Digits& number, std::uint64_t factor) {
  std::vector<std::uint64_t> limbs;  // base 10^9, least significant first
  // The pieces are cut from the end, so only the top one can be shorter than nine digits:
  // "12345678901" gives 345678901, then 12.
  for (std::size_t end = number.size(); end > 0; end = end > 9 ? end - 9 : 0) {
    const std::size_t begin = end > 9 ? end - 9 : 0;
    limbs.push_back(std::stoull(number.substr(begin, end - begin)));
  }
  std::uint64_t carry = 0;
  for (std::uint64_t& limb : limbs) {
    // A limb is below 10^9 and the factor below 2^32, so the product with its carry stays below
    // 2^63.
    const std::uint64_t value = limb * factor + carry;
    limb = value % 1'000'000'000;
    carry = value / 1'000'000'000;
  }
  for (; carry > 0; carry /= 1'000'000'000) limbs.push_back(carry % 1'000'000'000);
  Digits product = std::to_string(limbs.back());
  for (auto limb = limbs.rbegin() + 1; limb != limbs.rend(); ++limb) {
    // to_string drops leading zeros, which count in every limb but the top one: the limbs 5 and 1
    // make "1000000005".
    const std::string part = std::to_string(*limb);
    product += std::string(9 - part.size(), '0') + part;
  }
  return product;
}

// number / divisor, cut; the remainder goes to remainder.
Digits Divide(const Digits& number, unsigned divisor, unsigned& remainder) {
  Digits quotient;
  std::uint64_t rest = 0;
  // Long division, digit by digit. The rest is below the divisor before each step, so the next
  // quotient digit is at most 9. 125 / 60 gives 0, 0 and 2 with 5 left over, and the leading zeros
  // are skipped.
  for (const char digit : number) {
    rest = rest * 10 + static_cast<unsigned>(digit - '0');
    const auto next = static_cast<char>('0' + rest / divisor);
    if (!quotient.empty() || next != '0') quotient += next;
    rest %= divisor;
  }
  remainder = static_cast<unsigned>(rest);
  return quotient.empty() ? "0" : quotient;
}

// The value must be below 100; the callers pass remainders of a division by 60.
std::string TwoDigits(unsigned value) {
  return {static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
}

// A time as whole seconds and its first three decimals (cut).
struct ExactTime {
  // No leading zeros, and "0" for a time below one second; ReferenceMilliseconds judges the size
  // of the time by the length of this text.
  Digits whole_seconds;
  std::string decimals;
};

// frame / rate in double arithmetic, then its exact binary value rounded half to
// even to 11 significant digits. Not positive counts as zero, infinite as the
// largest double.
ExactTime ExactTimeOf(std::int32_t frame, double rate) {
  double seconds = frame / rate;
  if (!(seconds > 0)) return {"0", "000"};
  // A tiny rate can push the quotient past the range of a double.
  if (std::isinf(seconds)) seconds = std::numeric_limits<double>::max();
  int exponent = 0;
  const double fraction = std::frexp(seconds, &exponent);
  // The fraction is at least 0.5 and below 1 and has at most 53 bits, so scaling by 2^53 gives a
  // whole number with nothing lost. From here seconds == digits * 2^exponent, once 53 is taken off
  // the exponent.
  Digits digits = std::to_string(static_cast<std::uint64_t>(std::ldexp(fraction, 53)));
  exponent -= 53;
  int scale = 0;  // seconds == digits / 10^scale
  // Multiply takes factors below 2^32, so powers of two go in at most 31 at a time.
  for (; exponent >= 31; exponent -= 31) digits = Multiply(digits, std::uint64_t{1} << 31);
  if (exponent > 0) digits = Multiply(digits, std::uint64_t{1} << exponent);
  // Halving is multiplying by 5 and moving the decimal point one place, which keeps the value
  // exact: 3 / 2^2 becomes 75 / 10^2. Thirteen halvings go at once because 5^13 still fits the
  // factor, and the loop after this one does the last few singly.
  for (; exponent <= -13; exponent += 13, scale += 13) digits = Multiply(digits, 1220703125);
  for (; exponent < 0; ++exponent, ++scale) digits = Multiply(digits, 5);

  if (digits.size() > 11) {
    const std::string dropped = digits.substr(11);
    // Both strings have the same length, so comparing them as text orders them as numbers.
    const std::string half = "5" + std::string(dropped.size() - 1, '0');
    scale -= static_cast<int>(dropped.size());
    digits.resize(11);
    if (dropped > half || (dropped == half && (digits.back() - '0') % 2 == 1)) {
      // Rounding up 99999999999 gives twelve digits; the value is still right because the scale
      // does not change.
      digits = std::to_string(std::stoull(digits) + 1);
    }
  }
  // Dropping digits of a large number can leave the scale negative. Each added zero raises it by
  // one, so this restores the whole digits and also makes sure of three decimals.
  for (; scale < 3; ++scale) digits += '0';
  if (static_cast<int>(digits.size()) <= scale) {
    // A time below one second needs zeros in front, or there would be no whole part to cut. For
    // 0.04 the digits are 40000000000 with scale 12; two zeros are added, giving whole "0" and
    // decimals "040".
    digits.insert(0, static_cast<std::size_t>(scale) + 1 - digits.size(), '0');
  }
  const std::size_t point = digits.size() - static_cast<std::size_t>(scale);
  Digits whole = digits.substr(0, point);
  // The cap at size - 1 keeps one digit when the whole part is all zeros.
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));
  return {whole, digits.substr(point, 3)};
}

// Splits the seconds with two divisions by 60, then joins the parts in the form of the tag. A time
// of 3725.5 seconds gives 62 minutes and 5 seconds, then 1 hour and 2 minutes: "01:02:05.50" for
// "sub" and "1:02:05.50" for "ssa".
std::string ReferenceClock(const ExactTime& time, std::string_view tag) {
  unsigned seconds = 0;
  unsigned minutes = 0;
  const Digits total_minutes = Divide(time.whole_seconds, 60, seconds);
  Digits hours = Divide(total_minutes, 60, minutes);
  if (hours.size() < 2) hours.insert(0, "0");
  const std::string hundredths = time.decimals.substr(0, 2);
  std::string clock;
  if (tag == "ssa") {
    clock = hours.substr(hours.size() - 1);
  } else {
    clock = hours;
  }
  clock += ":" + TwoDigits(minutes) + ":" + TwoDigits(seconds);
  if (tag == "sub" || tag == "ssa") {
    clock += "." + hundredths;
  } else if (tag == "srt" || tag == "vsf") {
    clock += "," + hundredths + "0";
  } else if (tag == "txt") {
    clock += "," + hundredths.substr(0, 1);
  } else if (tag != "psb") {
    clock += ":" + hundredths;
  }
  // The hours of a huge time can run to about 300 digits, so the limit of 255 is really reached.
  return CutTo255(clock);
}

std::string ReferenceSeconds(const ExactTime& time, std::string_view tag) {
  if (tag == "sub") {
    unsigned cycle_seconds = 0;
    // Only the remainder is wanted: the seconds start over at 256, so 300 seconds are written as
    // 44.
    Divide(time.whole_seconds, 256, cycle_seconds);
    return std::to_string(cycle_seconds) + "." + time.decimals.substr(0, 2);
  }
  // Putting the first decimal right after the whole seconds counts tenths: 12.3 seconds become
  // "123", and 0.5 become "05".
  return CutTo255(time.whole_seconds + time.decimals.substr(0, 1));
}

std::int64_t ReferenceMilliseconds(const ExactTime& time) {
  constexpr auto kLargest = std::numeric_limits<std::int64_t>::max();
  // Joining three decimals to the whole seconds multiplies by 1000: "12" and "345" make 12345
  // milliseconds.
  const std::string text = time.whole_seconds + time.decimals;
  // The largest signed 64-bit value has 19 digits, so a longer text is above it. Up to 19 digits
  // fit the unsigned type, so stoull cannot throw for range.
  if (text.size() > 19) return kLargest;
  const auto milliseconds = std::stoull(text);
  return milliseconds > static_cast<std::uint64_t>(kLargest)
             ? kLargest
             : static_cast<std::int64_t>(milliseconds);
}

// Rates a user types, and their nearest neighbours, where rounding matters most.
constexpr double kCommonRates[] = {23.976, 24, 25, 29.97, 30, 50, 59.94, 60, 1.1, 12.3, 99.9};

double ConsumeRate(FuzzedDataProvider& data) {
  switch (data.ConsumeIntegralInRange(0, 3)) {
    case 0:
      // Any bit pattern at all, so NaN, infinities, negative and subnormal rates come up and reach
      // the refusal check too.
      return std::bit_cast<double>(data.ConsumeIntegral<std::uint64_t>());
    case 1: {
      double rate = data.PickValueInArray(kCommonRates);
      // The sign of step gives the direction and its size the count: -2 moves the rate two
      // representable doubles toward zero.
      for (int step = data.ConsumeIntegralInRange(-3, 3); step != 0; step += step < 0 ? 1 : -1) {
        rate = std::nextafter(rate, step < 0 ? 0.0 : 1000.0);
      }
      return rate;
    }
    case 2:
      return static_cast<double>(data.ConsumeIntegralInRange(1, 1'000'000)) /
             data.ConsumeIntegralInRange(1, 10'000);
    default:
      return data.ConsumeFloatingPointInRange(1e-6, 1e6);
  }
}

// Any frame, or a frame at or near a whole number of hundredths, minutes or hours.
std::int32_t ConsumeFrame(FuzzedDataProvider& data, double rate) {
  if (data.ConsumeBool()) return data.ConsumeIntegral<std::int32_t>();
  const double seconds = data.ConsumeIntegralInRange<std::int64_t>(0, 1'000'000'000) / 100.0;
  const double frame = std::round(seconds * rate) + data.ConsumeIntegralInRange(-2, 2);
  // Converting a double outside the range of the integer type is undefined, and a large rate can
  // take the product far beyond it.
  return static_cast<std::int32_t>(std::clamp(frame, -2147483648.0, 2147483647.0));
}

void CheckRefused(std::int32_t frame, double rate) {
  const auto refuses = [](auto&& render) {
    try {
      render();
    } catch (const std::invalid_argument&) {
      return true;
    }
    return false;
  };
  Require(refuses([&] { TimeToClock(CueTime::Frame(frame, rate), rate, ClockStyle::kSub); }),
          "TimeToClock refuses the rate");
  Require(refuses([&] { TimeToSeconds(CueTime::Frame(frame, rate), rate, SecondsStyle::kSub); }),
          "TimeToSeconds refuses the rate");
  Require(refuses([&] { CountMilliseconds(CueTime::Frame(frame, rate), rate); }), "CountMilliseconds refuses the rate");
}

std::string Describe(std::int32_t frame, double rate, std::string_view tag, std::string_view got,
                     std::string_view expected) {
  char rate_text[40];
  // This form of to_chars gives the shortest text that reads back as the same double, so a report
  // names the exact rate even when it is a near neighbour of a common one.
  const auto rate_end = std::to_chars(rate_text, rate_text + sizeof rate_text, rate).ptr;
  return "frame " + std::to_string(frame) + " rate " + std::string(rate_text, rate_end) +
         " tag \"" + Escaped(tag) + "\": got \"" + std::string(got) + "\", expected \"" +
         std::string(expected) + "\"";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  FuzzedDataProvider data(bytes, size);
  const double rate = ConsumeRate(data);
  const std::int32_t frame = ConsumeFrame(data, std::isfinite(rate) ? rate : 25.0);
  if (!(rate > 0) || std::isinf(rate)) {
    CheckRefused(frame, rate);
    return 0;
  }

  const ExactTime time = ExactTimeOf(frame, rate);
  // Each style with the tag the reference knows it by.
  const std::pair<ClockStyle, std::string_view> clock_styles[] = {
      {ClockStyle::kSub, "sub"}, {ClockStyle::kSsa, "ssa"}, {ClockStyle::kPsb, "psb"},
      {ClockStyle::kSrt, "srt"}, {ClockStyle::kVsf, "vsf"}, {ClockStyle::kTxt, "txt"},
      {ClockStyle::kColons, "jss"}};
  for (const auto& style_and_tag : clock_styles) {
    // Named apart: a lambda below takes the tag, which a structured binding cannot give it.
    const ClockStyle style = style_and_tag.first;
    const std::string_view tag = style_and_tag.second;
    const ShortString clock = TimeToClock(CueTime::Frame(frame, rate), rate, style);
    const std::string expected = ReferenceClock(time, tag);
    if (clock.View() != expected) {
      Fail("TimeToClock agrees with the exact reference",
           Describe(frame, rate, tag, clock, expected));
    }
    Require(HasClockShape(clock, tag), "TimeToClock text has the style's form",
            [&] { return Describe(frame, rate, tag, clock, expected); });
  }
  const std::pair<SecondsStyle, std::string_view> seconds_styles[] = {
      {SecondsStyle::kSub, "sub"}, {SecondsStyle::kMpl, "mpl"}};
  for (const auto& style_and_tag : seconds_styles) {
    const SecondsStyle style = style_and_tag.first;
    const std::string_view tag = style_and_tag.second;
    const ShortString seconds = TimeToSeconds(CueTime::Frame(frame, rate), rate, style);
    const std::string expected = ReferenceSeconds(time, tag);
    if (seconds.View() != expected) {
      Fail("TimeToSeconds agrees with the exact reference",
           Describe(frame, rate, tag, seconds, expected));
    }
    Require(HasSecondsShape(seconds, tag), "TimeToSeconds text has the tag's form",
            [&] { return Describe(frame, rate, tag, seconds, expected); });
  }
  const std::int64_t milliseconds = CountMilliseconds(CueTime::Frame(frame, rate), rate);
  const std::int64_t expected_milliseconds = ReferenceMilliseconds(time);
  if (milliseconds != expected_milliseconds) {
    Fail("CountMilliseconds agrees with the exact reference",
         Describe(frame, rate, "", std::to_string(milliseconds),
                  std::to_string(expected_milliseconds)));
  }
  return 0;
}
