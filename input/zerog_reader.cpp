#include "input/zerog_reader.h"

#include <cstddef>
#include <cstdint>
#include <optional>

#include "input/styled_lines.h"
#include "input/substation_reader.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The next word of text, and text past it and the blanks after it.
std::string_view TakeWord(std::string_view& text) {
  std::size_t length = 0;
  while (length < text.size() && !IsBlank(text[length])) ++length;
  const std::string_view word = text.substr(0, length);
  text.remove_prefix(length);
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return word;
}

struct EventLine {
  std::int64_t start;
  std::int64_t end;
  std::string_view text;
};

std::optional<EventLine> ParseEventLine(std::string_view line) {
  if (TakeWord(line) != "E") return std::nullopt;
  const std::string_view layer = TakeWord(line);
  if (layer.empty() || layer.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  const std::optional<std::int64_t> start = ParseSubStationTime(TakeWord(line));
  const std::optional<std::int64_t> end = ParseSubStationTime(TakeWord(line));
  if (!start || !end) return std::nullopt;
  // The style and the speaker.
  TakeWord(line);
  TakeWord(line);
  return EventLine{*start, *end, line};
}

class ZeRogReader final : public CueReader {
 public:
  explicit ZeRogReader(TextFileReader& input) : input_(input) { has_ahead_ = ReadEvent(ahead_); }

  const Cue* Next() override {
    if (!has_ahead_) return nullptr;
    const int given = ahead_;
    ahead_ ^= 1;
    has_ahead_ = ReadEvent(ahead_);
    cues_[given].is_last = !has_ahead_;
    return &cues_[given];
  }

 private:
  bool ReadEvent(int slot) {
    while (!input_.AtEnd()) {
      const std::optional<EventLine> event = ParseEventLine(input_.ReadLineView());
      if (!event) continue;
      StyledLines& lines = lines_[slot];
      lines.Clear();
      std::string_view text = event->text;
      for (std::size_t stop; (stop = text.find("\\n")) != std::string_view::npos;) {
        lines.Append(text.substr(0, stop));
        lines.BreakLine();
        text.remove_prefix(stop + 2);
      }
      lines.Append(text);
      cues_[slot] = Cue{};
      cues_[slot].start = CueTime::Milliseconds(event->start);
      cues_[slot].end = CueTime::Milliseconds(event->end);
      lines.GiveTo(cues_[slot], false);
      return true;
    }
    return false;
  }

  TextFileReader& input_;
  StyledLines lines_[2];
  Cue cues_[2];
  int ahead_ = 0;
  bool has_ahead_ = false;
};

}  // namespace

int ZeRogProbeScore(std::string_view start) {
  if (start.starts_with("\xEF\xBB\xBF")) start.remove_prefix(3);
  const std::size_t first_text = start.find_first_not_of(" \t\r\n");
  if (first_text == std::string_view::npos) return 0;
  start.remove_prefix(first_text);
  if (start.starts_with("% Zero G")) return 100;
  return ParseEventLine(start.substr(0, start.find_first_of("\r\n"))) ? 80 : 0;
}

std::unique_ptr<CueReader> OpenZeRogReader(TextFileReader& input, const ReaderSettings&) {
  return std::make_unique<ZeRogReader>(input);
}
