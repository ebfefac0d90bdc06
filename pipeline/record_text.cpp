#include "pipeline/record_text.h"

#include <algorithm>
#include <limits>

#include "pipeline/reading_rules.h"

namespace record_text {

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

void SkipBlanks(std::string_view& text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
}

bool Take(std::string_view& text, std::string_view expected) {
  if (!text.starts_with(expected)) return false;
  text.remove_prefix(expected.size());
  return true;
}

bool Take(std::string_view& text, char expected) {
  if (text.empty() || text.front() != expected) return false;
  text.remove_prefix(1);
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

std::optional<std::int64_t> TakeClock(std::string_view& text) {
  std::string_view rest = text;
  // Nine digits of hours keep every time within 64 bits.
  const std::optional<std::int64_t> hours = TakeNumber(rest, 9);
  if (!hours || !Take(rest, ':')) return std::nullopt;
  const std::optional<std::int64_t> minutes = TakeDigits(rest, 2);
  if (!minutes || !Take(rest, ':')) return std::nullopt;
  const std::optional<std::int64_t> seconds = TakeDigits(rest, 2);
  if (!seconds || *minutes > 59 || *seconds > 59) return std::nullopt;
  text = rest;
  return ((*hours * 60 + *minutes) * 60 + *seconds) * 1000;
}

std::optional<std::int64_t> TakeClockAndFraction(std::string_view& text, char separator) {
  const std::optional<std::int64_t> hours = TakeNumber(text, 9);
  if (!hours || !Take(text, ':')) return std::nullopt;
  const std::optional<std::int64_t> minutes = TakeNumber(text, 2);
  if (!minutes || !Take(text, ':')) return std::nullopt;
  const std::optional<std::int64_t> seconds = TakeNumber(text, 2);
  if (!seconds || !Take(text, separator)) return std::nullopt;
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

std::string_view TrimmedBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") + 1 - first);
}

std::size_t LineEnd(std::string_view text) {
  const std::size_t feed = text.find('\n');
  const std::size_t carriage = text.substr(0, feed).find('\r');
  return carriage != std::string_view::npos ? carriage : feed;
}

ProbeLines::ProbeLines(std::string_view start) : rest_(start) {
  if (rest_.starts_with("\xEF\xBB\xBF")) rest_.remove_prefix(3);
}

std::optional<std::string_view> ProbeLines::Next() {
  while (!rest_.empty()) {
    const std::size_t stop = LineEnd(rest_);
    const std::string_view line = rest_.substr(0, stop);
    rest_.remove_prefix(stop == std::string_view::npos ? rest_.size() : stop + 1);
    if (!TrimmedBlanks(line).empty()) return line;
  }
  return std::nullopt;
}

namespace {

// Splits start at its first line that is not blank: that line and what follows it.
std::pair<std::string_view, std::string_view> SplitAtFirstTextLine(std::string_view start) {
  Take(start, "\xEF\xBB\xBF");
  while (!start.empty()) {
    const std::size_t stop = LineEnd(start);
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
