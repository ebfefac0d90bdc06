#include "input/mpl2_reader.h"

#include <optional>

#include "input/held_cue.h"

using namespace held_cue_text;

namespace {

struct Mpl2Line {
  std::int64_t start;
  std::optional<std::int64_t> end;
  std::string_view text;
};

std::optional<Mpl2Line> ParseMpl2Line(std::string_view line) {
  line = TrimmedBlanks(line);
  if (!TakeChar(line, '[')) return std::nullopt;
  const std::optional<std::int64_t> start = TakeNumber(line, 12);
  if (!start || !TakeChar(line, ']') || !TakeChar(line, '[')) return std::nullopt;
  const std::optional<std::int64_t> end = TakeNumber(line, 12);
  if (!TakeChar(line, ']')) return std::nullopt;
  Mpl2Line parsed{*start * 100, std::nullopt, line};
  if (end) parsed.end = *end * 100;
  return parsed;
}

class Mpl2Reader final : public HeldCueReader {
 public:
  Mpl2Reader(TextFileReader& input, const ReaderSettings& settings)
      : HeldCueReader(settings), input_(input) {}

 private:
  bool ReadRecord(HeldCue& cue) override {
    while (!input_.AtEnd()) {
      const std::optional<Mpl2Line> line = ParseMpl2Line(input_.ReadLineView());
      if (!line) continue;
      cue.Begin(line->start, line->end);
      std::string_view text = line->text;
      while (true) {
        const std::size_t bar = text.find('|');
        std::string_view display = text.substr(0, bar);
        // "/" is italics, a style code like MicroDVD's.
        if (display.starts_with('/') && Settings().style_codes != StyleCodes::kKeep) {
          display.remove_prefix(1);
          cue.Append(display);
          cue.AddSpan(StyleSpan::Kind::kItalic, 0);
        } else {
          cue.Append(display);
        }
        if (bar == std::string_view::npos) break;
        cue.BreakLine();
        text.remove_prefix(bar + 1);
      }
      return true;
    }
    return false;
  }

  TextFileReader& input_;
};

}  // namespace

int Mpl2ProbeScore(std::string_view start) {
  ProbeLines lines(start);
  const std::optional<std::string_view> first = lines.Next();
  return first && ParseMpl2Line(*first) ? 90 : 0;
}

std::unique_ptr<CueReader> OpenMpl2Reader(TextFileReader& input, const ReaderSettings& settings) {
  return std::make_unique<Mpl2Reader>(input, settings);
}
