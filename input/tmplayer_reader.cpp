#include "input/tmplayer_reader.h"

#include <optional>
#include <string>

#include "input/held_cue.h"

using namespace held_cue_text;

namespace {

struct TimedLine {
  std::int64_t time;
  std::string_view text;
};

// "hh:mm:ss:text", "hh:mm:ss=text" or "hh:mm:ss,t=text".
std::optional<TimedLine> ParseTmPlayerLine(std::string_view line) {
  line = TrimmedBlanks(line);
  std::optional<std::int64_t> time = TakeClock(line);
  if (!time) return std::nullopt;
  if (TakeChar(line, ',') || TakeChar(line, '.')) {
    const std::optional<std::int64_t> fraction = TakeFraction(line);
    if (!fraction) return std::nullopt;
    *time += *fraction;
  }
  if (!TakeChar(line, ':') && !TakeChar(line, '=')) return std::nullopt;
  return TimedLine{*time, line};
}

// A line with text starts a cue, a time alone ends it.
class TmPlayerReader final : public HeldCueReader {
 public:
  TmPlayerReader(TextFileReader& input, const ReaderSettings& settings)
      : HeldCueReader(settings), input_(input) {}

 private:
  bool ReadRecord(HeldCue& cue) override {
    bool started = false;
    if (pending_start_) {
      cue.Begin(*pending_start_);
      cue.AppendLines(pending_text_, "|");
      pending_start_.reset();
      started = true;
    }
    while (!input_.AtEnd()) {
      const std::optional<TimedLine> line = ParseTmPlayerLine(input_.ReadLineView());
      if (!line) continue;
      if (line->text.empty()) {
        if (!started) continue;
        cue.SetEnd(line->time);
        return true;
      }
      if (started) {
        pending_start_ = line->time;
        pending_text_.assign(line->text);
        return true;
      }
      cue.Begin(line->time);
      cue.AppendLines(line->text, "|");
      started = true;
    }
    return started;
  }

  TextFileReader& input_;
  std::optional<std::int64_t> pending_start_;
  std::string pending_text_;
};

}  // namespace

int TmPlayerProbeScore(std::string_view start) {
  ProbeLines lines(start);
  const std::optional<std::string_view> first = lines.Next();
  if (!first) return 0;
  const std::optional<TimedLine> line = ParseTmPlayerLine(*first);
  return line && !line->text.empty() ? 70 : 0;
}

std::unique_ptr<CueReader> OpenTmPlayerReader(TextFileReader& input, const ReaderSettings& settings) {
  return std::make_unique<TmPlayerReader>(input, settings);
}
