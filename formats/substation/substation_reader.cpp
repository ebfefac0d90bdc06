#include "formats/substation/substation_reader.h"

#include <array>
#include <cstddef>
#include <string>
#include <utility>

#include "pipeline/record_text.h"
#include "pipeline/styled_lines.h"

namespace {

using Kind = StyleSpan::Kind;

using record_text::IsDigit;
using record_text::TrimmedBlanks;

std::optional<std::uint32_t> NumberOf(std::string_view digits) {
  if (digits.empty() || digits.size() > 9) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : digits) {
    if (!IsDigit(c)) return std::nullopt;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
  }
  return value;
}

// "&HBBGGRR&" (an alpha byte before it ignored), "&H" and "&" each optional.
std::optional<std::uint32_t> ColourOf(std::string_view text) {
  if (text.starts_with('&')) text.remove_prefix(1);
  if (!text.empty() && AsciiLower(text.front()) == 'h') text.remove_prefix(1);
  if (text.ends_with('&')) text.remove_suffix(1);
  if (text.empty() || text.size() > 8) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : text) {
    const char lower = AsciiLower(c);
    if (IsDigit(c)) {
      value = value * 16 + static_cast<std::uint32_t>(c - '0');
    } else if (lower >= 'a' && lower <= 'f') {
      value = value * 16 + static_cast<std::uint32_t>(lower - 'a' + 10);
    } else {
      return std::nullopt;
    }
  }
  return value & 0xFFFFFF;
}

// Where the fields of a "Dialogue:" line are.
struct EventFields {
  std::size_t start = 1;
  std::size_t end = 2;
  // The last field: the rest of the line, commas and all.
  std::size_t text = 9;
};

// The order a "Format:" line of [Events] gives; nullopt where it lacks Start,
// End or Text (the default then holds).
std::optional<EventFields> FieldsOf(std::string_view names) {
  std::optional<std::size_t> start;
  std::optional<std::size_t> end;
  std::optional<std::size_t> text;
  for (std::size_t index = 0;; ++index) {
    const std::size_t comma = names.find(',');
    const std::string_view name = TrimmedBlanks(names.substr(0, comma));
    if (EqualsIgnoringCase(name, "start")) start = index;
    if (EqualsIgnoringCase(name, "end")) end = index;
    if (EqualsIgnoringCase(name, "text")) text = index;
    if (comma == std::string_view::npos) break;
    names.remove_prefix(comma + 1);
  }
  if (!start || !end || !text || *start >= *text || *end >= *text) return std::nullopt;
  return EventFields{*start, *end, *text};
}

// One "Dialogue:" line, read into the cue it gives; everything the cue
// points to lives until the next Read.
class Event {
 public:
  // False where the line is no event with its two times.
  bool Read(std::string_view line, const EventFields& fields, bool slash_n_breaks,
            const ReaderSettings& settings);
  Cue& TheCue() { return cue_; }

 private:
  void ReadText(std::string_view text, bool slash_n_breaks, const ReaderSettings& settings);
  // Applies a block's tags (its text between the braces) where apply; false
  // where one of them is not known.
  bool ReadOverrides(std::string_view tags, bool apply);
  // One tag, its backslash taken off; false where it is not known.
  bool ReadOverride(std::string_view tag, bool apply);

  std::string line_;
  StyledLines lines_;
  Cue cue_;
};

bool Event::ReadOverrides(std::string_view tags, bool apply) {
  if (!tags.starts_with('\\')) return false;
  bool all_known = true;
  while (!tags.empty()) {
    tags.remove_prefix(1);
    const std::size_t next = tags.find('\\');
    const std::string_view tag = tags.substr(0, next);
    tags.remove_prefix(next == std::string_view::npos ? tags.size() : next);
    if (!ReadOverride(tag, apply)) all_known = false;
  }
  return all_known;
}

