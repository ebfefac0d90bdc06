#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "timecode/clock.h"
#include "timecode/milliseconds.h"
#include "timecode/retiming.h"
#include "timecode/seconds.h"

namespace {

constexpr Retiming kNearest{TimeRounding::kNearest, 0};

Retiming Shifted(std::int64_t milliseconds, TimeRounding rounding = TimeRounding::kCut) {
  return {rounding, milliseconds};
}

}  // namespace

// Each style rounds to the unit it shows, halves up, from frame / rate.
TEST(Retiming, NearestClockTimesRoundToTheUnitEachStyleShows) {
  struct Case {
    std::int32_t frame;
    double frame_rate;
    ClockStyle style;
    const char* text;
  };
  const Case cases[] = {
      {1, 23.976, ClockStyle::kSrt, "00:00:00,042"},      // 41.708 ms
      {1, 23.976, ClockStyle::kSsa, "0:00:00.04"},
      {1000, 23.976, ClockStyle::kSrt, "00:00:41,708"},   // 41.70837 s
      {1000, 23.976, ClockStyle::kSsa, "0:00:41.71"},
      {1000, 23.976, ClockStyle::kSub, "00:00:41.71"},
      {1000, 23.976, ClockStyle::kTxt, "00:00:41,7"},
      {1000, 23.976, ClockStyle::kPsb, "00:00:42"},
      {375, 23.976, ClockStyle::kVsf, "00:00:15,641"},    // 15.64064 s
      {1798, 29.97, ClockStyle::kSrt, "00:00:59,993"},    // 59.99333 s
      {1798, 29.97, ClockStyle::kColons, "00:00:59:99"},
      {1798, 29.97, ClockStyle::kTxt, "00:01:00,0"},      // carries into the minute
      {1798, 29.97, ClockStyle::kPsb, "00:01:00"},
      {1, 29.97, ClockStyle::kSrt, "00:00:00,033"},
      {8991, 29.97, ClockStyle::kSrt, "00:05:00,000"},
      {1234, 25, ClockStyle::kSrt, "00:00:49,360"},
      {1234, 25, ClockStyle::kTxt, "00:00:49,4"},
      {12, 25, ClockStyle::kTxt, "00:00:00,5"},
      {899999, 25, ClockStyle::kPsb, "10:00:00"},
      {899999, 25, ClockStyle::kSsa, "9:59:59.96"},
      {900000, 25, ClockStyle::kSsa, "10:00:00.00"},      // the hours whole
      // Exact halves go up.
      {1, 16, ClockStyle::kSrt, "00:00:00,063"},          // 62.5 ms
      {1, 40, ClockStyle::kSsa, "0:00:00.03"},            // 2.5 hundredths
      {1, 20, ClockStyle::kTxt, "00:00:00,1"},            // 0.5 tenths
      {1, 2, ClockStyle::kPsb, "00:00:01"},               // half a second
      {3, 2, ClockStyle::kColons, "00:00:01:50"},
      {0, 23.976, ClockStyle::kSrt, "00:00:00,000"},
      {-3, 25, ClockStyle::kSrt, "00:00:00,000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TimeToClock(CueTime::Frame(c.frame, c.frame_rate), c.frame_rate, c.style, kNearest).View(), c.text)
        << c.frame << " at " << c.frame_rate;
  }
}

TEST(Retiming, NearestSecondsAndMillisecondsRoundHalvesUp) {
  struct Case {
    std::int32_t frame;
    double frame_rate;
    const char* tenths;
    const char* cycle_seconds;
    std::int64_t milliseconds;
  };
  const Case cases[] = {
      {1234, 25, "494", "49.36", 49360},
      {1, 25, "00", "0.04", 40},
      {2, 25, "01", "0.08", 80},
      {1000, 23.976, "417", "41.71", 41708},
      {375, 23.976, "156", "15.64", 15641},
      {1, 16, "01", "0.06", 63},                 // 62.5 ms
      {10239, 40, "2560", "255.98", 255975},     // 255.975 s
      {255996, 1000, "2560", "0.00", 255996},    // rounds up into the next cycle
  };
  for (const Case& c : cases) {
    const CueTime time = CueTime::Frame(c.frame, c.frame_rate);
    EXPECT_EQ(TimeToSeconds(time, c.frame_rate, SecondsStyle::kMpl, kNearest).View(), c.tenths)
        << c.frame << " at " << c.frame_rate;
    EXPECT_EQ(TimeToSeconds(time, c.frame_rate, SecondsStyle::kSub, kNearest).View(),
              c.cycle_seconds)
        << c.frame << " at " << c.frame_rate;
    EXPECT_EQ(CountMilliseconds(time, c.frame_rate, kNearest), c.milliseconds)
        << c.frame << " at " << c.frame_rate;
  }
  EXPECT_EQ(CycledSeconds(CueTime::Frame(255996, 1000), 1000, kNearest).Cycle(), 1);
  EXPECT_EQ(CycledSeconds(CueTime::Frame(255996, 1000), 1000).Cycle(), 0);
}

TEST(Retiming, AShiftMovesEveryTimeAndStopsAtZero) {
  const CueTime ten_seconds = CueTime::Frame(250, 25);
  EXPECT_EQ(TimeToClock(ten_seconds, 25, ClockStyle::kSrt, Shifted(-1500)).View(), "00:00:08,500");
  EXPECT_EQ(TimeToClock(ten_seconds, 25, ClockStyle::kSrt, Shifted(3600000)).View(),
            "01:00:10,000");
  EXPECT_EQ(TimeToClock(ten_seconds, 25, ClockStyle::kSrt, Shifted(-20000)).View(), "00:00:00,000");
  EXPECT_EQ(TimeToClock(ten_seconds, 25, ClockStyle::kSrt, Shifted(-10000)).View(), "00:00:00,000");
  // Without --clean the shifted time is cut as the dialogue cuts.
  EXPECT_EQ(TimeToClock(CueTime::Frame(1000, 23.976), 23.976, ClockStyle::kSrt, Shifted(500)).View(),
            "00:00:42,200");
  EXPECT_EQ(TimeToClock(CueTime::Frame(1000, 23.976), 23.976, ClockStyle::kSrt,
                        Shifted(500, TimeRounding::kNearest))
                .View(),
            "00:00:42,208");
  EXPECT_EQ(TimeToSeconds(ten_seconds, 25, SecondsStyle::kMpl, Shifted(-250)).View(), "97");
  EXPECT_EQ(CountMilliseconds(ten_seconds, 25, Shifted(-1)), 9999);
  // A millisecond time moves exactly, and rounds exactly.
  EXPECT_EQ(TimeToClock(CueTime::Milliseconds(125), 0, ClockStyle::kSsa, kNearest).View(),
            "0:00:00.13");
  EXPECT_EQ(TimeToClock(CueTime::Milliseconds(124), 0, ClockStyle::kSsa, kNearest).View(),
            "0:00:00.12");
  EXPECT_EQ(TimeToClock(CueTime::Milliseconds(1000), 0, ClockStyle::kSrt, Shifted(-1500)).View(),
            "00:00:00,000");
  EXPECT_EQ(CountMilliseconds(CueTime::Milliseconds(std::numeric_limits<std::int64_t>::max()), 0,
                              Shifted(5)),
            std::numeric_limits<std::int64_t>::max());
}

// Millisecond times take a short path while the hours have two digits (one
// for SubStation's whole hours); at and past the edge the long path takes
// over, and the text runs on without a seam.
TEST(Retiming, MillisecondClocksAcrossTheEdgesOfTheShortPath) {
  struct Case {
    std::int64_t milliseconds;
    ClockStyle style;
    Retiming retiming;
    const char* expected;
  };
  const Case cases[] = {
      {359999999, ClockStyle::kSrt, kNearest, "99:59:59,999"},
      {360000000, ClockStyle::kSrt, kNearest, "100:00:00,000"},
      {359999995, ClockStyle::kSub, kNearest, "100:00:00.00"},
      {359999994, ClockStyle::kSub, kNearest, "99:59:59.99"},
      {35999994, ClockStyle::kSsa, kNearest, "9:59:59.99"},
      {35999995, ClockStyle::kSsa, kNearest, "10:00:00.00"},
      {123456789, ClockStyle::kSsa, kNearest, "34:17:36.79"},
      {359999499, ClockStyle::kPsb, kNearest, "99:59:59"},
      {359999500, ClockStyle::kPsb, kNearest, "100:00:00"},
      {359999949, ClockStyle::kTxt, kNearest, "99:59:59,9"},
      {359999998, ClockStyle::kSrt, Shifted(1), "99:59:59,990"},
      {359999999, ClockStyle::kSrt, Shifted(1), "100:00:00,000"},
      {359999999, ClockStyle::kSsa, Shifted(1), "0:00:00.00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TimeToClock(CueTime::Milliseconds(c.milliseconds), 0, c.style, c.retiming).View(),
              c.expected)
        << c.milliseconds << " style " << static_cast<int>(c.style);
  }
}

TEST(Retiming, FramesAtAnotherRateAreTheNearestFrameHalvesUp) {
  struct Case {
    std::int32_t frame;
    double frame_rate;
    double output_rate;
    std::int64_t shift_milliseconds;
    std::int64_t output_frame;
  };
  const Case cases[] = {
      {1000, 23.976, 25, 0, 1043},      // 1042.709
      {1, 50, 25, 0, 1},                // half a frame
      {3, 50, 25, 0, 2},
      {2, 50, 25, 0, 1},
      {2, 23.976, 29.97, 0, 3},         // 2.5 exactly: the rates are 4 to 5
      {6, 23.976, 29.97, 0, 8},         // 7.5
      {2997, 23.976, 29.97, 0, 3746},   // 3746.25
      {750, 23.976, 29.97, 0, 938},     // 937.5
      {123456, 23.976, 23.976, 0, 123456},
      {250, 25, 25, 1000, 275},
      {250, 25, 25, -20000, 0},
      {250, 25, 23.976, 20, 240},       // 10.02 s: 240.24
      {-7, 25, 25, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RetimedFrame(CueTime::Frame(c.frame, c.frame_rate), c.frame_rate, c.output_rate,
                           c.shift_milliseconds),
              c.output_frame)
        << c.frame << " at " << c.frame_rate << " to " << c.output_rate;
  }
  EXPECT_EQ(RetimedFrame(CueTime::Milliseconds(1020), 0, 25, 0), 26);  // 25.5 frames
  EXPECT_EQ(RetimedFrame(CueTime::Frame(2147483647, 1e-300), 1e-300, 25, 0),
            std::numeric_limits<std::int64_t>::max());
}

// Absurd times keep every digit under rounding too.
TEST(Retiming, NearestTimesOfAbsurdRatesKeepEveryDigit) {
  const std::string huge =
      TimeToClock(CueTime::Frame(2147483647, 1e-300), 1e-300, ClockStyle::kSrt, kNearest).ToString();
  EXPECT_EQ(huge, TimeToClock(CueTime::Frame(2147483647, 1e-300), 1e-300, ClockStyle::kSrt).ToString());
  EXPECT_EQ(huge.size(), 255u);
  EXPECT_EQ(TimeToClock(CueTime::Frame(1, std::numeric_limits<double>::denorm_min()), std::numeric_limits<double>::denorm_min(),
                        ClockStyle::kPsb, kNearest)
                .size(),
            255u);
}
