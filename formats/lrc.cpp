#include "formats/lrc.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/ascii_case.h"
#include "pipeline/conversion.h"
#include "pipeline/cue_text.h"
#include "pipeline/format.h"
#include "pipeline/held_cue.h"
#include "pipeline/record_text.h"
#include "pipeline/writer_settings.h"
#include "platform/refusal.h"
#include "timecode/retiming.h"

using namespace record_text;

namespace {

// The ID tags kept from LRC into LRC: artist, title, album, the file's author.
constexpr std::string_view kKeptTags[] = {"ar", "ti", "al", "by"};

// A cue with no next time lasts this long at least, longer when its
// characters take longer to read at kCharactersPerSecond.
constexpr std::int64_t kShortestLastCueMilliseconds = 5000;
constexpr std::int64_t kCharactersPerSecond = 15;

// "[mm:ss]" with a fraction of one to three digits or none, in milliseconds;
// nullopt where text does not start with one.
std::optional<std::int64_t> TakeTimeTag(std::string_view& text) {
  std::string_view rest = text;
  if (!Take(rest, '[')) return std::nullopt;
  // Eight digits of minutes keep every time far within 64 bits.
  const std::optional<std::int64_t> minutes = TakeNumber(rest, 8);
  if (!minutes || !Take(rest, ':') || rest.size() < 2 || !IsDigit(rest[0]) || !IsDigit(rest[1])) {
    return std::nullopt;
  }
  const std::int64_t seconds = (rest[0] - '0') * 10 + (rest[1] - '0');
  rest.remove_prefix(2);
  if (seconds > 59) return std::nullopt;
  std::int64_t milliseconds = (*minutes * 60 + seconds) * 1000;
  if (Take(rest, '.')) {
    const std::size_t digits = std::min(rest.find_first_not_of("0123456789"), rest.size());
    if (digits == 0 || digits > 3) return std::nullopt;
    const std::optional<std::int64_t> fraction = TakeFraction(rest);
    milliseconds += *fraction;
  }
  if (!Take(rest, ']')) return std::nullopt;
  text = rest;
  return milliseconds;
}

bool StartsWithTimeTag(std::string_view text) {
  return text.size() > 1 && text[0] == '[' && IsDigit(text[1]);
}

// "[name:value]": the name and the value, trimmed; nullopt for other lines.
std::optional<std::pair<std::string_view, std::string_view>> ParseIdTag(std::string_view line) {
  if (line.size() < 3 || line.front() != '[' || line.back() != ']' || IsDigit(line[1])) {
    return std::nullopt;
  }
  const std::string_view inside = line.substr(1, line.size() - 2);
  const std::size_t colon = inside.find(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  return std::pair{TrimmedBlanks(inside.substr(0, colon)), TrimmedBlanks(inside.substr(colon + 1))};
}

// "+N", "-N" or "N" milliseconds.
std::optional<std::int64_t> ParseOffset(std::string_view value) {
  const bool negative = Take(value, '-');
  if (!negative) Take(value, '+');
  const std::optional<std::int64_t> count = TakeNumber(value, 9);
  if (!count || !value.empty()) return std::nullopt;
  return negative ? -*count : *count;
}

// The UTF-8 characters of the cue's text.
std::int64_t CharacterCount(const Cue& cue) {
  std::int64_t count = 0;
  for (const std::string_view line : cue.lines) {
    count += std::ranges::count_if(line, [](char c) { return (c & 0xC0) != 0x80; });
  }
  return count;
}

class LrcReader final : public CueReader {
 public:
  explicit LrcReader(TextFileReader& input) : input_(input) {}

  const Cue* Next() override {
    if (!started_) {
      started_ = true;
      has_ahead_ = ReadCue(*ahead_);
    }
    if (!has_ahead_) return nullptr;
    std::swap(ahead_, given_);
    const std::int64_t start = given_->cue.Start().MillisecondCount();
    std::optional<std::int64_t> end;
    has_ahead_ = false;
    if (const std::optional<TimeOfLine> next = NextTime(*ahead_)) {
      end = next->time;
      has_ahead_ = next->has_text || ReadCue(*ahead_);
    }
    Cue& cue = given_->cue.Finish(CueTime::Milliseconds(0), false);
    if (!end) {
      end = start + std::max(kShortestLastCueMilliseconds,
                             (CharacterCount(cue) * 1000 + kCharactersPerSecond - 1) /
                                 kCharactersPerSecond);
    }
    cue.end = CueTime::Milliseconds(*end);
    cue.lrc_tags = given_->tags;
    cue.is_last = !has_ahead_;
    return &cue;
  }

 private:
  // A cue of the input, and the ID tags that stood before it.
  struct HeldLyric {
    HeldCue cue;
    std::string tags;
  };
  struct TimeOfLine {
    std::int64_t time;
    bool has_text;
  };

  // Reads times up to one with text, into held; false at the end.
  bool ReadCue(HeldLyric& held) {
    while (const std::optional<TimeOfLine> time = NextTime(held)) {
      if (time->has_text) return true;
    }
    return false;
  }

  // The next time in file order, the cue of its text begun in held where it has one.
  std::optional<TimeOfLine> NextTime(HeldLyric& held) {
    while (next_time_ == times_.size()) {
      if (input_.AtEnd()) return std::nullopt;
      ReadLine();
    }
    const TimeOfLine time{times_[next_time_++], !text_.empty()};
    if (time.has_text) {
      held.cue.Begin(time.time);
      held.cue.AddLine(text_);
      held.tags = tags_.Take();
    }
    return time;
  }

  // Takes one line: its times, in the order written, and its text; or an ID tag.
  void ReadLine() {
    ++line_number_;
    std::string_view line = TrimmedBlanks(input_.ReadLineView());
    times_.clear();
    next_time_ = 0;
    if (!StartsWithTimeTag(line)) {
      TakeIdTag(line);
      return;
    }
    while (StartsWithTimeTag(line)) {
      const std::optional<std::int64_t> time = TakeTimeTag(line);
      if (!time) Refuse("a time that is not [mm:ss], [mm:ss.x], [mm:ss.xx] or [mm:ss.xxx]");
      times_.push_back(std::max<std::int64_t>(0, *time - offset_));
      SkipBlanks(line);
    }
    text_.assign(TrimmedBlanks(line));
  }

  void TakeIdTag(std::string_view line) {
    const std::optional<std::pair<std::string_view, std::string_view>> tag = ParseIdTag(line);
    if (!tag) return;
    const std::string_view name = tag->first;
    if (EqualsIgnoringCase(name, "offset")) {
      const std::optional<std::int64_t> offset = ParseOffset(tag->second);
      if (!offset) Refuse("an offset that is not +N, -N or N milliseconds");
      offset_ = *offset;
      return;
    }
    const bool kept = std::ranges::any_of(
        kKeptTags, [name](std::string_view kept_name) { return EqualsIgnoringCase(name, kept_name); });
    if (kept) tags_.Add(line);
  }

  [[noreturn]] void Refuse(std::string_view problem) const {
    throw Refusal::AtLine(input_.File().Name(), static_cast<std::uint64_t>(line_number_), problem);
  }

  TextFileReader& input_;
  std::int64_t line_number_ = 0;
  std::int64_t offset_ = 0;
  // The times of the line read last, in the order written, and the next to give.
  std::vector<std::int64_t> times_;
  std::size_t next_time_ = 0;
  std::string text_;
  // The tags kept since the last cue.
  LinesBeforeCue tags_;
  HeldLyric lyrics_[2];
  HeldLyric* ahead_ = &lyrics_[0];
  HeldLyric* given_ = &lyrics_[1];
  bool started_ = false;
  bool has_ahead_ = false;
};

}  // namespace

int LrcProbeScore(std::string_view start) {
  ProbeLines lines(start);
  // ID tags may come first; the first line of a time decides.
  for (int line_count = 0; line_count < 16; ++line_count) {
    const std::optional<std::string_view> line = lines.Next();
    if (!line) return 0;
    std::string_view text = TrimmedBlanks(*line);
    if (TakeTimeTag(text)) return 90;
    if (!ParseIdTag(TrimmedBlanks(*line))) return 0;
  }
  return 0;
}

// LRC has no markup: the settings change nothing.
std::unique_ptr<CueReader> OpenLrcReader(TextFileReader& input, const ReaderSettings&) {
  return std::make_unique<LrcReader>(input);
}

void TestLrcInput(const InputFile& input, const MicroDvdRules& rules) {
  ReadEveryCue(input, rules, OpenLrcReader);
}

namespace {

// "[mm:ss.xx]", the minutes as many digits as they need.
struct LrcTime {
  std::uint64_t hundredths;

