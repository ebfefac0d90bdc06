#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/cue.h"

// A cue whose bytes are its own: what a stage keeps past its source's next
// call, or gives with lines of its own. The buffers keep their room from cue
// to cue.
class CueCopy {
 public:
  CueCopy() = default;
  // The cue points into itself.
  CueCopy(const CueCopy&) = delete;
  CueCopy& operator=(const CueCopy&) = delete;

  // Copies every field of cue.
  void Assign(const Cue& cue);
  // Copies every field but the lines and spans, which AddLine gives.
  void AssignAllButLines(const Cue& cue);

  // Gives the cue new lines, keeping the rest: BeginLines, then each line
  // with its spans (positions in the line), then EndLines. The lines and
  // spans added are copied from elsewhere, never from this copy itself.
  void BeginLines();
  void AddLine(std::string_view text, std::span<const StyleSpan> spans = {});
  void EndLines();

  // Ends the cue where other ends, the frame text as other's.
  void TakeEndOf(const Cue& other);

  Cue& TheCue() { return cue_; }
  const Cue& TheCue() const { return cue_; }

 private:
  // Copies every field, the lines and spans as views of cue's.
  void AssignFields(const Cue& cue);
  // Gives the cue copies of the texts of cue's fields but its lines and spans.
  void CopyTextsOfFields(const Cue& cue);

  Cue cue_;
  std::string text_;
  std::vector<std::size_t> line_ends_;
  std::vector<std::string_view> lines_;
  std::vector<StyleSpan> spans_;
  std::vector<std::size_t> span_ends_;
  std::vector<std::span<const StyleSpan>> line_spans_;
  // The font names, each span's as an offset until the lines are ended.
  std::string fonts_;
  std::vector<std::size_t> font_offsets_;
  std::string webvtt_settings_;
  std::string lrc_tags_;
  std::string spruce_settings_;
  std::string frame_texts_;
};

// The copies of a stage that reads one cue ahead: the cue it gives, the cue
// ahead, and the cue it gave before, which stays as it was through the call
// after the one that gave it.
class LookAheadCopies {
 public:
  CueCopy& Given() { return *given_; }
  CueCopy& Ahead() { return *ahead_; }
  // The cue ahead becomes the cue given; the copy given two calls ago takes
  // the next cue ahead.
  void Advance() {
    CueCopy* const given_before = given_;
    given_ = ahead_;
    ahead_ = given_two_calls_ago_;
    given_two_calls_ago_ = given_before;
  }

 private:
  CueCopy copies_[3];
  CueCopy* given_ = &copies_[0];
  CueCopy* ahead_ = &copies_[1];
  CueCopy* given_two_calls_ago_ = &copies_[2];
};
