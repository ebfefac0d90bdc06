#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "formats/convert.h"
#include "formats/custom/custom_format.h"
#include "formats/formats.h"
#include "formats/microdvd/microdvd_lines.h"
#include "formats/microdvd/microdvd_reader.h"
#include "pipeline/conversion.h"
#include "platform/diagnostics.h"
#include "platform/refusal.h"
#include "stages/disorder_warning.h"
#include "support/read_cues.h"
#include "support/temp_folder.h"
#include "support/writer_output.h"

namespace {

// Cues of every kind, the lines ended in CR LF, LF and CR: texts with bars,
// empty texts, a line past 255 characters, placeholders of the custom format.
std::string MixedCues(int count) {
  const char* const line_ends[] = {"\r\n", "\n", "\r\n", "\r"};
  std::string bytes;
  for (int cue = 0; cue < count; ++cue) {
    const int start = 25 * cue + cue % 7;
    std::string text;
    switch (cue % 6) {
      case 0:
        text = "Hello|World";
        break;
      case 1:
        text = std::string(300, 'x');
        break;
      case 2:
        break;
      case 3:
        text = "a|b|c <TEXT>";
        break;
      case 4:
        text = "Line " + std::to_string(cue);
        break;
      default:
        text = "|";
        break;
    }
    bytes += "{" + std::to_string(start) + "}{" + std::to_string(start + 40 + cue % 13) + "}" +
             text + line_ends[cue % 4];
  }
  return bytes;
}

struct Input {
  const char* name;
  std::string bytes;
};

std::vector<Input> Inputs() {
  return {
      {"lines ended to the last", MixedCues(48)},
      {"a trailer without a line end", MixedCues(48) + "END"},
      {"an empty last line", MixedCues(48) + "\r\n"},
      {"a Ctrl-Z half-way", MixedCues(24) + "{1}{2}last\x1a" + MixedCues(24)},
      {"a byte order mark", "\xEF\xBB\xBF" + MixedCues(48)},
  };
}

// The format's writer on input_bytes, its lines tested as they are read or not.
std::string Converted(const Format& format, const std::string& input_bytes,
                      InputShape shape, const MicroDvdRules& rules = {}) {
  TempFolder folder;
  WriteFileBytes(folder.File("input.sub"), input_bytes);
  const InputFile input(folder.File("input.sub"));
  Conversion conversion(input, folder.File("output"), format.extension,
                        {.microdvd_rules = rules, .tests_shape = shape == InputShape::kUntested,
                         .shape_test = RefuseUnlessMicroDvd});
  conversion.ReadCuesWith(OpenMicroDvdReader);
  try {
    format.write(conversion, {23.976});
  } catch (const Refusal& refusal) {
    // Only a format of a fixed screen refuses a cue, one that needs more rows.
    EXPECT_NE(format.most_rows, 0u) << format.name << ": " << refusal.Message();
    return "refused: " + refusal.Message();
  }
  conversion.Finish();
  return ReadFileBytes(folder.File("output") + std::string(format.extension));
}

std::string ThroughTemplate(const std::string& input_bytes, InputShape shape) {
  TempFolder folder;
  WriteFileBytes(folder.File("input.sub"), input_bytes);
  StringList custom_template = StringList::CreateList();
  StringNode* cursor = custom_template.ListHead();
  for (const char* line : {"<START> --> <END>", "<TEXT>", ""}) {
    custom_template.InsertAfter(cursor, line);
    cursor = custom_template.NextNode(cursor);
  }
  TemplateFilling filling;
  filling.time_mode = TimeMode::kTimeBased;
  filling.clock_style = ClockStyle::kSrt;
  filling.new_line_token = "//";
  const InputFile input(folder.File("input.sub"));
  Conversion conversion(input, folder.File("output"), ".txt",
                        {.tests_shape = shape == InputShape::kUntested,
                         .shape_test = RefuseUnlessMicroDvd});
  conversion.ReadCuesWith(OpenMicroDvdReader);
  ConvertThroughTemplate(conversion, custom_template, filling, 23.976);
  conversion.Finish();
  return ReadFileBytes(folder.File("output.txt"));
}

}  // namespace

// A good input gives every writer the same bytes whether its lines are tested
// as they are read (as batch mode does) or not.
TEST(MicroDvdReading, TestedOrNotEveryWriterWritesTheSameBytes) {
  for (const Input& input : Inputs()) {
    for (const Format* listed : ListedFormats()) {
      const Format& format = *listed;
      if (format.needs_template) continue;  // the template is below
      EXPECT_EQ(Converted(format, input.bytes, InputShape::kUntested),
                Converted(format, input.bytes, InputShape::kTested))
          << format.label << ", " << input.name;
    }
    EXPECT_EQ(ThroughTemplate(input.bytes, InputShape::kUntested),
              ThroughTemplate(input.bytes, InputShape::kTested))
        << "custom, " << input.name;
  }
}

