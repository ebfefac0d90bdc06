#include "formats/microdvd/microdvd_lines.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <charconv>
#include <limits>
#include <optional>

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

// The value of the digits in the top bytes of eight, the bytes below them
// zero: three multiplications, each joining neighbours into a number of twice
// as many digits.
std::uint32_t ValueOfDigitBytes(std::uint64_t bytes) {
  bytes = (bytes & 0x0F0F0F0F0F0F0F0F) * (10 * 256 + 1) >> 8;
  bytes = (bytes & 0x00FF00FF00FF00FF) * (100 * 65536 + 1) >> 16;
  return static_cast<std::uint32_t>((bytes & 0x0000FFFF0000FFFF) * (10000 * (1ull << 32) + 1) >> 32);
}

// One "{digits}" field at cursor, up to nine digits: its digits and their
// value, and cursor past its "}"; false for anything else. Where the line has
// eight bytes after the "{" and a "}" among them, they are read at once: the
// bytes before the first "}" moved to the top of a word and tested to be
// digits together. A field of eight digits or more, or near the line's end,
// is read byte by byte. Inlined, so that both fields share the constants: 7%
// of the instructions of a conversion into SubRip without it.
[[gnu::always_inline]] inline bool TakePlainFrameField(const char*& cursor, const char* end, std::string_view& field,
                         std::uint32_t& value) {
  if (cursor == end || *cursor != '{') return false;
  const char* const digits = cursor + 1;
  if (std::endian::native == std::endian::little && end - digits >= 8) {
    std::uint64_t bytes;
    std::memcpy(&bytes, digits, sizeof bytes);
    // The top bit of each byte that is a "}"; the lowest is exact.
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    const std::uint64_t brace_differences = bytes ^ (kOnes * '}');
    const std::uint64_t braces = (brace_differences - kOnes) & ~brace_differences & (kOnes << 7);
    if (braces != 0) {
      const auto length = static_cast<unsigned>(std::countr_zero(braces)) / 8;
      // A digit's byte less '0' is below 10; the bytes shifted in are zeros.
      const std::uint64_t offsets = (bytes ^ (kOnes * '0')) << (8 * (7 - length)) << 8;
      const std::uint64_t non_digits =
          (((offsets & 0x7F7F7F7F7F7F7F7F) + 0x7676767676767676) | offsets) & (kOnes << 7);
      if (non_digits != 0) return false;
      value = ValueOfDigitBytes(offsets);
      field = std::string_view(digits, length);
      cursor = digits + length + 1;
      return true;
    }
  }
  const char* at = digits;
  std::uint32_t sum = 0;
  while (at != end && static_cast<unsigned char>(*at - '0') <= 9) {
    sum = sum * 10 + static_cast<std::uint32_t>(*at - '0');
    ++at;
  }
  const auto length = static_cast<std::size_t>(at - digits);
  if (at == end || *at != '}' || length > 9) return false;
  value = sum;
  field = std::string_view(digits, length);
  cursor = at + 1;
  return true;
}

// The frame fields of a line that begins "{digits}{digits}", as nearly every
// line does, taken in one scan that also settles its shape; false for any
// other line. Up to nine digits a field, which always fit in 32 bits.
bool TakePlainFrameFields(const char*& at, const char* end, double frame_rate, Cue& cue) {
  const char* cursor = at;
  std::string_view fields[2];
  std::uint32_t frames[2];
  if (!TakePlainFrameField(cursor, end, fields[0], frames[0]) ||
      !TakePlainFrameField(cursor, end, fields[1], frames[1])) {
    return false;
  }
  cue.start_frame_text = fields[0];
  cue.end_frame_text = fields[1];
  cue.start = CueTime::Frame(static_cast<std::int32_t>(frames[0]), frame_rate);
  cue.end = CueTime::Frame(static_cast<std::int32_t>(frames[1]), frame_rate);
  at = cursor;
  return true;
}

}  // namespace

