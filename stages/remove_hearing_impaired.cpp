#include "stages/remove_hearing_impaired.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace {

constexpr std::string_view kMusicSigns[] = {"\u266A", "\u266B", "#"};

// The bytes that what is taken out starts or ends with: brackets, a label's
// colon, the music signs. Ones and zeros, not bools, so that eight of them
// are joined by a bitwise or without a branch each.
constexpr std::array<std::uint8_t, 256> kMayStartRemoval = [] {
  std::array<std::uint8_t, 256> table{};
  for (const unsigned char c : {'[', '(', ':', '#', '\xE2'}) table[c] = 1;
  return table;
}();

bool IsCapitalLetter(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLabelCharacter(char c) {
  return IsCapitalLetter(c) || (c >= '0' && c <= '9') || c == '.' || c == '\'' || c == '-' ||
         c == ' ';
}
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A line's bytes that stay, as the positions in the line of each.
class KeptText {
 public:
  KeptText(std::string_view line, const std::vector<std::uint8_t>& kept) {
    for (std::size_t at = 0; at < line.size(); ++at) {
      if (kept[at] != 0) {
        text_.push_back(line[at]);
        positions_.push_back(at);
      }
    }
  }
  const std::string& Text() const { return text_; }
  // The line's position of byte at of the text.
  std::size_t PositionOf(std::size_t at) const { return positions_[at]; }

 private:
  std::string text_;
  std::vector<std::size_t> positions_;
};

// The end of a speaker label at the text's start, after blanks and a dash:
// its colon and the blanks after it; 0 where there is none.
std::size_t SpeakerLabelEnd(std::string_view text, std::size_t& label_begin) {
  std::size_t at = 0;
  while (at < text.size() && IsBlank(text[at])) ++at;
  if (at < text.size() && text[at] == '-') {
    ++at;
    while (at < text.size() && IsBlank(text[at])) ++at;
  }
  label_begin = at;
  std::size_t letters = 0;
  while (at < text.size() && IsLabelCharacter(text[at])) letters += IsCapitalLetter(text[at++]);
  if (at == text.size() || text[at] != ':' || letters < 2) return 0;
  ++at;
  while (at < text.size() && IsBlank(text[at])) ++at;
  return at;
}

bool IsMusicOnly(std::string_view text) {
  bool has_sign = false;
  for (std::size_t at = 0; at < text.size();) {
    if (IsBlank(text[at])) {
      ++at;
      continue;
    }
    const auto sign = std::find_if(std::begin(kMusicSigns), std::end(kMusicSigns),
                                   [&](std::string_view s) { return text.substr(at).starts_with(s); });
    if (sign == std::end(kMusicSigns)) return false;
    has_sign = true;
    at += sign->size();
  }
  return has_sign;
}

bool StartsWithDash(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t");
  return first != std::string_view::npos && line[first] == '-';
}

}  // namespace

bool MayHoldRemovalPlain(std::string_view text) {
  const auto* byte = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = byte + text.size();
  for (; end - byte >= 8; byte += 8) {
    if (kMayStartRemoval[byte[0]] | kMayStartRemoval[byte[1]] | kMayStartRemoval[byte[2]] |
        kMayStartRemoval[byte[3]] | kMayStartRemoval[byte[4]] | kMayStartRemoval[byte[5]] |
        kMayStartRemoval[byte[6]] | kMayStartRemoval[byte[7]]) {
      return true;
    }
  }
  unsigned found = 0;
  for (; byte < end; ++byte) found |= kMayStartRemoval[*byte];
  return found != 0;
}

const Cue* RemoveHearingImpaired::Next() {
  while (const Cue* cue = Source().Next()) {
    // Most cues have nothing to take out: no bracket, no colon, no music sign
    // (whose UTF-8 starts with 0xE2).
    bool may_hold_removal = false;
    for (const std::string_view line : cue->lines) {
      if ((may_hold_removal = MayHoldRemoval(line))) break;
    }
    if (!may_hold_removal) return cue;
    if (const Cue* cleaned = Clean(*cue)) return cleaned;
  }
  return nullptr;
}

