#include "input/microdvd.h"

#include <algorithm>
#include <limits>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigitValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The position count characters past at, or end when fewer are left.
const char* SkipUpTo(const char* at, const char* end, std::size_t count) {
  return at + std::min(count, static_cast<std::size_t>(end - at));
}

// The characters before the next "}" (or the end), with their frame number;
// returns where it stopped.
const char* TakeFrameField(const char* at, const char* end, std::string_view& field,
                           std::int32_t& frame) {
  const char* const start = at;
  while (at != end && *at != '}') ++at;
  field = std::string_view(start, static_cast<std::size_t>(at - start));
  frame = ParseFrameNumber(field);
  return at;
}

}  // namespace

MicroDvdCue ParseCue(std::string_view line) {
  MicroDvdCue parsed;
  ParseCue(line, parsed);
  return parsed;
}

namespace {

// The frame fields of a line that begins "{digits}{digits}", as nearly every
// line does, taken in one scan that also settles its shape; false for any
// other line. Up to nine digits a field, which always fit in 32 bits.
bool TakePlainFrameFields(const char*& at, const char* end, Cue& cue) {
  const char* cursor = at;
  std::string_view fields[2];
  std::int32_t frames[2];
  for (int field = 0; field < 2; ++field) {
    if (cursor == end || *cursor != '{') return false;
    const char* const digits = ++cursor;
    std::uint32_t value = 0;
    while (cursor != end && static_cast<unsigned char>(*cursor - '0') <= 9) {
      value = value * 10 + static_cast<std::uint32_t>(*cursor - '0');
      ++cursor;
    }
    const auto length = static_cast<std::size_t>(cursor - digits);
    if (cursor == end || *cursor != '}' || length > 9) return false;
    fields[field] = std::string_view(digits, length);
    frames[field] = static_cast<std::int32_t>(value);
    ++cursor;
  }
  cue.start_frame_text = fields[0];
  cue.end_frame_text = fields[1];
  cue.start = CueTime::Frame(frames[0]);
  cue.end = CueTime::Frame(frames[1]);
  at = cursor;
  return true;
}

}  // namespace

void ParseCue(std::string_view line, MicroDvdCue& parsed) {
  Cue& cue = parsed.cue;
  // Plain pointers that stay in registers: this runs once per input line.
  const char* at = line.data();
  const char* const end = at + line.size();
  parsed.is_cue_line = TakePlainFrameFields(at, end, cue);
  if (!parsed.is_cue_line) {
    std::int32_t frame = 0;
    at = SkipUpTo(at, end, 1);
    at = TakeFrameField(at, end, cue.start_frame_text, frame);
    cue.start = CueTime::Frame(frame);
    at = SkipUpTo(at, end, 2);
    at = TakeFrameField(at, end, cue.end_frame_text, frame);
    cue.end = CueTime::Frame(frame);
    at = SkipUpTo(at, end, 1);
    parsed.is_cue_line = IsCueLine(line);
  }
  const std::string_view text(at, static_cast<std::size_t>(end - at));
  const std::size_t bar = text.find('|');
  if (bar == std::string_view::npos) {
    parsed.line_room[0] = text;
    cue.lines = {parsed.line_room, 1};
    return;
  }
  parsed.line_room[0] = text.substr(0, bar);
  parsed.line_room[1] = text.substr(bar + 1);
  cue.lines = {parsed.line_room, 2};
}

bool IsCueLine(std::string_view line) {
  std::size_t at = 0;
  if (at == line.size() || line[at] != '{') return false;
  ++at;
  while (at < line.size() && IsDigit(line[at])) ++at;
  if (at == line.size() || line[at] != '}') return false;
  ++at;
  if (at == line.size() || line[at] != '{') return false;
  ++at;
  while (at < line.size() && IsDigit(line[at])) ++at;
  // The second field may run to the end of the line; nothing after its "}" matters.
  return at == line.size() || line[at] == '}';
}

std::int32_t ParseFrameNumber(std::string_view frame_text) {
  // Nearly every frame text is plain digits; nine of them always fit in 32 bits.
  if (!frame_text.empty() && frame_text.size() <= 9) {
    std::uint32_t value = 0;
    std::size_t digits = 0;
    for (; digits < frame_text.size(); ++digits) {
      const auto digit =
          static_cast<std::uint32_t>(static_cast<unsigned char>(frame_text[digits]) - '0');
      if (digit > 9) break;
      value = value * 10 + digit;
    }
    if (digits == frame_text.size()) return static_cast<std::int32_t>(value);
  }
  std::size_t at = frame_text.find_first_not_of(' ');
  if (at == std::string_view::npos) return 0;
  bool negative = false;
  if (frame_text[at] == '+' || frame_text[at] == '-') {
    negative = frame_text[at] == '-';
    ++at;
  }
  int base = 10;
  if (at < frame_text.size() && frame_text[at] == '$') {
    base = 16;
    ++at;
  }
  if (at == frame_text.size()) return 0;
  // One past the largest magnitude: the magnitude of the smallest value.
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  std::int64_t magnitude = 0;
  for (; at < frame_text.size(); ++at) {
    const int digit = base == 10 ? (IsDigit(frame_text[at]) ? frame_text[at] - '0' : -1)
                                 : HexDigitValue(frame_text[at]);
    if (digit < 0) return 0;
    magnitude = magnitude * base + digit;
    if (magnitude > kLimit) return 0;
  }
  if (!negative && magnitude == kLimit) return 0;
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}
