#include <gtest/gtest.h>

#include <rivlet/rivlet.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "formats/ebu_stl/ebu_stl.h"
#include "formats/formats.h"
#include "support/peer_cues.h"
#include "support/program_run.h"
#include "support/shell_command.h"
#include "support/temp_folder.h"

// EBU STL: files made here byte by byte as Tech 3264 lays them out, read
// through the library and the program; what Rivlet writes, read back by
// Rivlet and by ttconv.

namespace {

// The bytes that hex digits spell; blanks between them are for the eye.
std::string Hex(std::string_view digits) {
  std::string bytes;
  int high = -1;
  for (const char c : digits) {
    if (c == ' ') continue;
    const int value = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
    if (high < 0) {
      high = value;
    } else {
      bytes += static_cast<char>(high << 4 | value);
      high = -1;
    }
  }
  return bytes;
}

// A GSI block of blanks but for these fields.
std::string Gsi(std::string_view code_page = "850", std::string_view disk_format = "STL25.01",
                char display = '1', std::string_view table = "00") {
  std::string gsi(1024, ' ');
  gsi.replace(0, 3, code_page);
  gsi.replace(3, 8, disk_format);
  gsi[11] = display;
  gsi.replace(12, 2, table);
  return gsi;
}

struct TimeCode {
  int hours, minutes, seconds, frames;
};

// A TTI block: its fields, then the text field padded with unused space (8F).
std::string Tti(int subtitle, int extension, TimeCode in, TimeCode out, int vertical_position,
                int justification, std::string_view text, int comment = 0) {
  std::string block;
  block += '\0';
  block += static_cast<char>(subtitle & 0xFF);
  block += static_cast<char>(subtitle >> 8);
  block += static_cast<char>(extension);
  block += '\0';
  for (const TimeCode& code : {in, out}) {
    for (const int part : {code.hours, code.minutes, code.seconds, code.frames}) {
      block += static_cast<char>(part);
    }
  }
  block += static_cast<char>(vertical_position);
  block += static_cast<char>(justification);
  block += static_cast<char>(comment);
  block += text;
  block.resize(128, '\x8F');
  return block;
}

std::vector<rivlet::Cue> Read(const std::string& bytes, rivlet::Options options = {}) {
  if (!options.styles) options.styles = rivlet::Styles::translate;
  std::vector<rivlet::Cue> cues;
  rivlet::Reader reader(rivlet::Input::text(bytes), options);
  EXPECT_EQ(reader.format().name, "ebustl");
  while (std::optional<rivlet::Cue> cue = reader.next()) cues.push_back(*cue);
  return cues;
}

// The message a reading of bytes fails with; empty where it does not.
std::string ReadingFailure(const std::string& bytes) {
  try {
    rivlet::Options options;
    options.from = "ebustl";
    Read(bytes, options);
  } catch (const rivlet::Error& error) {
    return error.what();
  }
  return "";
}

std::string Converted(const std::string& input, rivlet::Options options) {
  std::string bytes;
  rivlet::convert(rivlet::Input::text(input), rivlet::Output::text(bytes), options);
  return bytes;
}

rivlet::Options To(std::string format) {
  rivlet::Options options;
  options.format = std::move(format);
  return options;
}

using Kind = rivlet::StyleSpan::Kind;

rivlet::StyleSpan Span(Kind kind, std::uint32_t begin, std::uint32_t end) {
  rivlet::StyleSpan span;
  span.kind = kind;
  span.begin = begin;
  span.end = end;
  return span;
}

}  // namespace

