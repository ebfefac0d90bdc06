#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include "support/timecode_reference.h"
#include "timecode/clock.h"
#include "timecode/seconds.h"

namespace {

constexpr std::int32_t kMaxFrame = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMinFrame = std::numeric_limits<std::int32_t>::min();

struct TimeCase {
  std::int32_t frame;
  double rate;
  const char* tag;
  const char* expected;
};

TEST(FrameToClock, RendersEachStyle) {
  const TimeCase cases[] = {
      {1234, 25, "sub", "00:00:49.36"},
      {1234, 25, "ssa", "0:00:49.36"},
      {1234, 25, "psb", "00:00:49"},
      {1234, 25, "srt", "00:00:49,360"},
      {1234, 25, "vsf", "00:00:49,360"},
      {1234, 25, "txt", "00:00:49,3"},
      {1234, 25, "Sonic", "00:00:49:36"},
      {1234, 25, "st", "00:00:49:36"},
      {1234, 25, "jss", "00:00:49:36"},
      {1234, 25, "SUB", "00:00:49:36"},  // tags match with case
      {1234, 25, "", "00:00:49:36"},
      {0, 25, "sub", "00:00:00.00"},
      {0, 25, "ssa", "0:00:00.00"},
      {0, 25, "psb", "00:00:00"},
      {0, 25, "srt", "00:00:00,000"},
      {0, 25, "txt", "00:00:00,0"},
      {0, 25, "jss", "00:00:00:00"},
      {12, 25, "sub", "00:00:00.48"},
      {12, 25, "srt", "00:00:00,480"},
      {12, 25, "txt", "00:00:00,4"},
      {123, 25, "sub", "00:00:04.92"},
      {123, 25, "ssa", "0:00:04.92"},
      {1750, 25, "sub", "00:01:10.00"},
      {1750, 25, "psb", "00:01:10"},
      {4567, 25, "sub", "00:03:02.68"},
      {4567, 25, "txt", "00:03:02,6"},
      {4567, 25, "vsf", "00:03:02,680"},
      {25000, 25, "sub", "00:16:40.00"},
      {91500, 25, "sub", "01:01:00.00"},
      {91500, 25, "ssa", "1:01:00.00"},
      {899999, 25, "sub", "09:59:59.96"},
      {899999, 25, "ssa", "9:59:59.96"},
      {900000, 25, "sub", "10:00:00.00"},
      {900000, 25, "ssa", "0:00:00.00"},
      {1249, 25, "psb", "00:00:49"},  // 49.96 s: cut, never rounded up
      {1249, 25, "txt", "00:00:49,9"},
      {1, 23.976, "sub", "00:00:00.04"},
      {1, 23.976, "txt", "00:00:00,0"},
      {1000, 23.976, "sub", "00:00:41.70"},
      {1000, 23.976, "srt", "00:00:41,700"},
      {1798, 29.97, "sub", "00:00:59.99"},
      {1798, 29.97, "jss", "00:00:59:99"},
      {8991, 29.97, "sub", "00:05:00.00"},
      // Whole minutes and hundredths at the common rates.
      {2997, 29.97, "sub", "00:01:40.00"},
      {107892, 29.97, "srt", "01:00:00,000"},
      {2997, 23.976, "sub", "00:02:05.00"},
      {23976, 23.976, "psb", "00:16:40"},
      {35964, 23.976, "sub", "00:25:00.00"},
      {17982, 59.94, "sub", "00:05:00.00"},
      {215784, 59.94, "txt", "01:00:00,0"},
      {6, 24, "sub", "00:00:00.25"},
      {3, 24, "sub", "00:00:00.12"},
      {1440, 24, "sub", "00:01:00.00"},
      {86400, 24, "ssa", "1:00:00.00"},
      // Rates where the division lands just below the whole value.
      {9, 30, "sub", "00:00:00.30"},
      {21, 60, "srt", "00:00:00,350"},
      {66, 1.1, "sub", "00:01:00.00"},
      {12546, 12.3, "srt", "00:17:00,000"},
      {101898, 99.9, "txt", "00:17:00,0"},
      {4224, 1.1, "psb", "01:04:00"},
      // Negative times show as zero.
      {-1, 25, "sub", "00:00:00.00"},
      {-90000, 25, "ssa", "0:00:00.00"},
      {kMinFrame, 25, "srt", "00:00:00,000"},
      {-1, 1e-300, "psb", "00:00:00"},
      // From 100 hours on the hour field grows; "ssa" keeps the last hour digit.
      {9000000, 25, "sub", "100:00:00.00"},
      {9000001, 25, "sub", "100:00:00.04"},
      {9000000, 25, "ssa", "0:00:00.00"},
      {9000000, 25, "psb", "100:00:00"},
      {9000000, 25, "srt", "100:00:00,000"},
      {9000000, 25, "txt", "100:00:00,0"},
      {9000000, 25, "st", "100:00:00:00"},
      {9125025, 25, "sub", "101:23:21.00"},
      {9125025, 25, "ssa", "1:23:21.00"},
      {kMaxFrame, 25, "sub", "23860:55:45.88"},
      {kMaxFrame, 25, "ssa", "0:55:45.88"},
      {kMaxFrame, 25, "psb", "23860:55:45"},
      {kMaxFrame, 25, "vsf", "23860:55:45,880"},
      {kMaxFrame, 25, "txt", "23860:55:45,8"},
      // 1e12 s exactly; and 1/3e-12 s, which keeps only its 11 significant digits.
      {1, 1e-12, "sub", "277777777:46:40.00"},
      {1, 3e-12, "sub", "92592592:35:30.00"},
      {kMaxFrame, 1e300, "sub", "00:00:00.00"},
  };
  for (const TimeCase& c : cases) {
    EXPECT_EQ(FrameToClock(c.frame, c.rate, c.tag).View(), c.expected)
        << c.frame << " at " << c.rate << " fps, tag \"" << c.tag << '"';
  }
}

TEST(FrameToSeconds, RendersCycledSecondsAndTenths) {
  const TimeCase cases[] = {
      {0, 25, "sub", "0.00"},       {0, 25, "mpl", "00"},
      {1, 25, "sub", "0.04"},       {1, 25, "mpl", "00"},
      {12, 25, "sub", "0.48"},      {12, 25, "mpl", "04"},
      {25, 25, "sub", "1.00"},      {25, 25, "mpl", "10"},
      {123, 25, "sub", "4.92"},     {123, 25, "mpl", "49"},
      {250, 25, "sub", "10.00"},    {250, 25, "mpl", "100"},
      {1234, 25, "sub", "49.36"},   {1234, 25, "mpl", "493"},
      {6399, 25, "sub", "255.96"},  {6399, 25, "mpl", "2559"},
      {6400, 25, "sub", "0.00"},    {6400, 25, "mpl", "2560"},
      {6401, 25, "sub", "0.04"},    {6401, 25, "mpl", "2560"},
      {7512, 25, "sub", "44.48"},   {7512, 25, "mpl", "3004"},
      {25000, 25, "sub", "232.00"}, {25000, 25, "mpl", "10000"},
      {1234, 25, "Sub", "493"},  // tags match with case
      {1234, 25, "", "493"},
      {245, 25, "sub", "9.80"},     {37, 25, "mpl", "14"},
      {1000, 23.976, "sub", "41.70"},
      {1000, 23.976, "mpl", "417"},
      {8991, 29.97, "sub", "44.00"},
      {8991, 29.97, "mpl", "3000"},
      {2997, 23.976, "sub", "125.00"},
      {17982, 59.94, "mpl", "3000"},
      {66, 1.1, "sub", "60.00"},
      {66, 1.1, "mpl", "600"},
      // 3840 s = 15 cycles, though the division gives 3839.9999999999995.
      {4224, 1.1, "sub", "0.00"},
      {4224, 1.1, "mpl", "38400"},
      {393600, 12.3, "sub", "0.00"},
      {-1, 25, "sub", "0.00"},
      {-1, 25, "mpl", "00"},
      {kMinFrame, 25, "sub", "0.00"},
      {kMaxFrame, 25, "sub", "81.88"},
      {kMaxFrame, 25, "mpl", "858993458"},
      // 1/3e-12 s keeps 11 significant digits: 333333333330 s.
      {1, 3e-12, "sub", "82.00"},
      {1, 3e-12, "mpl", "3333333333300"},
  };
  for (const TimeCase& c : cases) {
    EXPECT_EQ(FrameToSeconds(c.frame, c.rate, c.tag).View(), c.expected)
        << c.frame << " at " << c.rate << " fps, tag \"" << c.tag << '"';
  }
}

TEST(FrameToClock, HugeTimesFillTheTextWithHourDigits) {
  // 1e300 s is 2777...7 hours (297 digits), 46 minutes and 40 seconds.
  const std::string sevens = "2" + std::string(254, '7');
  EXPECT_EQ(FrameToClock(1, 1e-300, "sub").View(), sevens);
  EXPECT_EQ(FrameToClock(1, 1e-300, "psb").View(), sevens);
  EXPECT_EQ(FrameToClock(1, 1e-300, "ssa").View(), "7:46:40.00");

  // A subnormal rate makes the time infinite; it counts as the largest double.
  for (const double rate : {std::numeric_limits<double>::denorm_min(), 1e-310}) {
    for (const char* tag : {"sub", "srt", "txt", "psb", "jss"}) {
      const ShortString clock = FrameToClock(kMaxFrame, rate, tag);
      ASSERT_EQ(clock.size(), ShortString::kCapacity) << tag;
      for (const char c : clock) ASSERT_TRUE(c >= '0' && c <= '9') << tag;
    }
    const std::string ssa(FrameToClock(kMaxFrame, rate, "ssa").View());
    ASSERT_EQ(ssa.size(), 10U);
    EXPECT_EQ(ssa.substr(1, 1) + ssa.substr(4, 1) + ssa.substr(7, 1), "::.");
  }
}

TEST(FrameToSeconds, HugeTimesStayExact) {
  EXPECT_EQ(FrameToSeconds(1, 1e-300, "mpl").View(), "1" + std::string(254, '0'));
  EXPECT_EQ(FrameToSeconds(1, 1e-300, "sub").View(), "0.00");
  // The largest double rounded to 11 digits is 17976931349e298, a multiple of 256.
  const double denorm = std::numeric_limits<double>::denorm_min();
  EXPECT_EQ(FrameToSeconds(1, denorm, "mpl").View(), "17976931349" + std::string(244, '0'));
  EXPECT_EQ(FrameToSeconds(1, denorm, "sub").View(), "0.00");
  // 1/7e-15 s keeps 11 significant digits: 142857142860000 s.
  EXPECT_EQ(FrameToSeconds(1, 7e-15, "sub").View(), "224.00");
}

TEST(FrameToClock, RefusesARateThatIsNotPositiveAndFinite) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (const double rate : {0.0, -0.0, -25.0, nan, inf, -inf}) {
    EXPECT_THROW(FrameToClock(100, rate, "sub"), std::invalid_argument) << rate;
    EXPECT_THROW(FrameToClock(0, rate, "srt"), std::invalid_argument) << rate;
    EXPECT_THROW(FrameToSeconds(100, rate, "sub"), std::invalid_argument) << rate;
    EXPECT_THROW(FrameToSeconds(0, rate, "mpl"), std::invalid_argument) << rate;
  }
}

