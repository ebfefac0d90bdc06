// The input reader and the cue functions on any file contents: the reader yields
// exactly the lines that the line rules give (none over 255 characters), the
// file test examines every line but the last, and the cue functions take every
// line apart as their rules say without ever failing.

#include <charconv>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "formats/microdvd/microdvd_lines.h"
#include "pipeline/cue_text.h"
#include "platform/text_buffer.h"
#include "platform/text_file_reader.h"
#include "support/fuzz_check.h"
#include "support/reference_input.h"
#include "support/scratch_folder.h"

namespace {

// Reads the file the way every writer does: read, then test for the end before using the line.
std::vector<std::string> ReadAsWritersDo(const std::string& path) {
  TextFileReader reader(path);
  std::vector<std::string> lines;
  ShortString line;
  reader.ReadLine(line);
  while (!reader.AtEnd()) {
    lines.push_back(line.ToString());
    reader.ReadLine(line);
  }
  lines.push_back(line.ToString());
  Require(reader.AtEnd(), "the end stays the end");
  return lines;
}

// The cue's lines joined by the markup, as a writer puts them out.
std::string Joined(const Cue& cue, LineBreakMarkup markup) {
  TextBlock block(1 << 12);
  block.Write(JoinedLines(cue, markup));
  return std::string(block.Text());
}

void CheckCueFunctions(std::string_view line) {
  Require(IsCueLine(line) == ReferenceIsCueLine(line), "IsCueLine follows the shape rules",
          [&] { return Escaped(line); });

  const MicroDvdCue parsed = ParseCue(line);
  const Cue& cue = parsed.cue;
  const std::string_view start_frame_text = cue.start_frame_text;
  const std::string_view end_frame_text = cue.end_frame_text;
  const std::string cue_text = Joined(cue, LineBreakMarkup::kBar);
  const ReferenceCue expected = ReferenceSplitCue(line);
  Require(start_frame_text == expected.start_frame_text &&
              end_frame_text == expected.end_frame_text && cue_text == expected.text,
          "ParseCue takes the line apart", [&] { return Escaped(line); });
  Require(parsed.is_cue_line == ReferenceIsCueLine(line), "ParseCue tells a cue line",
          [&] { return Escaped(line); });
  if (IsCueLine(line) && line.find('}', line.find('}') + 1) != std::string_view::npos) {
    Require(
        "{" + expected.start_frame_text + "}{" + expected.end_frame_text + "}" + expected.text ==
            line,
        "a cue line is its fields put back together", [&] { return Escaped(line); });
  }

  for (const std::string_view frame_text : {start_frame_text, end_frame_text, line}) {
    Require(ParseFrameNumber(frame_text) == ReferenceFrameNumber(frame_text),
            "ParseFrameNumber reads whole numbers or gives 0", [&] { return Escaped(frame_text); });
  }
  Require(cue.start.IsFrame() && cue.end.IsFrame() &&
              cue.start.FrameNumber() == ParseFrameNumber(start_frame_text) &&
              cue.end.FrameNumber() == ParseFrameNumber(end_frame_text),
          "ParseCue's frames are ParseFrameNumber of its fields", [&] { return Escaped(line); });

  // Two lines where the text has a bar, else one.
  const ReferenceTextLines expected_lines = ReferenceSplitTextLines(cue_text);
  const bool has_bar = cue_text.find('|') != std::string::npos;
  Require(cue.lines.size() == (has_bar ? 2u : 1u) && cue.lines[0] == expected_lines.first_line &&
              (!has_bar || cue.lines[1] == expected_lines.second_line),
          "ParseCue splits the text at the first bar", [&] { return Escaped(cue_text); });

  const std::pair<LineBreakMarkup, std::string_view> markups[] = {
      {LineBreakMarkup::kSub, "sub"},
      {LineBreakMarkup::kSsa, "ssa"},
      {LineBreakMarkup::kZeg, "zeg"},
      {LineBreakMarkup::kHtml, "smi"}};
  for (const auto& [markup, tag] : markups) {
    Require(Joined(cue, markup) == ReferenceMarkLineBreak(cue_text, tag),
            "JoinedLines marks the first bar",
            [&] { return Escaped(cue_text); });
  }
}

// Any 32-bit value written as a frame field, in each accepted spelling, reads back as itself.
void CheckFrameNumberRoundTrip(std::string_view bytes) {
  if (bytes.size() < 4) return;
  const std::int32_t value = static_cast<std::int32_t>(
      static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[0])) |
      static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[1])) << 8 |
      static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[2])) << 16 |
      static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[3])) << 24);
  const std::int64_t magnitude = value < 0 ? -std::int64_t{value} : std::int64_t{value};
  const char* const sign = value < 0 ? "-" : (bytes.size() > 4 && (bytes[4] & 1) != 0 ? "+" : "");
  const std::string spaces(bytes.size() > 4 ? static_cast<unsigned char>(bytes[4]) >> 5 : 0, ' ');
  char digits[24];
  for (const int base : {10, 16}) {
    const char* const end = std::to_chars(digits, digits + sizeof digits, magnitude, base).ptr;
    const std::string text = spaces + sign + (base == 16 ? "$" : "") +
                             std::string(digits, static_cast<std::size_t>(end - digits));
    Require(ParseFrameNumber(text) == value, "a written frame number reads back",
            [&] { return text; });
  }
}

// Reads the file as the writers do and holds the lines against the rules.
void CheckLinesRead(const std::string& path, std::string_view bytes) {
  WriteScratchFile(path, bytes);
  const std::vector<std::string> lines = ReadAsWritersDo(path);
  const std::vector<std::string> expected = ReferenceLines(bytes);
  Require(lines.size() == expected.size(), "the reader yields as many lines as the rules give",
          [&] {
            return std::to_string(lines.size()) + " read, " + std::to_string(expected.size()) +
                   " expected";
          });
  for (std::size_t index = 0; index < lines.size(); ++index) {
    Require(lines[index].size() <= ShortString::kCapacity, "no line is over 255 characters");
    Require(lines[index] == expected[index], "each line holds what the rules give",
            [&] { return "line " + std::to_string(index + 1) + ": " + Escaped(lines[index]); });
  }
}

// A multiple of the size of the reader's read blocks (64 KiB), so a block boundary.
constexpr std::size_t kBlockBoundary = 256 * 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  static const std::string path = ScratchFile("input.sub");
  CheckLinesRead(path, bytes);

  // The same bytes behind a long first line, so that a block boundary falls
  // somewhere in their first few bytes (a CR LF, a Ctrl-Z, a line end split).
  const std::size_t shift = size > 0 ? data[0] % 8 : 0;
  static std::string behind_long_line;  // kept, so its storage is reused from run to run
  behind_long_line.assign(kBlockBoundary - 4 + shift, 'x').append(bytes);
  CheckLinesRead(path, behind_long_line);

  WriteScratchFile(path, bytes);
  const std::vector<std::string> lines = ReferenceLines(bytes);
  bool all_but_last_are_cue_lines = true;
  for (std::size_t index = 0; index + 1 < lines.size(); ++index) {
    all_but_last_are_cue_lines = all_but_last_are_cue_lines && ReferenceIsCueLine(lines[index]);
  }
  Require(IsMicroDvdFile(InputFile(path)) == all_but_last_are_cue_lines,
          "IsMicroDvdFile examines every line but the last");

  for (const std::string& line : lines) CheckCueFunctions(line);
  // Also the raw bytes as one line, so lines of every length reach the cue functions.
  CheckCueFunctions(ShortString(bytes));
  CheckFrameNumberRoundTrip(bytes);
  return 0;
}
