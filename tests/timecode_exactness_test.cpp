// The integer fast path of the timecode renderers against exact references,
// over millions of (frame, rate) pairs: random ones and the boundaries where a
// cut digit would show an error (whole minutes, whole hundredths, changes of
// decimal order) at the common rates, large frames, tiny and huge rates.
//
// RIVLET_TIMECODE_PAIRS sets the number of random pairs (default 4,000,000).
// A sanitizer build checks a sixteenth of every set.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "support/timecode_reference.h"
#include "timecode/clock.h"
#include "timecode/decimal_time.h"
#include "timecode/milliseconds.h"
#include "timecode/retiming.h"
#include "timecode/seconds.h"

namespace {

__extension__ using Wide = unsigned __int128;

constexpr std::int32_t kMaxFrame = std::numeric_limits<std::int32_t>::max();
constexpr double kCommonRates[] = {23.976, 24, 25, 29.97, 30, 59.94, 50, 60, 23.976023976, 15};

// The times the 128-bit reference covers: every step below fits its width.
constexpr double kSmallestReferenceTime = 1e-12;
constexpr double kLargestReferenceTime = 1e15;

Wide WidePowerOfTen(int power) {
  Wide value = 1;
  for (int i = 0; i < power; ++i) value *= 10;
  return value;
}

// Whole units of 10^-decimals seconds (cut) in seconds rounded half to even to
// 11 significant digits, from the exact binary value of the double with
// 128-bit integers. For kSmallestReferenceTime <= seconds < kLargestReferenceTime.
std::uint64_t ExactUnits(double seconds, int decimals) {
  int binary_exponent = 0;
  const double fraction = std::frexp(seconds, &binary_exponent);
  const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
  const int shift = 53 - binary_exponent;  // seconds = mantissa / 2^shift, shift > 0 here
  const auto at_least_power_of_ten = [&](int order) {
    if (order >= 0) return Wide{mantissa} >= WidePowerOfTen(order) << shift;
    return Wide{mantissa} * WidePowerOfTen(-order) >= Wide{1} << shift;
  };
  int order = static_cast<int>(std::floor(std::log10(seconds)));
  while (!at_least_power_of_ten(order)) --order;
  while (at_least_power_of_ten(order + 1)) ++order;

  // The 11 significant digits: seconds * 10^scale, rounded half to even.
  const int scale = 10 - order;
  const Wide numerator = scale >= 0 ? Wide{mantissa} * WidePowerOfTen(scale) : Wide{mantissa};
  const Wide denominator = scale >= 0 ? Wide{1} << shift : WidePowerOfTen(-scale) << shift;
  Wide significand = numerator / denominator;
  const Wide rest = numerator % denominator;
  if (2 * rest > denominator || (2 * rest == denominator && significand % 2 == 1)) ++significand;
  if (scale >= decimals) return static_cast<std::uint64_t>(significand / WidePowerOfTen(scale - decimals));
  return static_cast<std::uint64_t>(significand * WidePowerOfTen(decimals - scale));
}

bool InReference(double seconds) {
  return seconds == 0 || (seconds >= kSmallestReferenceTime && seconds < kLargestReferenceTime);
}

std::uint64_t ExactUnitsOrZero(double seconds, int decimals) {
  return seconds == 0 ? 0 : ExactUnits(seconds, decimals);
}

struct FrameAndRate {
  std::int32_t frame;
  double rate;
};

#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kThinning = 16;
#else
constexpr std::size_t kThinning = 1;
#endif

std::size_t RandomPairCount() {
  if (const char* count = std::getenv("RIVLET_TIMECODE_PAIRS")) return std::strtoull(count, nullptr, 10);
  return 4'000'000 / kThinning;
}

void AddAround(std::vector<FrameAndRate>& pairs, std::int64_t frame, double rate) {
  for (std::int64_t near = frame - 1; near <= frame + 1; ++near) {
    if (near >= 0 && near <= kMaxFrame) pairs.push_back({static_cast<std::int32_t>(near), rate});
  }
}

// Frames whose exact time is a whole number of minutes or of hundredths, or
// where the time crosses a power of ten, and the frames just beside them.
std::vector<FrameAndRate> BoundaryPairs() {
  std::vector<FrameAndRate> pairs;
  for (const double rate : kCommonRates) {
    // With rate = thousandths / 1000, a whole minute is every 3 * thousandths / 50
    // frames and a whole hundredth every thousandths / 100000, in lowest terms.
    const std::int64_t thousandths = std::llround(rate * 1000);
    const std::int64_t minute_frames = 3 * thousandths / std::gcd(3 * thousandths, std::int64_t{50});
    const std::int64_t hundredth_frames = thousandths / std::gcd(thousandths, std::int64_t{100000});
    for (std::int64_t multiple = 0; multiple < static_cast<std::int64_t>(20000 / kThinning); ++multiple) {
      AddAround(pairs, multiple * minute_frames, rate);
      AddAround(pairs, multiple * hundredth_frames, rate);
      // The same boundaries among large frames.
      AddAround(pairs, multiple * 4099 * minute_frames % kMaxFrame / minute_frames * minute_frames, rate);
    }
    for (double power = 1; power < 1e9; power *= 10) AddAround(pairs, std::llround(power * rate), rate);
    for (std::int64_t frame = kMaxFrame; frame > kMaxFrame - 5000; frame -= kThinning) {
      pairs.push_back({static_cast<std::int32_t>(frame), rate});
    }
  }
  return pairs;
}

// Times whose eleventh significant digit is followed by almost exactly one
// half, where only exact arithmetic rounds the right way: a rate made from the
// time that the frame should show gives that time within an ulp or two.
std::vector<FrameAndRate> NearTiePairs(std::size_t count) {
  std::mt19937_64 random(1001);
  std::uniform_int_distribution<std::int32_t> frames(1, kMaxFrame);
  std::uniform_int_distribution<int> orders(0, 8);
  std::vector<FrameAndRate> pairs;
  pairs.reserve(count);
  while (pairs.size() < count) {
    const int order = orders(random);
    const auto first_digits = static_cast<double>(10'000'000'000 + random() % 90'000'000'000);
    const double seconds = (first_digits + 0.5) * std::pow(10.0, order - 10);
    const std::int32_t frame = frames(random);
    pairs.push_back({frame, frame / seconds});
  }
  return pairs;
}

// Times beside a whole hundredth or thousandth, at distances around half a last
// significant digit: where rounding to 11 digits lands on the whole unit or
// stops short of it, and where a computed product alone cannot tell.
std::vector<FrameAndRate> NearWholeUnitPairs(std::size_t count) {
  constexpr double kLastDigitsAway[] = {0, 1e-6, 0.04, 0.3, 0.49, 0.5, 0.51, 0.7, 1, 3, 6, 12, 40};
  std::mt19937_64 random(4711);
  std::uniform_int_distribution<std::int32_t> frames(1, kMaxFrame);
  std::vector<FrameAndRate> pairs;
  pairs.reserve(count);
  while (pairs.size() < count) {
    const int decimals = 2 + static_cast<int>(random() % 2);
    const int order = static_cast<int>(random() % static_cast<std::uint64_t>(9 - decimals));
    const double units_per_second = std::pow(10.0, decimals);
    const auto least_units = static_cast<std::uint64_t>(std::pow(10.0, order + decimals));
    const auto units = static_cast<double>(least_units + random() % (9 * least_units));
    const double away = kLastDigitsAway[random() % std::size(kLastDigitsAway)] *
                        std::pow(10.0, order - 10) * (random() % 2 == 0 ? 1 : -1);
    const double seconds = units / units_per_second + away;
    const std::int32_t frame = frames(random);
    pairs.push_back({frame, frame / seconds});
  }
  return pairs;
}

// Rates as people type them (a few decimals) and arbitrary ones from tiny to
// huge; frames spread evenly over their number of digits.
std::vector<FrameAndRate> RandomPairs(std::size_t count) {
  std::mt19937_64 random(20240601);
  std::uniform_int_distribution<int> digits(1, 10);
  std::uniform_int_distribution<int> rate_kind(0, 3);
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<FrameAndRate> pairs;
  pairs.reserve(count);
  while (pairs.size() < count) {
    const double top = std::pow(10.0, digits(random));
    const auto frame = static_cast<std::int64_t>(unit(random) * std::min(top, double{kMaxFrame}));
    double rate = 0;
    switch (rate_kind(random)) {
      case 0:
        rate = kCommonRates[random() % std::size(kCommonRates)];
        break;
      case 1:
        rate = static_cast<double>(1 + random() % 120000) / 1000;
        break;
      case 2:
        rate = std::pow(10.0, -4 + 13 * unit(random));
        break;
      default:
        rate = std::pow(10.0, -15 + 30 * unit(random));
        break;
    }
    pairs.push_back({static_cast<std::int32_t>(frame), rate});
  }
  return pairs;
}

// Boundaries and random pairs, and separately the near ties.
// Times as files hold them: frames and rates drawn at random.
const std::vector<FrameAndRate>& RandomCommonPairs() {
  static const std::vector<FrameAndRate> pairs = RandomPairs(RandomPairCount());
  return pairs;
}
const std::vector<FrameAndRate>& CommonPairs() {
  static const std::vector<FrameAndRate> pairs = [] {
    std::vector<FrameAndRate> all = BoundaryPairs();
    all.insert(all.end(), RandomCommonPairs().begin(), RandomCommonPairs().end());
    return all;
  }();
  return pairs;
}
const std::vector<FrameAndRate>& NearTies() {
  static const std::vector<FrameAndRate> pairs = NearTiePairs(RandomPairCount() / 8);
  return pairs;
}

// Checks the fast counts of every pair; returns how many of the pairs whose time
// the fast path covers (one second up to 10^9) it declined.
std::size_t CheckFastCounts(const std::vector<FrameAndRate>& pairs, std::size_t& in_fast_range) {
  std::size_t declined = 0;
  int failures = 0;
  for (const FrameAndRate& pair : pairs) {
    const double seconds = TimeInSeconds(pair.frame, pair.rate);
    for (const int decimals : {1, 2, 3, 4}) {
      std::uint64_t units = 0;
      const bool fast = CountWholeUnitsFast(seconds, decimals, units);
      if (decimals == 2 && seconds >= 1 && seconds < 1e9) {
        ++in_fast_range;
        if (!fast) ++declined;
      }
      if (!fast) continue;
      EXPECT_TRUE(InReference(seconds)) << seconds;
      const std::uint64_t expected = ExactUnitsOrZero(seconds, decimals);
      if (units != expected && failures++ < 10) {
        ADD_FAILURE() << "frame " << pair.frame << " at " << pair.rate << " fps, " << decimals
                      << " decimals: fast " << units << ", exact " << expected;
      }
    }
  }
  EXPECT_EQ(failures, 0);
  return declined;
}

TEST(TimecodeExactness, FastCountsMatchTheExactReference) {
  std::size_t in_fast_range = 0;
  const std::size_t declined = CheckFastCounts(CommonPairs(), in_fast_range);
  // The fast path must serve nearly every time it covers, or the speed is gone.
  EXPECT_LT(declined * 10000, in_fast_range) << declined << " of " << in_fast_range << " declined";
}

TEST(TimecodeExactness, FastCountsRoundNearTiesExactly) {
  std::size_t in_fast_range = 0;
  CheckFastCounts(NearTies(), in_fast_range);
  EXPECT_EQ(in_fast_range, NearTies().size());
}

TEST(TimecodeExactness, FastCountsBesideWholeUnitsMatch) {
  std::size_t in_fast_range = 0;
  CheckFastCounts(NearWholeUnitPairs(RandomPairCount() / 8), in_fast_range);
}

// Checks the clock's count of hundredths from one product with 100 / rate, up
// to its limit of 100 hours; returns how many of the times from one hundredth
// to the limit it declined, and counts them in in_range.
std::size_t CheckFrameHundredths(const std::vector<FrameAndRate>& pairs, std::size_t& in_range) {
  constexpr std::uint64_t kLimit = 100 * 3600 * 100;
  std::size_t declined = 0;
  int failures = 0;
  for (const FrameAndRate& pair : pairs) {
    const double hundredths_per_frame = 100 / pair.rate;
    if (hundredths_per_frame > kLimit) continue;
    std::uint64_t hundredths = 0;
    const bool counted = CountFrameUnits<100, kLimit>(pair.frame, hundredths_per_frame, hundredths);
    const std::uint64_t expected = ExactUnitsOrZero(TimeInSeconds(pair.frame, pair.rate), 2);
    if (expected >= 100 && expected < kLimit) {
      ++in_range;
      if (!counted) ++declined;
    }
    if (counted && hundredths != expected && failures++ < 10) {
      ADD_FAILURE() << "frame " << pair.frame << " at " << pair.rate << " fps: counted "
                    << hundredths << ", exact " << expected;
    }
  }
  EXPECT_EQ(failures, 0);
  return declined;
}

TEST(TimecodeExactness, FrameHundredthsMatchTheExactReference) {
  std::size_t boundary_in_range = 0;
  CheckFrameHundredths(BoundaryPairs(), boundary_in_range);
  // Only times within a few thousandths of a whole hundredth may be declined:
  // few of the random ones, where the boundaries are many of them.
  std::size_t in_range = 0;
  const std::size_t declined = CheckFrameHundredths(RandomCommonPairs(), in_range);
  EXPECT_LT(declined * 100, in_range) << declined << " of " << in_range << " declined";
}

TEST(TimecodeExactness, FrameHundredthsNearTiesAndWholeUnitsMatch) {
  std::size_t in_range = 0;
  CheckFrameHundredths(NearTies(), in_range);
  CheckFrameHundredths(NearWholeUnitPairs(RandomPairCount() / 8), in_range);
}

// The millisecond counts a writer makes once for a conversion, from one
// product with 1000 / rate below 10 hours, against CountMilliseconds, which
// counts from the time in seconds or its digits.
void ExpectStyledMillisecondsAsCountMilliseconds(const std::vector<FrameAndRate>& pairs) {
  int failures = 0;
  for (const FrameAndRate& pair : pairs) {
    const CueTime time = CueTime::Frame(pair.frame, pair.rate);
    const std::int64_t counted = StyledMilliseconds(pair.rate)(time);
    const std::int64_t expected = CountMilliseconds(time, pair.rate);
    if (counted != expected && failures++ < 10) {
      ADD_FAILURE() << "frame " << pair.frame << " at " << pair.rate << " fps: counted " << counted
                    << ", CountMilliseconds " << expected;
    }
  }
  EXPECT_EQ(failures, 0);
}

TEST(TimecodeExactness, StyledMillisecondsMatchCountMilliseconds) {
  ExpectStyledMillisecondsAsCountMilliseconds(CommonPairs());
  ExpectStyledMillisecondsAsCountMilliseconds(NearTies());
  ExpectStyledMillisecondsAsCountMilliseconds(NearWholeUnitPairs(RandomPairCount() / 8));
}

TEST(TimecodeExactness, RenderedTextsMatchTheExactReference) {
  std::vector<FrameAndRate> pairs = CommonPairs();
  pairs.insert(pairs.end(), NearTies().begin(), NearTies().end());
  int failures = 0;
  const auto report = [&failures](const FrameAndRate& pair, const std::string& what,
                                  const std::string& got, const std::string& expected) {
    if (got != expected && failures++ < 10) {
      ADD_FAILURE() << "frame " << pair.frame << " at " << pair.rate << " fps, " << what << ": got "
                    << got << ", expected " << expected;
    }
  };
  // Every eighth pair: the texts cost more than the counts.
  for (std::size_t at = 0; at < pairs.size(); at += 8 * kThinning) {
    const FrameAndRate& pair = pairs[at];
    const double seconds = TimeInSeconds(pair.frame, pair.rate);
    if (!InReference(seconds)) continue;
    const ReferenceTime time = ReferenceOfHundredths(ExactUnitsOrZero(seconds, 2));
    for (const auto [style, tag] : kClockStyleTags) {
      report(pair, tag, std::string(TimeToClock(CueTime::Frame(pair.frame, pair.rate), pair.rate, style).View()),
             ReferenceClock(time, tag));
    }
    for (const auto [style, tag] : kSecondsStyleTags) {
      report(pair, tag, std::string(TimeToSeconds(CueTime::Frame(pair.frame, pair.rate), pair.rate, style).View()),
             ReferenceSeconds(time, tag));
    }
    report(pair, "milliseconds", std::to_string(CountMilliseconds(CueTime::Frame(pair.frame, pair.rate), pair.rate)),
           std::to_string(ExactUnitsOrZero(seconds, 3)));
  }
  EXPECT_EQ(failures, 0);
}

// The retimed counts of frame times without digits against RetimedUnits,
// which takes the digits, on a share of the pairs and on rates whose times
// land on exact halves of the finer unit, moved and rounded as the options ask.
TEST(TimecodeExactness, RetimedFrameCountsMatchTheDigitPath) {
  std::vector<FrameAndRate> pairs;
  for (std::size_t at = 0; at < CommonPairs().size(); at += 64 * kThinning) {
    pairs.push_back(CommonPairs()[at]);
  }
  for (std::size_t at = 0; at < NearTies().size(); at += 16 * kThinning) pairs.push_back(NearTies()[at]);
  for (const double rate : {2.0, 16.0, 40.0}) {
    for (std::int32_t frame = -2; frame < 3000; ++frame) pairs.push_back({frame, rate});
  }
  const Retiming retimings[] = {{TimeRounding::kNearest, 0},     {TimeRounding::kCut, 1500},
                                {TimeRounding::kCut, -2250},     {TimeRounding::kNearest, -2250},
                                {TimeRounding::kNearest, 1},     {TimeRounding::kNearest, 3600000}};
  int failures = 0;
  for (const FrameAndRate& pair : pairs) {
    for (const Retiming& retiming : retimings) {
      for (int decimals = 0; decimals <= 3; ++decimals) {
        std::uint64_t units = 0;
        if (!CountRetimedFrameUnitsFast(CueTime::Frame(pair.frame, pair.rate), pair.rate, decimals, retiming,
                                        units)) {
          continue;
        }
        const DecimalDigits expected =
            RetimedUnits(CueTime::Frame(pair.frame, pair.rate), pair.rate, decimals, retiming);
        if (std::to_string(units) != expected.View() && failures++ < 10) {
          ADD_FAILURE() << "frame " << pair.frame << " at " << pair.rate << " fps, shift "
                        << retiming.shift_milliseconds << ", " << decimals << " decimals: counted "
                        << units << ", digits " << expected.View();
        }
      }
    }
  }
  EXPECT_EQ(failures, 0);
}

// A time rounded to the nearest unit of 10^-decimals seconds, halves up, where
// a half is told on the 11 significant digits: from the exact finer count.
std::uint64_t ExactNearestUnits(double seconds, int decimals) {
  const std::uint64_t finer = ExactUnitsOrZero(seconds, decimals + 1);
  return finer / 10 + (finer % 10 >= 5 ? 1 : 0);
}

// A clock text of the nearest units, any hours, as a retiming to the nearest
// writes it: two hour digits at least (SubStation's whole hours unpadded).
std::string NearestClockReference(std::uint64_t units, ClockStyle style) {
  const ClockLayout layout = kClockLayouts[static_cast<std::size_t>(style)];
  std::uint64_t unit = 1;
  for (int i = 0; i < layout.shown_decimals; ++i) unit *= 10;
  const std::uint64_t whole_seconds = units / unit;
  std::string hours = std::to_string(whole_seconds / 3600);
  if (hours.size() < 2 && !layout.last_hour_digit_only) hours.insert(0, "0");
  const auto two_digits = [](std::uint64_t value) {
    return std::string{static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
  };
  std::string text = hours + ":" + two_digits(whole_seconds / 60 % 60) + ":" + two_digits(whole_seconds % 60);
  if (layout.shown_decimals > 0) {
    std::string fraction = std::to_string(unit + units % unit).substr(1);
    text += layout.separator + fraction;
  }
  return text;
}

// The clock texts of frame times rounded to the nearest unit each style
// shows, below and past 100 hours, against the exact reference.
TEST(TimecodeExactness, NearestClockTextsMatchTheExactReference) {
  std::vector<FrameAndRate> pairs;
  for (std::size_t at = 0; at < CommonPairs().size(); at += 8 * kThinning) pairs.push_back(CommonPairs()[at]);
  for (std::size_t at = 0; at < NearTies().size(); at += 8 * kThinning) pairs.push_back(NearTies()[at]);
  const std::vector<FrameAndRate> near_whole_units = NearWholeUnitPairs(40000 / kThinning);
  pairs.insert(pairs.end(), near_whole_units.begin(), near_whole_units.end());
  // Halves of the finer unit exactly, past 100 hours too.
  for (const double rate : {2.0, 16.0, 40.0, 23.976, 25.0}) {
    for (std::int32_t frame = 0; frame < 2000; ++frame) pairs.push_back({frame, rate});
    const auto past_100_hours = static_cast<std::int32_t>(rate * 360000);
    for (std::int32_t frame = past_100_hours - 1000; frame < past_100_hours + 1000; ++frame) {
      pairs.push_back({frame, rate});
    }
  }
  const Retiming nearest{TimeRounding::kNearest, 0};
  constexpr ClockStyle kStyles[] = {ClockStyle::kSub, ClockStyle::kSsa, ClockStyle::kPsb,
                                    ClockStyle::kSrt, ClockStyle::kTxt, ClockStyle::kColons};
  int failures = 0;
  for (const FrameAndRate& pair : pairs) {
    const double seconds = TimeInSeconds(pair.frame, pair.rate);
    // Short of the limit of the 128-bit reference, and of 255 characters of hours.
    if (!InReference(seconds) || seconds >= 1e13) continue;
    for (const ClockStyle style : kStyles) {
      const int decimals = kClockLayouts[static_cast<std::size_t>(style)].shown_decimals;
      const std::string got(
          TimeToClock(CueTime::Frame(pair.frame, pair.rate), pair.rate, style, nearest).View());
      const std::string expected = NearestClockReference(ExactNearestUnits(seconds, decimals), style);
      if (got != expected && failures++ < 10) {
        ADD_FAILURE() << "frame " << pair.frame << " at " << pair.rate << " fps: got " << got
                      << ", expected " << expected;
      }
    }
  }
  EXPECT_EQ(failures, 0);
}

// The 128-bit reference against the digit-string one, which shares nothing with it.
TEST(TimecodeExactness, TheTwoReferencesAgree) {
  std::vector<FrameAndRate> pairs = RandomPairs(20000 / kThinning);
  for (const double rate : kCommonRates) {
    for (std::int32_t frame = 0; frame < 3000; frame += 7 * static_cast<std::int32_t>(kThinning)) {
      pairs.push_back({frame, rate});
    }
  }
  int failures = 0;
  for (const FrameAndRate& pair : pairs) {
    const double seconds = pair.frame / pair.rate;
    if (!InReference(seconds)) continue;
    const ReferenceTime by_digits = ReferenceOf(pair.frame, pair.rate);
    const ReferenceTime by_integers = ReferenceOfHundredths(ExactUnitsOrZero(seconds, 2));
    if ((by_digits.whole_seconds != by_integers.whole_seconds ||
         by_digits.hundredths != by_integers.hundredths) &&
        failures++ < 10) {
      ADD_FAILURE() << "frame " << pair.frame << " at " << pair.rate << " fps: " << by_digits.whole_seconds
                    << "." << by_digits.hundredths << " against " << by_integers.whole_seconds << "."
                    << by_integers.hundredths;
    }
  }
  EXPECT_EQ(failures, 0);
}

}  // namespace
