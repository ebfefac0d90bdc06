#include "input/held_cue.h"

#include <algorithm>

void HeldCue::Begin(std::int64_t start, std::optional<std::int64_t> end) {
  start_ = start;
  end_ = end;
  text_.clear();
  line_start_ = 0;
  full_ = false;
  bounds_.clear();
  spans_.clear();
}

void HeldCue::BreakLine() {
  // A break after the last line kept starts the text that is skipped.
  if (full_ || bounds_.size() + 1 == kMostLines) {
    full_ = true;
    return;
  }
  bounds_.emplace_back(line_start_, text_.size() - line_start_);
  line_start_ = text_.size();
}

void HeldCue::AddSpan(StyleSpan::Kind kind, std::uint32_t begin, std::uint32_t value) {
  const std::uint32_t end = LinePosition();
  if (!full_ && begin < end) spans_.emplace_back(bounds_.size(), StyleSpan{kind, begin, end, value, {}});
}

void HeldCue::AppendLines(std::string_view text, std::string_view line_break) {
  for (std::size_t at; (at = text.find(line_break)) != std::string_view::npos;) {
    Append(text.substr(0, at));
    BreakLine();
    text.remove_prefix(at + line_break.size());
  }
  Append(text);
}

Cue& HeldCue::Finish(std::int64_t end_if_unknown, bool with_styles) {
  cue_ = Cue{};
  cue_.start = CueTime::Milliseconds(start_);
  cue_.end = CueTime::Milliseconds(end_.value_or(end_if_unknown));
  lines_.clear();
  for (const auto& [offset, length] : bounds_) lines_.push_back(std::string_view(text_).substr(offset, length));
  lines_.push_back(std::string_view(text_).substr(line_start_));
  cue_.lines = lines_;
  ordered_spans_.clear();
  line_spans_.clear();
  if (with_styles && !spans_.empty()) {
    std::stable_sort(spans_.begin(), spans_.end(), [](const auto& a, const auto& b) {
      return a.first != b.first ? a.first < b.first : a.second.begin < b.second.begin;
    });
    for (const auto& [line, span] : spans_) ordered_spans_.push_back(span);
    std::size_t taken = 0;
    for (std::size_t line = 0; line < lines_.size(); ++line) {
      std::size_t count = 0;
      while (taken + count < spans_.size() && spans_[taken + count].first == line) ++count;
      line_spans_.emplace_back(ordered_spans_.data() + taken, count);
      taken += count;
    }
    cue_.styles = line_spans_;
  }
  return cue_;
}

const Cue* HeldCueReader::Next() {
  if (!started_) {
    started_ = true;
    has_ahead_ = ReadRecord(cues_[ahead_]);
  }
  if (!has_ahead_) return nullptr;
  HeldCue& given = cues_[ahead_];
  ahead_ ^= 1;
  has_ahead_ = ReadRecord(cues_[ahead_]);
  const std::int64_t end_if_unknown =
      has_ahead_ ? cues_[ahead_].Start() : given.Start() + kLastCueWithoutEndMilliseconds;
  Cue& cue = given.Finish(end_if_unknown, settings_.style_codes == StyleCodes::kTranslate);
  cue.is_last = !has_ahead_;
  return &cue;
}

namespace held_cue_text {

namespace {

// Takes exactly count digits from the front of text.
std::optional<std::int64_t> TakeDigits(std::string_view& text, std::size_t count) {
  if (text.size() < count) return std::nullopt;
  std::int64_t value = 0;
  for (std::size_t at = 0; at < count; ++at) {
    if (!IsDigit(text[at])) return std::nullopt;
    value = value * 10 + (text[at] - '0');
  }
  text.remove_prefix(count);
  return value;
}

}  // namespace


std::optional<std::int64_t> TakeNumber(std::string_view& text, std::size_t most) {
  std::size_t length = 0;
  std::int64_t value = 0;
  while (length < text.size() && length < most && IsDigit(text[length])) {
    value = value * 10 + (text[length] - '0');
    ++length;
  }
  if (length == 0) return std::nullopt;
  text.remove_prefix(length);
  return value;
}

bool TakeChar(std::string_view& text, char c) {
  if (text.empty() || text.front() != c) return false;
  text.remove_prefix(1);
  return true;
}

std::optional<std::int64_t> TakeClock(std::string_view& text, char separator) {
  std::string_view rest = text;
  // Nine digits of hours keep every time within 64 bits.
  const std::optional<std::int64_t> hours = TakeNumber(rest, 9);
  if (!hours || !TakeChar(rest, separator)) return std::nullopt;
  const std::optional<std::int64_t> minutes = TakeDigits(rest, 2);
  if (!minutes || !TakeChar(rest, separator)) return std::nullopt;
  const std::optional<std::int64_t> seconds = TakeDigits(rest, 2);
  if (!seconds || *minutes > 59 || *seconds > 59) return std::nullopt;
  text = rest;
  return ((*hours * 60 + *minutes) * 60 + *seconds) * 1000;
}

std::optional<std::int64_t> TakeFraction(std::string_view& text) {
  std::int64_t milliseconds = 0;
  std::int64_t scale = 100;
  std::size_t digits = 0;
  while (digits < text.size() && IsDigit(text[digits])) {
    milliseconds += (text[digits] - '0') * scale;
    scale /= 10;
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  text.remove_prefix(digits);
  return milliseconds;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(),
                    [](char a, char b) { return Lower(a) == Lower(b); });
}

std::size_t FindIgnoringCase(std::string_view text, std::string_view part) {
  for (std::size_t at = 0; at + part.size() <= text.size(); ++at) {
    if (StartsWithIgnoringCase(text.substr(at), part)) return at;
  }
  return std::string_view::npos;
}

std::string_view TrimmedBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") + 1 - first);
}

ProbeLines::ProbeLines(std::string_view start) : rest_(start) {
  if (rest_.starts_with("\xEF\xBB\xBF")) rest_.remove_prefix(3);
}

std::optional<std::string_view> ProbeLines::Next() {
  while (!rest_.empty()) {
    const std::size_t stop = rest_.find_first_of("\r\n");
    const std::string_view line = rest_.substr(0, stop);
    rest_.remove_prefix(stop == std::string_view::npos ? rest_.size() : stop + 1);
    if (!TrimmedBlanks(line).empty()) return line;
  }
  return std::nullopt;
}

}  // namespace held_cue_text

bool TimedLineReader::ReadRecord(HeldCue& cue) {
  bool started = false;
  if (pending_start_) {
    cue.Begin(*pending_start_);
    cue.AppendLines(pending_text_, line_break_);
    pending_start_.reset();
    started = true;
  }
  while (!input_.AtEnd()) {
    const std::optional<TimedLine> line = parse_(input_.ReadLineView());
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
    cue.AppendLines(line->text, line_break_);
    started = true;
  }
  return started;
}