void ParseCue(std::string_view line, MicroDvdCue& parsed) {
  Cue& cue = parsed.cue;
  // Plain pointers that stay in registers: this runs once per input line.
  const char* at = line.data();
  const char* const end = at + line.size();
  parsed.is_cue_line = TakePlainFrameFields(at, end, parsed.frame_rate, cue);
  if (!parsed.is_cue_line) {
    std::int32_t frame = 0;
    at = SkipUpTo(at, end, 1);
    at = TakeFrameField(at, end, cue.start_frame_text, frame);
    cue.start = CueTime::Frame(frame, parsed.frame_rate);
    at = SkipUpTo(at, end, 2);
    at = TakeFrameField(at, end, cue.end_frame_text, frame);
    cue.end = CueTime::Frame(frame, parsed.frame_rate);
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

std::size_t ParseCueLineAt(std::string_view bytes, MicroDvdCue& parsed) {
  Cue& cue = parsed.cue;
  const char* at = bytes.data();
  const char* const end = at + bytes.size();
  // Digits and braces stop no line: fields found in the bytes are the line's.
  if (!TakePlainFrameFields(at, end, parsed.frame_rate, cue)) return std::string_view::npos;
  const char* const text = at;
  const char* bar = nullptr;
  const char* const stop = TextFileReader::FindLineStopNoting(text, end, '|', bar);
  if (stop == end) return std::string_view::npos;
  // Without a branch on the bar, which texts leave to chance: where there is
  // none, the first line runs to the stop and the second, not given, is empty.
  const bool has_bar = bar != nullptr;
  const char* const first_end = has_bar ? bar : stop;
  const char* const second = has_bar ? bar + 1 : stop;
  parsed.line_room[0] = std::string_view(text, static_cast<std::size_t>(first_end - text));
  parsed.line_room[1] = std::string_view(second, static_cast<std::size_t>(stop - second));
  cue.lines = {parsed.line_room, has_bar ? 2u : 1u};
  parsed.is_cue_line = true;
  return static_cast<std::size_t>(stop - bytes.data());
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

MicroDvdCue& MicroDvdCue::operator=(const MicroDvdCue& other) {
  if (this == &other) return *this;
  line_room[0] = other.line_room[0];
  line_room[1] = other.line_room[1];
  lines = other.lines;
  spans = other.spans;
  cue = other.cue;
  frame_rate = other.frame_rate;
  is_cue_line = other.is_cue_line;
  const bool in_room = other.cue.lines.data() == other.line_room;
  cue.lines = {in_room ? line_room : lines.data(), other.cue.lines.size()};
  // Each line's stretch of spans, pointed into this one's spans.
  line_spans.clear();
  for (const std::span<const StyleSpan> stretch : other.line_spans) {
    const auto from = static_cast<std::size_t>(stretch.data() - other.spans.data());
    line_spans.push_back({spans.data() + from, stretch.size()});
  }
  cue.styles = other.cue.styles.empty() ? std::span<const std::span<const StyleSpan>>{}
                                        : std::span<const std::span<const StyleSpan>>{line_spans};
  return *this;
}

namespace {

using Kind = StyleSpan::Kind;

// The largest size a {s:SIZE} code gives; a larger one is no size.
constexpr std::uint32_t kLargestFontSize = 9999;

// What the codes of one display line ask for: spans over the whole line (or
// over the whole cue, from a capital code) and the cue's placement.
struct LineCodes {
  std::vector<StyleSpan>& line_spans;
  std::vector<StyleSpan>& cue_spans;
  std::uint8_t& alignment;
};

std::optional<Kind> FontStyleOf(char letter) {
  switch (letter) {
    case 'i': case 'I': return Kind::kItalic;
    case 'b': case 'B': return Kind::kBold;
    case 'u': case 'U': return Kind::kUnderline;
    case 's': case 'S': return Kind::kStrike;
    default: return std::nullopt;
  }
}

std::optional<std::uint32_t> ColourOf(std::string_view value) {
  if (!value.empty() && value.front() == '$') value.remove_prefix(1);
  if (value.empty() || value.size() > 6) return std::nullopt;
  std::uint32_t colour = 0;
  for (const char c : value) {
    const int digit = HexDigitValue(c);
    if (digit < 0) return std::nullopt;
    colour = colour * 16 + static_cast<std::uint32_t>(digit);
  }
  return colour;
}

std::optional<std::uint32_t> SizeOf(std::string_view value) {
  if (value.empty() || value.size() > 4) return std::nullopt;
  std::uint32_t size = 0;
  for (const char c : value) {
    if (!IsDigit(c)) return std::nullopt;
    size = size * 10 + static_cast<std::uint32_t>(c - '0');
  }
  if (size == 0 || size > kLargestFontSize) return std::nullopt;
  return size;
}

// A span for the whole line, its end set once the line's text is known.
StyleSpan WholeLineSpan(Kind kind, std::uint32_t value = 0, std::string_view font = {}) {
  return {kind, 0, 0, value, font};
}

// A later code of a kind already asked for takes its place.
void Put(std::vector<StyleSpan>& spans, const StyleSpan& span) {
  for (StyleSpan& held : spans) {
    if (held.kind == span.kind) {
      held = span;
      return;
    }
  }
  spans.push_back(span);
}

// The code's spans and placement, where its value means one; a code of a
// letter not known, or a value not understood, asks for nothing.
void ReadCode(char letter, std::string_view value, LineCodes& codes) {
  const bool whole_cue = letter >= 'A' && letter <= 'Z';
  std::vector<StyleSpan>& spans = whole_cue ? codes.cue_spans : codes.line_spans;
  switch (letter) {
    case 'y':
    case 'Y':
      // Several at once: {y:b,i}.
      for (const char c : value) {
        if (const std::optional<Kind> kind = FontStyleOf(c)) Put(spans, WholeLineSpan(*kind));
      }
      return;
    case 'c':
    case 'C':
      if (const std::optional<std::uint32_t> colour = ColourOf(value)) {
        Put(spans, WholeLineSpan(Kind::kColour, *colour));
      }
      return;
    case 'f':
    case 'F':
      if (!value.empty()) Put(spans, WholeLineSpan(Kind::kFont, 0, value));
      return;
    case 's':
    case 'S':
      if (const std::optional<std::uint32_t> size = SizeOf(value)) {
        Put(spans, WholeLineSpan(Kind::kSize, *size));
      }
      return;
    case 'P':
      // A position on the picture: the cue stands at the top, where players
      // that place by alignment can put it.
      codes.alignment = 8;
      return;
    default:
      return;
  }
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Takes the codes, and one leading "/" for italics, off the start of a display
// line; returns the rest, the text.
std::string_view TakeLeadingCodes(std::string_view line, LineCodes& codes) {
  bool slash_taken = false;
  while (!line.empty()) {
    if (line.front() == '/' && !slash_taken) {
      slash_taken = true;
      Put(codes.line_spans, WholeLineSpan(Kind::kItalic));
      line.remove_prefix(1);
      continue;
    }
    // "{" letter ":" value "}"
    if (line.size() < 4 || line[0] != '{' || !IsAsciiLetter(line[1]) || line[2] != ':') break;
    const std::size_t close = line.find('}', 3);
    if (close == std::string_view::npos) break;
    ReadCode(line[1], line.substr(3, close - 3), codes);
    line.remove_prefix(close + 1);
  }
  return line;
}

bool HasKind(std::span<const StyleSpan> spans, Kind kind) {
  return std::any_of(spans.begin(), spans.end(),
                     [kind](const StyleSpan& span) { return span.kind == kind; });
}

}  // namespace

void SplitByRules(std::string_view line, MicroDvdCue& parsed, const MicroDvdRules& rules) {
  Cue& cue = parsed.cue;
  cue.styles = {};
  cue.alignment = 0;
  parsed.spans.clear();
  parsed.line_spans.clear();
  // Codes and the italic "/" lead a line: most cues have neither.
  const auto leads_with_code = [](std::string_view display_line) {
    return display_line.starts_with('{') || display_line.starts_with('/');
  };
  // The plain parse split the text at its first "|"; where no other follows,
  // nor a code, its lines stand as they are, as nearly every cue's do.
  const std::span<const std::string_view> plain_lines(parsed.line_room, cue.lines.size());
  if ((!rules.break_at_every_bar || plain_lines.size() < 2 ||
       plain_lines[1].find('|') == std::string_view::npos) &&
      (rules.style_codes == StyleCodes::kKeep ||
       std::none_of(plain_lines.begin(), plain_lines.end(), leads_with_code))) {
    return;
  }
  // The text runs from the first display line to the end of the input line.
  const char* const text_start = parsed.line_room[0].data();
  std::string_view rest(text_start, static_cast<std::size_t>(line.data() + line.size() - text_start));
  parsed.lines.clear();
  for (;;) {
    const std::size_t bar =
        rules.break_at_every_bar || parsed.lines.empty() ? rest.find('|') : std::string_view::npos;
    if (bar == std::string_view::npos) {
      parsed.lines.push_back(rest);
      break;
    }
    parsed.lines.push_back(rest.substr(0, bar));
    rest.remove_prefix(bar + 1);
  }
  cue.lines = parsed.lines;
  if (rules.style_codes == StyleCodes::kKeep ||
      std::none_of(parsed.lines.begin(), parsed.lines.end(), leads_with_code)) {
    return;
  }
  // Line by line: the line's own spans; the whole cue's come after, where a
  // line has none of their kind, since a line's own code is the nearer.
  std::vector<StyleSpan> cue_spans;
  // Where each line's own spans start; kept from the first line that has
  // some on, as most cues have none.
  std::vector<std::size_t> firsts;
  std::uint8_t alignment = 0;
  for (std::size_t index = 0; index < parsed.lines.size(); ++index) {
    std::string_view& display_line = parsed.lines[index];
    const std::size_t first = parsed.spans.size();
    std::vector<StyleSpan> own;
    LineCodes codes{own, cue_spans, alignment};
    display_line = TakeLeadingCodes(display_line, codes);
    for (StyleSpan& span : own) {
      span.end = static_cast<std::uint32_t>(display_line.size());
      parsed.spans.push_back(span);
    }
    if (!own.empty() && firsts.empty()) firsts.assign(index, 0);
    if (!firsts.empty() || !own.empty()) firsts.push_back(first);
  }
  if (rules.style_codes == StyleCodes::kStrip) {
    parsed.spans.clear();
    return;
  }
  cue.alignment = alignment;
  if (parsed.spans.empty() && cue_spans.empty()) return;
  firsts.resize(parsed.lines.size(), 0);
  // The cue's spans join each line after its own; the stretches are set once
  // the spans are all in place.
  std::vector<StyleSpan> spans;
  // Room for all, so that a line's own stretch stays where it is.
  spans.reserve(parsed.spans.size() + cue_spans.size() * parsed.lines.size());
  std::vector<std::size_t> counts;
  for (std::size_t index = 0; index < parsed.lines.size(); ++index) {
    const std::size_t first = firsts[index];
    const std::size_t last = index + 1 < firsts.size() ? firsts[index + 1] : parsed.spans.size();
    const std::size_t before = spans.size();
    spans.insert(spans.end(), parsed.spans.begin() + static_cast<std::ptrdiff_t>(first),
                 parsed.spans.begin() + static_cast<std::ptrdiff_t>(last));
    const std::span<const StyleSpan> own(spans.data() + before, spans.size() - before);
    for (StyleSpan span : cue_spans) {
      // A colour, a font or a size of the line's own wins over the cue's.
      if (HasKind(own, span.kind)) continue;
      span.end = static_cast<std::uint32_t>(parsed.lines[index].size());
      spans.push_back(span);
    }
    counts.push_back(spans.size() - before);
  }
  parsed.spans = std::move(spans);
  std::size_t from = 0;
  for (const std::size_t count : counts) {
    parsed.line_spans.push_back({parsed.spans.data() + from, count});
    from += count;
  }
  if (!parsed.spans.empty()) cue.styles = parsed.line_spans;
}

std::optional<DeclaredFrameRate> ParseFrameRateLine(std::string_view line) {
  if (!line.starts_with("{1}{1}") && !line.starts_with("{0}{0}")) return std::nullopt;
  std::string_view text = line.substr(6);
  text = text.substr(0, text.find_last_not_of(" \t") + 1);
  // Digits with at most one point among or after them; no sign, no exponent.
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view decimals =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  const auto digits_only = [](std::string_view digits) {
    return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (whole.empty() || !digits_only(whole) || !digits_only(decimals)) return std::nullopt;
  double rate = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), rate);
  if (error != std::errc() || end != text.data() + text.size() || !(rate > 0.0)) {
    return std::nullopt;
  }
  return DeclaredFrameRate{rate, text};
}
