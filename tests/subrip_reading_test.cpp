#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "formats/subrip/subrip_reader.h"
#include "platform/text_file_reader.h"
#include "support/program_run.h"
#include "support/read_cues.h"
#include "support/shell_command.h"
#include "support/temp_folder.h"

// Reading SubRip: its timing lines, the records of real-world files, its
// markup as styles, and batch mode's detection, --from and rates.

namespace {

std::vector<SeenCue> ReadSubRip(const std::string& bytes, const ReaderSettings& settings = {}) {
  return ReadSeenCues(OpenSubRipReader, "in.srt", bytes, settings);
}

}  // namespace

TEST(SubRipTimingTest, ReadsTheTimingLinesOfRealFiles) {
  struct Case {
    std::string line;
    std::optional<std::pair<std::int64_t, std::int64_t>> times;
  };
  const std::vector<Case> cases = {
      {"00:00:01,000 --> 00:00:02,500", std::pair{1000, 2500}},
      {"00:01:02.345 --> 01:00:00.001", std::pair{62345, 3600001}},
      // A short fraction is tenths or hundredths; digits past the third are dropped.
      {"0:00:01,5 --> 0:00:02,25", std::pair{1500, 2250}},
      {"00:00:01,0009 --> 00:00:02", std::pair{1000, 2000}},
      {"  00:00:01,000-->00:00:02,000  X1:100 X2:200 Y1:1 Y2:2", std::pair{1000, 2000}},
      {"123:00:00,000 --> 123:00:01,000", std::pair{442800000, 442801000}},
      {"00:00:01,000 -> 00:00:02,000", std::nullopt},
      {"00:00:01,000 --> ", std::nullopt},
      {"1", std::nullopt},
      {"00:00:01, --> 00:00:02,000", std::nullopt},
      // The usual layout read by position agrees with the general reading.
      {"00:00:01,000 --> 00:00:02,0009", std::pair{1000, 2000}},
      {"00:00:01,000 --> 00:00:02,000 X1:100", std::pair{1000, 2000}},
      {"00:99:00,000 --> 00:99:01,000", std::pair{5940000, 5941000}},
      {"12:34:56,789 --> 98:76:54.321", std::pair{45296789, 357414321}},
      {"00:00:01,000 --> 00:0\xFF:02,000", std::nullopt},
      {"00:00:01,000 --> 00:00:02;000", std::pair{1000, 2000}},
      {"00:00:01;000 --> 00:00:02,000", std::nullopt},
      {"00:00:01,000 --> 00-00:02,000", std::nullopt},
      {"00:00:0/,000 --> 00:00:02,000", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<SubRipTiming> timing = ParseSubRipTiming(c.line);
    ASSERT_EQ(timing.has_value(), c.times.has_value()) << c.line;
    if (timing) {
      EXPECT_EQ(timing->start, c.times->first) << c.line;
      EXPECT_EQ(timing->end, c.times->second) << c.line;
    }
  }
}

// Where the timing line is read sixteen bytes at a time, it gives what the
// byte by byte reading gives for every line near the fixed form: each byte
// of a timing line replaced by a byte of the forms, alone or with another,
// a byte taken out or put in, and a byte after it.
TEST(SubRipTimingTest, TheFastReadingAgreesWithThePlainOneOnMutatedLines) {
  const std::string seeds[] = {"00:00:01,000 --> 00:00:02,500", "12:34:56.789 --> 23:59:59,999",
                               "99:59:59,999 --> 00:00:00,000"};
  const std::string bytes = "09:,. ->\ta5\x1a";
  const auto agree = [](const std::string& line) {
    const std::optional<SubRipTiming> fast = ParseSubRipTiming(line);
    const std::optional<SubRipTiming> plain = ParsePlainSubRipTiming(line);
    ASSERT_EQ(fast.has_value(), plain.has_value()) << '"' << line << '"';
    if (fast) {
      ASSERT_EQ(fast->start, plain->start) << '"' << line << '"';
      ASSERT_EQ(fast->end, plain->end) << '"' << line << '"';
    }
  };
  for (const std::string& seed : seeds) {
    for (const std::string& tail : {std::string(), std::string("0"), std::string(" X1:10")}) {
      const std::string line = seed + tail;
      agree(line);
      for (std::size_t at = 0; at < line.size(); ++at) {
        agree(line.substr(0, at) + line.substr(at + 1));
        for (const char byte : bytes) {
          agree(line.substr(0, at) + byte + line.substr(at));
          std::string replaced = line;
          replaced[at] = byte;
          agree(replaced);
          for (std::size_t other = at + 1; other < line.size(); ++other) {
            for (const char other_byte : bytes) {
              std::string twice = replaced;
              twice[other] = other_byte;
              agree(twice);
            }
          }
        }
      }
    }
  }
}

TEST(SubRipReaderTest, ReadsTheRecordsOfRealWorldFiles) {
  struct Case {
    std::string name;
    std::string bytes;
    std::vector<SeenCue> cues;
  };
  const std::vector<Case> cases = {
      {"a byte order mark, CR LF, no final blank line",
       "\xEF\xBB\xBF" "1\r\n00:00:01,000 --> 00:00:02,000\r\nOne\r\ntwo\r\n\r\n"
       "2\r\n00:00:03,000 --> 00:00:04,000\r\nThree",
       {{1000, 2000, "One|two", "", 0, false}, {3000, 4000, "Three", "", 0, true}}},
      {"extra blank lines before, between and after",
       "\n\n1\n00:00:01,000 --> 00:00:02,000\nOne\n\n\n\n2\n00:00:03,000 --> 00:00:04,000\n"
       "Two\n\n\n",
       {{1000, 2000, "One", "", 0, false}, {3000, 4000, "Two", "", 0, true}}},
      {"no number lines",
       "00:00:01,000 --> 00:00:02,000\nOne\n\n00:00:03,000 --> 00:00:04,000\nTwo\n",
       {{1000, 2000, "One", "", 0, false}, {3000, 4000, "Two", "", 0, true}}},
      {"no blank line between records: the number line is not text",
       "1\n00:00:01,000 --> 00:00:02,000\nOne\n2\n00:00:03,000 --> 00:00:04,000\nTwo\n",
       {{1000, 2000, "One", "", 0, false}, {3000, 4000, "Two", "", 0, true}}},
      {"a number in the text stays text",
       "1\n00:00:01,000 --> 00:00:02,000\nThe year\n1984\n\n",
       {{1000, 2000, "The year|1984", "", 0, true}}},
      {"a record without text is one empty line",
       "1\n00:00:01,000 --> 00:00:02,000\n\n2\n00:00:03,000 --> 00:00:04,000\nTwo\n",
       {{1000, 2000, "", "", 0, false}, {3000, 4000, "Two", "", 0, true}}},
      {"lines before the first timing line are skipped",
       "Subtitles by someone\n\n1\n00:00:01,000 --> 00:00:02,000\nOne\n",
       {{1000, 2000, "One", "", 0, true}}},
      {"nothing but text", "no cues here\n", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadSubRip(c.bytes), c.cues) << c.name;
}

TEST(SubRipReaderTest, RecordsOfEveryFormKeepTheirTextAcrossManyBuffers) {
  // Usual records, which are taken whole from the input's buffer, and records
  // of other forms, which are read line by line and refill it, follow one
  // another over many buffers: a cue's lines hold until the next is asked for.
  const auto clock = [](std::int64_t milliseconds) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d,%03d",
                  static_cast<int>(milliseconds / 3600000),
                  static_cast<int>(milliseconds / 60000 % 60),
                  static_cast<int>(milliseconds / 1000 % 60),
                  static_cast<int>(milliseconds % 1000));
    return std::string(text);
  };
  constexpr int kRecords = 6000;
  std::string bytes;
  std::vector<SeenCue> expected;
  for (int record = 0; record < kRecords; ++record) {
    const std::int64_t start = record * 1500LL;
    const std::string number = std::to_string(record + 1);
    const std::string timing = clock(start) + " --> " + clock(start + 1000);
    const std::string text = "cue " + number + std::string(record % 37, 'x');
    const bool last = record + 1 == kRecords;
    switch (record % 5) {
      case 0:
        bytes += number + "\r\n" + timing + "\r\n" + text + "\r\nand more\r\n\r\n";
        expected.push_back({start, start + 1000, text + "|and more", "", 0, last});
        break;
      case 1:
        // No blank line: the next number line follows the text.
        bytes += number + "\n" + timing + "\n" + text + "\n";
        expected.push_back({start, start + 1000, text, "", 0, last});
        break;
      case 2:
        bytes += number + "\r" + timing + "\r" + text + "\r\r";
        expected.push_back({start, start + 1000, text, "", 0, last});
        break;
      case 3:
        bytes += number + "\n" + timing + "\n  " + text + "\n12 " + text + "\n\n";
        expected.push_back({start, start + 1000, "  " + text + "|12 " + text, "", 0, last});
        break;
      default:
        bytes += number + "\r\n" + timing + "\r\n" + text + "\r\n\r\n\r\n";
        expected.push_back({start, start + 1000, text, "", 0, last});
        break;
    }
  }
  ASSERT_GT(bytes.size(), 4 * TextFileReader::kBufferBytes);
  EXPECT_EQ(ReadSubRip(bytes), expected);
}

