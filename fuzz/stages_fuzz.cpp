// The stages on any cues: every stage at once never fails, gives times that
// are never negative, leaves no bracket pair in a cue after --remove-hi,
// breaks no line it gives longer than --max-line-length but a word alone,
// and leaves no overlap between cues in order after --fix-overlaps.

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/diagnostics.h"
#include "stages/line_breaking.h"
#include "stages/merge_same.h"
#include "stages/remove_hearing_impaired.h"
#include "stages/retime.h"
#include "stages/timing_fixes.h"
#include "stages/visible_text.h"
#include "support/fuzz_check.h"

namespace {

constexpr std::size_t kLongestLine = 12;
constexpr std::int64_t kGap = 40;

// Cues from the bytes: each "\n\n" ends a cue, each "\n" a line; a cue's
// first two bytes give its start (after the one before) and its length.
class FuzzedCues final : public CueReader {
 public:
  explicit FuzzedCues(std::string_view bytes) {
    std::int64_t start = 0;
    while (!bytes.empty()) {
      const std::size_t end = bytes.find("\n\n");
      std::string_view text = bytes.substr(0, end);
      bytes = end == std::string_view::npos ? std::string_view() : bytes.substr(end + 2);
      const auto byte = [&text](std::size_t at) {
        return at < text.size() ? static_cast<std::int64_t>(static_cast<unsigned char>(text[at])) : 0;
      };
      // A byte above 200 steps back: cues out of order.
      start = std::max<std::int64_t>(0, start + (byte(0) > 200 ? -byte(0) * 10 : byte(0) * 10));
      Cue cue;
      cue.start = CueTime::Milliseconds(start);
      cue.end = CueTime::Milliseconds(start + byte(1) * 20 - 500);
      texts_.emplace_back(text.substr(std::min<std::size_t>(2, text.size())));
      std::vector<std::string_view>& lines = lines_.emplace_back();
      std::string_view rest = texts_.back();
      for (std::size_t stop; (stop = rest.find('\n')) != std::string_view::npos;) {
        lines.push_back(rest.substr(0, stop));
        rest.remove_prefix(stop + 1);
      }
      lines.push_back(rest);
      cue.lines = lines;
      cues_.push_back(cue);
    }
    if (!cues_.empty()) cues_.back().is_last = true;
  }
  const Cue* Next() override { return given_ < cues_.size() ? &cues_[given_++] : nullptr; }

 private:
  std::deque<std::string> texts_;
  std::deque<std::vector<std::string_view>> lines_;
  std::vector<Cue> cues_;
  std::size_t given_ = 0;
};

class NoWarnings final : public Diagnostics {
 public:
  void Warn(std::string_view) override {}
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The words of a line: runs of bytes between blanks, markup never split.
std::size_t WordCount(std::string_view line) {
  std::size_t words = 0;
  bool in_word = false;
  for (std::size_t at = 0; at < line.size();) {
    const std::size_t markup_end = EndOfMarkupAt(line, at);
    if (IsBlank(line[at])) {
      in_word = false;
    } else if (!in_word) {
      in_word = true;
      ++words;
    }
    at = markup_end != at ? markup_end : at + 1;
  }
  return words;
}

// Whether a kept opening bracket of its kind stands before a closing one.
bool HasBracketPair(const Cue& cue, char open, char close) {
  bool opened = false;
  for (const std::string_view line : cue.lines) {
    for (const char c : line) {
      if (c == open) opened = true;
      if (c == close && opened) return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  FuzzedCues source(bytes);
  StageSettings settings;
  settings.fix_overlaps = true;
  settings.min_gap_milliseconds = kGap;
  settings.min_duration_milliseconds = 800;
  settings.max_duration_milliseconds = 4000;
  settings.max_characters_per_second = 15;
  Retime retimed(source, TimeMapping{1000, 1500, 1.25});
  RemoveHearingImpaired removed(retimed);
  MergeSame merged(removed, 100);
  LineBreaking broken(merged, kLongestLine);
  NoWarnings warnings;
  TimingFixes fixed(broken, settings, &warnings);
  std::int64_t previous_start = -1;
  std::int64_t previous_end = 0;
  while (const Cue* cue = fixed.Next()) {
    const std::int64_t start = cue->start.MillisecondCount();
    const std::int64_t end = cue->end.MillisecondCount();
    Require(start >= 0 && end >= 0, "no time is negative");
    Require(!HasBracketPair(*cue, '[', ']') && !HasBracketPair(*cue, '(', ')'),
            "no bracket pair is left");
    for (const std::string_view line : cue->lines) {
      Require(VisibleCharacters(line) <= kLongestLine || WordCount(line) <= 1,
              "a long line is one word", [&] { return Escaped(line); });
    }
    if (previous_start >= 0 && start > previous_start) {
      Require(previous_end <= start, "cues in order do not overlap");
    }
    previous_start = start;
    previous_end = end;
  }
  return 0;
}
