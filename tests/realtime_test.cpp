#include <gtest/gtest.h>

#include <string>

#include "support/writer_output.h"

namespace {

constexpr std::string_view kRealTime = "RealTime (*.RT)";

const std::string kRealTimeHeader =
    "<Window\r\n"
    "  Width    = \"640\"\r\n"
    "  Height   = \"480\"\r\n"
    "  WordWrap = \"True\"\r\n"
    "  Loop     = \"True\"\r\n"
    ">\r\n"
    "\r\n";

std::string TimedLine(std::string_view begin, std::string_view end, std::string_view text) {
  return "<Time begin=\"" + std::string(begin) + "\" end=\"" + std::string(end) + "\" /><clear/> " +
         std::string(text) + "\r\n";
}

}  // namespace

TEST(RealTime, GoldenFile) {
  EXPECT_EQ(ConvertWith(kRealTime, GoldenFile("realtime/example.sub"), 25.0),
            GoldenFile("realtime/example.Rt"));
}

TEST(RealTime, EdgeCases) {
  struct Case {
    const char* name;
    std::string_view input;
    std::string lines;
  };
  const Case cases[] = {
      {"one line", "{25}{50}Hi", TimedLine("0:00:01.00", "0:00:02.00", "Hi")},
      {"only the first bar is marked", "{0}{0}a|b|c",
       TimedLine("0:00:00.00", "0:00:00.00", "a<br>b|c")},
      {"bar at the end", "{0}{0}a|", TimedLine("0:00:00.00", "0:00:00.00", "a<br>")},
      {"markup characters stay", "{0}{0}<i>Tom & Jerry</i>",
       TimedLine("0:00:00.00", "0:00:00.00", "<i>Tom & Jerry</i>")},
      {"empty text ends with the space", "{0}{0}", TimedLine("0:00:00.00", "0:00:00.00", "")},
      {"empty input", "", TimedLine("0:00:00.00", "0:00:00.00", "")},
      {"last line empty", "{25}{50}Hi\r\n\r\n",
       TimedLine("0:00:01.00", "0:00:02.00", "Hi") + TimedLine("0:00:00.00", "0:00:00.00", "")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ConvertWith(kRealTime, c.input), kRealTimeHeader + c.lines) << c.name;
  }
}
