#include "input/held_record.h"

#include <algorithm>
#include <limits>

void HeldRecord::AddLine(std::string_view line) {
  if (line_bounds_.size() >= kMostLines) return;
  line_bounds_.emplace_back(text_.size(), line.size());
  text_.append(line);
}

void HeldRecord::AddJoinedLines(std::string_view text, std::string_view separator) {
  while (true) {
    const std::size_t at = text.find(separator);
    AddLine(text.substr(0, at));
    if (at == std::string_view::npos) return;
    text.remove_prefix(at + separator.size());
  }
}

void HeldRecord::AddJoinedLines(std::string_view text, std::string_view separator,
                                std::string_view other_separator) {
  while (true) {
    const std::size_t at = std::min(text.find(separator), text.find(other_separator));
    AddLine(text.substr(0, at));
    if (at == std::string_view::npos) return;
    // Both separators are as long.
    text.remove_prefix(at + separator.size());
  }
}

void HeldRecord::SetFrames(std::int32_t start, std::string_view start_text, std::int32_t end,
                           std::string_view end_text) {
  start_ = CueTime::Frame(start);
  end_ = CueTime::Frame(end);
  frame_texts_.assign(start_text).append(end_text);
  start_frame_length_ = start_text.size();
}

Cue& HeldRecord::Finish() {
  if (line_bounds_.empty()) AddLine({});
  lines_.clear();
  for (const auto& [offset, length] : line_bounds_) {
    lines_.push_back(std::string_view(text_).substr(offset, length));
  }
  cue_ = Cue{};
  cue_.start = start_;
  cue_.end = end_;
  cue_.lines = lines_;
  if (start_.IsFrame()) {
    const std::string_view frames = frame_texts_;
    cue_.start_frame_text = frames.substr(0, start_frame_length_);
    cue_.end_frame_text = frames.substr(start_frame_length_);
  }
  return cue_;
}

const Cue* HeldRecordReader::Next() {
  if (!started_) {
    // Not in the constructor: ReadRecord is the derived reader's.
    started_ = true;
    has_ahead_ = ReadRecord(records_[ahead_]);
  }
  if (!has_ahead_) return nullptr;
  HeldRecord& given = records_[ahead_];
  ahead_ ^= 1;
  has_ahead_ = ReadRecord(records_[ahead_]);
  Cue& cue = given.Finish();
  cue.is_last = !has_ahead_;
  return &cue;
}

namespace record_text {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

void SkipBlanks(std::string_view& text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
}

bool Take(std::string_view& text, std::string_view expected) {
  if (!text.starts_with(expected)) return false;
  text.remove_prefix(expected.size());
  return true;
}

std::optional<std::int64_t> TakeNumber(std::string_view& text, std::size_t most) {
  std::size_t length = 0;
  std::int64_t value = 0;
  while (length < text.size() && length < most && IsDigit(text[length])) {
    // Fields that are only skipped may have more digits than an int64_t holds.
    const std::int64_t digit = text[length] - '0';
    value = value > (std::numeric_limits<std::int64_t>::max() - digit) / 10
                ? std::numeric_limits<std::int64_t>::max()
                : value * 10 + digit;
    ++length;
  }
  if (length == 0) return std::nullopt;
  text.remove_prefix(length);
  return value;
}

std::optional<std::pair<std::int32_t, std::string_view>> TakeFrame(std::string_view& text) {
  const std::string_view before = text;
  const std::optional<std::int64_t> frame = TakeNumber(text, 10);
  if (!frame || *frame > std::numeric_limits<std::int32_t>::max() ||
      (!text.empty() && IsDigit(text.front()))) {
    text = before;
    return std::nullopt;
  }
  return std::pair{static_cast<std::int32_t>(*frame), before.substr(0, before.size() - text.size())};
}

std::optional<std::int64_t> TakeClock(std::string_view& text, char separator) {
  const std::optional<std::int64_t> hours = TakeNumber(text, 9);
  if (!hours || !Take(text, ":")) return std::nullopt;
  const std::optional<std::int64_t> minutes = TakeNumber(text, 2);
  if (!minutes || !Take(text, ":")) return std::nullopt;
  const std::optional<std::int64_t> seconds = TakeNumber(text, 2);
  if (!seconds || text.empty() || text.front() != separator) return std::nullopt;
  text.remove_prefix(1);
  std::int64_t fraction = 0;
  std::int64_t scale = 100;
  std::size_t digits = 0;
  while (digits < 3 && digits < text.size() && IsDigit(text[digits])) {
    fraction += (text[digits] - '0') * scale;
    scale /= 10;
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  text.remove_prefix(digits);
  return ((*hours * 60 + *minutes) * 60 + *seconds) * 1000 + fraction;
}

namespace {

// Splits start at its first line that is not blank: that line and what follows it.
std::pair<std::string_view, std::string_view> SplitAtFirstTextLine(std::string_view start) {
  Take(start, "\xEF\xBB\xBF");
  while (!start.empty()) {
    const std::size_t stop = start.find_first_of("\r\n");
    const std::string_view line = start.substr(0, stop);
    const std::string_view rest =
        stop == std::string_view::npos ? std::string_view() : start.substr(stop + 1);
    if (!IsBlankLine(line)) return {line, rest.starts_with('\n') ? rest.substr(1) : rest};
    start = rest;
  }
  return {};
}

}  // namespace

std::string_view FirstTextLine(std::string_view start) { return SplitAtFirstTextLine(start).first; }

std::string_view AfterFirstTextLine(std::string_view start) {
  return SplitAtFirstTextLine(start).second;
}

}  // namespace record_text
