#include "formats/subrip/subrip_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "pipeline/held_cue.h"
#include "pipeline/record_text.h"

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace {

using namespace record_text;

// Up to most digits from at, as a number, at past them; false where there is none.
bool TakeDigits(const char*& at, const char* end, std::ptrdiff_t most, std::int64_t& value) {
  const char* const first = at;
  std::int64_t sum = 0;
  while (at != end && at - first < most && IsDigit(*at)) sum = sum * 10 + (*at++ - '0');
  value = sum;
  return at != first;
}

bool Take(const char*& at, const char* end, char c) {
  if (at == end || *at != c) return false;
  ++at;
  return true;
}

const char* PastBlanks(const char* at, const char* end) {
  while (at != end && IsBlank(*at)) ++at;
  return at;
}

// H:MM:SS[,mmm] from at in milliseconds, at past it; digits of the fraction
// past the third are ignored.
bool TakeTime(const char*& at, const char* end, std::int64_t& milliseconds) {
  std::int64_t hours = 0;
  std::int64_t minutes = 0;
  std::int64_t seconds = 0;
  // Nine digits of hours keep every time within 64 bits.
  if (!TakeDigits(at, end, 9, hours) || !Take(at, end, ':') || !TakeDigits(at, end, 2, minutes) ||
      !Take(at, end, ':') || !TakeDigits(at, end, 2, seconds)) {
    return false;
  }
  milliseconds = ((hours * 60 + minutes) * 60 + seconds) * 1000;
  if (at == end || (*at != ',' && *at != '.')) return true;
  ++at;
  constexpr std::int64_t kPlaceValues[] = {100, 10, 1};
  const char* const first = at;
  for (; at != end && IsDigit(*at); ++at) {
    if (at - first < 3) milliseconds += (*at - '0') * kPlaceValues[at - first];
  }
  return at != first;
}

bool IsNumberLine(std::string_view line) {
  SkipBlanks(line);
  while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
  return !line.empty() && std::all_of(line.begin(), line.end(), IsDigit);
}

bool IsBlankText(std::string_view line) { return std::all_of(line.begin(), line.end(), IsBlank); }

std::optional<std::uint32_t> HexValue(std::string_view digits) {
  std::uint32_t value = 0;
  for (const char c : digits) {
    const char lower = AsciiLower(c);
    std::uint32_t digit;
    if (IsDigit(c)) {
      digit = static_cast<std::uint32_t>(c - '0');
    } else if (lower >= 'a' && lower <= 'f') {
      digit = static_cast<std::uint32_t>(lower - 'a' + 10);
    } else {
      return std::nullopt;
    }
    value = value * 16 + digit;
  }
  return value;
}

// The kinds a font tag sets, in the order of StyleSpan's colour, font and size.
constexpr std::size_t kFontKinds = 3;
constexpr StyleSpan::Kind kFontKindOf[kFontKinds] = {StyleSpan::Kind::kColour,
                                                     StyleSpan::Kind::kFont,
                                                     StyleSpan::Kind::kSize};

// What one <font> tag set: its value for each kind it names.
struct FontTag {
  bool known = false;
  std::array<bool, kFontKinds> sets{};
  std::array<std::uint32_t, kFontKinds> value{};
  // Copied: a tag opened in one line goes on in the next.
  std::string face;
};

// The attributes of a <font ...> tag (the text between "font" and ">"):
// color="#RRGGBB" or "#RRGGBBAA", face="NAME", size="N", quoted or not; any
// other makes the tag unknown.
FontTag ParseFontAttributes(std::string_view attributes) {
  FontTag tag;
  bool any = false;
  while (true) {
    SkipBlanks(attributes);
    if (attributes.empty()) break;
    const std::size_t equals = attributes.find('=');
    if (equals == std::string_view::npos) return {};
    std::string_view name = attributes.substr(0, equals);
    while (!name.empty() && IsBlank(name.back())) name.remove_suffix(1);
    attributes.remove_prefix(equals + 1);
    SkipBlanks(attributes);
    std::string_view value;
    if (!attributes.empty() && (attributes.front() == '"' || attributes.front() == '\'')) {
      const std::size_t close = attributes.find(attributes.front(), 1);
      if (close == std::string_view::npos) return {};
      value = attributes.substr(1, close - 1);
      attributes.remove_prefix(close + 1);
    } else {
      std::size_t length = 0;
      while (length < attributes.size() && !IsBlank(attributes[length])) ++length;
      value = attributes.substr(0, length);
      attributes.remove_prefix(length);
    }
    if (EqualsIgnoringCase(name, "color")) {
      // #RRGGBB, or #RRGGBBAA as ttconv writes it, the alpha left out.
      if ((value.size() != 7 && value.size() != 9) || value.front() != '#') return {};
      const std::optional<std::uint32_t> rgb = HexValue(value.substr(1, 6));
      if (!HexValue(value.substr(7))) return {};
      if (!rgb) return {};
      // 0xRRGGBB as the style model's 0xBBGGRR.
      tag.value[0] = ((*rgb & 0xFF) << 16) | (*rgb & 0xFF00) | (*rgb >> 16);
      tag.sets[0] = true;
    } else if (EqualsIgnoringCase(name, "face")) {
      if (value.empty()) return {};
      tag.face = value;
      tag.sets[1] = true;
    } else if (EqualsIgnoringCase(name, "size")) {
      std::string_view digits = value;
      const std::optional<std::int64_t> size = TakeNumber(digits, 4);
      if (!size || !digits.empty() || *size == 0) return {};
      tag.value[2] = static_cast<std::uint32_t>(*size);
      tag.sets[2] = true;
    } else {
      return {};
    }
    any = true;
  }
  tag.known = any;
  return tag;
}

constexpr StyleSpan::Kind kTagKinds[4] = {StyleSpan::Kind::kItalic, StyleSpan::Kind::kBold,
                                          StyleSpan::Kind::kUnderline, StyleSpan::Kind::kStrike};
constexpr std::string_view kTagNames[4] = {"i", "b", "u", "s"};
// Deeper font tags than this are unknown markup: a record's state stays small.
constexpr std::size_t kDeepestFonts = 16;

// Reads the markup of one record's text lines into the cue as the settings
// say; tags opened in one line go on in the next.
class RecordMarkup {
 public:
  RecordMarkup() { fonts_.reserve(kDeepestFonts); }
  void Begin() {
    depth_ = {};
    since_ = {};
    fonts_.clear();
    font_since_ = {};
  }
  // Reads line into the line the cue is building, and ends its spans there.
  void ReadLine(std::string_view line, const ReaderSettings& settings, HeldCue& cue);

 private:
  // The innermost known font tag among the depth outermost that sets kind, if any.
  const FontTag* ActiveFont(std::size_t kind, std::size_t depth) const {
    for (std::size_t at = depth; at-- > 0;) {
      if (fonts_[at].known && fonts_[at].sets[kind]) return &fonts_[at];
    }
    return nullptr;
  }
  // Where a font tag is opened or closed: the kinds whose active tag changes
  // from the before_depth outermost tags to the after_depth end their span
  // here and begin anew.
  void ChangeFonts(HeldCue& cue, std::size_t before_depth, std::size_t after_depth);
  // Ends the running spans at the line's end and starts them again at 0, for the next line.
  void EndLine(HeldCue& cue);
  void Tag(std::string_view tag, const ReaderSettings& settings, HeldCue& cue);

  // How deep each of <i>, <b>, <u>, <s> is open, and where in the line the span began.
  std::array<int, 4> depth_{};
  std::array<std::uint32_t, 4> since_{};
  std::vector<FontTag> fonts_;
  // Where the running font kinds began in the line.
  std::array<std::uint32_t, kFontKinds> font_since_{};
};

void AddFontSpan(HeldCue& cue, std::size_t kind, std::uint32_t begin, const FontTag& tag) {
  cue.AddSpan(kFontKindOf[kind], begin, kind == 1 ? 0 : tag.value[kind],
              kind == 1 ? std::string_view(tag.face) : std::string_view());
}

void RecordMarkup::ChangeFonts(HeldCue& cue, std::size_t before_depth, std::size_t after_depth) {
  for (std::size_t kind = 0; kind < kFontKinds; ++kind) {
    const FontTag* was = ActiveFont(kind, before_depth);
    const FontTag* now = ActiveFont(kind, after_depth);
    const bool same = (was == nullptr && now == nullptr) ||
                      (was != nullptr && now != nullptr && was->value[kind] == now->value[kind] &&
                       was->face == now->face);
    if (same) continue;
    if (was != nullptr) AddFontSpan(cue, kind, font_since_[kind], *was);
    font_since_[kind] = cue.LinePosition();
  }
}

void RecordMarkup::EndLine(HeldCue& cue) {
  for (std::size_t tag = 0; tag < 4; ++tag) {
    if (depth_[tag] > 0) cue.AddSpan(kTagKinds[tag], since_[tag]);
    since_[tag] = 0;
  }
  for (std::size_t kind = 0; kind < kFontKinds; ++kind) {
    if (const FontTag* active = ActiveFont(kind, fonts_.size())) {
      AddFontSpan(cue, kind, font_since_[kind], *active);
    }
    font_since_[kind] = 0;
  }
}

// A tag "<name ...>" or "</name>" whose name begins with a letter.
void RecordMarkup::Tag(std::string_view tag, const ReaderSettings& settings, HeldCue& cue) {
  const bool closing = tag[1] == '/';
  const std::string_view body = tag.substr(closing ? 2 : 1, tag.size() - (closing ? 3 : 2));
  std::size_t name_length = 0;
  while (name_length < body.size() && !IsBlank(body[name_length])) ++name_length;
  const std::string_view name = body.substr(0, name_length);
  const std::string_view rest = body.substr(name_length);
  bool known = false;
  for (std::size_t kind = 0; kind < 4; ++kind) {
    if (!EqualsIgnoringCase(name, kTagNames[kind]) || !IsBlankText(rest)) continue;
    known = true;
    if (!closing) {
      if (depth_[kind]++ == 0) since_[kind] = cue.LinePosition();
    } else if (depth_[kind] > 0 && --depth_[kind] == 0) {
      cue.AddSpan(kTagKinds[kind], since_[kind]);
    }
  }
  if (EqualsIgnoringCase(name, "font")) {
    if (closing && IsBlankText(rest)) {
      if (!fonts_.empty() && !fonts_.back().known) {
        fonts_.pop_back();
      } else {
        known = true;
        if (!fonts_.empty()) {
          ChangeFonts(cue, fonts_.size(), fonts_.size() - 1);
          fonts_.pop_back();
        }
      }
    } else if (!closing && fonts_.size() < kDeepestFonts) {
      fonts_.push_back(ParseFontAttributes(rest));
      known = fonts_.back().known;
      if (known) ChangeFonts(cue, fonts_.size() - 1, fonts_.size());
    }
  }
  if (!known && !settings.remove_unknown_markup) cue.Append(tag);
}

void RecordMarkup::ReadLine(std::string_view line, const ReaderSettings& settings, HeldCue& cue) {
  std::size_t at = 0;
  while (true) {
    // Text between tags goes whole.
    std::size_t markup = at;
    while (markup < line.size() && line[markup] != '<' && line[markup] != '{') ++markup;
    cue.Append(line.substr(at, markup - at));
    at = markup;
    if (at == line.size()) break;
    const char c = line[at];
    if (c == '{' && line.substr(at).starts_with("{\\")) {
      const std::size_t close = line.find('}', at);
      if (close != std::string_view::npos) {
        const std::string_view tag = line.substr(at, close + 1 - at);
        const bool alignment = tag.size() == 6 && tag.starts_with("{\\an") && tag[4] >= '1' &&
                               tag[4] <= '9';
        if (alignment) {
          if (settings.style_codes == StyleCodes::kTranslate && cue.Alignment() == 0) {
            cue.SetAlignment(static_cast<std::uint8_t>(tag[4] - '0'));
          }
        } else if (!settings.remove_unknown_markup) {
          cue.Append(tag);
        }
        at = close + 1;
        continue;
      }
    }
    if (c == '<' && at + 1 < line.size()) {
      const std::size_t close = line.find('>', at);
      const std::size_t name_at = at + (line[at + 1] == '/' ? 2 : 1);
      const bool looks_like_tag = close != std::string_view::npos && name_at < close &&
                                  ((line[name_at] >= 'a' && line[name_at] <= 'z') ||
                                   (line[name_at] >= 'A' && line[name_at] <= 'Z')) &&
                                  line.substr(at + 1, close - at - 1).find('<') ==
                                      std::string_view::npos;
      if (looks_like_tag) {
        Tag(line.substr(at, close + 1 - at), settings, cue);
        at = close + 1;
        continue;
      }
    }
    cue.Append(c);
    ++at;
  }
  EndLine(cue);
}

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// Past the line stop at stop, a CR or LF whose next byte is there too: CR LF
// is one stop.
const char* PastLineStop(const char* stop) {
  // Both bytes at once.
  constexpr std::uint16_t kCrLf = std::endian::native == std::endian::little ? 0x0A0D : 0x0D0A;
  std::uint16_t pair;
  std::memcpy(&pair, stop, sizeof pair);
  return stop + (pair == kCrLf ? 2 : 1);
}

// How many digits the sixteen bytes at at begin with.
std::size_t LeadingDigits(const char* at) {
  std::size_t digits = 0;
  while (digits < 16 && IsDigit(at[digits])) ++digits;
  return digits;
}

// The CR or LF that ends the line from at, where three bytes follow it
// before end: the LF of a CR LF, the next line's first byte and the one after
// it. Null where a Ctrl-Z stops the line, or the bytes end, first.
const char* TextLineStop(const char* at, const char* end) {
  const char* const stop = TextFileReader::FindLineStop(at, end);
  return end - stop >= 4 && IsLineEnd(*stop) ? stop : nullptr;
}

// "HH:MM:SS,mmm --> HH:MM:SS,mmm", the form nearly every timing line has.
constexpr std::size_t kFixedTimingLength = 29;

#if defined(__SSE2__) && defined(__x86_64__)
__m128i SixteenBytesAt(const char* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// The 29 bytes at at as "HH:MM:SS,mmm --> HH:MM:SS,mmm" (or "." before the
// fractions), read by position; nullopt where they are in any other form.
std::optional<SubRipTiming> FixedTimingAt(const char* at) {
  // The 29 bytes as two overlapping sixteen: each byte less what it should
  // be ('0' for a digit) is at most 9 for a digit and 0 for the rest; "." is
  // "," with one bit more.
  static constexpr char kStartForm[16] = {'0', '0', ':', '0', '0', ':', '0', '0',
                                          '.', '0', '0', '0', ' ', '-', '-', '>'};
  static constexpr char kStartMost[16] = {9, 9, 0, 9, 9, 0, 9, 9, 0, 9, 9, 9, 0, 0, 0, 0};
  static constexpr char kStartPoint[16] = {0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0};
  static constexpr char kEndForm[16] = {'-', '-', '>', ' ', '0', '0', ':', '0',
                                        '0', ':', '0', '0', '.', '0', '0', '0'};
  static constexpr char kEndMost[16] = {0, 0, 0, 0, 9, 9, 0, 9, 9, 0, 9, 9, 0, 9, 9, 9};
  static constexpr char kEndPoint[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0};
  const auto digits_of = [](const char* from, const char* form, const char* point) {
    return _mm_sub_epi8(_mm_or_si128(SixteenBytesAt(from), SixteenBytesAt(point)),
                        SixteenBytesAt(form));
  };
  const __m128i start_digits = digits_of(at, kStartForm, kStartPoint);
  const __m128i end_digits = digits_of(at + 13, kEndForm, kEndPoint);
  // What is past its most stays after the saturating subtraction.
  const __m128i beyond = _mm_or_si128(_mm_subs_epu8(start_digits, SixteenBytesAt(kStartMost)),
                                      _mm_subs_epu8(end_digits, SixteenBytesAt(kEndMost)));
  if (_mm_movemask_epi8(_mm_cmpeq_epi8(beyond, _mm_setzero_si128())) != 0xFFFF) {
    return std::nullopt;
  }
  // Each time's digit values (its colons and point 0) pair up in sixteen
  // bits as [H H] [: M] [M :] [S S] [, m] [m m]. The first bytes' and the
  // second bytes' shares sum, in 32 bits each, to the minutes less their
  // ones, to sixty times those ones with the seconds, and to the
  // milliseconds: all below 2^15.
  const __m128i low_bytes = _mm_set1_epi16(0xFF);
  const __m128i first_weights = _mm_setr_epi16(600, 0, 60, 10, 0, 10, 0, 0);
  const __m128i second_weights = _mm_setr_epi16(60, 10, 0, 1, 100, 1, 0, 0);
  const auto parts_of = [low_bytes, first_weights, second_weights](__m128i time) {
    return _mm_add_epi32(_mm_madd_epi16(_mm_and_si128(time, low_bytes), first_weights),
                         _mm_madd_epi16(_mm_srli_epi16(time, 8), second_weights));
  };
  // Both times' parts in sixteen bits, then each time's seconds and its
  // milliseconds in the two halves of its 64 bits.
  const __m128i both_parts =
      _mm_packs_epi32(parts_of(start_digits), parts_of(_mm_srli_si128(end_digits, 4)));
  const __m128i seconds_and_milliseconds =
      _mm_madd_epi16(both_parts, _mm_setr_epi16(60, 1, 1, 0, 60, 1, 1, 0));
  const __m128i times = _mm_add_epi64(_mm_mul_epu32(seconds_and_milliseconds, _mm_set1_epi32(1000)),
                                      _mm_srli_epi64(seconds_and_milliseconds, 32));
  return SubRipTiming{_mm_cvtsi128_si64(times),
                      _mm_cvtsi128_si64(_mm_unpackhi_epi64(times, times))};
}
#endif

class SubRipReader final : public CueReader {
 public:
  SubRipReader(TextFileReader& input, const ReaderSettings& settings)
      : input_(input), settings_(settings) {}

  const Cue* Next() override {
    return cues_.Next([this](HeldCue& cue) { return ReadRecord(cue); },
                      settings_.style_codes == StyleCodes::kTranslate);
  }

 private:
  bool ReadRecord(HeldCue& cue) {
    if (!pending_timing_ && ReadPlainRecord(cue)) return true;
    return ReadRecordByLines(cue);
  }

  // The record in the form nearly every file has, taken straight from the
  // buffer where it lies whole there: a number line, a timing line, text
  // lines that start with neither a digit nor a blank, and an empty line.
  // False, having passed nothing, where the record is in any other form, or
  // near the buffer's end; the line by line reading then takes it. Text
  // lines kept as they are stay in the buffer, which is not read anew until
  // the line by line reading is.
  bool ReadPlainRecord(HeldCue& cue) {
    const std::string_view bytes = input_.Buffered();
    // A number line and a timing line in the fixed form, with their stops
    // and the two bytes after them, lie within this many bytes, which are
    // read without a test for the end.
    constexpr std::size_t kReachOfTheFirstLines = 48;
    const std::size_t longest_line = input_.LongestLine();
    // Where lines are cut short, the line by line reading cuts them.
    if (bytes.size() < kReachOfTheFirstLines || longest_line < kFixedTimingLength) return false;
    const char* at = bytes.data();
    const char* const end = at + bytes.size();
    // The number line, of one to twelve digits (none wraps around to the most).
    constexpr std::size_t kLongestNumber = 12;
    const std::size_t digits = LeadingDigits(at);
    if (digits - 1 >= kLongestNumber || !IsLineEnd(at[digits])) return false;
    at = PastLineStop(at + digits);
    // The timing line, looked for in the fixed form first, which ends right
    // after it.
    const char* stop = at + kFixedTimingLength;
    if (!IsLineEnd(*stop)) {
      stop = TextFileReader::FindLineStop(at, end);
      if (end - stop < 4 || !IsLineEnd(*stop) ||
          static_cast<std::size_t>(stop - at) > longest_line) {
        return false;
      }
    }
    const std::optional<SubRipTiming> timing =
        ParseSubRipTiming(std::string_view(at, static_cast<std::size_t>(stop - at)));
    if (!timing) return false;
    at = PastLineStop(stop);
    if (settings_.style_codes == StyleCodes::kKeep) {
      const std::span<std::string_view, HeldCue::kMostLines> room =
          cue.BeginInPlace(timing->start, timing->end);
      std::string_view* next_line = room.data();
      at = TakeTextLines(at, end, longest_line,
                         [&next_line, room_end = room.data() + room.size()](std::string_view line) {
                           if (next_line != room_end) *next_line++ = line;
                         });
      cue.SetLinesInPlace(static_cast<std::size_t>(next_line - room.data()));
    } else {
      cue.Begin(timing->start, timing->end);
      markup_.Begin();
      text_lines_ = 0;
      at = TakeTextLines(at, end, longest_line,
                         [this, &cue](std::string_view line) { AddTextLine(line, cue); });
    }
    if (at == nullptr) return false;
    input_.Pass(static_cast<std::size_t>(at - bytes.data()));
    return true;
  }

  // Gives take the text lines from at, where at and the byte after it lie
  // before end: each starting with neither a digit nor a blank and no longer
  // than longest_line, up to the empty line that ends the record. Past that
  // line, or null where the lines are in another form or run too near end.
  template <typename Take>
  static const char* TakeTextLines(const char* at, const char* end, std::size_t longest_line,
                                   Take&& take) {
    while (true) {
      const auto first = static_cast<unsigned char>(*at);
      // Past '9' is neither a line stop, a digit nor a blank: nearly every first byte.
      if (first <= '9') {
        if (IsLineEnd(*at)) return PastLineStop(at);
        if (IsDigit(*at) || IsBlank(*at)) return nullptr;
      }
      const char* const stop = TextLineStop(at, end);
      if (stop == nullptr) return nullptr;
      const auto length = static_cast<std::size_t>(stop - at);
      if (length > longest_line) return nullptr;
      take(std::string_view(at, length));
      at = PastLineStop(stop);
    }
  }

  // Any record, line by line.
  bool ReadRecordByLines(HeldCue& cue);

  // Text lines past the most a cue keeps are skipped.
  void AddTextLine(std::string_view line, HeldCue& cue) {
    if (text_lines_ == HeldCue::kMostLines) return;
    if (settings_.style_codes == StyleCodes::kKeep) {
      // The markup stays text: the line as it is.
      cue.AddLine(line);
    } else {
      if (text_lines_ > 0) cue.BreakLine();
      markup_.ReadLine(line, settings_, cue);
    }
    ++text_lines_;
  }

  TextFileReader& input_;
  const ReaderSettings settings_;
  HeldCues cues_;
  std::optional<SubRipTiming> pending_timing_;
  RecordMarkup markup_;
  std::size_t text_lines_ = 0;
  std::string held_number_;
};

bool SubRipReader::ReadRecordByLines(HeldCue& cue) {
  // The lines read here may refill the buffer that the cue given next points into.
  cues_.KeepLinesOfCueGiven();
  SubRipTiming timing{};
  if (pending_timing_) {
    timing = *pending_timing_;
    pending_timing_.reset();
  } else {
    bool found = false;
    while (!found && !input_.AtEnd()) {
      if (const std::optional<SubRipTiming> parsed = ParseSubRipTiming(input_.ReadLineView())) {
        timing = *parsed;
        found = true;
      }
    }
    if (!found) return false;
  }
  cue.Begin(timing.start, timing.end);
  if (settings_.style_codes != StyleCodes::kKeep) markup_.Begin();
  text_lines_ = 0;
  // The last text line, if it is a number: the next record's number line
  // where a blank line is missing.
  bool last_is_number = false;
  while (!input_.AtEnd()) {
    const std::string_view line = input_.ReadLineView();
    // A line that starts with neither a digit nor a blank is text: nearly
    // every text line, taken at once.
    if (!line.empty() && !IsDigit(line.front()) && !IsBlank(line.front())) {
      if (last_is_number) AddTextLine(held_number_, cue);
      last_is_number = false;
      AddTextLine(line, cue);
      continue;
    }
    if (IsBlankText(line)) break;
    if (const std::optional<SubRipTiming> next = ParseSubRipTiming(line)) {
      pending_timing_ = next;
      last_is_number = false;
      break;
    }
    if (last_is_number) AddTextLine(held_number_, cue);
    last_is_number = IsNumberLine(line);
    if (last_is_number) {
      held_number_.assign(line);
    } else {
      AddTextLine(line, cue);
    }
  }
  if (last_is_number) AddTextLine(held_number_, cue);
  return true;
}

}  // namespace

std::optional<SubRipTiming> ParseSubRipTiming(std::string_view line) {
#if defined(__SSE2__) && defined(__x86_64__)
  if (line.size() == kFixedTimingLength ||
      (line.size() > kFixedTimingLength && !IsDigit(line[kFixedTimingLength]))) {
    if (const std::optional<SubRipTiming> fixed = FixedTimingAt(line.data())) return fixed;
  }
#endif
  return ParsePlainSubRipTiming(line);
}

std::optional<SubRipTiming> ParsePlainSubRipTiming(std::string_view line) {
  const char* at = PastBlanks(line.data(), line.data() + line.size());
  const char* const end = line.data() + line.size();
  SubRipTiming timing{};
  if (!TakeTime(at, end, timing.start)) return std::nullopt;
  at = PastBlanks(at, end);
  if (end - at < 3 || std::string_view(at, 3) != "-->") return std::nullopt;
  at = PastBlanks(at + 3, end);
  if (!TakeTime(at, end, timing.end)) return std::nullopt;
  return timing;
}

int SubRipProbeScore(std::string_view start) {
  if (start.starts_with("\xEF\xBB\xBF")) start.remove_prefix(3);
  const auto next_line = [&start] {
    const std::size_t stop = start.find_first_of("\r\n");
    const std::string_view line = start.substr(0, stop);
    start.remove_prefix(stop == std::string_view::npos ? start.size() : stop);
    if (start.starts_with("\r\n")) {
      start.remove_prefix(2);
    } else if (!start.empty()) {
      start.remove_prefix(1);
    }
    return line;
  };
  std::string_view line = next_line();
  while (IsBlankText(line) && !start.empty()) line = next_line();
  if (ParseSubRipTiming(line)) return 80;
  if (!IsNumberLine(line)) return 0;
  return ParseSubRipTiming(next_line()) ? 100 : 0;
}

std::unique_ptr<CueReader> OpenSubRipReader(TextFileReader& input, const ReaderSettings& settings) {
  return std::make_unique<SubRipReader>(input, settings);
}