TEST(SubRipReaderTest, RecordsTakenFromTheBufferReadAsTheyDoLineByLine) {
  // A record with a number line may be taken whole from the input's buffer;
  // without it, it is always read line by line. Records at the edges of what
  // the quick taking accepts, each at many places across the buffer's end,
  // must give the same cues either way.
  const std::vector<std::string> texts = {
      "", "a", std::string(15, 'b'), std::string(16, 'c'), std::string(29, 'd'),
      std::string(30, 'e'), std::string(31, 'f'), std::string(32, 'g'), std::string(33, 'h'),
      std::string(63, 'i'), std::string(64, 'j'), std::string(255, 'k'), std::string(256, 'l'),
      "tab\tinside", "\x01" "control first", "controls\x1F\x7F" "inside", "\xC3\xA9t\xC3\xA9",
      ":colon", "/slash", "1 digit first", " blank first", "\ttab first", "two\nlines",
      "mixed\r\nstops\rhere",
      // Lines that are not text, or not only: blank, a number, a timing.
      "above\n \t\nbelow", "above\n 42 \nbelow", "the year\n1984", "late\n 7",
      "early\n 00:00:05,000 --> 00:00:06,000\nlate",
  };
  const auto lines_of = [](int count) {
    std::string lines = "m";
    for (int line = 1; line < count; ++line) lines += "\nm";
    return lines;
  };
  std::string numbered;
  std::string unnumbered;
  int record = 0;
  // A record numbered as given, else by its place.
  const auto add = [&](const std::string& text, const char* stop, std::string number = "") {
    ++record;
    if (number.empty()) number = std::to_string(record);
    const std::string second = std::to_string(record % 10);
    std::string lines;
    for (const char c : text) lines += c == '\n' ? std::string(stop) : std::string(1, c);
    const std::string rest =
        "00:00:0" + second + ",000 --> 00:00:0" + second + ".500" + stop + lines + stop + stop;
    numbered += number + stop + rest;
    unnumbered += rest;
  };
  const char* const stops[] = {"\r\n", "\n", "\r"};
  while (numbered.size() < 3 * TextFileReader::kBufferBytes) {
    for (const std::string& text : texts) {
      // A record of a length that shifts the next across the buffer's end.
      add(std::string(record % 41 + 1, 'p'), stops[record % 3]);
      add(text, stops[record % 3]);
    }
    // Number lines of twelve digits are taken quickly, longer ones are not.
    add("twelve", "\r\n", "123456789012");
    add("thirteen", "\r\n", "1234567890123");
    add("seventeen", "\n", "12345678901234567");
    // Records of as many lines as a cue keeps, and of more.
    add(lines_of(64), "\n");
    add(lines_of(65), "\r\n");
  }
  // A Ctrl-Z ends the input, even in a text line.
  add("before\x1A" "after", "\r\n");
  for (const ReaderSettings settings :
       {ReaderSettings{StyleCodes::kKeep, false}, ReaderSettings{StyleCodes::kTranslate, true}}) {
    const std::vector<SeenCue> by_lines = ReadSubRip(unnumbered, settings);
    ASSERT_GT(by_lines.size(), 1000u);
    EXPECT_EQ(ReadSubRip(numbered, settings), by_lines);
  }
}

