#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "common/cue.h"

namespace {

// A frame time's millisecond is the nearest, as std::llround gives it, halves
// and negative frames included.
TEST(CueTime, AFrameIsTimedAtItsNearestMillisecond) {
  for (const double rate : {25.0, 23.976, 29.97, 30.0, 1000.0, 16.0}) {
    for (std::int32_t frame = -40; frame < 4000; ++frame) {
      const CueTime time = CueTime::Frame(frame, rate);
      ASSERT_EQ(time.MillisecondCount(), std::llround(frame * 1000.0 / rate))
          << frame << " at " << rate;
      ASSERT_TRUE(time.FrameHolds());
    }
  }
  for (const double value :
       {0.0, -0.0, 0.5, -0.5, 1.5, -2.5, 0.49999999999999994, -0.49999999999999994,
        0.5000000000000001, 2.4999999999999996, 4503599627370495.5, -4503599627370495.5,
        4503599627370497.0, -4503599627370497.0, 9007199254740993.0, 9.2e18, -9.2e18}) {
    EXPECT_EQ(NearestWhole(value), std::llround(value)) << value;
    EXPECT_EQ(NearestWhole(std::nextafter(value, 1e300)), std::llround(std::nextafter(value, 1e300)))
        << value;
    EXPECT_EQ(NearestWhole(std::nextafter(value, -1e300)), std::llround(std::nextafter(value, -1e300)))
        << value;
  }
  EXPECT_EQ(NearestWhole(1e300), INT64_MAX);
  EXPECT_EQ(NearestWhole(-1e300), INT64_MIN);
  EXPECT_EQ(NearestWhole(std::nan("")), 0);
  // Where the rate is not known, the frame is kept and its time is zero.
  EXPECT_EQ(CueTime::Frame(25, 0.0).MillisecondCount(), 0);
  EXPECT_EQ(CueTime::Frame(25, 0.0).FrameNumber(), 25);
}

// The least whole number not below a value is std::ceil's, halves, the
// smallest fraction and the edges of exact cutting included.
TEST(CueTime, TheWholeNumberNotBelowIsTheCeiling) {
  const auto Ceiling = [](double value) { return static_cast<std::int64_t>(std::ceil(value)); };
  for (const double value : {0.0, -0.0, 0.5, -0.5, 1.0, -1.0, 23.976, -23.976, 0x1p-1074,
                             4503599627370495.5, -4503599627370495.5, 9007199254740993.0, 9.2e18,
                             -9.2e18}) {
    EXPECT_EQ(WholeNotBelow(value), Ceiling(value)) << value;
    EXPECT_EQ(WholeNotBelow(std::nextafter(value, 1e300)), Ceiling(std::nextafter(value, 1e300)))
        << value;
    EXPECT_EQ(WholeNotBelow(std::nextafter(value, -1e300)), Ceiling(std::nextafter(value, -1e300)))
        << value;
  }
  EXPECT_EQ(WholeNotBelow(1e300), INT64_MAX);
  EXPECT_EQ(WholeNotBelow(-1e300), INT64_MIN);
  EXPECT_EQ(WholeNotBelow(std::nan("")), 0);
}

// A stage that gives a frame time another time keeps the frame and carries
// the move; the frame holds again once the move is undone. A millisecond time
// stops at zero, a frame time counts on below it until a writer times it.
TEST(CueTime, AFrameTimeMovedKeepsItsFrameAndCarriesTheMove) {
  const auto moved_to = [](CueTime time, std::int64_t milliseconds) {
    time.MoveTo(milliseconds);
    return time;
  };
  const CueTime frame = CueTime::Frame(29, 23.976);
  EXPECT_EQ(frame.MillisecondCount(), 1210);
  const CueTime later = moved_to(frame, 2000);
  EXPECT_EQ(later.MillisecondCount(), 2000);
  EXPECT_EQ(later.FrameNumber(), 29);
  EXPECT_EQ(later.FrameShift(), 790);
  EXPECT_FALSE(later.FrameHolds());
  EXPECT_TRUE(moved_to(later, 1210).FrameHolds());
  EXPECT_EQ(frame.MovedBy(-2000).MillisecondCount(), -790);
  EXPECT_EQ(moved_to(frame, -5).MillisecondCount(), 0);
  EXPECT_EQ(CueTime::Milliseconds(1000).MovedBy(-2000).MillisecondCount(), 0);
  EXPECT_FALSE(moved_to(CueTime::Milliseconds(1000), 3000).IsFrame());
  EXPECT_EQ(CueTime::Milliseconds(5).MovedBy(INT64_MAX).MillisecondCount(), INT64_MAX);
}

}  // namespace