TEST(EbuStlReading, TakesEachFieldOfTheBlocks) {
  const std::string file =
      Gsi("437", "STL30.01") +
      // Two double-height rows, boxed: the codes between them are no text,
      // two line breaks make one; an accent comes before its letter.
      Tti(0, 0xFF, {0, 0, 1, 15}, {0, 0, 3, 10}, 20, 2,
          Hex("0d0b0b 436166c265 0a0a 8a8a 0d0b0b 80 6974616c6963 81 0a0a")) +
      // A comment and a block of user data show nothing.
      Tti(1, 0xFF, {0, 0, 4, 0}, {0, 0, 5, 0}, 20, 2, "not shown", 1) +
      Tti(2, 0xFE, {0, 0, 4, 0}, {0, 0, 5, 0}, 20, 2, "user data") +
      // One subtitle in two blocks, its text cut between them; at the top on the left.
      Tti(3, 0x00, {1, 2, 3, 29}, {1, 2, 5, 0}, 1, 1,
          Hex("0d 82") + std::string(108, 'a') + Hex("83 20")) +
      Tti(3, 0xFF, {1, 2, 3, 29}, {1, 2, 5, 0}, 1, 1, Hex("2020 62 80 63 81 64"));
  const std::vector<rivlet::Cue> cues = Read(file);
  ASSERT_EQ(cues.size(), 2u);
  // At 30 frames a second, taken as they stand.
  EXPECT_EQ(cues[0].start_ms, 1500);
  EXPECT_EQ(cues[0].end_ms, 3333);
  EXPECT_EQ(cues[0].lines, (std::vector<std::string>{"Café", "italic"}));
  ASSERT_EQ(cues[0].styles.size(), 2u);
  EXPECT_TRUE(cues[0].styles[0].empty());
  EXPECT_EQ(cues[0].styles[1], (std::vector<rivlet::StyleSpan>{Span(Kind::italic, 0, 6)}));
  EXPECT_EQ(cues[0].alignment, 0);
  EXPECT_EQ(cues[1].start_ms, ((1 * 60 + 2) * 60 + 3) * 1000 + 967);
  // The blanks at the row's ends go; a teletext code between two letters shows as a blank.
  EXPECT_EQ(cues[1].lines, (std::vector<std::string>{std::string(108, 'a') + "   b c d"}));
  EXPECT_EQ(cues[1].styles[0], (std::vector<rivlet::StyleSpan>{Span(Kind::underline, 0, 108),
                                                               Span(Kind::italic, 113, 114)}));
  EXPECT_EQ(cues[1].alignment, 7);
}

TEST(EbuStlReading, DecodesTheTextByTheCodeTableTheGsiNames) {
  struct Case {
    std::string_view table;
    std::string text_field;
    std::string text;
  };
  const Case cases[] = {
      {"00", Hex("c14120c8756220cb63 a3"), "À üb ç£"},
      {"01", Hex("bfe0d8d2d5e2"), "Привет"},
      {"02", Hex("c7e4d3e4c7e5"), "السلام"},
      {"03", Hex("e1e2e3"), "αβγ"},
      {"04", Hex("f9ece5ed"), "שלום"},
  };
  for (const Case& c : cases) {
    const std::vector<rivlet::Cue> cues =
        Read(Gsi("850", "STL25.01", '1', c.table) + Tti(0, 0xFF, {0, 0, 1, 0}, {0, 0, 2, 0}, 20, 2,
                                                       c.text_field));
    ASSERT_EQ(cues.size(), 1u) << c.table;
    EXPECT_EQ(cues[0].lines, (std::vector<std::string>{c.text})) << c.table;
  }
}

