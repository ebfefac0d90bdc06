#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "formats/output_format.h"
#include "custom/custom_format.h"
#include "support/rivlet_process.h"
#include "support/temp_folder.h"
#include "support/writer_output.h"
#include "writers/conversion.h"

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

// Chunks down to one byte, blocks too small for one cue, one to four workers.
const ChunkSettings kChunkings[] = {
    {1, 1 << 16, 2}, {3, 64, 3}, {17, 300, 1}, {64, 1 << 12, 4}, {500, 100, 2},
};
const ChunkSettings kNoThreads{.workers = 0};

// The format's writer on input_bytes, the input shared out as chunking says.
std::string Converted(const OutputFormat& format, const std::string& input_bytes,
                      const ChunkSettings& chunking, InputShape shape) {
  TempFolder folder;
  WriteFileBytes(folder.File("input.sub"), input_bytes);
  const InputFile input(folder.File("input.sub"));
  Conversion conversion(input, folder.File("output"), format.extension, shape, chunking);
  format.write(conversion, {23.976});
  conversion.Finish();
  return ReadFileBytes(folder.File("output") + std::string(format.extension));
}

std::string ThroughTemplate(const std::string& input_bytes, const ChunkSettings& chunking) {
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
  Conversion conversion(input, folder.File("output"), ".txt", InputShape::kUntested, chunking);
  ConvertThroughTemplate(conversion, custom_template, filling, 23.976);
  conversion.Finish();
  return ReadFileBytes(folder.File("output.txt"));
}

}  // namespace

// A large input is shared out among threads chunk by chunk. Wherever the chunk
// bounds fall, and however often a block runs out of room, every writer writes
// the very bytes that it writes alone, its lines tested as they are converted
// (as batch mode does) or not.
TEST(ChunkedConversion, EveryWriterWritesWhatItWritesAlone) {
  for (const Input& input : Inputs()) {
    for (const OutputFormat& format : AllOutputFormats()) {
      if (format.needs_template) continue;  // the template is below
      const std::string alone = Converted(format, input.bytes, kNoThreads, InputShape::kTested);
      for (const ChunkSettings& chunking : kChunkings) {
        for (const InputShape shape : {InputShape::kTested, InputShape::kUntested}) {
          EXPECT_EQ(Converted(format, input.bytes, chunking, shape), alone)
              << format.label << ", " << input.name << ", chunks of " << chunking.chunk_bytes
              << ", blocks of " << chunking.result_bytes << ", " << chunking.workers
              << " workers, " << (shape == InputShape::kTested ? "tested" : "untested");
        }
      }
    }
    const std::string alone = ThroughTemplate(input.bytes, kNoThreads);
    for (const ChunkSettings& chunking : kChunkings) {
      EXPECT_EQ(ThroughTemplate(input.bytes, chunking), alone)
          << "custom, " << input.name << ", chunks of " << chunking.chunk_bytes;
    }
  }
}

// A Ctrl-Z ends the input wherever it stands: right after a line's text,
// after its line end, or after a line that CR alone ends. Every writer writes
// what it writes for the input cut there, the cue before it the last.
TEST(ChunkedConversion, ACtrlZEndsTheInputWhereverItStands) {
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
  for (const OutputFormat& format : AllOutputFormats()) {
    if (format.needs_template) continue;
    for (const auto& input : cases) {
      EXPECT_EQ(Converted(format, input.with_mark, kNoThreads, InputShape::kUntested),
                Converted(format, input.cut_there, kNoThreads, InputShape::kUntested))
          << format.label << ", " << input.cut_there.substr(cues.size());
    }
  }
}

