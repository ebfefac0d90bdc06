#include "input/subrip_reader.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

void SkipBlanks(std::string_view& text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
}

// Up to most digits as a number; nullopt where there is none.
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

// H:MM:SS[,mmm] in milliseconds; digits of the fraction past the third are ignored.
std::optional<std::int64_t> TakeTime(std::string_view& text) {
  // Nine digits of hours keep every time within 64 bits.
  const std::optional<std::int64_t> hours = TakeNumber(text, 9);
  if (!hours || text.empty() || text.front() != ':') return std::nullopt;
  text.remove_prefix(1);
  const std::optional<std::int64_t> minutes = TakeNumber(text, 2);
  if (!minutes || text.empty() || text.front() != ':') return std::nullopt;
  text.remove_prefix(1);
  const std::optional<std::int64_t> seconds = TakeNumber(text, 2);
  if (!seconds) return std::nullopt;
  std::int64_t milliseconds = ((*hours * 60 + *minutes) * 60 + *seconds) * 1000;
  if (!text.empty() && (text.front() == ',' || text.front() == '.')) {
    text.remove_prefix(1);
    std::int64_t scale = 100;
    std::size_t digits = 0;
    while (digits < text.size() && IsDigit(text[digits])) {
      milliseconds += (text[digits] - '0') * scale;
      scale /= 10;
      ++digits;
    }
    if (digits == 0) return std::nullopt;
    text.remove_prefix(digits);
  }
  return milliseconds;
}

bool IsNumberLine(std::string_view line) {
  SkipBlanks(line);
  while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
  return !line.empty() && std::all_of(line.begin(), line.end(), IsDigit);
}

bool IsBlankText(std::string_view line) { return std::all_of(line.begin(), line.end(), IsBlank); }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

