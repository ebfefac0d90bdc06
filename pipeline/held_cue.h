#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/cue.h"
#include "pipeline/cue_reader.h"
#include "pipeline/reading_rules.h"
#include "platform/text_file_reader.h"

// One cue as a reader builds it from one record. Its text, frame texts and
// font names are copied into buffers of its own, so that the cue outlives the
// input's buffer until the record is read anew; lines and spans are views
// into them. The buffers keep their room from record to record.
class HeldCue {
 public:
  // A cue keeps at most this many display lines; text past them is skipped,
  // so that a record of endless lines or breaks is held in bounded memory.
  static constexpr std::size_t kMostLines = 64;

  // Starts a cue anew, timed in milliseconds; an end left unknown is where
  // the next cue starts.
  void Begin(std::int64_t start, std::optional<std::int64_t> end = std::nullopt) {
    in_place_ = false;
    Clear();
    start_ = CueTime::Milliseconds(start);
    end_.reset();
    if (end) end_ = CueTime::Milliseconds(*end);
  }
  // Starts a cue anew at a frame time, whose text is kept as the input wrote it.
  void BeginAtFrame(CueTime frame, std::string_view frame_text) {
    in_place_ = false;
    Clear();
    start_ = frame;
    end_.reset();
    frame_texts_.assign(frame_text);
    start_frame_length_ = frame_text.size();
  }
  void SetEnd(std::int64_t end) { end_ = CueTime::Milliseconds(end); }
  void SetEndFrame(CueTime frame, std::string_view frame_text) {
    end_ = frame;
    frame_texts_.resize(start_frame_length_);
    frame_texts_.append(frame_text);
  }
  // The cue ends where it starts (a frame's text as the start's).
  void EndWhereItStarts() {
    end_ = start_;
    frame_texts_.resize(start_frame_length_);
    frame_texts_.append(frame_texts_, 0, start_frame_length_);
  }
  CueTime Start() const { return in_place_ ? in_place_cue_.start : start_; }
  bool HasEnd() const { return in_place_ || end_.has_value(); }

  // Appends text to the display line being built.
  void Append(std::string_view text) {
    if (!full_) text_.append(text);
  }
  void Append(char c) {
    if (!full_) text_.push_back(c);
  }
  // Ends the display line being built and starts another.
  void BreakLine() {
    // A break after the last line kept starts the text that is skipped.
    if (full_ || closed_lines_ + 1 == kMostLines) {
      full_ = true;
      return;
    }
    line_ends_[closed_lines_++] = text_.size();
    line_start_ = text_.size();
  }
  // Adds a whole display line after those added before.
  void AddLine(std::string_view line) {
    if (has_line_) BreakLine();
    has_line_ = true;
    Append(line);
  }
  // Starts a cue anew, timed in milliseconds, of lines given in place alone,
  // with no spans and no alignment: the room for its lines, of which
  // SetLinesInPlace, before the cue is finished or kept, tells how many were
  // given. The lines stay views of the input's buffer rather than copies, so
  // their bytes must stay there until the cue is finished and used, or
  // KeepLines copies them. Only the times and the lines are set: the rest of
  // what Begin clears waits for KeepLines.
  std::span<std::string_view, kMostLines> BeginInPlace(std::int64_t start, std::int64_t end) {
    in_place_ = true;
    in_place_cue_.start = CueTime::Milliseconds(start);
    in_place_cue_.end = CueTime::Milliseconds(end);
    return lines_;
  }
  void SetLinesInPlace(std::size_t count) {
    // A cue of no line shows one empty line.
    if (count == 0) lines_[count++] = {};
    in_place_cue_.lines = std::span<const std::string_view>(lines_.data(), count);
  }
  // Copies the lines given in place, before the input's buffer is read anew.
  void KeepLines();
  // Adds text split into display lines where separator stands.
  void AddLines(std::string_view text, std::string_view separator);
  // The same where either of two separators of one length breaks them.
  void AddLines(std::string_view text, std::string_view separator,
                std::string_view other_separator);
  // Appends text to the line being built, breaking it where line_break stands.
  void AppendLines(std::string_view text, std::string_view line_break);

