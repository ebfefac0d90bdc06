#include "formats/spruce.h"

#include <optional>
#include <string>

#include "common/cue.h"
#include "pipeline/conversion.h"
#include "pipeline/cue_text.h"
#include "pipeline/format.h"
#include "pipeline/held_cue.h"
#include "pipeline/record_text.h"
#include "pipeline/writer_settings.h"
#include "platform/refusal.h"
#include "timecode/milliseconds.h"

using namespace record_text;

namespace {

// A time as written: whole seconds and a frame of the second.
struct SpruceTime {
  std::int64_t seconds;
  std::int64_t frame;
};

struct SpruceLine {
  SpruceTime start;
  SpruceTime end;
  std::string_view text;
};

// "hh:mm:ss:ff", the hours of one or more digits, the frame of one to three.
std::optional<SpruceTime> TakeTime(std::string_view& text) {
  std::optional<std::int64_t> clock = TakeClock(text);
  if (!clock || !Take(text, ':')) return std::nullopt;
  const std::optional<std::int64_t> frame = TakeNumber(text, 3);
  if (!frame || (!text.empty() && IsDigit(text.front()))) return std::nullopt;
  return SpruceTime{*clock / 1000, *frame};
}

bool TakeComma(std::string_view& text) {
  SkipBlanks(text);
  if (!Take(text, ',')) return false;
  SkipBlanks(text);
  return true;
}

std::optional<SpruceLine> ParseSpruceLine(std::string_view line) {
  line = TrimmedBlanks(line);
  const std::optional<SpruceTime> start = TakeTime(line);
  if (!start || !TakeComma(line)) return std::nullopt;
  const std::optional<SpruceTime> end = TakeTime(line);
  if (!end || !TakeComma(line)) return std::nullopt;
  return SpruceLine{*start, *end, line};
}

bool IsSetting(std::string_view line) { return line.starts_with('$'); }
bool IsComment(std::string_view line) { return line.starts_with("//"); }

// The frames a second holds at the rate: 24 at 23.976.
std::int64_t FramesPerSecond(double frame_rate) {
  return WholeNotBelow(frame_rate);
}

class SpruceReader final : public CueReader {
 public:
  SpruceReader(TextFileReader& input, const ReaderSettings& settings)
      : input_(input),
        frame_rate_(settings.frame_rate),
        frames_per_second_(FramesPerSecond(settings.frame_rate)) {
    if (!(frame_rate_ > 0)) {
      throw Refusal(input.File().Name() +
                    ": Spruce STL times count frames: give their frame rate (-r RATE)");
    }
  }

  const Cue* Next() override {
    if (!started_) {
      started_ = true;
      has_ahead_ = ReadRecord(*ahead_);
    }
    if (!has_ahead_) return nullptr;
    std::swap(ahead_, given_);
    has_ahead_ = ReadRecord(*ahead_);
    Cue& cue = given_->cue.Finish(CueTime::Milliseconds(0), false);
    cue.spruce_settings = given_->settings;
    cue.is_last = !has_ahead_;
    return &cue;
  }

 private:
  // A cue of the input, and the settings that stood before it.
  struct HeldSubtitle {
    HeldCue cue;
    std::string settings;
  };

  // Reads the next subtitle line into held; false at the end.
  bool ReadRecord(HeldSubtitle& held) {
    while (!input_.AtEnd()) {
      ++line_number_;
      const std::string_view line = TrimmedBlanks(input_.ReadLineView());
      if (line.empty() || IsComment(line)) continue;
      if (IsSetting(line)) {
        settings_.Add(line);
        continue;
      }
      const std::optional<SpruceLine> parsed = ParseSpruceLine(line);
      if (!parsed) Refuse("not a Spruce STL subtitle line (hh:mm:ss:ff , hh:mm:ss:ff , text)");
      held.cue.Begin(Milliseconds(parsed->start), Milliseconds(parsed->end));
      held.cue.AppendLines(parsed->text, "|");
      held.settings = settings_.Take();
      return true;
    }
    return false;
  }

