/*
 * Converts small frame-numbered inputs into the two formats picked by label and compares the whole
 * output. The table tests list only the cues that change from row to row; the fixed header, and
 * for the first format the footer, is joined on when comparing. The golden tests compare stored
 * files at 25 frames per second instead. The last test works on a real file and expects a throw
 * that leaves the input as it was.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/refusal.h"
#include "support/temp_folder.h"
#include "support/writer_output.h"

namespace {

constexpr std::string_view kSubViewer1 = "SubViewer 1.0 (*.SUB)";
constexpr std::string_view kSubViewer2 = "SubViewer 2.0 (*.SUB)";

const std::string kSubViewer1Header =
    "[TITLE]\r\n\r\n[AUTHOR]\r\n\r\n[SOURCE]\r\n\r\n[PRG]\r\n\r\n[FILEPATH]\r\n\r\n"
    "[DELAY]\r\n0\r\n[CD TRACK]\r\n0\r\n[BEGIN]\r\n******** START SCRIPT ********\r\n";
const std::string kSubViewer1Footer = "[end]\r\n******** END SCRIPT ********\r\n";

const std::string kSubViewer2Header =
    "[INFORMATION]\r\n[AUTHOR]\r\n[SOURCE]\r\n[PRG]\r\n[FILEPATH]\r\n[DELAY]\r\n[CD TRACK]\r\n"
    "[COMMENT]\r\n[END INFORMATION]\r\n\r\n[SUBTITLE]\r\n"
    "[COLF]&HFFFFFF,[STYLE]no,[SIZE]18,[FONT]Arial\r\n";

// The views point at string literals, so they stay valid for as long as the table is used.
struct Case {
  const char* name;
  std::string_view input;
  std::string_view cues;
};

}  // namespace

TEST(SubViewer1, GoldenFile) {
  EXPECT_EQ(ConvertWith(kSubViewer1, GoldenFile("subviewer1/example.sub"), 25.0),
            GoldenFile("subviewer1/expected.Sub"));
}

TEST(SubViewer1, EdgeCases) {
  // No rate is passed here, and the expected times fit 25 frames per second: frame 137 is 5.48
  // seconds and is expected as 00:00:05. An empty last line still gives a cue of its own, at time
  // zero.
  const Case cases[] = {
      {"one line", "{25}{50}Hi", "[00:00:01]\r\nHi\r\n[00:00:02]\r\n\r\n"},
      {"bars stay in the text", "{0}{0}a|b|c", "[00:00:00]\r\na|b|c\r\n[00:00:00]\r\n\r\n"},
      {"bar at the end", "{0}{0}a|", "[00:00:00]\r\na|\r\n[00:00:00]\r\n\r\n"},
      {"empty text", "{0}{0}", "[00:00:00]\r\n\r\n[00:00:00]\r\n\r\n"},
      {"empty input", "", "[00:00:00]\r\n\r\n[00:00:00]\r\n\r\n"},
      {"whole seconds, cut", "{125}{137}x", "[00:00:05]\r\nx\r\n[00:00:05]\r\n\r\n"},
      {"last line empty", "{25}{50}Hi\r\n\r\n",
       "[00:00:01]\r\nHi\r\n[00:00:02]\r\n\r\n[00:00:00]\r\n\r\n[00:00:00]\r\n\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ConvertWith(kSubViewer1, c.input),
              kSubViewer1Header + std::string(c.cues) + kSubViewer1Footer)
        << c.name;
  }
}

TEST(SubViewer2, GoldenFile) {
  EXPECT_EQ(ConvertWith(kSubViewer2, GoldenFile("subviewer2/example.sub"), 25.0),
            GoldenFile("subviewer2/expected.Sub"));
}

TEST(SubViewer2, EdgeCases) {
  // Unlike the first format, a cue has both times on one line, with hundredths. Input without any
  // text still gives one cue, from zero to zero with an empty text line.
  const Case cases[] = {
      {"one line ends with its text", "{25}{50}Hi", "00:00:01.00,00:00:02.00\r\nHi\r\n"},
      {"one empty line between entries, none after the last", "{0}{25}a\r\n{25}{50}b\r\n{50}{75}c",
       "00:00:00.00,00:00:01.00\r\na\r\n\r\n"
       "00:00:01.00,00:00:02.00\r\nb\r\n\r\n"
       "00:00:02.00,00:00:03.00\r\nc\r\n"},
      {"only the first bar is marked", "{0}{0}a|b|c", "00:00:00.00,00:00:00.00\r\na[br]b|c\r\n"},
      {"bar at the end", "{0}{0}a|", "00:00:00.00,00:00:00.00\r\na[br]\r\n"},
      {"empty text", "{0}{0}", "00:00:00.00,00:00:00.00\r\n\r\n"},
      {"empty input", "", "00:00:00.00,00:00:00.00\r\n\r\n"},
      {"last line empty", "{25}{50}Hi\r\n\r\n",
       "00:00:01.00,00:00:02.00\r\nHi\r\n\r\n00:00:00.00,00:00:00.00\r\n\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ConvertWith(kSubViewer2, c.input), kSubViewer2Header + std::string(c.cues)) << c.name;
  }
}

// ".Sub" is also the usual input extension, so the base name of the input names the input itself.
TEST(SubViewer2, RefusesToOverwriteItsInput) {
  TempFolder folder;
  const std::string input = folder.File("film.Sub");
  const std::string input_bytes = "{25}{50}keep me\r\n";
  WriteFileBytes(input, input_bytes);
  EXPECT_THROW(ConvertTo(FormatLabelled(kSubViewer2), InputFile(input),
                         ShortString(folder.File("film")), {25.0}),
               Refusal);
  // Reading the file again after the throw catches a refusal that comes too late, when the input
  // has already been truncated or rewritten.
  EXPECT_EQ(ReadFileBytes(input), input_bytes);
}
