#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include "support/timecode_reference.h"
#include "timecode/clock.h"
#include "timecode/milliseconds.h"
#include "timecode/seconds.h"

namespace {

// The ends of the frame range show that the time is not computed in 32-bit hundredths: at 25 fps
// the last frame is 85899345.88 s, or 23860 hours, 55 minutes and 45.88 seconds.
constexpr std::int32_t kMaxFrame = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMinFrame = std::numeric_limits<std::int32_t>::min();

// One row stands for frame / rate seconds written in one style, with the whole text expected, so a
// change in padding or separator fails as well as a wrong digit.
struct ClockCase {
  std::int32_t frame;
  double rate;
  ClockStyle style;
  const char* expected;
};

struct SecondsCase {
  std::int32_t frame;
  double rate;
  SecondsStyle style;
  const char* expected;
};

TEST(TimeToClock, RendersEachStyle) {
  using enum ClockStyle;
  const ClockCase cases[] = {
      {1234, 25, kSub, "00:00:49.36"},
      {1234, 25, kSsa, "0:00:49.36"},
      {1234, 25, kPsb, "00:00:49"},
      {1234, 25, kSrt, "00:00:49,360"},
      {1234, 25, kVsf, "00:00:49,360"},
      {1234, 25, kTxt, "00:00:49,3"},
      {1234, 25, kColons, "00:00:49:36"},
      {0, 25, kSub, "00:00:00.00"},
      {0, 25, kSsa, "0:00:00.00"},
      {0, 25, kPsb, "00:00:00"},
      {0, 25, kSrt, "00:00:00,000"},
      {0, 25, kTxt, "00:00:00,0"},
      {0, 25, kColons, "00:00:00:00"},
      {12, 25, kSub, "00:00:00.48"},
      {12, 25, kSrt, "00:00:00,480"},
      {12, 25, kTxt, "00:00:00,4"},
      {123, 25, kSub, "00:00:04.92"},
      {123, 25, kSsa, "0:00:04.92"},
      {1750, 25, kSub, "00:01:10.00"},
      {1750, 25, kPsb, "00:01:10"},
      {4567, 25, kSub, "00:03:02.68"},
      {4567, 25, kTxt, "00:03:02,6"},
      {4567, 25, kVsf, "00:03:02,680"},
      {25000, 25, kSub, "00:16:40.00"},
      {91500, 25, kSub, "01:01:00.00"},
      {91500, 25, kSsa, "1:01:00.00"},
      {899999, 25, kSub, "09:59:59.96"},
      {899999, 25, kSsa, "9:59:59.96"},
      {900000, 25, kSub, "10:00:00.00"},
      {900000, 25, kSsa, "0:00:00.00"},
      {1249, 25, kPsb, "00:00:49"},  // 49.96 s: cut, never rounded up
      {1249, 25, kTxt, "00:00:49,9"},
      {1, 23.976, kSub, "00:00:00.04"},
      {1, 23.976, kTxt, "00:00:00,0"},
      {1000, 23.976, kSub, "00:00:41.70"},
      {1000, 23.976, kSrt, "00:00:41,700"},
      {1798, 29.97, kSub, "00:00:59.99"},
      {1798, 29.97, kColons, "00:00:59:99"},
      {8991, 29.97, kSub, "00:05:00.00"},
      // Whole minutes and hundredths at the common rates.
      {2997, 29.97, kSub, "00:01:40.00"},
      {107892, 29.97, kSrt, "01:00:00,000"},
      {2997, 23.976, kSub, "00:02:05.00"},
      {23976, 23.976, kPsb, "00:16:40"},
      {35964, 23.976, kSub, "00:25:00.00"},
      {17982, 59.94, kSub, "00:05:00.00"},
      {215784, 59.94, kTxt, "01:00:00,0"},
      {6, 24, kSub, "00:00:00.25"},
      {3, 24, kSub, "00:00:00.12"},
      {1440, 24, kSub, "00:01:00.00"},
      {86400, 24, kSsa, "1:00:00.00"},
      // Rates where the division lands just below the whole value.
      {9, 30, kSub, "00:00:00.30"},
      {21, 60, kSrt, "00:00:00,350"},
      {66, 1.1, kSub, "00:01:00.00"},
      {12546, 12.3, kSrt, "00:17:00,000"},
      {101898, 99.9, kTxt, "00:17:00,0"},
      {4224, 1.1, kPsb, "01:04:00"},
      // Negative times show as zero.
      {-1, 25, kSub, "00:00:00.00"},
      {-90000, 25, kSsa, "0:00:00.00"},
      {kMinFrame, 25, kSrt, "00:00:00,000"},
      {-1, 1e-300, kPsb, "00:00:00"},
      // From 100 hours on the hour field grows; kSsa keeps the last hour digit.
      {9000000, 25, kSub, "100:00:00.00"},
      {9000001, 25, kSub, "100:00:00.04"},
      {9000000, 25, kSsa, "0:00:00.00"},
      {9000000, 25, kPsb, "100:00:00"},
      {9000000, 25, kSrt, "100:00:00,000"},
      {9000000, 25, kTxt, "100:00:00,0"},
      {9000000, 25, kColons, "100:00:00:00"},
      {9125025, 25, kSub, "101:23:21.00"},
      {9125025, 25, kSsa, "1:23:21.00"},
      {kMaxFrame, 25, kSub, "23860:55:45.88"},
      {kMaxFrame, 25, kSsa, "0:55:45.88"},
      {kMaxFrame, 25, kPsb, "23860:55:45"},
      {kMaxFrame, 25, kVsf, "23860:55:45,880"},
      {kMaxFrame, 25, kTxt, "23860:55:45,8"},
      // 1e12 s exactly; and 1/3e-12 s, which keeps only its 11 significant digits.
      {1, 1e-12, kSub, "277777777:46:40.00"},
      {1, 3e-12, kSub, "92592592:35:30.00"},
      {kMaxFrame, 1e300, kSub, "00:00:00.00"},
  };
  for (const ClockCase& c : cases) {
    EXPECT_EQ(TimeToClock(CueTime::Frame(c.frame, c.rate), c.rate, c.style).View(), c.expected)
        << c.frame << " at " << c.rate << " fps, style " << TagOf(c.style);
  }
}

TEST(TimeToSeconds, RendersCycledSecondsAndTenths) {
  using enum SecondsStyle;
  const SecondsCase cases[] = {
      {0, 25, kSub, "0.00"},       {0, 25, kMpl, "00"},
      {1, 25, kSub, "0.04"},       {1, 25, kMpl, "00"},
      {12, 25, kSub, "0.48"},      {12, 25, kMpl, "04"},
      {25, 25, kSub, "1.00"},      {25, 25, kMpl, "10"},
      {123, 25, kSub, "4.92"},     {123, 25, kMpl, "49"},
      {250, 25, kSub, "10.00"},    {250, 25, kMpl, "100"},
      {1234, 25, kSub, "49.36"},   {1234, 25, kMpl, "493"},
      {6399, 25, kSub, "255.96"},  {6399, 25, kMpl, "2559"},
      {6400, 25, kSub, "0.00"},    {6400, 25, kMpl, "2560"},
      {6401, 25, kSub, "0.04"},    {6401, 25, kMpl, "2560"},
      {7512, 25, kSub, "44.48"},   {7512, 25, kMpl, "3004"},
      {25000, 25, kSub, "232.00"}, {25000, 25, kMpl, "10000"},
      {245, 25, kSub, "9.80"},     {37, 25, kMpl, "14"},
      {1000, 23.976, kSub, "41.70"},
      {1000, 23.976, kMpl, "417"},
      {8991, 29.97, kSub, "44.00"},
      {8991, 29.97, kMpl, "3000"},
      {2997, 23.976, kSub, "125.00"},
      {17982, 59.94, kMpl, "3000"},
      {66, 1.1, kSub, "60.00"},
      {66, 1.1, kMpl, "600"},
      // 3840 s = 15 cycles, though the division gives 3839.9999999999995.
      {4224, 1.1, kSub, "0.00"},
      {4224, 1.1, kMpl, "38400"},
      {393600, 12.3, kSub, "0.00"},
      {-1, 25, kSub, "0.00"},
      {-1, 25, kMpl, "00"},
      {kMinFrame, 25, kSub, "0.00"},
      {kMaxFrame, 25, kSub, "81.88"},
      {kMaxFrame, 25, kMpl, "858993458"},
      // 1/3e-12 s keeps 11 significant digits: 333333333330 s.
      {1, 3e-12, kSub, "82.00"},
      {1, 3e-12, kMpl, "3333333333300"},
  };
  for (const SecondsCase& c : cases) {
    EXPECT_EQ(TimeToSeconds(CueTime::Frame(c.frame, c.rate), c.rate, c.style).View(), c.expected)
        << c.frame << " at " << c.rate << " fps, style " << TagOf(c.style);
  }
}

TEST(TimeToClock, HugeTimesFillTheTextWithHourDigits) {
  // 1e300 s is 2777...7 hours (297 digits), 46 minutes and 40 seconds.
  const std::string sevens = "2" + std::string(254, '7');
  EXPECT_EQ(TimeToClock(CueTime::Frame(1, 1e-300), 1e-300, ClockStyle::kSub).View(), sevens);
  EXPECT_EQ(TimeToClock(CueTime::Frame(1, 1e-300), 1e-300, ClockStyle::kPsb).View(), sevens);
  EXPECT_EQ(TimeToClock(CueTime::Frame(1, 1e-300), 1e-300, ClockStyle::kSsa).View(), "7:46:40.00");

  // A subnormal rate makes the time infinite; it counts as the largest double.
  for (const double rate : {std::numeric_limits<double>::denorm_min(), 1e-310}) {
    for (const ClockStyleTag& style : kClockStyleTags) {
      if (style.style == ClockStyle::kSsa) continue;
      const ShortString clock = TimeToClock(CueTime::Frame(kMaxFrame, rate), rate, style.style);
      ASSERT_EQ(clock.size(), ShortString::kCapacity) << style.tag;
      for (const char c : clock) ASSERT_TRUE(c >= '0' && c <= '9') << style.tag;
    }
    const std::string ssa(TimeToClock(CueTime::Frame(kMaxFrame, rate), rate, ClockStyle::kSsa).View());
    ASSERT_EQ(ssa.size(), 10U);
    EXPECT_EQ(ssa.substr(1, 1) + ssa.substr(4, 1) + ssa.substr(7, 1), "::.");
  }
}

TEST(TimeToSeconds, HugeTimesStayExact) {
  EXPECT_EQ(TimeToSeconds(CueTime::Frame(1, 1e-300), 1e-300, SecondsStyle::kMpl).View(), "1" + std::string(254, '0'));
  EXPECT_EQ(TimeToSeconds(CueTime::Frame(1, 1e-300), 1e-300, SecondsStyle::kSub).View(), "0.00");
  // The largest double rounded to 11 digits is 17976931349e298, a multiple of 256.
  const double denorm = std::numeric_limits<double>::denorm_min();
  EXPECT_EQ(TimeToSeconds(CueTime::Frame(1, denorm), denorm, SecondsStyle::kMpl).View(),
            "17976931349" + std::string(244, '0'));
  EXPECT_EQ(TimeToSeconds(CueTime::Frame(1, denorm), denorm, SecondsStyle::kSub).View(), "0.00");
  // 1/7e-15 s keeps 11 significant digits: 142857142860000 s.
  EXPECT_EQ(TimeToSeconds(CueTime::Frame(1, 7e-15), 7e-15, SecondsStyle::kSub).View(), "224.00");
}

TEST(TimeToClock, RefusesARateThatIsNotPositiveAndFinite) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (const double rate : {0.0, -0.0, -25.0, nan, inf, -inf}) {
    EXPECT_THROW(TimeToClock(CueTime::Frame(100, rate), rate, ClockStyle::kSub), std::invalid_argument) << rate;
    EXPECT_THROW(TimeToClock(CueTime::Frame(0, rate), rate, ClockStyle::kSrt), std::invalid_argument) << rate;
    EXPECT_THROW(TimeToSeconds(CueTime::Frame(100, rate), rate, SecondsStyle::kSub), std::invalid_argument) << rate;
    EXPECT_THROW(TimeToSeconds(CueTime::Frame(0, rate), rate, SecondsStyle::kMpl), std::invalid_argument) << rate;
  }
}

