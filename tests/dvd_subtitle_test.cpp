#include <gtest/gtest.h>

#include <string>

#include "platform/refusal.h"
#include "support/temp_folder.h"
#include "support/writer_output.h"

namespace {

constexpr std::string_view kDvdSubtitle = "DVDSubtitle (*.SUB)";

constexpr std::string_view kHeader =
    "{HEAD\r\nDISCID=\r\nDVDTITLE=\r\nCODEPAGE=1250\r\nFORMAT=ASCII\r\nLANG=EN\r\nTITLE=1\r\n"
    "ORIGINAL=ORIGINAL\r\nAUTHOR=\r\nWEB=\r\nINFO=....\r\nLICENSE=....\r\n}\r\n";

}  // namespace

TEST(DvdSubtitle, GoldenFile) {
  EXPECT_EQ(ConvertWith(kDvdSubtitle, GoldenFile("dvd_subtitle/example.sub"), 25.0),
            GoldenFile("dvd_subtitle/expected.Sub"));
}

TEST(DvdSubtitle, EdgeCases) {
  struct Case {
    const char* name;
    std::string_view input;
    std::string_view cue_blocks;
  };
  const Case cases[] = {
      {"one line", "{25}{50}Hi", "{T 00:00:01:00\r\nHi\r\n}\r\n{T 00:00:02:00\r\n\r\n}\r\n"},
      {"bar at the end", "{0}{0}a|", "{T 00:00:00:00\r\na\r\n}\r\n{T 00:00:00:00\r\n\r\n}\r\n"},
      {"further bars stay", "{0}{0}a|b|c",
       "{T 00:00:00:00\r\na\r\nb|c\r\n}\r\n{T 00:00:00:00\r\n\r\n}\r\n"},
      {"empty text", "{0}{0}", "{T 00:00:00:00\r\n\r\n}\r\n{T 00:00:00:00\r\n\r\n}\r\n"},
      {"empty input", "", "{T 00:00:00:00\r\n\r\n}\r\n{T 00:00:00:00\r\n\r\n}\r\n"},
      {"last line empty", "{25}{50}Hi\r\n\r\n",
       "{T 00:00:01:00\r\nHi\r\n}\r\n{T 00:00:02:00\r\n\r\n}\r\n"
       "{T 00:00:00:00\r\n\r\n}\r\n{T 00:00:00:00\r\n\r\n}\r\n"},
      {"end before start keeps its order", "{50}{25}x",
       "{T 00:00:02:00\r\nx\r\n}\r\n{T 00:00:01:00\r\n\r\n}\r\n"},
      {"unreadable frame gives zero", "{x}{50}Hi",
       "{T 00:00:00:00\r\nHi\r\n}\r\n{T 00:00:02:00\r\n\r\n}\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ConvertWith(kDvdSubtitle, c.input), std::string(kHeader) + std::string(c.cue_blocks))
        << c.name;
  }
}

// The input's own extension is ".sub" in any case, so "film" + ".Sub" can be the input itself.
TEST(DvdSubtitle, RefusesToOverwriteItsInput) {
  TempFolder folder;
  const std::string input = folder.File("film.Sub");
  WriteFileBytes(input, "{1}{2}keep me\r\n");
  EXPECT_THROW(ConvertTo(FormatLabelled(kDvdSubtitle), InputFile(input),
                         ShortString(folder.File("film")), {25.0}),
               Refusal);
  EXPECT_EQ(ReadFileBytes(input), "{1}{2}keep me\r\n");
}
