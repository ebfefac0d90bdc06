#include "formats/iauthor.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>

#include "pipeline/conversion.h"
#include "pipeline/cue_text.h"
#include "pipeline/format.h"
#include "pipeline/writer_settings.h"
#include "timecode/seconds.h"

namespace {

struct ScriptRegion {
  std::int64_t left;
  std::int64_t top;
  std::int64_t right;
  std::int64_t bottom;
};

constexpr std::int64_t kCentre = 320;
constexpr std::int64_t kCharacterWidth = 15;

// Centred on the screen, 15 units per character. An odd half character goes
// left of the centre for two lines and right of it for one. Not clamped: long
// texts give a negative left.
ScriptRegion RegionOf(std::span<const std::string_view> lines) {
  // The longest line sets the width; the 64-bit sums hold lines of any length.
  std::size_t longest = 0;
  for (const std::string_view line : lines) longest = std::max(longest, line.size());
  const auto length = static_cast<std::int64_t>(longest);
  if (lines.size() > 1) {
    const std::int64_t left = kCentre - (length - length / 2) * kCharacterWidth;
    return {left, 160, left + length * kCharacterWidth, 200};
  }
  const std::int64_t left = kCentre - length / 2 * kCharacterWidth;
  return {left, 170, left + length * kCharacterWidth, 190};
}

// One page block per cue: picture, palettes, display region, overlay on and off.
void WriteIAuthorScript(Conversion& conversion, const WriterSettings& settings) {
  const StyledSeconds seconds(settings.frame_rate, settings.TimeRetiming());
  conversion.ForEachNumberedCue([&](TextBuffer& out, const Cue& cue, std::int64_t page_number) {
    // Every line of a block is followed by an empty line.
    const auto block_line = [&out](const auto&... parts) {
      out.Line(parts...);
      out.Line();
    };
    const CycledSeconds start = seconds(cue.start);
    const CycledSeconds end = seconds(cue.end);
    // The picture is named after the text with its two lines run together.
    const ScriptRegion region = RegionOf(cue.lines);
    block_line("BMPFILE: ", JoinedLines(cue, LineBreakMarkup::kNone));
    block_line("STARTTIME: ", start);
    block_line("TIME: ", start, " SETCOLOR Primary 0, 16, 128, 128");
    block_line("TIME: ", start, " SETCOLOR Primary 1, 234, 128, 128");
    block_line("TIME: ", start, " SETCOLOR Primary 2, 16, 128, 128");
    block_line("TIME: ", start, " SETCOLOR Primary 3, 125, 128, 128");
    block_line("TIME: ", start, " SETCOLOR Highlight 0, 16, 128, 128");
    block_line("TIME: ", start, " SETCOLOR Highlight 1, 209, 146, 17");
    block_line("TIME: ", start, " SETCOLOR Highlight 2, 81, 239, 91");
    block_line("TIME: ", start, " SETCOLOR Highlight 3, 144, 35, 54");
    block_line("TIME: ", start, " region ", region.left, ", ", region.top, " to ", region.right,
               ", ", region.bottom);
    block_line("TIME: ", start, " SETBLEND Primary 0, 15, 15, 15");
    // "Hightlight" is the spelling the scripts have always carried; keep it.
    block_line("TIME: ", start, " SETBLEND Hightlight 0, 15, 15, 15");
    block_line("TIME: ", start, " FIELDINDEX 0, 1");
    block_line("TIME: ", start, " ENABLE_OGT");
    block_line("TIME: ", end, " DISABLE_OGT");
    block_line("***************** Page #", page_number, " Finished *******************");
  });
}

}  // namespace

const Format kIAuthorScriptFormat = {
    .name = "iauthor",
    .common_name = "IAuthor Script",
    .label = "IAuthor Script (*.TXT)",
    .extension = ".txt",
    .menu_number = 21,
    .write = WriteIAuthorScript,
};
