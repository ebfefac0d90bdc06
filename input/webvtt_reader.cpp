#include "input/webvtt_reader.h"

#include <array>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "input/styled_lines.h"

namespace {

using Kind = StyleSpan::Kind;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

void SkipBlanks(std::string_view& text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
}

bool IsBlankLine(std::string_view line) {
  SkipBlanks(line);
  return line.empty();
}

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
  void Finish(const WebVttTiming& timing, const ReaderSettings& settings) {
    cue_ = Cue{};
    cue_.start = CueTime::Milliseconds(timing.start);
    cue_.end = CueTime::Milliseconds(timing.end);
    lines_.GiveTo(cue_, settings.style_codes == StyleCodes::kTranslate);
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

  bool ReadRecord(Record& record) {
    WebVttTiming timing{};
    if (pending_timing_) {
      timing = *pending_timing_;
      pending_timing_.reset();
    } else {
      bool found = false;
      while (!found) {
        const std::optional<std::string_view> line = NextLine();
        if (!line) return false;
        if (IsBlankLine(*line)) continue;
        if (const std::optional<WebVttTiming> parsed = ParseWebVttTiming(*line)) {
          timing = *parsed;
          found = true;
        } else if (StartsSkippedBlock(*line)) {
          SkipBlock();
        } else {
          // An identifier: the timing line follows, else the block is no cue.
          const std::optional<std::string_view> next = NextLine();
          if (!next || IsBlankLine(*next)) continue;
          if (const std::optional<WebVttTiming> after = ParseWebVttTiming(*next)) {
            timing = *after;
            found = true;
          } else {
            SkipBlock();
          }
        }
      }
    }
    record.Clear();
    while (!input_.AtEnd()) {
      const std::string_view line = input_.ReadLineView();
      if (IsBlankLine(line)) break;
      if (line.find("-->") != std::string_view::npos) {
        if (const std::optional<WebVttTiming> next = ParseWebVttTiming(line)) {
          pending_timing_ = next;
          break;
        }
      }
      if (record.LineCount() < kMostTextLines) record.AddLine(line, settings_);
    }
    record.Finish(timing, settings_);
    return true;
  }

  TextFileReader& input_;
  const ReaderSettings settings_;
  Record records_[2];
  int ahead_ = 0;
  bool has_ahead_ = false;
  std::optional<WebVttTiming> pending_timing_;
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
  return WebVttTiming{*start, *end};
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
