#include <gtest/gtest.h>

#include <rivlet/reader.h>
#include <rivlet/writer.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "formats/spruce.h"
#include "platform/refusal.h"
#include "platform/text_file_reader.h"
#include "support/detected_format.h"
#include "support/read_cues.h"
#include "support/program_run.h"
#include "support/shell_command.h"
#include "support/temp_folder.h"

// Spruce STL: its frames at the rate -r gives, its settings, told apart from
// TMPlayer and binary EBU STL, written, and read back by ffmpeg.

namespace {

// Each cue as "start-end text" with its lines joined by "|", cues joined by
// "; ", the settings it carries as "{setting/setting}" before it.
std::string ReadSpruce(const std::string& bytes, double frame_rate = 25) {
  return ReadCues(OpenSpruceReader, "in.stl", bytes, {.frame_rate = frame_rate},
                  [](const Cue& cue) {
                    std::string settings(cue.spruce_settings);
                    std::replace(settings.begin(), settings.end(), '\n', '/');
                    return (settings.empty() ? "" : "{" + settings + "}") + TimesAndLines(cue);
                  });
}

}  // namespace

TEST(Spruce, ReadsFramesAtTheRateAndCarriesTheSettings) {
  struct Case {
    const char* name;
    std::string input;
    double frame_rate;
    std::string cues;
  };
  const std::vector<Case> cases = {
      {"as DVD Studio Pro writes it",
       "//Font select and font size\r\n$FontName       = Arial\r\n$FontSize       = 30\r\n\r\n"
       "00:00:01:12 , 00:00:03:00 , Hello|world\r\n$Italic = True\r\n"
       "10:00:05:00 , 10:00:06:24 , ^IBye^I\r\n",
       25, "{$FontName       = Arial/$FontSize       = 30}1480-3000 Hello|world; "
           "{$Italic = True}36005000-36006960 ^IBye^I"},
      {"any blanks around the commas", "00:00:01:00,00:00:02:00,  One  \n00:00:03:00 ,00:00:04:05, Two",
       25, "1000-2000 One; 3000-4200 Two"},
      {"frames of 29.97 a second", "00:00:00:29 , 00:00:01:01 , x\n", 29.97, "968-1033 x"},
      {"frames of 100 a second are hundredths", "00:00:00:99 , 00:00:01:50 , x\n", 100,
       "990-1500 x"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadSpruce(c.input, c.frame_rate), c.cues) << c.name;
}

// A file of endless settings is read in bounded memory: a cue carries the
// first 64 before it, and the next cue's count starts anew.
TEST(Spruce, ACueCarriesAtMostSixtyFourSettings) {
  std::string input;
  std::string carried;
  for (int index = 0; index < 70; ++index) {
    const std::string setting = "$S" + std::to_string(index) + " = 1";
    input += setting + "\n";
    if (index < 64) carried += (index == 0 ? "" : "/") + setting;
  }
  input += "00:00:01:00 , 00:00:02:00 , One\n$Italic = True\n00:00:03:00 , 00:00:04:00 , Two\n";
  EXPECT_EQ(ReadSpruce(input), "{" + carried + "}1000-2000 One; {$Italic = True}3000-4000 Two");
}

TEST(Spruce, ALineOfNoSubtitleOrAFramePastTheRateIsRefusedNamingTheLine) {
  const std::vector<std::string> malformed = {
      "00:00:03:25 , 00:00:04:00 , frame 25 at 25 a second",
      "00:00:03:00 , 00:00:04:00 no comma before the text",
      "Subtitle text on a line of its own",
  };
  for (const std::string& line : malformed) {
    try {
      ReadSpruce("$FontName = Arial\n00:00:01:00 , 00:00:02:00 , One\n\n" + line + "\n");
      ADD_FAILURE() << "read: " << line;
    } catch (const Refusal& refusal) {
      EXPECT_NE(refusal.Message().find("in.stl: line 4: "), std::string::npos)
          << refusal.Message();
      EXPECT_EQ(refusal.Line(), 4U);
    }
  }
  EXPECT_THROW(ReadSpruce("00:00:01:00 , 00:00:02:00 , One\n", 0), Refusal);
}

TEST(Spruce, IsDetectedBesideTmPlayerAndBinaryStl) {
  EXPECT_EQ(DetectedFormatName("00:00:01:00 , 00:00:02:00 , Hello\n"), "spruce");
  EXPECT_EQ(DetectedFormatName(
                "// made by hand\n$FontName = Arial\n\n00:00:01:00 , 00:00:02:00 , Hi\n"),
            "spruce");
  EXPECT_EQ(DetectedFormatName("00:00:01:Hello\n00:00:03:\n"), "tmplayer");
  // The start of an EBU STL file's GSI block: code page, then "STL25.01".
  EXPECT_NE(DetectedFormatName(std::string("850STL25.01\x31\x30\x30") + std::string(100, ' ')),
            "spruce");
}

TEST(Spruce, WritesTheNearestFrameAtTheRate) {
  const std::string subrip =
      "1\n00:00:01,019 --> 00:00:01,999\nOne\ntwo\n\n"
      "2\n10:00:00,020 --> 10:00:00,500\nLate\n";
  EXPECT_EQ(ConvertedAlone("in.srt", subrip, {"-f", "spruce", "-r", "25"}, "out.stl"),
            "00:00:01:00 , 00:00:02:00 , One|two\r\n10:00:00:01 , 10:00:00:13 , Late\r\n");
  EXPECT_EQ(ConvertedAlone("in.srt", subrip, {"-f", "spruce", "-r", "29.97"}, "out.stl"),
            "00:00:01:01 , 00:00:02:00 , One|two\r\n10:00:00:01 , 10:00:00:15 , Late\r\n");
}

TEST(Spruce, KeepsItsSettingsAndFramesIntoSpruce) {
  const std::string stl =
      "$FontName = Arial\r\n//a comment\r\n00:00:01:12 , 00:00:03:00 , Hello|world\r\n"
      "$Italic = True\r\n00:00:05:00 , 00:00:06:24 , Bye\r\n";
  EXPECT_EQ(ConvertedAlone("in.stl", stl, {"-f", "spruce", "-r", "25"}, "out.stl"),
            "$FontName = Arial\r\n00:00:01:12 , 00:00:03:00 , Hello|world\r\n"
            "$Italic = True\r\n00:00:05:00 , 00:00:06:24 , Bye\r\n");
  EXPECT_EQ(ConvertedAlone("in.stl", stl, {"-f", "srt", "-r", "25"}, "out.srt"),
            "1\r\n00:00:01,480 --> 00:00:03,000\r\nHello\r\nworld\r\n\r\n"
            "2\r\n00:00:05,000 --> 00:00:06,960\r\nBye\r\n\r\n");
}

// The library's reader counts the frames at Options::fps, and its writer
// gives the settings back.
TEST(Spruce, TheLibraryReadsAndWritesItAtTheRate) {
  rivlet::Options options;
  options.fps = 25;
  rivlet::Reader reader(
      rivlet::Input::text("$FontName = Arial\n00:00:01:12 , 00:00:03:00 , Hello|world\n"),
      options);
  std::vector<rivlet::Cue> cues;
  for (const rivlet::Cue& cue : reader) cues.push_back(cue);
  ASSERT_EQ(cues.size(), 1U);
  EXPECT_EQ(cues[0].start_ms, 1480);
  EXPECT_EQ(cues[0].end_ms, 3000);
  EXPECT_EQ(cues[0].lines, (std::vector<std::string>{"Hello", "world"}));
  EXPECT_EQ(cues[0].spruce_settings, "$FontName = Arial");
  options.format = "spruce";
  std::string written;
  rivlet::Writer(options).write(cues, rivlet::Output::text(written));
  EXPECT_EQ(written, "$FontName = Arial\r\n00:00:01:12 , 00:00:03:00 , Hello|world\r\n");
}

TEST(Spruce, WithoutARateOrWithAMalformedLineNothingIsWritten) {
  TempFolder folder;
  WriteFileBytes(folder.File("in.stl"), "00:00:01:00 , 00:00:02:00 , One\n");
  WriteFileBytes(folder.File("in.srt"), "1\n00:00:01,000 --> 00:00:02,000\nOne\n");
  WriteFileBytes(folder.File("bad.stl"),
                 "00:00:01:00 , 00:00:02:00 , One\n00:00:02:00 , 00:00:03:00 , Two\n"
                 "00:00:03:30 , x\n");
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"-f", "srt", "in.stl"}, "in.stl: Spruce STL times count frames: give their frame rate"},
      {{"-f", "spruce", "-o", "out", "in.srt"}, "Spruce STL writes frames of a second: give their frame rate"},
      {{"-f", "srt", "-r", "25", "bad.stl"}, "bad.stl: line 3: not a Spruce STL subtitle line"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = RunRivletWithArguments(folder.Path(), c.arguments);
    EXPECT_EQ(run.exit_code, 1) << Shown(c.arguments);
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
  }
  // Nor on standard output, which is written in place: the input is read whole first.
  const ProgramRun piped =
      RunRivletWithArguments(folder.Path(), {"-f", "srt", "-r", "25", "-o", "-", "bad.stl"});
  EXPECT_EQ(piped.exit_code, 1);
  EXPECT_EQ(piped.output, "");
  EXPECT_EQ(FileNames(folder.Path()), (std::set<std::string>{"bad.stl", "in.srt", "in.stl"}));
}