TEST(EbuStlReading, OpenSubtitlesCarryAStyleOntoTheNextRow) {
  // Open subtitles (0) of 11 rows: row 5 is in the upper half; teletext (1)
  // would start each row plain.
  std::string gsi = Gsi("865", "STL25.01", '0');
  gsi.replace(253, 2, "11");
  const std::vector<rivlet::Cue> cues =
      Read(gsi + Tti(0, 0xFF, {0, 0, 1, 0}, {0, 0, 2, 0}, 5, 3, Hex("80 6f6e65 8a 74776f 81")));
  ASSERT_EQ(cues.size(), 1u);
  EXPECT_EQ(cues[0].lines, (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(cues[0].styles, (std::vector<std::vector<rivlet::StyleSpan>>{{Span(Kind::italic, 0, 3)},
                                                                         {Span(Kind::italic, 0, 3)}}));
  EXPECT_EQ(cues[0].alignment, 9);
}

TEST(EbuStlReading, RefusesABlockCutShortOrMalformedByName) {
  const std::string one = Tti(0, 0xFF, {0, 0, 1, 0}, {0, 0, 2, 0}, 20, 2, "One");
  struct Case {
    std::string bytes;
    std::string message;
  };
  const Case cases[] = {
      {Gsi().substr(0, 500), "text: the GSI block is cut short: 500 of its 1024 bytes"},
      {Gsi("851") + one, "the GSI block's code page number '851' is none of"},
      {Gsi("850", "STL29.01") + one, "disk format code 'STL29.01' is none of"},
      {Gsi("850", "STL25.01", '1', "05") + one, "character code table '05' is none of 00 to 04"},
      {Gsi() + one + one.substr(0, 50), "text: TTI block 2 is cut short: 50 of its 128 bytes"},
      {Gsi() + Tti(0, 0xFF, {0, 0, 1, 25}, {0, 0, 2, 0}, 20, 2, "x"),
       "TTI block 1: the time code in 00:00:01:25 is none at 25 frames per second"},
      {Gsi() + Tti(0, 0xFF, {0, 0, 1, 0}, {0, 60, 2, 0}, 20, 2, "x"),
       "TTI block 1: the time code out 00:60:02:00 is none"},
      {Gsi() + Tti(4, 0x00, {0, 0, 1, 0}, {0, 0, 2, 0}, 20, 2, "x") +
           Tti(4, 0x02, {0, 0, 1, 0}, {0, 0, 2, 0}, 20, 2, "x"),
       "TTI block 2: the extension block number is 02 where 01 or FF was due"},
      {Gsi() + Tti(4, 0x00, {0, 0, 1, 0}, {0, 0, 2, 0}, 20, 2, "x") + one,
       "TTI block 2: subtitle 0 begins before the last block (FF) of subtitle 4"},
      {Gsi() + Tti(4, 0x00, {0, 0, 1, 0}, {0, 0, 2, 0}, 20, 2, "x"),
       "the input ends within subtitle 4, before its last TTI block"},
      {Gsi() + one + Tti(1, 0xFF, {0, 0, 3, 0}, {0, 0, 4, 0}, 20, 2, Hex("41 a4")),
       "TTI block 2: the text has bytes that are no characters of the Latin code table"},
  };
  for (const Case& c : cases) {
    EXPECT_NE(ReadingFailure(c.bytes).find(c.message), std::string::npos)
        << c.message << "\n" << ReadingFailure(c.bytes);
  }
}

TEST(EbuStlReading, IsDetectedByItsGsiAndNoTextIsTakenForIt) {
  for (const std::string_view code_page : {"437", "850", "860", "863", "865"}) {
    EXPECT_EQ(EbuStlProbeScore(Gsi(code_page)), 100) << code_page;
  }
  // A rate not read is still EBU STL, refused by name rather than taken for text.
  EXPECT_EQ(EbuStlProbeScore(Gsi("850", "STL24.01").substr(0, 11)), 100);
  EXPECT_EQ(EbuStlProbeScore(Gsi("852")), 0);
  EXPECT_EQ(EbuStlProbeScore(Gsi("850", "STL25.1 ")), 0);
  // Spruce STL is text of the same extension.
  for (const std::string_view spruce :
       {"$FontName = Arial\r\n00:00:01:00 , 00:00:02:00 , Hello|world\r\n",
        "00:00:01:00 , 00:00:02:00 , Hello\r\n"}) {
    EXPECT_EQ(EbuStlProbeScore(spruce), 0) << spruce;
  }
}

TEST(EbuStlWriting, WritesTheGsiAndOneBlockACue) {
  const std::string input =
      "1\r\n00:00:01,000 --> 00:00:02,500\r\nHello <i>world</i>\r\nCafé\r\n\r\n"
      "2\r\n00:01:00,040 --> 00:01:01,000\r\n{\\an8}Top\r\n\r\n";
  const std::string stl = Converted(input, To("ebustl"));
  ASSERT_EQ(stl.size(), 1024u + 2 * 128u);
  const std::string_view gsi = std::string_view(stl).substr(0, 1024);
  EXPECT_EQ(gsi.substr(0, 16), "850STL25.01100" "00");
  EXPECT_EQ(gsi.substr(238, 36), "00002" "00002" "001" "40" "23" "1" "00000000" "00000100" "11");
  EXPECT_EQ(gsi.substr(274), std::string(1024 - 274, ' '));
  // Double height and boxed rows, two breaks between them; the italics code
  // takes the blank before the word; the rest of the block unused space.
  EXPECT_EQ(stl.substr(1024, 128),
            Tti(0, 0xFF, {0, 0, 1, 0}, {0, 0, 2, 13}, 20, 2,
                Hex("0d0b0b 48656c6c6f 80 776f726c64 81 0a0a 8a8a 0d0b0b 436166c265 0a0a")));
  EXPECT_EQ(stl.substr(1152, 128),
            Tti(1, 0xFF, {0, 1, 0, 1}, {0, 1, 1, 0}, 1, 2, Hex("0d0b0b 546f70 0a0a")));
}

TEST(EbuStlWriting, ReadsBackWhatItWroteWithStylesPlaceAndLongText) {
  const std::string long_line(300, 'x');
  const std::string input = "1\r\n00:00:01,000 --> 00:00:02,000\r\n{\\an7}<u>Left</u> <i>top</i>\r\n" +
                            long_line + "\r\n\r\n2\r\n00:00:03,000 --> 00:00:04,000\r\n{\\an3}é\r\n\r\n";
  rivlet::Options options = To("ebustl");
  options.styles = rivlet::Styles::translate;
  const std::string stl = Converted(input, options);
  // Three blocks of one subtitle (00, 01, FF), then one.
  ASSERT_EQ(stl.size(), 1024u + 4 * 128u);
  EXPECT_EQ(stl.substr(1024 + 3, 1) + stl.substr(1152 + 3, 1) + stl.substr(1280 + 3, 1) +
                stl.substr(1408 + 3, 1),
            Hex("00 01 ff ff"));
  EXPECT_EQ(stl.substr(1152 + 1, 2), Hex("0000"));
  EXPECT_EQ(stl.substr(1408 + 1, 2), Hex("0100"));
  const std::vector<rivlet::Cue> cues = Read(stl);
  ASSERT_EQ(cues.size(), 2u);
  EXPECT_EQ(cues[0].lines, (std::vector<std::string>{"Left top", long_line}));
  EXPECT_EQ(cues[0].styles[0], (std::vector<rivlet::StyleSpan>{Span(Kind::underline, 0, 4),
                                                               Span(Kind::italic, 5, 8)}));
  EXPECT_EQ(cues[0].alignment, 7);
  EXPECT_EQ(cues[1].lines, (std::vector<std::string>{"é"}));
  EXPECT_EQ(cues[1].alignment, 3);
  EXPECT_EQ(cues[1].start_ms, 3000);
  EXPECT_EQ(cues[1].end_ms, 4000);
}

TEST(EbuStlWriting, TakesTheFirstCodeTableThatHoldsEveryCue) {
  const auto srt = [](std::string_view first, std::string_view second) {
    return "1\r\n00:00:01,000 --> 00:00:02,000\r\n" + std::string(first) +
           "\r\n\r\n2\r\n00:00:03,000 --> 00:00:04,000\r\n" + std::string(second) + "\r\n\r\n";
  };
  struct Case {
    std::string input;
    std::string table;
  };
  const Case cases[] = {
      {srt("Plain", "text"), "00"},
      {srt("Plain", "Привет"), "01"},
      // The degree sign is Latin too, but only Greek holds both.
      {srt("20°", "αβγ"), "03"},
      {srt("שלום", "ok"), "04"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Converted(c.input, To("ebustl")).substr(12, 2), c.table) << c.input;
  }
  struct Refused {
    std::string input;
    std::string message;
  };
  const Refused refused[] = {
      {srt("Smile ☺", "ok"),
       "text: cue 1: its text has characters that no character code table of EBU STL holds "
       "(Latin, Cyrillic, Arabic, Greek, Hebrew)"},
      {srt("Café", "Привет"),
       "text: cue 2: no one character code table of EBU STL holds its text and that of the cues "
       "before it"},
  };
  for (const Refused& r : refused) {
    try {
      Converted(r.input, To("ebustl"));
      ADD_FAILURE() << "written: " << r.input;
    } catch (const rivlet::Error& error) {
      EXPECT_EQ(error.code(), rivlet::ErrorCode::refused);
      EXPECT_EQ(std::string(error.what()), r.message);
    }
  }
}

TEST(EbuStlWriting, WritesThirtyFramesASecondWhereAskedAndTwentyFiveElse) {
  const std::string input = "1\r\n00:00:01,500 --> 00:00:02,000\r\nOne\r\n\r\n";
  struct Case {
    std::optional<double> fps;
    std::optional<double> to_fps;
    std::string disk_format;
    int frames;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, "STL25.01", 13},
      {30, std::nullopt, "STL30.01", 15},
      {std::nullopt, 30, "STL30.01", 15},
      {30, 25, "STL25.01", 13},
      // The video's rate that no EBU STL rate is.
      {23.976, std::nullopt, "STL25.01", 13},
  };
  for (const Case& c : cases) {
    rivlet::Options options = To("ebustl");
    options.fps = c.fps;
    options.to_fps = c.to_fps;
    const std::string stl = Converted(input, options);
    EXPECT_EQ(stl.substr(3, 8), c.disk_format);
    EXPECT_EQ(static_cast<int>(stl[1024 + 8]), c.frames) << c.disk_format;
  }
  rivlet::Options options = To("ebustl");
  options.to_fps = 24;
  try {
    Converted(input, options);
    ADD_FAILURE() << "--to-fps 24 taken";
  } catch (const rivlet::Error& error) {
    EXPECT_EQ(error.code(), rivlet::ErrorCode::usage);
    EXPECT_EQ(std::string(error.what()), "--to-fps for ebustl takes 25 or 30, not 24");
  }
}

TEST(EbuStlWriting, NoEncodingOptionNorByteOrderMarkTouchesItsBytes) {
  const std::string input = "1\r\n00:00:01,000 --> 00:00:02,000\r\nCafé\r\n\r\n";
  const std::string written = Converted(input, To("ebustl"));
  EXPECT_EQ(written.substr(0, 3), "850");
  EXPECT_EQ(Converted("\xEF\xBB\xBF" + input, To("ebustl")), written);
  rivlet::Options encoded = To("ebustl");
  encoded.to_encoding = "UTF-16";
  EXPECT_EQ(Converted(input, encoded), written);
  // Read back neither detected nor decoded, whatever the options say.
  for (const std::optional<std::string>& encoding :
       {std::optional<std::string>(), std::optional<std::string>("auto"),
        std::optional<std::string>("CP1251")}) {
    rivlet::Options options = To("srt");
    options.from_encoding = encoding;
    EXPECT_EQ(Converted(written, options), "1\r\n00:00:01,000 --> 00:00:02,000\r\nCafé\r\n\r\n");
  }
}

// Through the program: the conversion of a malformed file writes nothing,
// to a file or to standard output, however far in the fault lies.
TEST(EbuStlProgram, AMalformedFileWritesNothingAndFailsNamingTheBlock) {
  TempFolder folder;
  std::string stl = Gsi();
  for (int cue = 0; cue < 40'000; ++cue) {
    const TimeCode in{cue / 3600, cue / 60 % 60, cue % 60, 0};
    stl += Tti(cue, 0xFF, in, {in.hours, in.minutes, in.seconds, 12}, 20, 2, "A cue of a few words");
  }
  stl += Tti(0, 0xFF, {0, 0, 0, 0}, {0, 0, 0, 99}, 20, 2, "Last");
  WriteFileBytes(folder.File("in.stl"), stl);
  for (const std::vector<std::string>& output : {std::vector<std::string>{"-o", "out"},
                                                 std::vector<std::string>{"-o", "-"}}) {
    std::vector<std::string> arguments = {"-f", "srt", "in.stl"};
    arguments.insert(arguments.end(), output.begin(), output.end());
    const ProgramRun run = RunRivletWithArguments(folder.Path(), arguments);
    EXPECT_EQ(run.exit_code, 1) << Shown(arguments);
    EXPECT_EQ(run.output, "") << Shown(arguments);
    EXPECT_EQ(run.errors,
              "rivlet: in.stl: TTI block 40001: the time code out 00:00:00:99 is none at 25 frames "
              "per second\n")
        << Shown(arguments);
  }
  EXPECT_EQ(FileNames(folder.Path()), (std::set<std::string>{"in.stl"}));
}

// ttconv reads what Rivlet writes with every cue at its time and with its text.
namespace {

// Debian names ttconv's command ttconv; its own package names it tt.
std::optional<std::string> TtconvCommand() {
  for (const std::string command : {"ttconv", "tt"}) {
    if (OutputOf(command + " convert --help")) return command;
  }
  return std::nullopt;
}

}  // namespace

TEST(EbuStlPeers, TtconvReadsEveryCueAtItsTimeWithItsText) {
  const std::optional<std::string> ttconv = TtconvCommand();
  if (!ttconv) GTEST_SKIP() << "ttconv (python3-ttconv) is not installed";
  TempFolder folder;
  WriteFileBytes(folder.File("in.srt"),
                 "1\r\n00:00:01,000 --> 00:00:02,520\r\nHello <i>world</i>\r\nCafé à l'œil\r\n\r\n"
                 "2\r\n00:00:05,040 --> 00:00:07,000\r\n{\\an8}At the top\r\n\r\n"
                 "3\r\n00:00:20,000 --> 00:00:30,080\r\n" + std::string(150, 'x') + "\r\n\r\n");
  const std::vector<PeerCue> written = {{1000, 2520, "Hello world|Café à l'œil"},
                                        {5040, 7000, "At the top"},
                                        {20000, 30080, std::string(150, 'x')}};
  for (const std::string rate : {"25", "30"}) {
    SCOPED_TRACE("--to-fps " + rate);
    ConvertedInFolder(folder.Path(), {"-f", "ebustl", "--to-fps", rate, "-o", "out", "in.srt"},
                      "out.stl");
    const std::optional<std::string> converted =
        OutputOf("cd " + ShellQuoted(folder.Path().string()) + " && " + *ttconv +
                 " convert -i out.stl -o back.srt --itype STL --otype SRT");
    ASSERT_TRUE(converted) << "ttconv refused the file";
    const std::vector<PeerCue> read = SubRipCues(ReadFileBytes(folder.File("back.srt")));
    ASSERT_EQ(read.size(), written.size());
    for (std::size_t at = 0; at < read.size(); ++at) {
      EXPECT_EQ(read[at].text, written[at].text) << "cue " << at + 1;
      if (rate == "25") {
        EXPECT_EQ(read[at].start_ms, written[at].start_ms) << "cue " << at + 1;
        EXPECT_EQ(read[at].end_ms, written[at].end_ms) << "cue " << at + 1;
      } else {
        // ttconv times STL30.01 at 30000/1001 frames a second: each time is
        // the frame written, counted at that rate.
        const auto at_ttconv_rate = [](std::int64_t ms) {
          const std::int64_t frame = (ms * 30 + 500) / 1000;
          return (frame * 1001 + 15) / 30;
        };
        EXPECT_LE(std::llabs(read[at].start_ms - at_ttconv_rate(written[at].start_ms)), 1)
            << "cue " << at + 1;
        EXPECT_LE(std::llabs(read[at].end_ms - at_ttconv_rate(written[at].end_ms)), 1)
            << "cue " << at + 1;
      }
    }
  }
}