  std::size_t MostBytes() const { return 32; }
  char* PutInto(char* out) const {
    *out++ = '[';
    out = PaddedNumber{hundredths / 6000, 2}.PutInto(out);
    *out++ = ':';
    out = PaddedNumber{hundredths / 100 % 60, 2}.PutInto(out);
    *out++ = '.';
    out = PaddedNumber{hundredths % 100, 2}.PutInto(out);
    *out++ = ']';
    return out;
  }
};

void WriteLrc(Conversion& conversion, const WriterSettings& settings) {
  const Retiming retiming = settings.TimeRetiming();
  const auto hundredths = [&](CueTime time) {
    return static_cast<std::uint64_t>(
        SaturatedCount(RetimedUnits(time, settings.frame_rate, 2, retiming)));
  };
  // The end of the cue before, written as a time of no text where no cue starts there.
  std::optional<std::uint64_t> open_end;
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    const std::uint64_t start = hundredths(cue.start);
    if (open_end && *open_end < start) out.Line(LrcTime{*open_end});
    WriteLinesOf(out, cue.lrc_tags);
    out.Line(LrcTime{start}, JoinedTexts{cue.lines, " "});
    open_end = hundredths(cue.end);
    if (cue.is_last) out.Line(LrcTime{*open_end});
  });
}

}  // namespace

const Format kLrcFormat = {
    .name = "lrc",
    .common_name = "LRC",
    .label = "LRC lyrics (*.lrc)",
    .extension = ".lrc",
    .write = WriteLrc,
    .probe = LrcProbeScore,
    .shape_test = TestLrcInput,
    .open = OpenLrcReader,
};