TEST(SubRipReaderTest, MarkupBecomesStylesAsTheSettingsSay) {
  const std::string record =
      "1\n00:00:01,000 --> 00:00:02,000\n"
      "{\\an8}<i>It</i> <B>is</B> <font color=\"#FF8000\">so <u>very</u></font> <x>odd\n"
      "<s>here</s></x> <font face=\"Serif\" size=\"20\">and</font> < 3\n";
  struct Case {
    std::string name;
    ReaderSettings settings;
    SeenCue cue;
  };
  const std::vector<Case> cases = {
      {"kept as text",
       {StyleCodes::kKeep, false},
       {1000, 2000,
        "{\\an8}<i>It</i> <B>is</B> <font color=\"#FF8000\">so <u>very</u></font> <x>odd|"
        "<s>here</s></x> <font face=\"Serif\" size=\"20\">and</font> < 3",
        "", 0, true}},
      {"known markup stripped, the unknown kept",
       {StyleCodes::kStrip, false},
       {1000, 2000, "It is so very <x>odd|here</x> and < 3", "", 0, true}},
      {"translated, the unknown kept",
       {StyleCodes::kTranslate, false},
       {1000, 2000, "It is so very <x>odd|here</x> and < 3",
        "i@0:0-2 b@0:3-5 colour@0:6-13=33023 u@0:9-13 s@1:0-4 font@1:9-12=Serif size@1:9-12=20",
        8, true}},
      {"translated, the unknown removed",
       {StyleCodes::kTranslate, true},
       {1000, 2000, "It is so very odd|here and < 3",
        "i@0:0-2 b@0:3-5 colour@0:6-13=33023 u@0:9-13 s@1:0-4 font@1:5-8=Serif size@1:5-8=20",
        8, true}},
  };
  for (const Case& c : cases) {
    const std::vector<SeenCue> cues = ReadSubRip(record, c.settings);
    ASSERT_EQ(cues.size(), 1u) << c.name;
    EXPECT_EQ(cues[0], c.cue) << c.name;
  }
}