TEST(TimeToClock, AgreesWithExactReferenceOverManyFrames) {
  for (const double rate : {23.976, 29.97, 25.0}) {
    int failures = 0;
    auto check = [&](std::int32_t frame) {
      const ReferenceTime time = ReferenceOf(frame, rate);
      for (const auto [style, tag] : kClockStyleTags) {
        const std::string expected = ReferenceClock(time, tag);
        if (TimeToClock(CueTime::Frame(frame, rate), rate, style).View() != expected && failures++ < 5) {
          ADD_FAILURE() << frame << " at " << rate << " tag " << tag << ": expected " << expected
                        << ", got " << TimeToClock(CueTime::Frame(frame, rate), rate, style).View();
        }
      }
      for (const auto [style, tag] : kSecondsStyleTags) {
        const std::string expected = ReferenceSeconds(time, tag);
        if (TimeToSeconds(CueTime::Frame(frame, rate), rate, style).View() != expected && failures++ < 5) {
          ADD_FAILURE() << frame << " at " << rate << " tag " << tag << ": expected " << expected
                        << ", got " << TimeToSeconds(CueTime::Frame(frame, rate), rate, style).View();
        }
      }
    };
    for (std::int32_t frame = 0; frame < 50000; ++frame) check(frame);
    // Spread out to beyond 1000 hours.
    for (std::int32_t frame = 50000; frame < 100'000'000; frame += 4999) check(frame);
    EXPECT_EQ(failures, 0) << rate;
  }
}