  std::int64_t Milliseconds(SpruceTime time) const {
    if (time.frame >= frames_per_second_) {
      Refuse("frame " + std::to_string(time.frame) + ", past the " +
             std::to_string(frames_per_second_) + " frames of a second (-r)");
    }
    return time.seconds * 1000 + NearestWhole(static_cast<double>(time.frame) * 1000 / frame_rate_);
  }

  [[noreturn]] void Refuse(const std::string& problem) const {
    throw Refusal::AtLine(input_.File().Name(), static_cast<std::uint64_t>(line_number_), problem);
  }

  TextFileReader& input_;
  double frame_rate_;
  std::int64_t frames_per_second_;
  std::int64_t line_number_ = 0;
  // The settings kept since the last cue.
  LinesBeforeCue settings_;
  HeldSubtitle subtitles_[2];
  HeldSubtitle* ahead_ = &subtitles_[0];
  HeldSubtitle* given_ = &subtitles_[1];
  bool started_ = false;
  bool has_ahead_ = false;
};

}  // namespace

int SpruceProbeScore(std::string_view start) {
  ProbeLines lines(start);
  // Settings and comments may come first; the first subtitle line decides.
  for (int line_count = 0; line_count < 64; ++line_count) {
    const std::optional<std::string_view> line = lines.Next();
    if (!line) return 0;
    const std::string_view text = TrimmedBlanks(*line);
    if (IsSetting(text) || IsComment(text)) continue;
    // Above TMPlayer, whose "hh:mm:ss:" it starts with.
    return ParseSpruceLine(text) ? 95 : 0;
  }
  return 0;
}

std::unique_ptr<CueReader> OpenSpruceReader(TextFileReader& input, const ReaderSettings& settings) {
  return std::make_unique<SpruceReader>(input, settings);
}

void TestSpruceInput(const InputFile& input, const MicroDvdRules& rules) {
  // The test is not given the rate: every frame of three digits passes, and
  // the frames are held to the rate as the input is converted.
  ReadEveryCue(input, rules, OpenSpruceReader, {.frame_rate = 1000});
}

namespace {

// "hh:mm:ss:ff": the nearest frame at the rate, a second up where it rounds
// to the next one.
struct SpruceClock {
  std::uint64_t milliseconds;
  double frame_rate;

  std::size_t MostBytes() const { return 48; }
  char* PutInto(char* out) const {
    std::uint64_t seconds = milliseconds / 1000;
    auto frame = static_cast<std::uint64_t>(
        NearestWhole(static_cast<double>(milliseconds % 1000) * frame_rate / 1000));
    if (static_cast<std::int64_t>(frame) >= FramesPerSecond(frame_rate)) {
      ++seconds;
      frame = 0;
    }
    out = PaddedNumber{seconds / 3600, 2}.PutInto(out);
    *out++ = ':';
    out = PaddedNumber{seconds / 60 % 60, 2}.PutInto(out);
    *out++ = ':';
    out = PaddedNumber{seconds % 60, 2}.PutInto(out);
    *out++ = ':';
    return PaddedNumber{frame, 2}.PutInto(out);
  }
};

void WriteSpruce(Conversion& conversion, const WriterSettings& settings) {
  if (!(settings.frame_rate > 0)) {
    throw Refusal("Spruce STL writes frames of a second: give their frame rate (-r RATE)");
  }
  const StyledMilliseconds milliseconds(settings.frame_rate, settings.TimeRetiming());
  const auto clock = [&](CueTime time) {
    return SpruceClock{static_cast<std::uint64_t>(milliseconds(time)), settings.frame_rate};
  };
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    WriteLinesOf(out, cue.spruce_settings);
    out.Line(clock(cue.start), " , ", clock(cue.end), " , ", JoinedLines(cue, LineBreakMarkup::kBar));
  });
}

}  // namespace

const Format kSpruceFormat = {
    .name = "spruce",
    .common_name = "Spruce STL",
    .label = "Spruce STL (*.stl)",
    .extension = ".stl",
    .write = WriteSpruce,
    .probe = SpruceProbeScore,
    .shape_test = TestSpruceInput,
    .open = OpenSpruceReader,
};
