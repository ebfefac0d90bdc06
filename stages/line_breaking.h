#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pipeline/cue_stage.h"
#include "stages/cue_copy.h"

// Breaks anew each cue that has a line longer than the longest allowed
// (--max-line-length): into lines that fit where the words allow, as few as
// can be, then as even as the words allow, the upper line the shorter of two
// equally even breaks. Lines that start with a dialogue dash keep the break
// before them; spans go with their text.
class LineBreaking final : public CueStage {
 public:
  LineBreaking(CueReader& source, std::size_t longest_line)
      : CueStage(source),
        longest_line_(longest_line),
        source_keeps_cues_(source.CuesLastOneCallMore()) {}

  const Cue* Next() override;
  // A cue broken anew takes the copy the cue before did not.
  bool CuesLastOneCallMore() const override { return source_keeps_cues_; }

 private:
  // The cue broken anew where a line has more characters than allowed, else cue.
  const Cue* BrokenWhereTooLong(const Cue& cue);
  // Adds the lines [first, last) of cue to broken, broken anew where one is
  // too long.
  void BreakLines(const Cue& cue, std::size_t first, std::size_t last, CueCopy& broken);

  const std::size_t longest_line_;
  const bool source_keeps_cues_;
  // The cues broken anew, in turn.
  CueCopy broken_[2];
  std::size_t last_broken_ = 0;
  // The lines being broken, one space apart, their spans, and each word as
  // [begin, end) of the text.
  std::string text_;
  std::vector<StyleSpan> spans_;
  std::vector<std::size_t> word_begins_;
  std::vector<std::size_t> word_ends_;
  // The characters of the text before each byte.
  std::vector<std::size_t> characters_before_;
  std::vector<StyleSpan> line_spans_;
};

// The first word of each line of the best break of word_count words, where
// width(first, last) is the characters of words first to last on one line:
// each line at most longest, but a word longer alone; as few lines as can be;
// the longest of them as short as can be, then the lengths as even as can be
// (least sum of squares); of equal breaks the one with the shorter upper lines.
// Past a few hundred words the lines are filled to the shortest cap that
// keeps as few of them, rather than balanced, in bounded memory.
std::vector<std::size_t> BalancedLineStarts(
    std::size_t word_count, const std::function<std::size_t(std::size_t, std::size_t)>& width,
    std::size_t longest);