TEST(SubRipReaderTest, AStyleOpenAtALineEndGoesOnInTheNextLine) {
  const std::vector<SeenCue> cues = ReadSubRip(
      "1\n00:00:01,000 --> 00:00:02,000\n<i>one\n<font color=#0000ff>two</i>\nthree</font>\n",
      {StyleCodes::kTranslate, false});
  ASSERT_EQ(cues.size(), 1u);
  EXPECT_EQ(cues[0].text, "one|two|three");
  EXPECT_EQ(cues[0].spans, "i@0:0-3 i@1:0-3 colour@1:0-3=16711680 colour@2:0-5=16711680");
}

// Through the binary.
namespace {

class SubRipBatchTest : public ::testing::Test {
 protected:
  ProgramRun Run(const std::vector<std::string>& arguments) {
    return RunRivletWithArguments(folder_.Path(), arguments);
  }
  std::string Converted(const std::vector<std::string>& arguments, const std::string& output) {
    return ConvertedInFolder(folder_.Path(), arguments, output);
  }
  TempFolder folder_;
};

// As Rivlet writes SubRip: CR LF, a blank line after each record.
constexpr const char* kStyledSubRip =
    "1\r\n00:00:01,000 --> 00:00:02,500\r\n<i>Hello</i> there\r\n"
    "<font color=\"#FF0000\">red</font> <b>bold</b>\r\n\r\n"
    "2\r\n00:01:00,020 --> 00:01:00,060\r\n{\\an8}at the top\r\n\r\n";

constexpr const char* kMicroDvd = "{25}{50}One|two\r\n{75}{100}Three\r\n";

std::string TimingLinesAndText(const std::string& subrip) {
  std::string kept;
  std::istringstream lines(subrip);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    kept += line + "\n";
  }
  return kept;
}

}  // namespace

TEST_F(SubRipBatchTest, SubRipComesBackAsItWasWithAndWithoutClean) {
  WriteFileBytes(folder_.File("in.srt"), kStyledSubRip);
  EXPECT_EQ(Converted({"-f", "srt", "-o", "kept", "in.srt"}, "kept.srt"), kStyledSubRip);
  EXPECT_EQ(Converted({"-f", "srt", "--clean", "-o", "clean", "in.srt"}, "clean.srt"),
            kStyledSubRip);
}

