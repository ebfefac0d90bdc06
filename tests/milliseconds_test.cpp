#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "timecode/milliseconds.h"

TEST(CountMilliseconds, WholeMillisecondsOfTheRoundedTime) {
  struct Case {
    std::int32_t frame;
    double frame_rate;
    std::int64_t milliseconds;
  };
  const Case cases[] = {
      {0, 25, 0},
      {1, 25, 40},
      {375, 25, 15000},
      {1, 23.976, 41},           // 41.708 ms, cut
      {375, 23.976, 15640},      // 15.64064 s
      {1125, 23.976, 46921},
      {2, 3, 666},               // never rounded up
      {33, 1.1, 30000},          // the double falls just short of 30 s
      {8991, 29.97, 300000},
      {53687092, 25, 2147483680},  // past the 32-bit range
      {2147483647, 25, 85899345880},
      {2147483647, 0.001, 2147483647000000},
      {-5, 25, 0},
      {std::numeric_limits<std::int32_t>::min(), 25, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CountMilliseconds(CueTime::Frame(c.frame, c.frame_rate), c.frame_rate), c.milliseconds)
        << c.frame << " at " << c.frame_rate;
  }
}

TEST(CountMilliseconds, TimesPastTheRangeGiveTheLargestValue) {
  constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max();
  EXPECT_EQ(CountMilliseconds(CueTime::Frame(2147483647, 1e-9), 1e-9), kLargest);
  EXPECT_EQ(CountMilliseconds(CueTime::Frame(2147483647, std::numeric_limits<double>::denorm_min()), std::numeric_limits<double>::denorm_min()), kLargest);
  EXPECT_EQ(CountMilliseconds(CueTime::Frame(9, 1e-15), 1e-15), 9000000000000000000);  // just inside the range
  EXPECT_EQ(CountMilliseconds(CueTime::Frame(10, 1e-15), 1e-15), kLargest);
}

TEST(CountMilliseconds, RefusesRatesThatAreNotPositiveAndFinite) {
  for (const double frame_rate : {0.0, -25.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
    EXPECT_THROW(CountMilliseconds(CueTime::Frame(1, frame_rate), frame_rate), std::invalid_argument) << frame_rate;
  }
}

TEST(CountMilliseconds, AMillisecondTimeIsItsOwnCount) {
  for (const std::int64_t milliseconds : {std::int64_t{0}, std::int64_t{3723456},
                                          std::numeric_limits<std::int64_t>::max()}) {
    // A rate of 0.0 makes a frame time throw, so this also shows that a millisecond time does not
    // need one.
    EXPECT_EQ(CountMilliseconds(CueTime::Milliseconds(milliseconds), 0.0), milliseconds);
  }
  EXPECT_EQ(CountMilliseconds(CueTime::Milliseconds(-5), 0.0), 0);
}