// A Ctrl-Z ends the input wherever it stands: right after a line's text,
// after its line end, or after a line that CR alone ends. Every writer writes
// what it writes for the input cut there, the cue before it the last.
TEST(MicroDvdReading, ACtrlZEndsTheInputWhereverItStands) {
  const std::string cues = MixedCues(12);
  const struct {
    std::string with_mark;
    std::string cut_there;
  } cases[] = {
      {cues + "{900}{950}last\x1a{960}{990}after\r\n", cues + "{900}{950}last"},
      {cues + "{900}{950}last\r\n\x1a{960}{990}after\r\n", cues + "{900}{950}last\r\n"},
      {cues + "{900}{950}last\r\x1a\n{960}{990}after", cues + "{900}{950}last\r"},
      {cues + "{900}{950}last\n\x1a", cues + "{900}{950}last\n"},
  };
  for (const Format* listed : ListedFormats()) {
    const Format& format = *listed;
    if (format.needs_template) continue;
    for (const auto& input : cases) {
      EXPECT_EQ(Converted(format, input.with_mark, InputShape::kUntested),
                Converted(format, input.cut_there, InputShape::kUntested))
          << format.label << ", " << input.cut_there.substr(cues.size());
    }
  }
}

// Where the rules skip blank lines, the cue before blank lines that end the
// input is still the last: SonicDVD and SubViewer 2 write no separator after it.
TEST(MicroDvdReading, BlankLinesAfterTheLastCueLeaveItTheLast) {
  std::string blank_tail;
  while (blank_tail.size() < 400) blank_tail += " \t\r\n\r\n";
  const std::string last = MixedCues(6) + "\r\n" + blank_tail + "{900}{950}last";
  const struct {
    std::string input;
    std::string without_blank_tail;
  } cases[] = {
      {MixedCues(6) + blank_tail, MixedCues(6)},
      {MixedCues(6) + blank_tail + " ", MixedCues(6)},
      {last + "\r\n" + blank_tail, last},
  };
  for (const Format* listed : ListedFormats()) {
    const Format& format = *listed;
    if (format.needs_template) continue;
    for (const auto& c : cases) {
      EXPECT_EQ(Converted(format, c.input, InputShape::kTested, MicroDvdRules::Clean()),
                Converted(format, c.without_blank_tail, InputShape::kTested, MicroDvdRules::Clean()))
          << format.label << ", input of " << c.input.size() << " bytes";
    }
  }
}

// Tested as it is converted, an input with a line that is no cue line, but
// the last, is refused wherever that line lies, and no file is left of its
// output.
TEST(MicroDvdReading, ALineThatIsNoCueLineAnywhereRefusesTheInput) {
  const std::string cues = MixedCues(48);
  // Where the line after the one holding offset begins.
  const auto next_line = [&cues](std::size_t offset) {
    return cues.find_first_not_of("\r\n", cues.find_first_of("\r\n", offset));
  };
  const std::size_t middle = next_line(cues.size() / 2);
  // The input ends in a CR.
  const std::size_t before_last = cues.find_last_of("\r\n", cues.size() - 2) + 1;
  const std::string inputs[] = {
      "bad\r\n" + cues,
      cues.substr(0, middle) + "bad\r\n" + cues.substr(middle),
      cues.substr(0, before_last) + "{1}x{2}\r\n" + cues.substr(before_last),
      "\xEF\xBB\xBF" + cues + "bad\r\n{1}{2}end",
  };
  const Format& subrip = *MenuFormats()[7];
  ASSERT_EQ(subrip.name, "srt");
  for (const Format* format : {&subrip, MenuFormats()[0]}) {
    for (const std::string& input : inputs) {
      for (const MicroDvdRules& rules : {MicroDvdRules{}, MicroDvdRules::Clean()}) {
        TempFolder folder;
        WriteFileBytes(folder.File("input.sub"), input);
        const InputFile input_file(folder.File("input.sub"));
        EXPECT_THROW(
            {
              Conversion conversion(input_file, folder.File("output"), format->extension,
                                    {.microdvd_rules = rules,
                                     .tests_shape = true,
                                     .shape_test = RefuseUnlessMicroDvd});
              conversion.ReadCuesWith(OpenMicroDvdReader);
              format->write(conversion, {23.976});
              conversion.Finish();
            },
            NotMicroDvdRefusal)
            << format->name << ", " << (rules.skip_blank_lines ? "clean, " : "") << input;
        EXPECT_EQ(FileNames(folder.Path()), std::set<std::string>{"input.sub"});
      }
    }
  }
}