// A millisecond time is exact already: it is cut to the style's digits with
// no rounding, needs no frame rate, and takes as many hour digits as it needs.
TEST(TimeToClock, RendersMillisecondTimesInEachStyle) {
  struct Case {
    std::int64_t milliseconds;
    ClockStyle style;
    const char* expected;
  };
  using enum ClockStyle;
  // 3723456 ms is 1 h 2 min 3.456 s, and the 6 is lost even in the styles with three decimals,
  // which print 450. The last row is the largest 64-bit count, so the hours must not pass through
  // a narrower type.
  const Case cases[] = {
      {3723456, kSub, "01:02:03.45"},     {3723456, kSsa, "1:02:03.45"},
      {3723456, kPsb, "01:02:03"},        {3723456, kSrt, "01:02:03,450"},
      {3723456, kVsf, "01:02:03,450"},    {3723456, kTxt, "01:02:03,4"},
      {3723456, kColons, "01:02:03:45"},  {0, kSrt, "00:00:00,000"},
      {-40, kSub, "00:00:00.00"},         {359999999, kColons, "99:59:59:99"},
      {5000000000000, kSub, "1388888:53:20.00"}, {5000000000000, kSsa, "8:53:20.00"},
      {std::numeric_limits<std::int64_t>::max(), kSrt, "2562047788015:12:55,800"},
  };
  for (const Case& c : cases) {
    // The rate 0.0 would make a frame time throw; here it proves that the rate is not consulted.
    EXPECT_EQ(TimeToClock(CueTime::Milliseconds(c.milliseconds), 0.0, c.style).View(), c.expected)
        << c.milliseconds << " ms, style " << static_cast<int>(c.style);
  }
}

