#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "formats/convert.h"
#include "formats/microdvd/microdvd_reader.h"
#include "pipeline/conversion.h"
#include "pipeline/cue_text.h"
#include "platform/refusal.h"
#include "platform/runtime_error.h"
#include "support/temp_folder.h"
#include "support/writer_output.h"

namespace {

// A minimal writer on the shared loop: one line per cue, marking the last.
std::string CopyCues(const std::string& input_path, const std::string& base) {
  const InputFile input(input_path);
  Conversion conversion{input, ShortString(base), ".out"};
  conversion.ReadCuesWith(OpenMicroDvdReader);
  conversion.Output().Line("header");
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    out.Line(cue.start.FrameNumber(), "|", cue.end.FrameNumber(), "|",
             JoinedLines(cue, LineBreakMarkup::kBar), cue.is_last ? " (last)" : "");
  });
  conversion.Output().Line("footer");
  conversion.Finish();
  return ReadFileBytes(base + ".out");
}

}  // namespace

// 253 letters and the four of ".Srt" make 257, so the last two fall away and ".S" is left.
TEST(OutputFileName, AppendsAndCutsTo255) {
  EXPECT_EQ(OutputFileName("movie.txt", ".Srt"), "movie.txt.Srt");
  EXPECT_EQ(OutputFileName(std::string(253, 'n'), ".Srt"), std::string(253, 'n') + ".S");
}

// The three cues end in CR LF, LF and nothing, yet each comes out with CR LF, and the unterminated
// one is still marked as last.
TEST(Conversion, HandsEveryLineOverOnceInOrder) {
  TempFolder folder;
  WriteFileBytes(folder.File("in.sub"), "{1}{2}a\r\n{3}{4}b\n{5}{6}c");
  EXPECT_EQ(CopyCues(folder.File("in.sub"), folder.File("out")),
            "header\r\n1|2|a\r\n3|4|b\r\n5|6|c (last)\r\nfooter\r\n");
}

TEST(Conversion, OutputKeepsTheInputsByteOrderMark) {
  TempFolder folder;
  WriteFileBytes(folder.File("in.sub"), "\xEF\xBB\xBF{1}{2}a");
  EXPECT_EQ(CopyCues(folder.File("in.sub"), folder.File("out")),
            "\xEF\xBB\xBF" "header\r\n1|2|a (last)\r\nfooter\r\n");
}

TEST(Conversion, ReplacesAnExistingOutput) {
  TempFolder folder;
  WriteFileBytes(folder.File("in.sub"), "{1}{2}a");
  // Far longer than the new output, so an old tail left in place would show.
  WriteFileBytes(folder.File("out.out"), std::string(10000, 'z'));
  EXPECT_EQ(CopyCues(folder.File("in.sub"), folder.File("out")),
            "header\r\n1|2|a (last)\r\nfooter\r\n");
}

TEST(Conversion, RefusesToReplaceTheInputThroughAnyName) {
  const std::string input_bytes = "{1}{2}keep me\r\n";
  const auto link_kinds = {"same name", "symbolic link", "hard link"};
  for (const std::string kind : link_kinds) {
    TempFolder folder;
    // With extension ".Sub" the base "film" names the input itself; "alias.Srt" reaches the same
    // file through a link.
    const std::string input = folder.File("film.Sub");
    WriteFileBytes(input, input_bytes);
    if (kind == "symbolic link") std::filesystem::create_symlink(input, folder.File("alias.Srt"));
    if (kind == "hard link") std::filesystem::create_hard_link(input, folder.File("alias.Srt"));
    const std::string base = kind == "same name" ? folder.File("film") : folder.File("alias");
    const std::string extension = kind == "same name" ? ".Sub" : ".Srt";
    EXPECT_THROW(Conversion(InputFile(input), ShortString(base), extension), Refusal) << kind;
    EXPECT_EQ(ReadFileBytes(input), input_bytes) << kind;
  }
}

TEST(Conversion, FailingOutputPathGivesTheReport) {
  TempFolder folder;
  // The input is good; only the missing folder "nowhere" makes the conversion fail.
  WriteFileBytes(folder.File("in.sub"), "{1}{2}a");
  try {
    ConvertTo(FormatLabelled("SubRip (*.SRT)"), InputFile(folder.File("in.sub")),
              ShortString(folder.File("nowhere/out")), {25.0});
    FAIL() << "expected a run-time error";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.Number(), 3);
    EXPECT_EQ(error.ReportLine(), "Runtime error 3 at 0002:0010.");
  }
}