// Written in place (standard output, a FIFO), an untested input is tested
// whole before the output is touched: a refused one leaves it as it was.
TEST(MicroDvdReading, WrittenInPlaceARefusedInputLeavesTheOutputUntouched) {
  TempFolder folder;
  WriteFileBytes(folder.File("input.sub"), "{1}{2}a\r\nbad\r\n{3}{4}b\r\n");
  WriteFileBytes(folder.File("earlier"), "earlier bytes");
  const int descriptor = open(folder.File("earlier").c_str(), O_WRONLY);
  ASSERT_GE(descriptor, 0);
  const InputFile input(folder.File("input.sub"));
  ASSERT_EQ(MenuFormats()[7]->name, "srt");
  EXPECT_THROW(
      {
        Conversion conversion(input, "-", ".Srt",
                              {.tests_shape = true, .shape_test = RefuseUnlessMicroDvd}, {},
                              descriptor);
        conversion.ReadCuesWith(OpenMicroDvdReader);
        MenuFormats()[7]->write(conversion, {25.0});
        conversion.Finish();
      },
      NotMicroDvdRefusal);
  close(descriptor);
  EXPECT_EQ(ReadFileBytes(folder.File("earlier")), "earlier bytes");
}

// Through the one reader interface, as the descriptor opens it: a cue for
// every line, the frames and their text as written, the last marked; the
// first line that is no cue line refuses the input where the shape is tested.
// Lines whose stop, or whose CR and LF, fall on either side of the end of the
// reader's buffer are read as every other line is: the input shifted by a byte
// at a time, each line as ParseCue takes it, the last line marked.
TEST(MicroDvdReading, LinesAcrossTheBuffersEndAreReadWhole) {
  // Short lines, so that a shift of a line's length moves every stop past the end.
  const char* const line_ends[] = {"\r\n", "\n", "\r", "\r\n"};
  const char* const texts[] = {"Hi|there", "", "a|b|c", "Some words"};
  std::string cues;
  for (int cue = 0; cues.size() < 3 * TextFileReader::kBufferBytes; ++cue) {
    cues += "{" + std::to_string(cue) + "}{" + std::to_string(cue + 25) + "}" + texts[cue % 4] +
            line_ends[cue % 3];
  }
  const auto shown = [](const Cue& cue) {
    std::string text = std::string(cue.start_frame_text) + "," + std::string(cue.end_frame_text);
    for (const std::string_view line : cue.lines) text += "/" + std::string(line);
    return text + (cue.is_last ? " last" : "");
  };
  for (std::size_t shift = 0; shift < 40; ++shift) {
    const std::string bytes = "{0}{1}" + std::string(shift, 'p') + "\r\n" + cues;
    std::string expected;
    for (std::size_t at = 0; at < bytes.size();) {
      const std::size_t stop = bytes.find_first_of("\r\n", at);
      const std::string line = bytes.substr(at, std::min<std::size_t>(stop - at, 255));
      at = stop + (bytes.compare(stop, 2, "\r\n") == 0 ? 2 : 1);
      MicroDvdCue parsed = ParseCue(line);
      parsed.cue.is_last = at == bytes.size();
      expected += (expected.empty() ? "" : "; ") + shown(parsed.cue);
    }
    EXPECT_EQ(ReadCues(OpenMicroDvdReader, "in.sub", bytes, {}, shown), expected) << shift;
  }
}

TEST(MicroDvdReading, TheDescriptorOpensTheReaderOfEveryLine) {
  TempFolder folder;
  WriteFileBytes(folder.File("in.sub"), "{0010}{20}a|b\r\n{30}{40}c\nEND");
  const InputFile input(folder.File("in.sub"));
  TextFileReader lines(input);
  const Format& microdvd = *FindFormat("microdvd");
  ASSERT_NE(microdvd.open, nullptr);
  const std::unique_ptr<CueReader> reader = microdvd.open(lines, {});
  const Cue* cue = reader->Next();
  ASSERT_NE(cue, nullptr);
  EXPECT_EQ(cue->start.FrameNumber(), 10);
  EXPECT_EQ(cue->start_frame_text, "0010");
  EXPECT_EQ(cue->end.FrameNumber(), 20);
  ASSERT_EQ(cue->lines.size(), 2u);
  EXPECT_EQ(cue->lines[1], "b");
  EXPECT_FALSE(cue->is_last);
  EXPECT_EQ(reader->LineOfLastCue(), 1);
  cue = reader->Next();
  ASSERT_NE(cue, nullptr);
  EXPECT_EQ(cue->lines[0], "c");
  EXPECT_EQ(reader->LineOfLastCue(), 2);
  cue = reader->Next();
  ASSERT_NE(cue, nullptr);
  EXPECT_TRUE(cue->is_last);
  EXPECT_EQ(cue->lines[0], "");
  EXPECT_EQ(reader->Next(), nullptr);

  WriteFileBytes(folder.File("bad.sub"), "{1}{2}a\r\nbad\r\n{3}{4}b");
  const InputFile bad(folder.File("bad.sub"));
  TextFileReader bad_lines(bad);
  const std::unique_ptr<CueReader> tested = microdvd.open(bad_lines, {.tests_shape = true, .shape_test = RefuseUnlessMicroDvd});
  ASSERT_NE(tested->Next(), nullptr);
  EXPECT_THROW(tested->Next(), NotMicroDvdRefusal);
}