// ffmpeg reads the fourth field as hundredths of a second: at 100 frames a
// second, where frames and hundredths agree, it reads every cue at its time.
// Its probe does not pick a file that starts with its first cue, so the
// format is named.
TEST(Spruce, FfmpegReadsEveryCueAtItsTimeAtAHundredFramesASecond) {
  if (!OutputOf("ffmpeg -version")) GTEST_SKIP() << "ffmpeg is not installed";
  TempFolder folder;
  WriteFileBytes(folder.File("in.srt"),
                 "1\n00:00:00,000 --> 00:00:01,001\nFirst\ncue\n\n"
                 "2\n00:00:15,640 --> 00:00:31,280\nHello\n\n"
                 "3\n00:02:05,000 --> 00:02:09,296\nBye, now\n");
  ConvertedInFolder(folder.Path(), {"-f", "spruce", "-r", "100", "-o", "out", "in.srt"},
                    "out.stl");
  std::optional<std::string> subrip =
      OutputOf("ffmpeg -v error -f stl -i " + ShellQuoted(folder.File("out.stl")) + " -f srt -");
  ASSERT_TRUE(subrip) << "ffmpeg refused the Spruce STL output";
  std::erase(*subrip, '\r');
  EXPECT_EQ(*subrip,
            "1\n00:00:00,000 --> 00:00:01,000\nFirst\ncue\n\n"
            "2\n00:00:15,640 --> 00:00:31,280\nHello\n\n"
            "3\n00:02:05,000 --> 00:02:09,300\nBye, now\n\n");
}