TEST_F(SubRipBatchTest, StandardInputIsDetectedAndWrittenToStandardOutput) {
  const ProgramRun run =
      RunRivletWithArguments(folder_.Path(), {"-f", "srt", "--clean", "-"}, kStyledSubRip);
  EXPECT_EQ(run.exit_code, 0) << run.errors;
  EXPECT_EQ(run.output, kStyledSubRip);
  WriteFileBytes(folder_.File("in.srt"), kStyledSubRip);
  EXPECT_EQ(Run({"-f", "srt", "-o", "-", "in.srt"}).output, kStyledSubRip);
}

TEST_F(SubRipBatchTest, SubRipIntoSamiWritesItsStylesAsSamiTags) {
  WriteFileBytes(folder_.File("in.srt"), kStyledSubRip);
  const std::string sami = Converted({"-f", "smi", "--clean", "-o", "out", "in.srt"}, "out.smi");
  const std::string body = sami.substr(sami.find("<BODY>"));
  EXPECT_EQ(body,
            "<BODY>\r\n"
            "   <SYNC START=1000>\r\n"
            "      <P><i>Hello</i> there<br><font color=\"#FF0000\">red</font> <b>bold</b>\r\n"
            "   <SYNC START=2500>\r\n"
            "      <P>&nbsp;\r\n"
            "   <SYNC START=60020>\r\n"
            "      <P>at the top\r\n"
            "   <SYNC START=60060>\r\n"
            "      <P>&nbsp;\r\n"
            "</BODY>\r\n"
            "</SAMI>");
}

