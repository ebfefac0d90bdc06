#include "formats/sbv.h"

#include <charconv>
#include <optional>
#include <string>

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

struct SbvTiming {
  std::int64_t start;
  std::int64_t end;
};

// "h:mm:ss.mss": the milliseconds always of three digits, which tells SBV
// from SubViewer 2's hundredths.
std::optional<std::int64_t> TakeTime(std::string_view& text) {
  std::optional<std::int64_t> time = TakeClock(text);
  if (!time || !Take(text, '.') || text.size() < 3) return std::nullopt;
  std::string_view digits = text.substr(0, 3);
  const std::optional<std::int64_t> milliseconds = TakeNumber(digits, 3);
  if (!milliseconds || !digits.empty()) return std::nullopt;
  text.remove_prefix(3);
  return *time + *milliseconds;
}

std::optional<SbvTiming> ParseTimingLine(std::string_view line) {
  line = TrimmedBlanks(line);
  const std::optional<std::int64_t> start = TakeTime(line);
  if (!start || !Take(line, ',')) return std::nullopt;
  const std::optional<std::int64_t> end = TakeTime(line);
  if (!end || !line.empty()) return std::nullopt;
  return SbvTiming{*start, *end};
}

class SbvReader final : public HeldCueReader {
 public:
  SbvReader(TextFileReader& input, const ReaderSettings& settings)
      : HeldCueReader(input, settings) {}

 private:
  bool ReadRecord(HeldCue& cue) override {
    std::optional<SbvTiming> timing = pending_timing_;
    pending_timing_.reset();
    while (!timing) {
      if (Input().AtEnd()) return false;
      const std::string_view line = NextLine();
      if (IsBlankLine(line)) continue;
      timing = ParseTimingLine(line);
      if (!timing) {
        throw Refusal::AtLine(Input().File().Name(), static_cast<std::uint64_t>(line_number_),
                              "not an SBV timing line (h:mm:ss.mss,h:mm:ss.mss)");
      }
    }
    cue.Begin(timing->start, timing->end);
    while (!Input().AtEnd()) {
      const std::string_view line = NextLine();
      if (IsBlankLine(line)) break;
      // A record that follows with no blank line before it.
      if ((pending_timing_ = ParseTimingLine(line))) break;
      cue.AddLine(line);
    }
    return true;
  }

  std::string_view NextLine() {
    ++line_number_;
    return Input().ReadLineView();
  }

  std::int64_t line_number_ = 0;
  std::optional<SbvTiming> pending_timing_;
};

}  // namespace

int SbvProbeScore(std::string_view start) {
  ProbeLines lines(start);
  const std::optional<std::string_view> first = lines.Next();
  // Above SubViewer 2's score for a timing line without its header.
  return first && ParseTimingLine(*first) ? 95 : 0;
}

std::unique_ptr<CueReader> OpenSbvReader(TextFileReader& input, const ReaderSettings& settings) {
  return std::make_unique<SbvReader>(input, settings);
}

void TestSbvInput(const InputFile& input, const MicroDvdRules& rules) {
  ReadEveryCue(input, rules, OpenSbvReader);
}

namespace {

// "h:mm:ss.mss", the hours as many digits as they need.
struct SbvClock {
  std::uint64_t milliseconds;

  std::size_t MostBytes() const { return 32; }
  char* PutInto(char* out) const {
    const std::uint64_t seconds = milliseconds / 1000;
    out = std::to_chars(out, out + 20, seconds / 3600).ptr;
    *out++ = ':';
    out = PaddedNumber{seconds / 60 % 60, 2}.PutInto(out);
    *out++ = ':';
    out = PaddedNumber{seconds % 60, 2}.PutInto(out);
    *out++ = '.';
    return PaddedNumber{milliseconds % 1000, 3}.PutInto(out);
  }
};

void WriteSbv(Conversion& conversion, const WriterSettings& settings) {
  const StyledMilliseconds milliseconds(settings.frame_rate, settings.TimeRetiming());
  const auto count = [&milliseconds](CueTime time) {
    return static_cast<std::uint64_t>(milliseconds(time));
  };
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    out.Line(SbvClock{count(cue.start)}, ',', SbvClock{count(cue.end)});
    WriteDisplayLines(out, cue);
    // Records are separated, not terminated.
    if (!cue.is_last) out.Line();
  });
}

}  // namespace

const Format kSbvFormat = {
    .name = "sbv",
    .common_name = "SBV",
    .label = "YouTube SBV (*.sbv)",
    .extension = ".sbv",
    .write = WriteSbv,
    .probe = SbvProbeScore,
    .shape_test = TestSbvInput,
    .open = OpenSbvReader,
};