std::optional<std::uint32_t> HexValue(std::string_view digits) {
  std::uint32_t value = 0;
  for (const char c : digits) {
    const char lower = Lower(c);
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
  std::string_view face;
};

// The attributes of a <font ...> tag (the text between "font" and ">"):
// color="#RRGGBB", face="NAME", size="N", quoted or not; any other makes the
// tag unknown.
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
      if (value.size() != 7 || value.front() != '#') return {};
      const std::optional<std::uint32_t> rgb = HexValue(value.substr(1));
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

// The cue one record gives: its text lines with the markup read as the
// settings say. Everything it points to lives until the record is read anew.
class Record {
 public:
  void Clear() {
    raw_.clear();
    raw_lines_.clear();
  }
  void AddLine(std::string_view line) {
    raw_lines_.emplace_back(raw_.size(), line.size());
    raw_.append(line);
  }
  // Makes the cue from the lines added, timed start to end.
  void Finish(std::int64_t start, std::int64_t end, const ReaderSettings& settings);
  Cue& TheCue() { return cue_; }

 private:
  // The state of the markup across the lines of one record.
  struct Markup {
    // How deep each of <i>, <b>, <u>, <s> is open, and where in the line the span began.
    std::array<int, 4> depth{};
    std::array<std::uint32_t, 4> since{};
    std::vector<FontTag> fonts;
    // Where the running font kinds began in the line.
    std::array<std::uint32_t, kFontKinds> font_since{};
  };

  void ReadLine(std::string_view line, Markup& markup, const ReaderSettings& settings);
  // The innermost open font tag that sets kind, if any.
  const FontTag* ActiveFont(const Markup& markup, std::size_t kind) const;
  // Ends the running spans at end and starts them again at 0, for the next line.
  void EndLine(Markup& markup, std::uint32_t end);
  void AddSpan(StyleSpan::Kind kind, std::uint32_t begin, std::uint32_t end, std::uint32_t value,
               std::string_view font) {
    if (begin < end) spans_.push_back({kind, begin, end, value, font});
  }
  // Where a font tag is opened or closed: the kinds whose active tag changes
  // end their span at position and begin anew.
  void ChangeFonts(Markup& markup, std::uint32_t position, const std::vector<FontTag>& before);

  std::string raw_;
  std::vector<std::pair<std::size_t, std::size_t>> raw_lines_;
  std::string text_;
  std::vector<std::pair<std::size_t, std::size_t>> text_lines_;
  std::vector<std::string_view> lines_;
  std::vector<StyleSpan> spans_;
  std::vector<std::size_t> line_span_ends_;
  std::vector<std::span<const StyleSpan>> line_spans_;
  Cue cue_;
};

constexpr StyleSpan::Kind kTagKinds[4] = {StyleSpan::Kind::kItalic, StyleSpan::Kind::kBold,
                                          StyleSpan::Kind::kUnderline, StyleSpan::Kind::kStrike};
constexpr std::string_view kTagNames[4] = {"i", "b", "u", "s"};
// Deeper font tags than this are unknown markup: a record's state stays small.
constexpr std::size_t kDeepestFonts = 16;

const FontTag* Record::ActiveFont(const Markup& markup, std::size_t kind) const {
  for (auto tag = markup.fonts.rbegin(); tag != markup.fonts.rend(); ++tag) {
    if (tag->known && tag->sets[kind]) return &*tag;
  }
  return nullptr;
}

void Record::ChangeFonts(Markup& markup, std::uint32_t position,
                         const std::vector<FontTag>& before) {
  Markup previous;
  previous.fonts = before;
  for (std::size_t kind = 0; kind < kFontKinds; ++kind) {
    const FontTag* was = ActiveFont(previous, kind);
    const FontTag* now = ActiveFont(markup, kind);
    const bool same = (was == nullptr && now == nullptr) ||
                      (was != nullptr && now != nullptr && was->value[kind] == now->value[kind] &&
                       was->face == now->face);
    if (same) continue;
    if (was != nullptr) {
      AddSpan(kFontKindOf[kind], markup.font_since[kind], position,
              kind == 1 ? 0 : was->value[kind], kind == 1 ? was->face : std::string_view());
    }
    markup.font_since[kind] = position;
  }
}

void Record::EndLine(Markup& markup, std::uint32_t end) {
  for (std::size_t tag = 0; tag < 4; ++tag) {
    if (markup.depth[tag] > 0) AddSpan(kTagKinds[tag], markup.since[tag], end, 0, {});
    markup.since[tag] = 0;
  }
  for (std::size_t kind = 0; kind < kFontKinds; ++kind) {
    if (const FontTag* active = ActiveFont(markup, kind)) {
      AddSpan(kFontKindOf[kind], markup.font_since[kind], end,
              kind == 1 ? 0 : active->value[kind], kind == 1 ? active->face : std::string_view());
    }
    markup.font_since[kind] = 0;
  }
}

void Record::ReadLine(std::string_view line, Markup& markup, const ReaderSettings& settings) {
  const std::size_t line_start = text_.size();
  const bool translate = settings.style_codes == StyleCodes::kTranslate;
  const auto position = [&] { return static_cast<std::uint32_t>(text_.size() - line_start); };
  std::size_t at = 0;
  while (at < line.size()) {
    const char c = line[at];
    if (c == '{' && line.substr(at).starts_with("{\\")) {
      const std::size_t close = line.find('}', at);
      if (close != std::string_view::npos) {
        const std::string_view tag = line.substr(at, close + 1 - at);
        const bool alignment = tag.size() == 6 && tag.starts_with("{\\an") && tag[4] >= '1' &&
                               tag[4] <= '9';
        if (alignment) {
          if (translate && cue_.alignment == 0) {
            cue_.alignment = static_cast<std::uint8_t>(tag[4] - '0');
          }
        } else if (!settings.remove_unknown_markup) {
          text_.append(tag);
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
        const bool closing = line[at + 1] == '/';
        const std::string_view body = line.substr(name_at, close - name_at);
        std::size_t name_length = 0;
        while (name_length < body.size() && !IsBlank(body[name_length])) ++name_length;
        const std::string_view name = body.substr(0, name_length);
        const std::string_view rest = body.substr(name_length);
        bool known = false;
        for (std::size_t tag = 0; tag < 4; ++tag) {
          if (!EqualsIgnoringCase(name, kTagNames[tag]) || !IsBlankText(rest)) continue;
          known = true;
          if (!closing) {
            if (markup.depth[tag]++ == 0) markup.since[tag] = position();
          } else if (markup.depth[tag] > 0 && --markup.depth[tag] == 0) {
            AddSpan(kTagKinds[tag], markup.since[tag], position(), 0, {});
          }
        }
        if (EqualsIgnoringCase(name, "font")) {
          if (closing && IsBlankText(rest)) {
            if (!markup.fonts.empty() && !markup.fonts.back().known) {
              markup.fonts.pop_back();
            } else {
              known = true;
              if (!markup.fonts.empty()) {
                const std::vector<FontTag> before = markup.fonts;
                markup.fonts.pop_back();
                ChangeFonts(markup, position(), before);
              }
            }
          } else if (!closing && markup.fonts.size() < kDeepestFonts) {
            FontTag tag = ParseFontAttributes(rest);
            known = tag.known;
            const std::vector<FontTag> before = markup.fonts;
            markup.fonts.push_back(tag);
            if (known) ChangeFonts(markup, position(), before);
          }
        }
        if (!known && !settings.remove_unknown_markup) {
          text_.append(line.substr(at, close + 1 - at));
        }
        at = close + 1;
        continue;
      }
    }
    text_.push_back(c);
    ++at;
  }
  EndLine(markup, position());
  text_lines_.emplace_back(line_start, text_.size() - line_start);
}

void Record::Finish(std::int64_t start, std::int64_t end, const ReaderSettings& settings) {
  cue_ = Cue{};
  cue_.start = CueTime::Milliseconds(start);
  cue_.end = CueTime::Milliseconds(end);
  lines_.clear();
  spans_.clear();
  line_span_ends_.clear();
  line_spans_.clear();
  if (raw_lines_.empty()) raw_lines_.emplace_back(0, 0);
  const std::string* source = &raw_;
  const std::vector<std::pair<std::size_t, std::size_t>>* bounds = &raw_lines_;
  if (settings.style_codes != StyleCodes::kKeep) {
    text_.clear();
    text_lines_.clear();
    Markup markup;
    for (const auto& [offset, length] : raw_lines_) {
      ReadLine(std::string_view(raw_).substr(offset, length), markup, settings);
      line_span_ends_.push_back(spans_.size());
    }
    source = &text_;
    bounds = &text_lines_;
  }
  for (const auto& [offset, length] : *bounds) {
    lines_.push_back(std::string_view(*source).substr(offset, length));
  }
  cue_.lines = lines_;
  if (settings.style_codes == StyleCodes::kTranslate && !spans_.empty()) {
    std::size_t begin = 0;
    for (const std::size_t span_end : line_span_ends_) {
      const auto first = spans_.begin() + static_cast<std::ptrdiff_t>(begin);
      const auto last = spans_.begin() + static_cast<std::ptrdiff_t>(span_end);
      std::stable_sort(first, last, [](const StyleSpan& a, const StyleSpan& b) {
        return a.begin < b.begin;
      });
      line_spans_.emplace_back(spans_.data() + begin, span_end - begin);
      begin = span_end;
    }
    cue_.styles = line_spans_;
  }
  if (settings.style_codes != StyleCodes::kTranslate) cue_.alignment = 0;
}

class SubRipReader final : public CueReader {
 public:
  SubRipReader(TextFileReader& input, const ReaderSettings& settings)
      : input_(input), settings_(settings) {
    has_ahead_ = ReadRecord(records_[ahead_]);
  }

  const Cue* Next() override {
    if (!has_ahead_) return nullptr;
    Record& given = records_[ahead_];
    ahead_ ^= 1;
    has_ahead_ = ReadRecord(records_[ahead_]);
    given.TheCue().is_last = !has_ahead_;
    return &given.TheCue();
  }

 private:
  // A record has at most this many text lines; the rest are skipped, so that
  // a file with no blank lines is read in constant memory.
  static constexpr std::size_t kMostTextLines = 64;

  bool ReadRecord(Record& record) {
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
    record.Clear();
    std::size_t lines = 0;
    // The last text line, if it is a number: the next record's number line
    // where a blank line is missing.
    bool last_is_number = false;
    std::string held_number;
    while (!input_.AtEnd()) {
      const std::string_view line = input_.ReadLineView();
      if (IsBlankText(line)) break;
      if (const std::optional<SubRipTiming> next = ParseSubRipTiming(line)) {
        pending_timing_ = next;
        last_is_number = false;
        break;
      }
      if (last_is_number) {
        if (lines < kMostTextLines) record.AddLine(held_number);
        ++lines;
      }
      last_is_number = IsNumberLine(line);
      if (last_is_number) {
        held_number.assign(line);
      } else {
        if (lines < kMostTextLines) record.AddLine(line);
        ++lines;
      }
    }
    if (last_is_number && !pending_timing_ && lines < kMostTextLines) {
      record.AddLine(held_number);
    }
    record.Finish(timing.start, timing.end, settings_);
    return true;
  }

  TextFileReader& input_;
  const ReaderSettings settings_;
  Record records_[2];
  int ahead_ = 0;
  bool has_ahead_ = false;
  std::optional<SubRipTiming> pending_timing_;
};

// The value of the digit c, or above 9 where it is none.
unsigned DigitValue(char c) { return static_cast<unsigned char>(c) - unsigned{'0'}; }

// "H:MM:SS,mmm" (one to nine digits of hours) from at, the form nearly every
// file has, in milliseconds; -1 otherwise. at moves past it.
std::int64_t FixedTime(const char*& at, const char* stop) {
  std::int64_t hours = 0;
  const char* const hours_at = at;
  while (at < stop && at - hours_at < 9 && DigitValue(*at) <= 9) {
    hours = hours * 10 + DigitValue(*at++);
  }
  if (at == hours_at || stop - at < 10) return -1;
  const char* const p = at;
  const std::array<unsigned, 7> digits = {DigitValue(p[1]), DigitValue(p[2]), DigitValue(p[4]),
                                           DigitValue(p[5]), DigitValue(p[7]), DigitValue(p[8]),
                                           DigitValue(p[9])};
  if (*std::max_element(digits.begin(), digits.end()) > 9 || p[0] != ':' || p[3] != ':' ||
      (p[6] != ',' && p[6] != '.')) {
    return -1;
  }
  at += 10;
  const std::int64_t minutes = digits[0] * 10 + digits[1];
  const std::int64_t seconds = digits[2] * 10 + digits[3];
  return ((hours * 60 + minutes) * 60 + seconds) * 1000 + digits[4] * 100 + digits[5] * 10 +
         digits[6];
}

// The timing line "H:MM:SS,mmm --> H:MM:SS,mmm" read by position; nullopt
// where it is in any other form, for the general reading.
std::optional<SubRipTiming> FixedTiming(std::string_view line) {
  // The shortest such line, with one digit of hours on either side.
  constexpr std::size_t kShortest = 27;
  if (line.size() < kShortest) return std::nullopt;
  const char* at = line.data();
  const char* const stop = line.data() + line.size();
  const std::int64_t start = FixedTime(at, stop);
  if (start < 0 || stop - at < 5 || std::string_view(at, 5) != " --> ") return std::nullopt;
  at += 5;
  const std::int64_t end = FixedTime(at, stop);
  // A fourth digit of the end's fraction is left to the general reading.
  if (end < 0 || (at < stop && IsDigit(*at))) return std::nullopt;
  return SubRipTiming{start, end};
}

}  // namespace

std::optional<SubRipTiming> ParseSubRipTiming(std::string_view line) {
  if (line.empty() || !(IsDigit(line.front()) || IsBlank(line.front()))) return std::nullopt;
  if (const std::optional<SubRipTiming> fixed = FixedTiming(line)) return fixed;
  // Number lines and text lines that start with a digit have no arrow.
  if (line.find("-->") == std::string_view::npos) return std::nullopt;
  SkipBlanks(line);
  const std::optional<std::int64_t> start = TakeTime(line);
  if (!start) return std::nullopt;
  SkipBlanks(line);
  if (!line.starts_with("-->")) return std::nullopt;
  line.remove_prefix(3);
  SkipBlanks(line);
  const std::optional<std::int64_t> end = TakeTime(line);
  if (!end) return std::nullopt;
  return SubRipTiming{*start, *end};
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
