#include "formats/dvd_subtitle.h"

#include <cstdint>
#include <optional>
#include <utility>

#include "pipeline/conversion.h"
#include "pipeline/cue_text.h"
#include "pipeline/format.h"
#include "pipeline/held_cue.h"
#include "pipeline/record_text.h"
#include "pipeline/writer_settings.h"
#include "platform/text_encoding.h"
#include "timecode/clock.h"

namespace {

using namespace record_text;

std::optional<std::int64_t> BlockTime(std::string_view line) {
  if (!Take(line, "{T")) return std::nullopt;
  SkipBlanks(line);
  return TakeClockAndFraction(line, ':');
}

class DvdSubtitleReader final : public HeldCueReader {
 public:
  DvdSubtitleReader(TextFileReader& input, const ReaderSettings& settings)
      : HeldCueReader(input, settings) {}

 private:
  // Reads one block from its time line on into cue, starting there, and
  // returns its time; nullopt at the end.
  std::optional<std::int64_t> ReadBlock(HeldCue& cue) {
    std::optional<std::int64_t> time = pending_block_time_;
    pending_block_time_.reset();
    while (!time && !Input().AtEnd()) time = BlockTime(Input().ReadLineView());
    if (!time) return std::nullopt;
    cue.Begin(*time);
    while (!Input().AtEnd()) {
      const std::string_view line = Input().ReadLineView();
      if (line == "}") break;
      // A block whose "}" is missing ends at the next block.
      if (const std::optional<std::int64_t> next = BlockTime(line)) {
        pending_block_time_ = next;
        break;
      }
      cue.AddLine(line);
    }
    return time;
  }

  bool ReadRecord(HeldCue& cue) override {
    std::optional<std::int64_t> start;
    if (held_start_) {
      start = held_start_;
      held_start_.reset();
      std::swap(cue, held_);
    } else {
      // Empty blocks before a text block clear nothing.
      do {
        start = ReadBlock(cue);
      } while (start && !cue.HasText());
      if (!start) return false;
    }
    const std::optional<std::int64_t> end = ReadBlock(held_);
    if (end && held_.HasText()) held_start_ = end;
    cue.SetEnd(end.value_or(*start));
    return true;
  }

  std::optional<std::int64_t> pending_block_time_;
  HeldCue held_;
  // The time of the text block in held_, which ended the cue before it.
  std::optional<std::int64_t> held_start_;
};

}  // namespace

int DvdSubtitleProbeScore(std::string_view start) {
  return FirstTextLine(start).starts_with("{HEAD") ? 100 : 0;
}

std::unique_ptr<CueReader> OpenDvdSubtitleReader(TextFileReader& input,
                                                 const ReaderSettings& settings) {
  return std::make_unique<DvdSubtitleReader>(input, settings);
}

namespace {

void WriteDvdSubtitle(Conversion& conversion, const WriterSettings& settings) {
  const StyledClock<ClockStyle::kColons> clock(settings.frame_rate, settings.TimeRetiming());
  TextFileWriter& file = conversion.Output();
  file.Line("{HEAD");
  file.Line("DISCID=");
  file.Line("DVDTITLE=");
  if (settings.character_set.empty()) {
    file.Line("CODEPAGE=1250");
  } else if (const CharacterSet character_set = CharacterSetOf(settings.character_set);
             character_set.code_page) {
    file.Line("CODEPAGE=", *character_set.code_page);
  } else {
    // An encoding with no Windows code page: its name says what it is.
    file.Line("CODEPAGE=", character_set.name);
  }
  file.Line("FORMAT=ASCII");
  file.Line("LANG=EN");
  file.Line("TITLE=1");
  file.Line("ORIGINAL=ORIGINAL");
  file.Line("AUTHOR=");
  file.Line("WEB=");
  file.Line("INFO=....");
  file.Line("LICENSE=....");
  file.Line("}");
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    out.Line("{T ", clock(cue.start));
    WriteDisplayLines(out, cue);
    out.Line("}");
    out.Line("{T ", clock(cue.end));
    out.Line();
    out.Line("}");
  });
}

}  // namespace

const Format kDvdSubtitleFormat = {
    .name = "dvdsubtitle",
    .common_name = "DVDSubtitle",
    .label = "DVDSubtitle (*.SUB)",
    .extension = ".Sub",
    .menu_number = 1,
    .write = WriteDvdSubtitle,
    .probe = DvdSubtitleProbeScore,
    .open = OpenDvdSubtitleReader,
};