TEST(FrameToClock, AgreesWithExactReferenceOverManyFrames) {
  const char* const clock_tags[] = {"sub", "ssa", "psb", "srt", "vsf", "txt", "jss"};
  const char* const seconds_tags[] = {"sub", "mpl"};
  for (const double rate : {23.976, 29.97, 25.0}) {
    int failures = 0;
    auto check = [&](std::int32_t frame) {
      const ReferenceTime time = ReferenceOf(frame, rate);
      for (const char* tag : clock_tags) {
        const std::string expected = ReferenceClock(time, tag);
        if (FrameToClock(frame, rate, tag).View() != expected && failures++ < 5) {
          ADD_FAILURE() << frame << " at " << rate << " tag " << tag << ": expected " << expected
                        << ", got " << FrameToClock(frame, rate, tag).View();
        }
      }
      for (const char* tag : seconds_tags) {
        const std::string expected = ReferenceSeconds(time, tag);
        if (FrameToSeconds(frame, rate, tag).View() != expected && failures++ < 5) {
          ADD_FAILURE() << frame << " at " << rate << " tag " << tag << ": expected " << expected
                        << ", got " << FrameToSeconds(frame, rate, tag).View();
        }
      }
    };
    for (std::int32_t frame = 0; frame < 50000; ++frame) check(frame);
    // Spread out to beyond 1000 hours.
    for (std::int32_t frame = 50000; frame < 100'000'000; frame += 4999) check(frame);
    EXPECT_EQ(failures, 0) << rate;
  }
}

}  // namespace