  // How long the line being built is, for the spans that start at this point.
  std::uint32_t LinePosition() const { return static_cast<std::uint32_t>(text_.size() - line_start_); }
  // A span of the line being built from begin to where it now ends; the font
  // name is copied.
  void AddSpan(StyleSpan::Kind kind, std::uint32_t begin, std::uint32_t value = 0,
               std::string_view font = {});
  // The cue's place on screen, 1 to 9 as on a keypad.
  void SetAlignment(std::uint8_t alignment) { alignment_ = alignment; }
  std::uint8_t Alignment() const { return alignment_; }
  // Whether any display line has text.
  bool HasText() const { return !text_.empty(); }

  // The cue, its end where the record gave it, else end_if_unknown; the spans
  // and the alignment only with_styles. A cue of no line shows one empty line.
  Cue& Finish(CueTime end_if_unknown, bool with_styles) {
    return in_place_ ? in_place_cue_ : FinishCopied(end_if_unknown, with_styles);
  }

 private:
  // A span, its font name an offset into font_names_ until the cue is made.
  struct HeldSpan {
    std::size_t line;
    StyleSpan span;
    std::size_t font_offset;
  };

  Cue& FinishCopied(CueTime end_if_unknown, bool with_styles);
  // Gives the cue its spans, each line's in order.
  void GiveSpans();
  void Clear() {
    text_.clear();
    line_start_ = 0;
    closed_lines_ = 0;
    has_line_ = false;
    full_ = false;
    spans_.clear();
    font_names_.clear();
    alignment_ = 0;
  }

  CueTime start_ = CueTime::Milliseconds(0);
  std::optional<CueTime> end_;
  std::string text_;
  std::size_t line_start_ = 0;
  // The ends of the lines before the one being built.
  std::array<std::size_t, kMostLines> line_ends_{};
  std::size_t closed_lines_ = 0;
  // Whether AddLine added a line, which the next one follows.
  bool has_line_ = false;
  // Past the last line it keeps: text is skipped.
  bool full_ = false;
  std::uint8_t alignment_ = 0;
  std::string frame_texts_;
  std::size_t start_frame_length_ = 0;
  std::vector<HeldSpan> spans_;
  std::string font_names_;
  std::array<std::string_view, kMostLines> lines_;
  // Whether the cue was begun in place and its lines are not yet copied: its
  // times and lines are in_place_cue_'s then, not start_, end_ and text_.
  bool in_place_ = false;
  std::vector<StyleSpan> ordered_spans_;
  std::array<std::span<const StyleSpan>, kMostLines> line_spans_;
  Cue cue_;
  // The cue of lines in place: no field but its times, lines and is_last
  // ever changes.
  Cue in_place_cue_;
};

// The shape test of a format whose reader refuses a malformed record as it
// reads: every cue of the input read through open with settings, from the
// input's start.
void ReadEveryCue(const InputFile& input, const MicroDvdRules& rules, CueReaderEntry open,
                  const ReaderSettings& settings = {});

// Lines of a format's own that a reader keeps to go with the next cue (LRC's
// ID tags, Spruce STL's settings), '\n' between them. At most
// HeldCue::kMostLines are kept, the rest skipped, so that a file of endless
// such lines is read in bounded memory.
class LinesBeforeCue {
 public:
  void Add(std::string_view line) {
    if (count_ == HeldCue::kMostLines) return;
    if (count_++ > 0) text_ += '\n';
    text_ += line;
  }
  // The lines kept, for the cue that begins; the next cue's start anew.
  std::string Take() {
    count_ = 0;
    return std::exchange(text_, {});
  }

 private:
  std::string text_;
  std::size_t count_ = 0;
};

// A cue that gives only its start is shown this long where no cue follows it.
constexpr std::int64_t kLastCueWithoutEndMilliseconds = 3000;

// The cues of a reader whose records each give one HeldCue: it reads one
// record ahead, to know which cue is the last and where a cue without an end
// ends.
class HeldCues {
 public:
  HeldCues() = default;
  // It points into itself.
  HeldCues(const HeldCues&) = delete;
  HeldCues& operator=(const HeldCues&) = delete;