bool Event::ReadOverride(std::string_view tag, bool apply) {
  // A font's name runs to the end of the tag, letters or not.
  if (tag.starts_with("fn")) {
    if (apply) lines_.Set(Kind::kFont, tag.size() > 2, 0, TrimmedBlanks(tag.substr(2)));
    return true;
  }
  std::size_t name_length = tag.starts_with('1') ? 1 : 0;
  while (name_length < tag.size() && AsciiLower(tag[name_length]) >= 'a' &&
         AsciiLower(tag[name_length]) <= 'z') {
    ++name_length;
  }
  const std::string_view name = tag.substr(0, name_length);
  const std::string_view argument = TrimmedBlanks(tag.substr(name_length));
  static constexpr std::array<std::pair<std::string_view, Kind>, 4> kToggles = {
      {{"i", Kind::kItalic}, {"b", Kind::kBold}, {"u", Kind::kUnderline}, {"s", Kind::kStrike}}};
  for (const auto& [toggle, kind] : kToggles) {
    if (name != toggle) continue;
    // \b also takes a weight: 700 and above is bold.
    const std::optional<std::uint32_t> value = NumberOf(argument);
    if (!argument.empty() && !value) return false;
    if (apply) lines_.Set(kind, value && (*value == 1 || (kind == Kind::kBold && *value >= 700)));
    return true;
  }
  if (name == "c" || name == "1c") {
    const std::optional<std::uint32_t> colour = ColourOf(argument);
    if (!argument.empty() && !colour) return false;
    if (apply) lines_.Set(Kind::kColour, colour.has_value(), colour.value_or(0));
    return true;
  }
  if (name == "fs") {
    const std::optional<std::uint32_t> size = NumberOf(argument);
    if ((!argument.empty() && !size) || size == 0u) return false;
    if (apply) lines_.Set(Kind::kSize, size.has_value(), size.value_or(0));
    return true;
  }
  if (name == "an") {
    if (argument.size() != 1 || argument[0] < '1' || argument[0] > '9') return false;
    // The first placement of a line is the one shown.
    if (apply && cue_.alignment == 0) cue_.alignment = static_cast<std::uint8_t>(argument[0] - '0');
    return true;
  }
  return false;
}

void Event::ReadText(std::string_view text, bool slash_n_breaks, const ReaderSettings& settings) {
  const bool reads_markup = settings.style_codes != StyleCodes::kKeep;
  const bool translate = settings.style_codes == StyleCodes::kTranslate;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::string_view rest = text.substr(at);
    if (rest.starts_with("\\N") || rest.starts_with("\\n") ||
        (slash_n_breaks && rest.starts_with("/n"))) {
      lines_.BreakLine();
      at += 2;
      continue;
    }
    if (rest.starts_with("\\h")) {
      lines_.Append("\xC2\xA0");
      at += 2;
      continue;
    }
    if (reads_markup && rest.starts_with('{')) {
      const std::size_t close = rest.find('}');
      if (close != std::string_view::npos) {
        const std::string_view tags = rest.substr(1, close - 1);
        // A block with unknown tags stays text whole, or is removed with
        // its known tags still holding.
        if (ReadOverrides(tags, false) || settings.remove_unknown_markup) {
          ReadOverrides(tags, translate);
        } else {
          lines_.Append(rest.substr(0, close + 1));
        }
        at += close + 1;
        continue;
      }
    }
    lines_.Append(text[at]);
    ++at;
  }
}

bool Event::Read(std::string_view line, const EventFields& fields, bool slash_n_breaks,
                 const ReaderSettings& settings) {
  line_.assign(line);
  std::string_view rest = std::string_view(line_).substr(line_.find(':') + 1);
  std::optional<std::int64_t> start;
  std::optional<std::int64_t> end;
  for (std::size_t index = 0; index < fields.text; ++index) {
    const std::size_t comma = rest.find(',');
    if (comma == std::string_view::npos) return false;
    if (index == fields.start) start = ParseSubStationTime(rest.substr(0, comma));
    if (index == fields.end) end = ParseSubStationTime(rest.substr(0, comma));
    rest.remove_prefix(comma + 1);
  }
  if (!start || !end) return false;
  cue_ = Cue{};
  cue_.start = CueTime::Milliseconds(*start);
  cue_.end = CueTime::Milliseconds(*end);
  lines_.Clear();
  ReadText(rest, slash_n_breaks, settings);
  lines_.GiveTo(cue_, settings.style_codes == StyleCodes::kTranslate);
  if (settings.style_codes != StyleCodes::kTranslate) cue_.alignment = 0;
  return true;
}

class SubStationReader final : public CueReader {
 public:
  SubStationReader(TextFileReader& input, const ReaderSettings& settings)
      : input_(input), settings_(settings) {
    has_ahead_ = ReadEvent(events_[ahead_]);
  }

