// A format added the way every format is: one module (probe, reader, writer,
// descriptor) and one line of a registry. Nothing else learns its name, yet
// it is found, detected, written and read through the paths all formats take.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "formats/convert.h"
#include "formats/formats.h"
#include "formats/microdvd/microdvd.h"
#include "formats/subrip/subrip.h"
#include "pipeline/cue_text.h"
#include "pipeline/held_cue.h"
#include "pipeline/record_text.h"
#include "support/temp_folder.h"
#include "timecode/clock.h"

namespace {

// The module: a cue a line, "00:00:01,000<TAB>00:00:02,500<TAB>One|Two".
struct TabLine {
  std::int64_t start;
  std::int64_t end;
  std::string_view text;
};

std::optional<TabLine> ParseTabLine(std::string_view line) {
  const std::optional<std::int64_t> start = record_text::TakeClockAndFraction(line, ',');
  if (!start || !record_text::Take(line, '\t')) return std::nullopt;
  const std::optional<std::int64_t> end = record_text::TakeClockAndFraction(line, ',');
  if (!end || !record_text::Take(line, '\t')) return std::nullopt;
  return TabLine{*start, *end, line};
}

int TabProbeScore(std::string_view start) {
  record_text::ProbeLines lines(start);
  const std::optional<std::string_view> first = lines.Next();
  return first && ParseTabLine(*first) ? 90 : 0;
}

bool FillTabRecord(std::string_view line, const ReaderSettings&, HeldCue& cue) {
  const std::optional<TabLine> parsed = ParseTabLine(line);
  if (!parsed) return false;
  cue.Begin(parsed->start, parsed->end);
  cue.AddLines(parsed->text, "|");
  return true;
}

std::unique_ptr<CueReader> OpenTabReader(TextFileReader& input, const ReaderSettings& settings) {
  return std::make_unique<OneLineRecordReader>(input, settings, FillTabRecord);
}

void WriteTab(Conversion& conversion, const WriterSettings& settings) {
  const StyledClock<ClockStyle::kSrt> clock(settings.frame_rate, settings.TimeRetiming());
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    out.Line(clock(cue.start), '\t', clock(cue.end), '\t', JoinedLines(cue, LineBreakMarkup::kBar));
  });
}

const Format kTabFormat = {
    .name = "tab",
    .common_name = "Tab-separated cues",
    .label = "Tab-separated cues (*.TAB)",
    .extension = ".tab",
    .write = WriteTab,
    .probe = TabProbeScore,
    .open = OpenTabReader,
};

// The registry, the new format's line among those of two built-in formats.
constexpr const Format* kRegistry[] = {&kMicroDvdFormat, &kSubRipFormat, &kTabFormat};

constexpr std::string_view kTabCues =
    "00:00:01,000\t00:00:02,000\tOne|Two\r\n00:00:03,000\t00:00:04,500\tThree\r\n";

class NewFormatTest : public testing::Test {
 protected:
  // Writes bytes to a file of the folder and opens it.
  InputFile Input(std::string_view bytes) {
    const std::string path = folder_.File("input" + std::to_string(++inputs_));
    WriteFileBytes(path, bytes);
    return InputFile(path);
  }
  std::string Converted(const Format& format, std::string_view input_bytes,
                        const Format& input_format, const WriterSettings& settings) {
    const ShortString written = ConvertTo(format, Input(input_bytes), ShortString(folder_.File("out")),
                                          settings, InputShape::kUntested, input_format);
    EXPECT_EQ(written.ToString(), folder_.File("out") + std::string(format.extension));
    return ReadFileBytes(written.ToString());
  }

  TempFolder folder_;
  int inputs_ = 0;
};

TEST_F(NewFormatTest, IsFoundByItsNameInAnyCase) {
  EXPECT_EQ(FindFormat("tab", kRegistry), &kTabFormat);
  EXPECT_EQ(FindFormat("TAB", kRegistry), &kTabFormat);
  EXPECT_EQ(FindFormat("srt", kRegistry), &kSubRipFormat);
  EXPECT_EQ(FindFormat("tabs", kRegistry), nullptr);
  // The program's own registry has no such line.
  EXPECT_EQ(FindFormat("tab"), nullptr);
}

TEST_F(NewFormatTest, IsDetectedFromItsContentBesideTheOthers) {
  EXPECT_EQ(DetectFormat(Input(kTabCues), kRegistry), &kTabFormat);
  EXPECT_EQ(DetectFormat(Input("1\r\n00:00:01,000 --> 00:00:02,000\r\nOne\r\n"), kRegistry),
            &kSubRipFormat);
  EXPECT_EQ(DetectFormat(Input("{25}{50}One\r\n"), kRegistry), &kMicroDvdFormat);
  EXPECT_EQ(DetectFormat(Input(kTabCues)), nullptr);
}

TEST_F(NewFormatTest, IsWrittenByTheConversionUnderItsExtension) {
  EXPECT_EQ(Converted(kTabFormat, "{25}{50}One|Two\r\n{75}{112}Three", kMicroDvdFormat, {25.0}),
            "00:00:01,000\t00:00:02,000\tOne|Two\r\n00:00:03,000\t00:00:04,480\tThree\r\n");
}

TEST_F(NewFormatTest, IsReadThroughItsReaderIntoAnyOtherFormat) {
  EXPECT_EQ(Converted(kSubRipFormat, kTabCues, kTabFormat, {}),
            "1\r\n00:00:01,000 --> 00:00:02,000\r\nOne\r\nTwo\r\n\r\n"
            "2\r\n00:00:03,000 --> 00:00:04,500\r\nThree\r\n\r\n");
  EXPECT_EQ(Converted(kTabFormat, kTabCues, kTabFormat, {}), kTabCues);
}

}  // namespace
