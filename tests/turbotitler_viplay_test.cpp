/*
 * Converts the same frame-timed cues into two formats that put start, end and text on one line,
 * and compares the complete output with golden files and inline cases. The two differ in decimals,
 * separators and a file header.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/writer_output.h"

namespace {
constexpr std::string_view kTurboTitler = "TurboTitler (*.TTS)";
constexpr std::string_view kViplay = "Viplay Subtitle File (*.VSF)";
// The header comes once, before the first cue, so the table below holds only the cue lines and the
// check puts it in front.
constexpr std::string_view kViplayHeader = "{* VIPLAY SUBTITLE FILE *}\r\n";
}  // namespace

TEST(TurboTitlerAndViplay, GoldenFiles) {
  EXPECT_EQ(ConvertWith(kTurboTitler, GoldenFile("turbotitler/example.sub"), 25.0),
            GoldenFile("turbotitler/example.Tts"));
  EXPECT_EQ(ConvertWith(kViplay, GoldenFile("viplay/example.sub"), 25.0),
            GoldenFile("viplay/example.Vsf"));
}

TEST(TurboTitlerAndViplay, EdgeCases) {
  struct Case {
    const char* name;
    std::string_view input;
    std::string_view turbotitler;
    std::string_view viplay_cues;
  };
  // An unreadable start counts as frame 0 without spoiling its neighbour: {x}{50} still ends at 50
  // / 25 = 2 s, and the text is kept.
  const Case cases[] = {
      {"hundredths and milliseconds", "{137}{200}Hi", "0:00:05.48,0:00:08.00,NTP Hi\r\n",
       "00:00:05,480-00:00:08,000=Hi\r\n"},
      {"bars stay", "{0}{0}a|b|c", "0:00:00.00,0:00:00.00,NTP a|b|c\r\n",
       "00:00:00,000-00:00:00,000=a|b|c\r\n"},
      {"empty text keeps the space", "{0}{0}", "0:00:00.00,0:00:00.00,NTP \r\n",
       "00:00:00,000-00:00:00,000=\r\n"},
      {"empty input", "", "0:00:00.00,0:00:00.00,NTP \r\n", "00:00:00,000-00:00:00,000=\r\n"},
      {"last line empty", "{25}{50}Hi\r\n\r\n",
       "0:00:01.00,0:00:02.00,NTP Hi\r\n0:00:00.00,0:00:00.00,NTP \r\n",
       "00:00:01,000-00:00:02,000=Hi\r\n00:00:00,000-00:00:00,000=\r\n"},
      {"unreadable frame gives zero", "{x}{50}Hi", "0:00:00.00,0:00:02.00,NTP Hi\r\n",
       "00:00:00,000-00:00:02,000=Hi\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ConvertWith(kTurboTitler, c.input), c.turbotitler) << c.name;
    EXPECT_EQ(ConvertWith(kViplay, c.input),
              std::string(kViplayHeader) + std::string(c.viplay_cues))
        << c.name;
  }
}