TEST(TimeToSeconds, RendersMillisecondTimes) {
  const CueTime time = CueTime::Milliseconds(3723456);
  // 3723 s is 14 cycles of 256 s (3584 s) plus 139 s, hence 139.45 here and a cycle of 14 below.
  EXPECT_EQ(TimeToSeconds(time, 0.0, SecondsStyle::kSub).View(), "139.45");
  EXPECT_EQ(TimeToSeconds(time, 0.0, SecondsStyle::kMpl).View(), "37234");
  EXPECT_EQ(TimeToSeconds(CueTime::Milliseconds(90), 0.0, SecondsStyle::kMpl).View(), "00");
  EXPECT_EQ(CycledSeconds(time, 0.0).Cycle(), 14.0);
  const CueTime largest = CueTime::Milliseconds(std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(TimeToSeconds(largest, 0.0, SecondsStyle::kMpl).View(), "92233720368547758");
  EXPECT_EQ(TimeToSeconds(largest, 0.0, SecondsStyle::kSub).View(), "247.80");
}

// A writer's clock, made once for a conversion, writes what TimeToClock
// writes: at rates whose frames are whole hundredths, which it counts by
// integers, and at others, from negative frames to past 100 hours.
template <ClockStyle kStyle>
void ExpectStyledClockAsTimeToClock(double rate) {
  const StyledClock<kStyle> clock(rate);
  const auto edge = static_cast<std::int32_t>(100 * 3600 * rate);
  for (const std::int32_t first : {-3, edge - 3, edge / 7}) {
    for (std::int32_t frame = first; frame < first + 7; ++frame) {
      char text[ClockText::kMostBytes];
      const char* const end = clock(CueTime::Frame(frame, rate)).PutInto(text);
      EXPECT_EQ(std::string(text, static_cast<std::size_t>(end - text)), TimeToClock(CueTime::Frame(frame, rate), rate, kStyle).View())
          << frame << " at " << rate << " fps, style " << TagOf(kStyle);
    }
  }
}

TEST(StyledClock, WritesWhatTimeToClockWrites) {
  // A frame is 1, 2, 4, 8 or 200 whole hundredths at 100, 50, 25, 12.5 and 0.5 fps. At 1000 fps
  // ten frames share one hundredth, so the integer count of hundredths cannot serve there.
  for (const double rate : {25.0, 50.0, 100.0, 12.5, 0.5, 23.976, 29.97, 1000.0}) {
    ExpectStyledClockAsTimeToClock<ClockStyle::kSub>(rate);
    ExpectStyledClockAsTimeToClock<ClockStyle::kSsa>(rate);
    ExpectStyledClockAsTimeToClock<ClockStyle::kPsb>(rate);
    ExpectStyledClockAsTimeToClock<ClockStyle::kSrt>(rate);
    ExpectStyledClockAsTimeToClock<ClockStyle::kTxt>(rate);
    ExpectStyledClockAsTimeToClock<ClockStyle::kVtt>(rate);
    ExpectStyledClockAsTimeToClock<ClockStyle::kColons>(rate);
  }
}

// The seconds, tenths and milliseconds a writer makes once for a conversion
// give what TimeToSeconds and CountMilliseconds give: at rates whose frames
// are whole units, which they count by integers, and at others, from negative
// frames, around one second and the ends of the short paths (10 hours of
// milliseconds, 100 hours of hundredths).
TEST(StyledSeconds, WriteWhatTimeToSecondsAndCountMillisecondsGive) {
  for (const double rate : {25.0, 50.0, 100.0, 12.5, 0.5, 23.976, 29.97, 1000.0, 1000.0 / 3}) {
    const StyledSeconds seconds(rate);
    const StyledTenths tenths(rate);
    const StyledMilliseconds milliseconds(rate);
    for (const double edge_seconds : {0.0, 1.0, 10.0 * 3600, 100.0 * 3600, 1000.0 * 3600 / 7}) {
      const auto edge = static_cast<std::int32_t>(edge_seconds * rate);
      for (std::int32_t frame = edge - 3; frame < edge + 4; ++frame) {
        const CueTime time = CueTime::Frame(frame, rate);
        char text[TenthsText::kMostBytes];
        const CycledSeconds cycled = seconds(time);
        const char* end = cycled.PutInto(text);
        EXPECT_EQ(std::string(text, static_cast<std::size_t>(end - text)),
                  TimeToSeconds(time, rate, SecondsStyle::kSub).View())
            << frame << " at " << rate << " fps";
        EXPECT_EQ(cycled.Cycle(), CycledSeconds(time, rate).Cycle()) << frame << " at " << rate << " fps";
        end = tenths(time).PutInto(text);
        EXPECT_EQ(std::string(text, static_cast<std::size_t>(end - text)),
                  TimeToSeconds(time, rate, SecondsStyle::kMpl).View())
            << frame << " at " << rate << " fps";
        EXPECT_EQ(milliseconds(time), CountMilliseconds(time, rate)) << frame << " at " << rate << " fps";
      }
    }
  }
  EXPECT_THROW(StyledSeconds(0.0)(CueTime::Frame(1, 0.0)), std::invalid_argument);
  EXPECT_THROW(StyledMilliseconds(-1.0)(CueTime::Frame(1, -1.0)), std::invalid_argument);
}

}  // namespace