  // The next cue, null after the last; read(HeldCue&) reads the next record
  // into the cue given, from Begin, BeginInPlace or BeginAtFrame on, and is
  // false where the input has no more. Spans and the alignment are given only
  // with_styles. Inline, so that a reader's own reading is inlined too.
  template <typename Read>
  const Cue* Next(Read&& read, bool with_styles) {
    if (!has_ahead_) {
      if (started_) return nullptr;
      started_ = true;
      has_ahead_ = read(*ahead_);
      if (!has_ahead_) return nullptr;
    }
    std::swap(ahead_, given_);
    has_ahead_ = read(*ahead_);
    HeldCue& given = *given_;
    CueTime end_if_unknown = CueTime::Milliseconds(0);
    if (!given.HasEnd()) {
      end_if_unknown = has_ahead_ ? ahead_->Start()
                                  : CueTime::Milliseconds(given.Start().MillisecondCount() +
                                                          kLastCueWithoutEndMilliseconds);
    }
    Cue& cue = given.Finish(end_if_unknown, with_styles);
    cue.is_last = !has_ahead_;
    return &cue;
  }
  // Copies the lines of the cue that Next gives after the read under way,
  // where they are views of the input's buffer: for a read that may refill it.
  void KeepLinesOfCueGiven() { given_->KeepLines(); }

 private:
  HeldCue cues_[2];
  // The cue read ahead, and the one Next gives while it reads the next.
  HeldCue* ahead_ = &cues_[0];
  HeldCue* given_ = &cues_[1];
  bool started_ = false;
  bool has_ahead_ = false;
};

// A reader whose records each give one HeldCue, read by the derived reader.
class HeldCueReader : public CueReader {
 public:
  const Cue* Next() final;

 protected:
  HeldCueReader(TextFileReader& input, const ReaderSettings& settings)
      : input_(input), settings_(settings) {}
  // Reads the next record into cue, from Begin or BeginAtFrame on; false
  // where the input has no more. A record of frames gives its end.
  virtual bool ReadRecord(HeldCue& cue) = 0;
  TextFileReader& Input() { return input_; }
  const ReaderSettings& Settings() const { return settings_; }

 private:
  TextFileReader& input_;
  const ReaderSettings settings_;
  HeldCues cues_;
};

// The formats of one line a cue: fill takes a line into the cue given and
// says whether it was one of the format's; other lines are skipped.
using RecordLineFiller = bool (*)(std::string_view line, const ReaderSettings& settings,
                                  HeldCue& cue);
class OneLineRecordReader final : public HeldCueReader {
 public:
  OneLineRecordReader(TextFileReader& input, const ReaderSettings& settings, RecordLineFiller fill)
      : HeldCueReader(input, settings), fill_(fill) {}

 private:
  bool ReadRecord(HeldCue& cue) override {
    while (!Input().AtEnd()) {
      if (fill_(Input().ReadLineView(), Settings(), cue)) return true;
    }
    return false;
  }

  const RecordLineFiller fill_;
};

// A line that a start-time format gives: its time, and the text after it.
struct TimedLine {
  std::int64_t time;
  std::string_view text;
};
using TimedLineParser = std::optional<TimedLine> (*)(std::string_view line);

// The formats of one timed line a cue (TMPlayer, DKS): a line with text
// starts a cue, a time alone ends it, else the next start ends it. Lines the
// parser does not take are skipped; line_break splits a text into lines.
class TimedLineReader final : public HeldCueReader {
 public:
  TimedLineReader(TextFileReader& input, const ReaderSettings& settings, TimedLineParser parse,
                  std::string_view line_break)
      : HeldCueReader(input, settings), parse_(parse), line_break_(line_break) {}

 private:
  bool ReadRecord(HeldCue& cue) override;

  const TimedLineParser parse_;
  const std::string_view line_break_;
  std::optional<std::int64_t> pending_start_;
  std::string pending_text_;
};
