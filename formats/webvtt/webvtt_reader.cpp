#include "formats/webvtt/webvtt_reader.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pipeline/record_text.h"
#include "pipeline/styled_lines.h"

namespace {

using Kind = StyleSpan::Kind;

using record_text::IsBlank;
using record_text::IsDigit;
using record_text::SkipBlanks;

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// [H...:]MM:SS.mmm in milliseconds; digits of the fraction past the third are ignored.
std::optional<std::int64_t> TakeTime(std::string_view& text) {
  std::int64_t parts[3] = {0, 0, 0};
  std::size_t count = 0;
  while (count < 3) {
    std::size_t digits = 0;
    // Nine digits of hours keep every time within 64 bits.
    while (digits < text.size() && digits < 9 && IsDigit(text[digits])) {
      parts[count] = parts[count] * 10 + (text[digits] - '0');
      ++digits;
    }
    if (digits == 0) return std::nullopt;
    text.remove_prefix(digits);
    ++count;
    if (!text.starts_with(':')) break;
    text.remove_prefix(1);
  }
  if (count < 2) return std::nullopt;
  const std::int64_t hours = count == 3 ? parts[0] : 0;
  const std::int64_t minutes = parts[count - 2];
  const std::int64_t seconds = parts[count - 1];
  if (minutes > 59 || seconds > 59) return std::nullopt;
  std::int64_t milliseconds = ((hours * 60 + minutes) * 60 + seconds) * 1000;
  if (text.starts_with('.') || text.starts_with(',')) {
    text.remove_prefix(1);
    const std::optional<std::int64_t> fraction = record_text::TakeFraction(text);
    if (!fraction) return std::nullopt;
    milliseconds += *fraction;
  }
  return milliseconds;
}

// A NOTE, STYLE or REGION block begins with its word alone or before a blank.
bool StartsSkippedBlock(std::string_view line) {
  for (const std::string_view word : {"NOTE", "STYLE", "REGION"}) {
    if (line.starts_with(word) && (line.size() == word.size() || IsBlank(line[word.size()]))) {
      return true;
    }
  }
  return false;
}

// The colour classes WebVTT defines, as 0xBBGGRR.
std::optional<std::uint32_t> ClassColour(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, std::uint32_t>, 8> kColours = {{
      {"white", 0xFFFFFF}, {"lime", 0x00FF00}, {"cyan", 0xFFFF00}, {"red", 0x0000FF},
      {"yellow", 0x00FFFF}, {"magenta", 0xFF00FF}, {"blue", 0xFF0000}, {"black", 0x000000},
  }};
  for (const auto& [colour_name, colour] : kColours) {
    if (name == colour_name) return colour;
  }
  return std::nullopt;
}

// A cue's settings as a record keeps them.
struct CueSettings {
  // The valid settings as the input wrote them, one space apart.
  std::string text;
  // Where they place the cue on the keypad; 0 where that is not clear.
  std::uint8_t alignment = 0;
};

// A longer setting value is no valid one anyway (a number of many leading
// zeros, say), and the kept text stays small whatever the line holds.
constexpr std::size_t kLongestSettingValue = 32;

// What the valid settings say about where the cue stands.
struct Placement {
  bool vertical = false;
  bool has_line = false;
  bool line_is_number = false;
  double line = 0;
  std::string_view line_alignment;
  bool has_position = false;
  double position = 0;
  std::string_view position_alignment;
  std::string_view align;
};

bool IsOneOf(std::string_view value, std::initializer_list<std::string_view> words) {
  return std::find(words.begin(), words.end(), value) != words.end();
}

// "D[.D]%" from 0 to 100.
std::optional<double> Percentage(std::string_view text) {
  if (!text.ends_with('%')) return std::nullopt;
  text.remove_suffix(1);
  double value = 0;
  std::size_t at = 0;
  while (at < text.size() && IsDigit(text[at])) value = value * 10 + (text[at++] - '0');
  if (at == 0) return std::nullopt;
  if (at < text.size()) {
    if (text[at++] != '.' || at == text.size()) return std::nullopt;
    double scale = 0.1;
    for (; at < text.size(); ++at, scale /= 10) {
      if (!IsDigit(text[at])) return std::nullopt;
      value += (text[at] - '0') * scale;
    }
  }
  if (value > 100) return std::nullopt;
  return value;
}

// "[-]D", a line counted from the top (from 0) or, negative, from the bottom (from -1).
std::optional<double> LineNumber(std::string_view text) {
  const bool negative = text.starts_with('-');
  if (negative) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  double value = 0;
  for (const char c : text) {
    if (!IsDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

// Splits "OFFSET,ALIGNMENT" at its comma; the alignment is empty where none is given.
std::pair<std::string_view, std::string_view> SplitAtComma(std::string_view value) {
  const std::size_t comma = value.find(',');
  if (comma == std::string_view::npos) return {value, {}};
  return {value.substr(0, comma), value.substr(comma + 1)};
}

// The settings a cue may have, in the order of their slots.
constexpr std::array<std::string_view, 5> kSettingNames = {"vertical", "line", "position", "size",
                                                           "align"};

// Whether name:value is a valid setting; where it is, placement takes it.
// "region" is not kept: the regions it names are not written.
bool TakeSetting(std::string_view name, std::string_view value, Placement& placement) {
  if (name == "vertical") {
    if (!IsOneOf(value, {"rl", "lr"})) return false;
    placement.vertical = true;
    return true;
  }
  if (name == "line") {
    const auto [offset, alignment] = SplitAtComma(value);
    if (value.size() > offset.size() && !IsOneOf(alignment, {"start", "center", "end"})) {
      return false;
    }
    std::optional<double> line = Percentage(offset);
    const bool is_number = !line;
    if (is_number) line = LineNumber(offset);
    if (!line) return false;
    placement.has_line = true;
    placement.line_is_number = is_number;
    placement.line = *line;
    placement.line_alignment = alignment;
    return true;
  }
  if (name == "position") {
    const auto [offset, alignment] = SplitAtComma(value);
    if (value.size() > offset.size() &&
        !IsOneOf(alignment, {"line-left", "center", "line-right"})) {
      return false;
    }
    const std::optional<double> position = Percentage(offset);
    if (!position) return false;
    placement.has_position = true;
    placement.position = *position;
    placement.position_alignment = alignment;
    return true;
  }
  if (name == "size") return Percentage(value).has_value();
  if (name == "align") {
    if (!IsOneOf(value, {"start", "center", "end", "left", "right"})) return false;
    placement.align = value;
    return true;
  }
  return false;
}

// The keypad position of a horizontal cue, where the settings make it
// clear. The row comes from line: line numbers 0 to 2 are the top, -1 to -3
// the bottom; a percentage up to 20 the top, from 80 the bottom, 40 to 60
// with ",center" the middle; no line is the bottom. The column comes from
// align (start and left the left, end and right the right, the text taken as
// left to right); a position keeps it only where it stands at that side and
// is anchored there (up to 20% line-left, 40% to 60% center, from 80%
// line-right). Anything else, vertical text, and the bottom centre that is
// every target's default give 0.
std::uint8_t AlignmentOf(const Placement& placement) {
  if (placement.vertical) return 0;
  int row_base = 1;
  if (placement.has_line) {
    const double line = placement.line;
    if (placement.line_is_number) {
      if (line >= 0 && line <= 2) {
        row_base = 7;
      } else if (line < -3 || line > 2) {
        return 0;
      }
    } else if (line <= 20) {
      row_base = 7;
    } else if (line >= 40 && line <= 60 && placement.line_alignment == "center") {
      row_base = 4;
    } else if (line < 80) {
      return 0;
    }
  }
  const std::string_view align = placement.align;
  const int column = IsOneOf(align, {"start", "left"}) ? 0 : IsOneOf(align, {"end", "right"}) ? 2 : 1;
  if (placement.has_position) {
    static constexpr std::string_view kAnchors[] = {"line-left", "center", "line-right"};
    const std::string_view anchor = placement.position_alignment.empty()
                                        ? kAnchors[column]
                                        : placement.position_alignment;
    const double position = placement.position;
    const bool at_side = column == 0   ? position <= 20
                         : column == 2 ? position >= 80
                                       : position >= 40 && position <= 60;
    if (anchor != kAnchors[column] || !at_side) return 0;
  }
  const int keypad = row_base + column;
  return keypad == 2 ? 0 : static_cast<std::uint8_t>(keypad);
}

// Reads the settings after a timing line's end time into kept: the valid
// ones in the order written, the last of each name where one is given twice
// (as players read them), the alignment only where translate.
void KeepValidSettings(std::string_view settings, bool translate, CueSettings& kept) {
  std::array<std::string_view, kSettingNames.size()> taken{};
  std::array<std::size_t, kSettingNames.size()> order{};
  std::size_t count = 0;
  Placement placement;
  while (true) {
    SkipBlanks(settings);
    if (settings.empty()) break;
    std::size_t length = 0;
    while (length < settings.size() && !IsBlank(settings[length])) ++length;
    const std::string_view setting = settings.substr(0, length);
    settings.remove_prefix(length);
    const std::size_t colon = setting.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view name = setting.substr(0, colon);
    const std::string_view value = setting.substr(colon + 1);
    const auto slot = std::find(kSettingNames.begin(), kSettingNames.end(), name);
    if (slot == kSettingNames.end() || value.empty() || value.size() > kLongestSettingValue ||
        !TakeSetting(name, value, placement)) {
      continue;
    }
    const std::size_t index = static_cast<std::size_t>(slot - kSettingNames.begin());
    taken[index] = setting;
    order[index] = ++count;
  }
  kept.text.clear();
  for (std::size_t rank = 1; rank <= count; ++rank) {
    for (std::size_t index = 0; index < order.size(); ++index) {
      if (order[index] != rank) continue;
      if (!kept.text.empty()) kept.text += ' ';
      kept.text += taken[index];
    }
  }
  kept.alignment = translate ? AlignmentOf(placement) : 0;
}

constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kEntities = {{
    {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&nbsp;", "\xC2\xA0"}}};

// The cue one block gives. Everything it points to lives until the next Clear.
class Record {
 public:
  void Clear() {
    lines_.Clear();
    open_ = {};
    classes_.clear();
    line_count_ = 0;
  }
  void AddLine(std::string_view line, const ReaderSettings& settings);
  // Takes the cue's settings, giving back the ones it held before.
  void SwapSettings(CueSettings& settings) { std::swap(cue_settings_, settings); }
  void Finish(std::int64_t start, std::int64_t end, const ReaderSettings& settings) {
    cue_ = Cue{};
    cue_.start = CueTime::Milliseconds(start);
    cue_.end = CueTime::Milliseconds(end);
    lines_.GiveTo(cue_, settings.style_codes == StyleCodes::kTranslate);
    cue_.webvtt_settings = cue_settings_.text;
    cue_.alignment = cue_settings_.alignment;
  }
  std::size_t LineCount() const { return line_count_; }
  Cue& TheCue() { return cue_; }

 private:
  // Reads a tag (its text between < and >) where apply; false where it is not known.
  bool ReadTag(std::string_view tag, bool apply);

  StyledLines lines_;
  // How deep each of <i>, <b>, <u> is open.
  std::array<int, 3> open_{};
  // For each <c> open, the colour before it, where it set one.
  struct OpenClass {
    bool sets_colour;
    bool was_on;
    std::uint32_t was;
  };
  std::vector<OpenClass> classes_;
  std::size_t line_count_ = 0;
  CueSettings cue_settings_;
  Cue cue_;
};

// Deeper <c> tags than this are unknown markup: a record's state stays small.
constexpr std::size_t kDeepestClasses = 16;

bool Record::ReadTag(std::string_view tag, bool apply) {
  const bool closing = tag.starts_with('/');
  if (closing) tag.remove_prefix(1);
  std::size_t name_length = 0;
  while (name_length < tag.size() && IsLetter(tag[name_length])) ++name_length;
  const std::string_view name = tag.substr(0, name_length);
  std::string_view rest = tag.substr(name_length);
  static constexpr std::array<std::pair<std::string_view, Kind>, 3> kSimple = {
      {{"i", Kind::kItalic}, {"b", Kind::kBold}, {"u", Kind::kUnderline}}};
  for (std::size_t index = 0; index < kSimple.size(); ++index) {
    if (name != kSimple[index].first) continue;
    // Classes and an annotation may follow an opening tag's name.
    if (closing && !rest.empty()) return false;
    if (!apply) return true;
    if (!closing) {
      if (open_[index]++ == 0) lines_.Set(kSimple[index].second, true);
    } else if (open_[index] > 0 && --open_[index] == 0) {
      lines_.Set(kSimple[index].second, false);
    }
    return true;
  }
  if (name != "c") return false;
  if (closing) {
    if (!rest.empty()) return false;
    if (!apply || classes_.empty()) return true;
    const OpenClass opened = classes_.back();
    classes_.pop_back();
    if (opened.sets_colour) lines_.Set(Kind::kColour, opened.was_on, opened.was);
    return true;
  }
  if (classes_.size() >= kDeepestClasses) return false;
  std::optional<std::uint32_t> colour;
  while (rest.starts_with('.')) {
    rest.remove_prefix(1);
    std::size_t length = 0;
    while (length < rest.size() && rest[length] != '.' && !IsBlank(rest[length])) ++length;
    if (const std::optional<std::uint32_t> named = ClassColour(rest.substr(0, length))) {
      colour = named;
    }
    rest.remove_prefix(length);
  }
  if (!rest.empty() && !IsBlank(rest.front())) return false;
  if (!apply) return true;
  classes_.push_back({colour.has_value(), lines_.IsOn(Kind::kColour),
                      lines_.ValueOf(Kind::kColour)});
  if (colour) lines_.Set(Kind::kColour, true, *colour);
  return true;
}

void Record::AddLine(std::string_view line, const ReaderSettings& settings) {
  if (line_count_++ > 0) lines_.BreakLine();
  const bool reads_markup = settings.style_codes != StyleCodes::kKeep;
  const bool translate = settings.style_codes == StyleCodes::kTranslate;
  std::size_t at = 0;
  while (at < line.size()) {
    const std::string_view rest = line.substr(at);
    if (rest.starts_with('&')) {
      bool decoded = false;
      for (const auto& [entity, character] : kEntities) {
        if (!rest.starts_with(entity)) continue;
        lines_.Append(character);
        at += entity.size();
        decoded = true;
        break;
      }
      if (decoded) continue;
    }
    if (reads_markup && rest.starts_with('<')) {
      const std::size_t close = rest.find('>');
      if (close != std::string_view::npos) {
        const std::string_view tag = rest.substr(1, close - 1);
        if (ReadTag(tag, false)) {
          ReadTag(tag, translate);
        } else if (!settings.remove_unknown_markup) {
          lines_.Append(rest.substr(0, close + 1));
        }
        at += close + 1;
        continue;
      }
    }
    lines_.Append(line[at]);
    ++at;
  }
}

class WebVttReader final : public CueReader {
 public:
  WebVttReader(TextFileReader& input, const ReaderSettings& settings)
      : input_(input), settings_(settings) {
    SkipHeader();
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
  // A cue has at most this many text lines; the rest are skipped, so that a
  // file with no blank lines is read in constant memory.
  static constexpr std::size_t kMostTextLines = 64;

  // The "WEBVTT" line and the header lines up to the first blank line. An
  // input forced to be WebVTT without it is read from its first line.
  void SkipHeader() {
    if (input_.AtEnd()) return;
    std::string_view line = input_.ReadLineView();
    if (line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
    if (!line.starts_with("WEBVTT")) {
      pending_line_.assign(line);
      has_pending_line_ = true;
      return;
    }
    while (!input_.AtEnd() && !IsBlankLine(input_.ReadLineView())) {
    }
  }

  std::optional<std::string_view> NextLine() {
    if (has_pending_line_) {
      has_pending_line_ = false;
      return pending_line_;
    }
    if (input_.AtEnd()) return std::nullopt;
    return input_.ReadLineView();
  }

  void SkipBlock() {
    while (!input_.AtEnd() && !IsBlankLine(input_.ReadLineView())) {
    }
  }

  // Takes a timing line's times and settings for the record read next, while
  // the line is at hand.
  void TakeTiming(const WebVttTiming& timing) {
    next_start_ = timing.start;
    next_end_ = timing.end;
    KeepValidSettings(timing.settings, settings_.style_codes == StyleCodes::kTranslate,
                      next_settings_);
  }

  // Finds the next timing line, past what is no cue; false at the end.
  bool FindTiming() {
    while (true) {
      const std::optional<std::string_view> line = NextLine();
      if (!line) return false;
      if (IsBlankLine(*line)) continue;
      if (const std::optional<WebVttTiming> parsed = ParseWebVttTiming(*line)) {
        TakeTiming(*parsed);
        return true;
      }
      if (StartsSkippedBlock(*line)) {
        SkipBlock();
        continue;
      }
      // An identifier: the timing line follows, else the block is no cue.
      const std::optional<std::string_view> next = NextLine();
      if (!next || IsBlankLine(*next)) continue;
      if (const std::optional<WebVttTiming> after = ParseWebVttTiming(*next)) {
        TakeTiming(*after);
        return true;
      }
      SkipBlock();
    }
  }

  bool ReadRecord(Record& record) {
    if (!has_next_timing_ && !FindTiming()) return false;
    has_next_timing_ = false;
    const std::int64_t start = next_start_;
    const std::int64_t end = next_end_;
    record.Clear();
    record.SwapSettings(next_settings_);
    while (!input_.AtEnd()) {
      const std::string_view line = input_.ReadLineView();
      if (IsBlankLine(line)) break;
      if (line.find("-->") != std::string_view::npos) {
        if (const std::optional<WebVttTiming> next = ParseWebVttTiming(line)) {
          TakeTiming(*next);
          has_next_timing_ = true;
          break;
        }
      }
      if (record.LineCount() < kMostTextLines) record.AddLine(line, settings_);
    }
    record.Finish(start, end, settings_);
    return true;
  }

  TextFileReader& input_;
  const ReaderSettings settings_;
  Record records_[2];
  int ahead_ = 0;
  bool has_ahead_ = false;
  // A timing line read already, for the record read next.
  bool has_next_timing_ = false;
  std::int64_t next_start_ = 0;
  std::int64_t next_end_ = 0;
  CueSettings next_settings_;
  std::string pending_line_;
  bool has_pending_line_ = false;
};

}  // namespace

std::optional<WebVttTiming> ParseWebVttTiming(std::string_view line) {
  SkipBlanks(line);
  const std::optional<std::int64_t> start = TakeTime(line);
  if (!start) return std::nullopt;
  SkipBlanks(line);
  if (!line.starts_with("-->")) return std::nullopt;
  line.remove_prefix(3);
  SkipBlanks(line);
  const std::optional<std::int64_t> end = TakeTime(line);
  if (!end || (!line.empty() && !IsBlank(line.front()))) return std::nullopt;
  SkipBlanks(line);
  return WebVttTiming{*start, *end, line};
}

int WebVttProbeScore(std::string_view start) {
  if (start.starts_with("\xEF\xBB\xBF")) start.remove_prefix(3);
  if (!start.starts_with("WEBVTT")) return 0;
  start.remove_prefix(6);
  return start.empty() || IsBlank(start.front()) || start.front() == '\r' ||
                 start.front() == '\n'
             ? 100
             : 0;
}

std::unique_ptr<CueReader> OpenWebVttReader(TextFileReader& input, const ReaderSettings& settings) {
  return std::make_unique<WebVttReader>(input, settings);
}