  const Cue* Next() override {
    if (!has_ahead_) return nullptr;
    Event& given = events_[ahead_];
    ahead_ ^= 1;
    has_ahead_ = ReadEvent(events_[ahead_]);
    given.TheCue().is_last = !has_ahead_;
    return &given.TheCue();
  }

 private:
  enum class Section : std::uint8_t { kNone, kEvents, kOther };

  bool ReadEvent(Event& event) {
    while (!input_.AtEnd()) {
      std::string_view line = input_.ReadLineView();
      if (line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
      line = TrimmedBlanks(line);
      if (line.starts_with('[')) {
        section_ = EqualsIgnoringCase(line, "[Events]") ? Section::kEvents : Section::kOther;
        continue;
      }
      if (section_ == Section::kEvents && StartsWithIgnoringCase(line, "Format:")) {
        fields_ = FieldsOf(line.substr(7)).value_or(EventFields{});
        continue;
      }
      if (section_ == Section::kOther || !StartsWithIgnoringCase(line, "Dialogue:")) continue;
      if (event.Read(line, fields_, section_ == Section::kNone, settings_)) return true;
    }
    return false;
  }

  TextFileReader& input_;
  const ReaderSettings settings_;
  Section section_ = Section::kNone;
  EventFields fields_;
  Event events_[2];
  int ahead_ = 0;
  bool has_ahead_ = false;
};

}  // namespace

std::optional<std::int64_t> ParseSubStationTime(std::string_view text) {
  text = TrimmedBlanks(text);
  std::int64_t parts[3] = {0, 0, 0};
  for (std::size_t part = 0; part < 3; ++part) {
    std::size_t digits = 0;
    // Nine digits of hours keep every time within 64 bits.
    const std::size_t most = part == 0 ? 9 : 2;
    while (digits < text.size() && digits < most && IsDigit(text[digits])) {
      parts[part] = parts[part] * 10 + (text[digits] - '0');
      ++digits;
    }
    if (digits == 0) return std::nullopt;
    text.remove_prefix(digits);
    if (part < 2) {
      if (!text.starts_with(':')) return std::nullopt;
      text.remove_prefix(1);
    }
  }
  std::int64_t milliseconds = ((parts[0] * 60 + parts[1]) * 60 + parts[2]) * 1000;
  if (text.starts_with('.') || text.starts_with(',')) {
    text.remove_prefix(1);
    const std::optional<std::int64_t> fraction = record_text::TakeFraction(text);
    if (!fraction) return std::nullopt;
    milliseconds += *fraction;
  }
  if (!text.empty()) return std::nullopt;
  return milliseconds;
}

int SubStationProbeScore(std::string_view start) {
  if (start.starts_with("\xEF\xBB\xBF")) start.remove_prefix(3);
  bool first = true;
  while (!start.empty()) {
    const std::size_t stop = record_text::LineEnd(start);
    const std::string_view line = TrimmedBlanks(start.substr(0, stop));
    start.remove_prefix(stop == std::string_view::npos ? start.size() : stop + 1);
    if (line.empty() || line.starts_with(';')) continue;
    if (first && EqualsIgnoringCase(line, "[Script Info]")) return 100;
    first = false;
    if (!StartsWithIgnoringCase(line, "Dialogue:")) continue;
    // The second and third fields are the times in every form Rivlet writes
    // and in v4's and v4+'s default order.
    std::string_view fields = line.substr(9);
    const std::size_t first_comma = fields.find(',');
    if (first_comma == std::string_view::npos) return 0;
    fields.remove_prefix(first_comma + 1);
    const std::size_t second_comma = fields.find(',');
    const std::size_t third_comma =
        second_comma == std::string_view::npos ? second_comma : fields.find(',', second_comma + 1);
    if (third_comma == std::string_view::npos) return 0;
    const bool timed = ParseSubStationTime(fields.substr(0, second_comma)) &&
                       ParseSubStationTime(fields.substr(second_comma + 1,
                                                         third_comma - second_comma - 1));
    return timed ? 90 : 0;
  }
  return 0;
}

std::unique_ptr<CueReader> OpenSubStationReader(TextFileReader& input,
                                                const ReaderSettings& settings) {
  return std::make_unique<SubStationReader>(input, settings);
}