TEST_F(SubRipBatchTest, TheFormatComesFromTheContentNotTheExtension) {
  WriteFileBytes(folder_.File("subrip.sub"), kStyledSubRip);
  WriteFileBytes(folder_.File("microdvd.srt"), kMicroDvd);
  WriteFileBytes(folder_.File("microdvd.sub"), kMicroDvd);
  EXPECT_EQ(Converted({"-f", "srt", "-o", "a", "subrip.sub"}, "a.srt"), kStyledSubRip);
  EXPECT_EQ(Converted({"-f", "srt", "-r", "25", "-o", "b", "microdvd.srt"}, "b.srt"),
            Converted({"-f", "srt", "-r", "25", "-o", "c", "microdvd.sub"}, "c.srt"));
  WriteFileBytes(folder_.File("prose.srt"), "Dear diary,\r\n\r\nnothing happened.\r\n");
  const ProgramRun run = Run({"-f", "srt", "prose.srt"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.errors,
            "rivlet: prose.srt: not a subtitle format Rivlet reads (--from NAME forces one)\n");
}

TEST_F(SubRipBatchTest, FromForcesTheFormat) {
  // A credit line first hides the format from detection.
  WriteFileBytes(folder_.File("credited.txt"),
                 "Subtitles by someone\r\n\r\n1\r\n00:00:01,000 --> 00:00:02,000\r\nOne\r\n");
  EXPECT_EQ(Run({"-f", "srt", "credited.txt"}).exit_code, 1);
  EXPECT_EQ(Converted({"-f", "srt", "--from", "SRT", "-o", "out", "credited.txt"}, "out.srt"),
            "1\r\n00:00:01,000 --> 00:00:02,000\r\nOne\r\n\r\n");
  // Forced MicroDVD keeps MicroDVD's own message.
  WriteFileBytes(folder_.File("in.srt"), kStyledSubRip);
  const ProgramRun forced = Run({"-f", "srt", "-r", "25", "--from", "microdvd", "-o", "forced", "in.srt"});
  EXPECT_EQ(forced.exit_code, 1);
  EXPECT_EQ(forced.errors, "rivlet: in.srt: not a MicroDVD file\n");
  const ProgramRun unknown = Run({"-f", "srt", "--from", "sup", "in.srt"});
  EXPECT_EQ(unknown.exit_code, 2);
  EXPECT_TRUE(unknown.errors.starts_with("rivlet: --from takes microdvd")) << unknown.errors;
}

TEST_F(SubRipBatchTest, FrameTargetsNeedARateAndTakeTheNearestFrame) {
  // 20 ms is half a frame at 25 and goes up; 59 ms is 1.475 frames.
  WriteFileBytes(folder_.File("in.srt"),
                 "1\r\n00:00:00,020 --> 00:00:00,059\r\nA\r\n\r\n"
                 "2\r\n00:00:00,060 --> 00:00:01,019\r\nB\r\n\r\n");
  for (const std::string target : {"microdvd", "macsub", "pjs", "mplayer"}) {
    // Found only on reading the input: that input fails.
    const ProgramRun run = Run({"-f", target, "in.srt"});
    EXPECT_EQ(run.exit_code, 1) << target;
    EXPECT_EQ(run.errors, "rivlet: in.srt: SubRip times into the frames of " + target +
                              " need --to-fps RATE (or -r RATE)\n");
  }
  const std::string expected = "{1}{1}25\r\n{1}{1}A\r\n{2}{25}B\r\n";
  EXPECT_EQ(Converted({"-f", "microdvd", "--to-fps", "25", "-o", "a", "in.srt"}, "a.sub"),
            expected);
  EXPECT_EQ(Converted({"-f", "microdvd", "-r", "25", "-o", "b", "in.srt"}, "b.sub"), expected);
  // A target that shows times needs no rate.
  EXPECT_EQ(Run({"-f", "vtt", "in.srt"}).exit_code, 0);
}

TEST_F(SubRipBatchTest, FilesThatFfmpegWroteAreReadAtTheTimesFfmpegReads) {
  if (!OutputOf("ffmpeg -version") || !OutputOf("ffprobe -version")) {
    GTEST_SKIP() << "ffmpeg or ffprobe is not installed";
  }
  WriteFileBytes(folder_.File("source.srt"),
                 "\xEF\xBB\xBF" "1\r\n00:00:00,500 --> 00:00:02.250\r\n<i>First</i> cue\r\n"
                 "second line\r\n\r\n\r\n2\r\n00:59:59,999 --> 01:00:01,000\r\nLate\r\n\r\n"
                 "3\r\n12:00:00,007 --> 12:00:00,008\r\n<b>Short</b>");
  const std::string source = ShellQuoted(folder_.File("source.srt"));
  const std::string ffmpeg_srt = ShellQuoted(folder_.File("ffmpeg.srt"));
  ASSERT_TRUE(OutputOf("ffmpeg -v error -y -i " + source + " " + ffmpeg_srt));
  const std::optional<std::string> packets =
      OutputOf("ffprobe -v error -show_entries packet=pts_time,duration_time -of csv=p=0 " +
               ffmpeg_srt);
  ASSERT_TRUE(packets);
  // ffprobe's times, as SubRip timing lines.
  std::vector<std::string> ffmpeg_timings;
  std::istringstream rows(*packets);
  std::string row;
  const auto clock = [](std::int64_t ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld,%03lld",
                  static_cast<long long>(ms / 3600000), static_cast<long long>(ms / 60000 % 60),
                  static_cast<long long>(ms / 1000 % 60), static_cast<long long>(ms % 1000));
    return std::string(text);
  };
  while (std::getline(rows, row)) {
    if (row.empty()) continue;
    const std::size_t comma = row.find(',');
    const std::int64_t start = std::llround(std::stod(row.substr(0, comma)) * 1000);
    const std::int64_t duration = std::llround(std::stod(row.substr(comma + 1)) * 1000);
    ffmpeg_timings.push_back(clock(start) + " --> " + clock(start + duration));
  }
  ASSERT_EQ(ffmpeg_timings.size(), 3u) << *packets;
  const std::string ours = Converted({"-f", "srt", "-o", "ours", "ffmpeg.srt"}, "ours.srt");
  std::vector<std::string> our_timings;
  std::istringstream lines(ours);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.find(" --> ") != std::string::npos) our_timings.push_back(line.substr(0, 29));
  }
  EXPECT_EQ(our_timings, ffmpeg_timings);
  // The text is ffmpeg's, line for line.
  EXPECT_EQ(TimingLinesAndText(ours), TimingLinesAndText(ReadFileBytes(folder_.File("ffmpeg.srt"))));
}