const Cue* RemoveHearingImpaired::Clean(const Cue& cue) {
  const std::size_t line_count = cue.lines.size();
  if (kept_.size() < line_count) kept_.resize(line_count);
  for (std::size_t line = 0; line < line_count; ++line) kept_[line].assign(cue.lines[line].size(), 1);
  bool changed = false;
  // Once no ] (or )) follows an opening one, none follows a later one: the
  // rest of the cue is not searched again.
  bool unclosed[2] = {false, false};
  // Each [ or ( to the first ] or ) of its kind after it, also on a later line.
  for (std::size_t line = 0; line < line_count; ++line) {
    for (std::size_t at = 0; at < cue.lines[line].size(); ++at) {
      const char open = cue.lines[line][at];
      if (open != '[' && open != '(') continue;
      bool& open_unclosed = unclosed[open == '[' ? 0 : 1];
      if (open_unclosed) continue;
      const char close = open == '[' ? ']' : ')';
      std::size_t close_line = line;
      std::size_t close_at = cue.lines[line].find(close, at + 1);
      while (close_at == std::string_view::npos && ++close_line < line_count) {
        close_at = cue.lines[close_line].find(close);
      }
      if (close_at == std::string_view::npos) {
        open_unclosed = true;
        continue;
      }
      for (std::size_t gone = line; gone <= close_line; ++gone) {
        const std::size_t from = gone == line ? at : 0;
        const std::size_t to = gone == close_line ? close_at + 1 : cue.lines[gone].size();
        std::fill(kept_[gone].begin() + static_cast<std::ptrdiff_t>(from),
                  kept_[gone].begin() + static_cast<std::ptrdiff_t>(to), 0);
      }
      changed = true;
      line = close_line;
      at = close_at;
    }
  }
  std::size_t dash_lines = 0;
  std::size_t lines_left = 0;
  line_kept_.assign(line_count, 0);
  for (std::size_t line = 0; line < line_count; ++line) {
    const std::string_view original = cue.lines[line];
    dash_lines += StartsWithDash(original);
    std::vector<std::uint8_t>& kept = kept_[line];
    bool line_changed = std::find(kept.begin(), kept.end(), 0) != kept.end();
    const KeptText before_label(original, kept);
    std::size_t label_begin = 0;
    if (const std::size_t label_end = SpeakerLabelEnd(before_label.Text(), label_begin)) {
      for (std::size_t at = label_begin; at < label_end; ++at) kept[before_label.PositionOf(at)] = 0;
      line_changed = true;
    }
    const KeptText rest(original, kept);
    if (IsMusicOnly(rest.Text())) {
      std::fill(kept.begin(), kept.end(), 0);
      changed = true;
      continue;
    }
    if (!line_changed) {
      line_kept_[line] = 1;
      ++lines_left;
      continue;
    }
    changed = true;
    // What a removal leaves at the ends and between the words goes.
    const std::string& text = rest.Text();
    bool after_blank = true;
    std::size_t last_kept = std::string::npos;
    for (std::size_t at = 0; at < text.size(); ++at) {
      const bool blank = IsBlank(text[at]);
      if (blank && after_blank) {
        kept[rest.PositionOf(at)] = 0;
        continue;
      }
      after_blank = blank;
      last_kept = at;
    }
    if (last_kept != std::string::npos && IsBlank(text[last_kept])) {
      kept[rest.PositionOf(last_kept)] = 0;
    }
    const KeptText left(original, kept);
    if (left.Text().find_first_not_of("- \t") == std::string::npos) continue;
    line_kept_[line] = 1;
    ++lines_left;
  }
  if (!changed) return &cue;
  if (lines_left == 0) return nullptr;
  // A dialogue of which one line is left is no dialogue.
  if (lines_left == 1 && dash_lines > 0 && line_count > 1) {
    const std::size_t line = static_cast<std::size_t>(
        std::find(line_kept_.begin(), line_kept_.begin() + static_cast<std::ptrdiff_t>(line_count), 1) -
        line_kept_.begin());
    std::vector<std::uint8_t>& kept = kept_[line];
    const KeptText left(cue.lines[line], kept);
    const std::string& text = left.Text();
    std::size_t at = 0;
    while (at < text.size() && IsBlank(text[at])) ++at;
    if (at < text.size() && text[at] == '-') {
      for (kept[left.PositionOf(at++)] = 0; at < text.size() && IsBlank(text[at]); ++at) {
        kept[left.PositionOf(at)] = 0;
      }
    }
  }
  cleaned_.AssignAllButLines(cue);
  cleaned_.BeginLines();
  for (std::size_t line = 0; line < line_count; ++line) {
    if (line_kept_[line] == 0) continue;
    const std::string_view original = cue.lines[line];
    const std::vector<std::uint8_t>& kept = kept_[line];
    text_.clear();
    for (std::size_t at = 0; at < original.size(); ++at) {
      if (kept[at] != 0) text_.push_back(original[at]);
    }
    // A span keeps the bytes of it that stay.
    spans_.clear();
    if (line < cue.styles.size()) {
      const auto kept_before = [&kept](std::uint32_t position) {
        return static_cast<std::uint32_t>(
            std::count(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(position), 1));
      };
      for (StyleSpan span : cue.styles[line]) {
        span.begin = kept_before(span.begin);
        span.end = kept_before(span.end);
        if (span.end > span.begin) spans_.push_back(span);
      }
    }
    cleaned_.AddLine(text_, spans_);
  }
  cleaned_.EndLines();
  return &cleaned_.TheCue();
}
