#include "stages/line_breaking.h"

#include <algorithm>
#include <limits>

#include "stages/visible_text.h"

namespace {

bool StartsWithDash(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t");
  return first != std::string_view::npos && line[first] == '-';
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Past this many words (a line of kilobytes) the lines are filled rather than
// balanced, so that the table of the balancing stays small.
constexpr std::size_t kMostWordsBalanced = 256;

// How many lines the words take, each filled as far as cap allows.
std::size_t GreedyLineCount(std::size_t word_count,
                            const std::function<std::size_t(std::size_t, std::size_t)>& width,
                            std::size_t cap) {
  std::size_t lines = 0;
  for (std::size_t first = 0; first < word_count; ++lines) {
    std::size_t last = first;
    while (last + 1 < word_count && width(first, last + 1) <= cap) ++last;
    first = last + 1;
  }
  return lines;
}

}  // namespace

std::vector<std::size_t> BalancedLineStarts(
    std::size_t word_count, const std::function<std::size_t(std::size_t, std::size_t)>& width,
    std::size_t longest) {
  if (word_count == 0) return {};
  const std::size_t line_count = GreedyLineCount(word_count, width, longest);
  // The shortest cap that still fits the words in as few lines.
  std::size_t low = 1;
  std::size_t high = longest;
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (GreedyLineCount(word_count, width, middle) <= line_count) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  const std::size_t cap = high;
  if (word_count > kMostWordsBalanced) {
    // Filled as far as the shortest cap allows, in as few lines.
    std::vector<std::size_t> starts;
    for (std::size_t first = 0; first < word_count;) {
      starts.push_back(first);
      std::size_t last = first;
      while (last + 1 < word_count && width(first, last + 1) <= cap) ++last;
      first = last + 1;
    }
    return starts;
  }
  const auto fits = [&](std::size_t first, std::size_t last) {
    return first == last || width(first, last) <= cap;
  };
  // least[lines][first]: the least sum of squares of words first.. in lines lines.
  constexpr std::uint64_t kNone = std::numeric_limits<std::uint64_t>::max();
  std::vector<std::vector<std::uint64_t>> least(
      line_count + 1, std::vector<std::uint64_t>(word_count + 1, kNone));
  least[0][word_count] = 0;
  for (std::size_t lines = 1; lines <= line_count; ++lines) {
    for (std::size_t first = word_count; first-- > 0;) {
      for (std::size_t last = first; last < word_count && fits(first, last); ++last) {
        const std::uint64_t rest = least[lines - 1][last + 1];
        if (rest == kNone) continue;
        const std::uint64_t line = width(first, last);
        least[lines][first] = std::min(least[lines][first], line * line + rest);
      }
    }
  }
  std::vector<std::size_t> starts;
  std::size_t first = 0;
  for (std::size_t lines = line_count; lines > 0; --lines) {
    starts.push_back(first);
    // The shortest upper line of those that reach the least.
    for (std::size_t last = first;; ++last) {
      const std::uint64_t line = width(first, last);
      if (least[lines - 1][last + 1] != kNone &&
          line * line + least[lines - 1][last + 1] == least[lines][first]) {
        first = last + 1;
        break;
      }
    }
  }
  return starts;
}

const Cue* LineBreaking::Next() {
  const Cue* cue = Source().Next();
  if (cue == nullptr) return nullptr;
  // No line has more characters than bytes: most cues need no count.
  for (const std::string_view line : cue->lines) {
    if (line.size() > longest_line_) return BrokenWhereTooLong(*cue);
  }
  return cue;
}

const Cue* LineBreaking::BrokenWhereTooLong(const Cue& cue) {
  if (std::none_of(cue.lines.begin(), cue.lines.end(), [this](std::string_view line) {
        return VisibleCharacters(line) > longest_line_;
      })) {
    return &cue;
  }
  last_broken_ = 1 - last_broken_;
  CueCopy& broken = broken_[last_broken_];
  broken.AssignAllButLines(cue);
  broken.BeginLines();
  // A dialogue dash starts a group of lines that is broken on its own.
  for (std::size_t first = 0; first < cue.lines.size();) {
    std::size_t last = first + 1;
    while (last < cue.lines.size() && !StartsWithDash(cue.lines[last])) ++last;
    BreakLines(cue, first, last, broken);
    first = last;
  }
  broken.EndLines();
  return &broken.TheCue();
}

void LineBreaking::BreakLines(const Cue& cue, std::size_t first, std::size_t last,
                              CueCopy& broken) {
  const auto spans_of = [&cue](std::size_t line) {
    return line < cue.styles.size() ? cue.styles[line] : std::span<const StyleSpan>();
  };
  if (std::all_of(cue.lines.begin() + static_cast<std::ptrdiff_t>(first),
                  cue.lines.begin() + static_cast<std::ptrdiff_t>(last),
                  [this](std::string_view line) { return VisibleCharacters(line) <= longest_line_; })) {
    for (std::size_t line = first; line < last; ++line) broken.AddLine(cue.lines[line], spans_of(line));
    return;
  }
  text_.clear();
  spans_.clear();
  for (std::size_t line = first; line < last; ++line) {
    if (line > first) text_.push_back(' ');
    const auto offset = static_cast<std::uint32_t>(text_.size());
    text_.append(cue.lines[line]);
    for (StyleSpan span : spans_of(line)) {
      span.begin += offset;
      span.end += offset;
      spans_.push_back(span);
    }
  }
  characters_before_.assign(text_.size() + 1, 0);
  word_begins_.clear();
  word_ends_.clear();
  std::size_t characters = 0;
  bool in_word = false;
  for (std::size_t at = 0; at < text_.size();) {
    const std::size_t markup_end = EndOfMarkupAt(text_, at);
    const std::size_t next = markup_end != at ? markup_end : at + 1;
    if (IsBlank(text_[at])) {
      if (in_word) word_ends_.push_back(at);
      in_word = false;
    } else if (!in_word) {
      word_begins_.push_back(at);
      in_word = true;
    }
    if (markup_end == at && (static_cast<unsigned char>(text_[at]) & 0xC0) != 0x80) ++characters;
    for (std::size_t byte = at + 1; byte <= next; ++byte) characters_before_[byte] = characters;
    at = next;
  }
  if (in_word) word_ends_.push_back(text_.size());
  if (word_begins_.empty()) {
    for (std::size_t line = first; line < last; ++line) broken.AddLine(cue.lines[line], spans_of(line));
    return;
  }
  const auto width = [this](std::size_t first_word, std::size_t last_word) {
    return characters_before_[word_ends_[last_word]] - characters_before_[word_begins_[first_word]];
  };
  const std::vector<std::size_t> starts = BalancedLineStarts(word_begins_.size(), width, longest_line_);
  for (std::size_t line = 0; line < starts.size(); ++line) {
    const std::size_t begin = word_begins_[starts[line]];
    const std::size_t end =
        word_ends_[(line + 1 < starts.size() ? starts[line + 1] : word_begins_.size()) - 1];
    line_spans_.clear();
    // A span across a break goes on in the next line.
    for (const StyleSpan& span : spans_) {
      if (span.end <= begin || span.begin >= end) continue;
      StyleSpan part = span;
      part.begin = static_cast<std::uint32_t>(std::max<std::size_t>(span.begin, begin) - begin);
      part.end = static_cast<std::uint32_t>(std::min<std::size_t>(span.end, end) - begin);
      line_spans_.push_back(part);
    }
    broken.AddLine(std::string_view(text_).substr(begin, end - begin), line_spans_);
  }
}