// Where the rules skip blank lines, an input that ends in more blank bytes
// than a chunk holds still marks its last cue as the last, though that cue
// lies in an earlier chunk: SonicDVD and SubViewer 2 write no separator after it.
TEST(ChunkedConversion, BlankLinesPastTheLastChunkOfCuesLeaveTheLastCueLast) {
  std::string blank_tail;
  while (blank_tail.size() < 400) blank_tail += " \t\r\n\r\n";
  const std::string inputs[] = {
      MixedCues(6) + blank_tail,
      MixedCues(6) + blank_tail + " ",
      // The blank lines fall both inside the chunk of the last cue and after it.
      MixedCues(6) + "\r\n" + blank_tail + "{900}{950}last\r\n" + blank_tail,
  };
  for (const OutputFormat& format : AllOutputFormats()) {
    if (format.needs_template) continue;
    for (const std::string& input : inputs) {
      std::string alone;
      for (const ChunkSettings& chunking :
           {kNoThreads, ChunkSettings{16, 1 << 12, 2}, ChunkSettings{64, 100, 3}}) {
        TempFolder folder;
        WriteFileBytes(folder.File("input.sub"), input);
        const InputFile input_file(folder.File("input.sub"));
        Conversion conversion(input_file, folder.File("output"), format.extension,
                              InputShape::kTested, chunking, MicroDvdRules::Clean());
        format.write(conversion, {23.976});
        conversion.Finish();
        const std::string output =
            ReadFileBytes(folder.File("output") + std::string(format.extension));
        if (chunking.workers == 0) alone = output;
        EXPECT_EQ(output, alone) << format.label << ", chunks of " << chunking.chunk_bytes
                                 << ", input of " << input.size() << " bytes";
      }
    }
  }
}

// Tested as it is converted, an input with a line that is no cue line, but
// the last, is refused wherever that line lies and however the input is
// shared out, and no file is left of its output.
TEST(ChunkedConversion, ALineThatIsNoCueLineAnywhereRefusesTheInput) {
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
  const OutputFormat& subrip = OutputFormats()[7];
  ASSERT_EQ(subrip.name, "srt");
  for (const OutputFormat* format : {&subrip, &OutputFormats()[0]}) {
    for (const std::string& input : inputs) {
      for (const ChunkSettings& chunking : {kNoThreads, kChunkings[0], kChunkings[1],
                                            kChunkings[3], kChunkings[4]}) {
        TempFolder folder;
        WriteFileBytes(folder.File("input.sub"), input);
        const InputFile input_file(folder.File("input.sub"));
        EXPECT_THROW(
            {
              Conversion conversion(input_file, folder.File("output"), format->extension,
                                    InputShape::kUntested, chunking);
              format->write(conversion, {23.976});
              conversion.Finish();
            },
            NotMicroDvdRefusal)
            << format->name << ", chunks of " << chunking.chunk_bytes << " of " << input;
        EXPECT_EQ(FileNames(folder.Path()), std::set<std::string>{"input.sub"});
      }
    }
  }
}

// Where no thread can be had, the shape test, the chunked conversion and the
// output file do their work on the one thread there is, with the same bytes.
TEST(ChunkedConversion, WithoutThreadsALargeInputGivesTheSameBytes) {
  const uid_t user = UnprivilegedUser();
  if (!CanRunAsUser(user)) {
    GTEST_SKIP() << "the program cannot be started as user " << user
                 << " (no right to change ids, or a temporary folder that user cannot reach),"
                 << " so its process limit cannot be set";
  }
  TempFolder folder;
  std::string cues;
  while (cues.size() < (3 << 20)) cues += MixedCues(240);
  WriteFileBytes(folder.File("large.sub"), cues);
  // Anyone may write here, so the unprivileged run can make its output.
  std::filesystem::permissions(folder.Path(), std::filesystem::perms::all);
  // SubRip numbers its cues; SubStation Alpha writes more than one output buffer.
  for (const char* keys :
       {"large.sub\r23.976\rout\rPPPPPPPs", "large.sub\r23.976\rout\rPPPPPPPPs"}) {
    std::string outputs[2];
    for (const bool without_threads : {false, true}) {
      RivletProcess program(
          {.folder = folder.Path(), .user = user, .without_threads = without_threads});
      program.Send(keys);
      const ProgramRun run = program.Finish();
      ASSERT_EQ(run.exit_code, 0) << run.output << run.errors;
      const std::string name =
          run.output.find("out.Srt") != std::string::npos ? "out.Srt" : "out.Ssa";
      outputs[without_threads] = ReadFileBytes(folder.File(name));
    }
    EXPECT_GT(outputs[0].size(), 1u << 20);
    EXPECT_EQ(outputs[1], outputs[0]) << keys;
  }
}
