/*
 * Checks the SubStation Alpha and ZeRog writers against golden files and tables of small inputs. A
 * case holds just the event lines; the loop of its test puts the format's fixed header in front,
 * so the whole output is compared. Two helpers build the event lines from times and text, which
 * keeps the fixed fields in one place.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/writer_output.h"

namespace {

constexpr std::string_view kSubStationAlpha = "SubStation Alpha (*.SSA)";
constexpr std::string_view kZeRog = "ZeRog (*.ZEG)";

const std::string kSubStationAlphaHeader =
    "Synch Point: Side 1 0m00s\r\n"
    "Collisions: Normal\r\n"
    "Timer: 100.0000\r\n"
    "Style: Default,Arial,26,253436,0,16777215,0,-1,0,2,2,2,20,20,10,0,0\r\n";
const std::string kZeRogHeader = "% Zero G 1.0\r\n\r\n";

std::string Dialogue(std::string_view start, std::string_view end, std::string_view text) {
  return "Dialogue: Marked=0," + std::string(start) + "," + std::string(end) +
         ",Default,NTP,0000,0000,0000,!Effect," + std::string(text) + "\r\n";
}

std::string ZeRogEvent(std::string_view start, std::string_view end, std::string_view text) {
  return "E 1 " + std::string(start) + " " + std::string(end) + " Default NTP " +
         std::string(text) + "\r\n";
}

// The events are an owning string because the helpers return temporaries; a view would dangle once
// the table is built.
struct Case {
  const char* name;
  std::string_view input;
  std::string events;
};

}  // namespace

TEST(SubStationAlpha, GoldenFile) {
  EXPECT_EQ(ConvertWith(kSubStationAlpha, GoldenFile("substation_alpha/example.sub"), 25.0),
            GoldenFile("substation_alpha/example.Ssa"));
}

TEST(SubStationAlpha, EdgeCases) {
  // The first bar becomes the two characters "/n", and later bars stay text. At 25 frames per
  // second frame 91500 is 3660 s, or 1:01:00.00, and frame 899999 is 35999.96 s, or 9:59:59.96,
  // the last frame before the hour needs a second digit.
  const Case cases[] = {
      {"one line", "{25}{50}Hi", Dialogue("0:00:01.00", "0:00:02.00", "Hi")},
      {"only the first bar is marked", "{0}{0}a|b|c",
       Dialogue("0:00:00.00", "0:00:00.00", "a/nb|c")},
      {"bar at the end", "{0}{0}a|", Dialogue("0:00:00.00", "0:00:00.00", "a/n")},
      {"commas stay", "{0}{0}one, two,three",
       Dialogue("0:00:00.00", "0:00:00.00", "one, two,three")},
      {"empty text", "{0}{0}", Dialogue("0:00:00.00", "0:00:00.00", "")},
      {"empty input", "", Dialogue("0:00:00.00", "0:00:00.00", "")},
      {"last line empty", "{25}{50}Hi\r\n\r\n",
       Dialogue("0:00:01.00", "0:00:02.00", "Hi") + Dialogue("0:00:00.00", "0:00:00.00", "")},
      {"single hour digit", "{91500}{899999}x", Dialogue("1:01:00.00", "9:59:59.96", "x")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ConvertWith(kSubStationAlpha, c.input), kSubStationAlphaHeader + c.events) << c.name;
  }
}

TEST(ZeRog, GoldenFile) {
  EXPECT_EQ(ConvertWith(kZeRog, GoldenFile("zerog/example.sub"), 25.0),
            GoldenFile("zerog/example.Zeg"));
}

TEST(ZeRog, EdgeCases) {
  // The line mark here is a backslash and "n", unlike the "/n" above. An empty text leaves the
  // blank after "NTP" at the end of the line.
  const Case cases[] = {
      {"one line", "{25}{50}Hi", ZeRogEvent("0:00:01.00", "0:00:02.00", "Hi")},
      {"only the first bar is marked", "{0}{0}a|b|c",
       ZeRogEvent("0:00:00.00", "0:00:00.00", "a\\nb|c")},
      {"bar at the end", "{0}{0}a|", ZeRogEvent("0:00:00.00", "0:00:00.00", "a\\n")},
      {"empty text keeps the trailing space", "{0}{0}", ZeRogEvent("0:00:00.00", "0:00:00.00", "")},
      {"empty input", "", ZeRogEvent("0:00:00.00", "0:00:00.00", "")},
      {"last line empty", "{25}{50}Hi\r\n\r\n",
       ZeRogEvent("0:00:01.00", "0:00:02.00", "Hi") + ZeRogEvent("0:00:00.00", "0:00:00.00", "")},
      {"the last cue is marked too", "{0}{25}a|b\r\n{25}{50}c|d",
       ZeRogEvent("0:00:00.00", "0:00:01.00", "a\\nb") +
           ZeRogEvent("0:00:01.00", "0:00:02.00", "c\\nd")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ConvertWith(kZeRog, c.input), kZeRogHeader + c.events) << c.name;
  }
}
