#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "support/program_run.h"
#include "support/temp_folder.h"

// Every format Rivlet writes and reads: a MicroDVD file converted into it and
// read back into SubRip gives the same cues, within what the format holds.

namespace {

struct RoundTrip {
  // The format, as -f and --from name it.
  const char* format;
  // The finest time step the format writes, in milliseconds; writers cut
  // times to it, so a time read back lies less than one step early.
  std::int64_t step_milliseconds;
  // What the format writes between the lines of a cue where it runs them
  // together on one line; null where it keeps them apart.
  const char* joined_by;
};

// Names the row in a failure, not its bytes.
void PrintTo(const RoundTrip& row, std::ostream* out) { *out << row.format; }

constexpr std::int64_t kFrame = 40;  // at 25 frames a second

constexpr RoundTrip kRoundTrips[] = {
    {"microdvd", kFrame, nullptr},
    {"srt", 1, nullptr},
    {"dvdsubtitle", 10, nullptr},
    {"sonicdvd", 10, nullptr},
    {"tts", 10, nullptr},
    {"vsf", 10, nullptr},
    {"jss", 10, nullptr},
    {"subsonic", 10, ""},
    {"macsub", kFrame, nullptr},
    {"pjs", kFrame, nullptr},
    {"mplayer", kFrame, nullptr},
    {"psb", 1000, nullptr},
    {"rt", 10, nullptr},
    {"smi", 1, nullptr},
    {"ssa", 10, nullptr},
    {"ass", 10, nullptr},
    {"vtt", 1, nullptr},
    {"subviewer1", 1000, nullptr},
    {"subviewer2", 10, nullptr},
    {"tmplayer", 100, nullptr},
    {"zeg", 10, nullptr},
    {"mpl2", 100, nullptr},
    {"dks", 1000, nullptr},
    {"sbv", 1, nullptr},
    {"lrc", 10, " "},
    {"ebustl", kFrame, nullptr},
    {"spruce", kFrame, nullptr},
};

// Frames at 25 a second, all within SubSonic's first 256 seconds, with gaps
// between cues wider than the coarsest step and cues longer than it.
constexpr std::string_view kInput =
    "{137}{212}Hello|world\r\n"
    "{300}{400}Bye\r\n"
    "{1012}{1100}Third|two lines\r\n"
    "{5012}{5100}Late one\r\n";

struct ReadCue {
  std::int64_t start;
  std::int64_t end;
  std::string text;  // its lines joined by "\n"
};

const std::vector<ReadCue> kExpected = {
    {5480, 8480, "Hello\nworld"},
    {12000, 16000, "Bye"},
    {40480, 44000, "Third\ntwo lines"},
    {200480, 204000, "Late one"},
};

std::int64_t SubRipTime(const std::string& text) {
  return ((std::stoll(text.substr(0, 2)) * 60 + std::stoll(text.substr(3, 2))) * 60 +
          std::stoll(text.substr(6, 2))) * 1000 + std::stoll(text.substr(9, 3));
}

// The cues of SubRip as Rivlet writes it.
std::vector<ReadCue> ParseSubRip(const std::string& bytes) {
  std::vector<ReadCue> cues;
  std::vector<std::string> lines;
  std::string line;
  for (const char c : bytes + "\n") {
    if (c == '\r') continue;
    if (c != '\n') {
      line += c;
      continue;
    }
    lines.push_back(line);
    line.clear();
  }
  for (std::size_t at = 0; at + 1 < lines.size(); ++at) {
    const std::string& timing = lines[at + 1];
    if (lines[at].empty() || timing.size() < 29 || timing.substr(12, 5) != " --> ") continue;
    ReadCue cue{SubRipTime(timing.substr(0, 12)), SubRipTime(timing.substr(17, 12)), ""};
    for (at += 2; at < lines.size() && !lines[at].empty(); ++at) {
      if (!cue.text.empty()) cue.text += '\n';
      cue.text += lines[at];
    }
    cues.push_back(cue);
  }
  return cues;
}

class RoundTripTest : public ::testing::TestWithParam<RoundTrip> {
 protected:
  // The file the conversion into the row's format wrote.
  std::string Written() {
    const RoundTrip& row = GetParam();
    // The dialogue's forms, each time cut to the step.
    const std::vector<std::string> arguments = {"--legacy", "-f", row.format, "-r", "25", "-o",
                                                "out", "in.sub"};
    const ProgramRun run = RunRivletWithArguments(folder_.Path(), arguments);
    EXPECT_EQ(run.exit_code, 0) << Shown(arguments) << run.errors;
    for (const std::string& name : FileNames(folder_.Path())) {
      if (name.starts_with("out.")) return name;
    }
    ADD_FAILURE() << row.format << " wrote no output";
    return "";
  }

  std::vector<ReadCue> ReadBack(const std::string& written, bool forced) {
    std::vector<std::string> arguments = {"-f", "srt", "-r", "25", "-o", "back"};
    if (forced) arguments.insert(arguments.end(), {"--from", GetParam().format});
    arguments.push_back(written);
    const ProgramRun run = RunRivletWithArguments(folder_.Path(), arguments);
    EXPECT_EQ(run.exit_code, 0) << Shown(arguments) << run.errors;
    return ParseSubRip(ReadFileBytes(folder_.File("back.srt")));
  }

  void ExpectSameCues(const std::vector<ReadCue>& read, std::string_view how) {
    const RoundTrip& row = GetParam();
    ASSERT_EQ(read.size(), kExpected.size()) << how;
    for (std::size_t at = 0; at < read.size(); ++at) {
      const ReadCue& expected = kExpected[at];
      std::string text = expected.text;
      if (row.joined_by != nullptr) {
        for (std::size_t stop = text.find('\n'); stop != std::string::npos; stop = text.find('\n', stop)) {
          text.replace(stop, 1, row.joined_by);
        }
      }
      EXPECT_EQ(read[at].text, text) << how << ", cue " << at + 1;
      // Cut to the step, never later.
      EXPECT_LE(read[at].start, expected.start) << how << ", cue " << at + 1;
      EXPECT_LT(expected.start - read[at].start, row.step_milliseconds) << how << ", cue " << at + 1;
      EXPECT_LE(read[at].end, expected.end) << how << ", cue " << at + 1;
      EXPECT_LT(expected.end - read[at].end, row.step_milliseconds) << how << ", cue " << at + 1;
    }
  }

  TempFolder folder_;
};

TEST_P(RoundTripTest, ReadsBackTheCuesItWrote) {
  const RoundTrip& row = GetParam();
  WriteFileBytes(folder_.File("in.sub"), kInput);
  const std::string written = Written();
  ASSERT_NE(written, "");
  ExpectSameCues(ReadBack(written, true), std::string("--from ") + row.format);
  ExpectSameCues(ReadBack(written, false), "detected");
}

INSTANTIATE_TEST_SUITE_P(EveryReadableTarget, RoundTripTest, ::testing::ValuesIn(kRoundTrips),
                         [](const ::testing::TestParamInfo<RoundTrip>& row) {
                           return std::string(row.param.format);
                         });

}  // namespace
