#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "input/cue_reader.h"
#include "platform/text_file_reader.h"

// One cue as a reader builds it from one record: its text copied into one
// buffer, the display lines and their spans as views into it.
class HeldCue {
 public:
  // A cue keeps at most this many display lines; text past them is skipped,
  // so that a record of endless breaks is held in bounded memory.
  static constexpr std::size_t kMostLines = 64;

  // Starts a cue anew; an end left unknown is where the next cue starts.
  void Begin(std::int64_t start, std::optional<std::int64_t> end = std::nullopt);
  // Appends text to the display line being built.
  void Append(std::string_view text) {
    if (!full_) text_.append(text);
  }
  // Ends the display line being built and starts another.
  void BreakLine();
  // A span of the line being built from begin to where it now ends.
  void AddSpan(StyleSpan::Kind kind, std::uint32_t begin, std::uint32_t value = 0);
  // How long the line being built is, for the spans that start at this point.
  std::uint32_t LinePosition() const { return static_cast<std::uint32_t>(text_.size() - line_start_); }
  // Appends text split into display lines where line_break stands.
  void AppendLines(std::string_view text, std::string_view line_break);

  std::int64_t Start() const { return start_; }
  void SetEnd(std::int64_t end) { end_ = end; }

  // The cue, its end given where the record left it unknown.
  Cue& Finish(std::int64_t end_if_unknown, bool with_styles);

 private:
  std::int64_t start_ = 0;
  std::optional<std::int64_t> end_;
  std::string text_;
  std::size_t line_start_ = 0;
  // Past the last line it keeps: text is skipped.
  bool full_ = false;
  std::vector<std::pair<std::size_t, std::size_t>> bounds_;
  std::vector<std::pair<std::size_t, StyleSpan>> spans_;
  std::vector<std::string_view> lines_;
  std::vector<StyleSpan> ordered_spans_;
  std::vector<std::span<const StyleSpan>> line_spans_;
  Cue cue_;
};

// A cue that gives only its start is shown this long where no cue follows it.
constexpr std::int64_t kLastCueWithoutEndMilliseconds = 3000;

// A reader whose records each give one HeldCue: it reads one record ahead, to
// know which cue is the last and where a cue without an end ends.
class HeldCueReader : public CueReader {
 public:
  explicit HeldCueReader(const ReaderSettings& settings) : settings_(settings) {}
  const Cue* Next() final;

 protected:
  // Reads the next record into cue; false where the input has no more.
  virtual bool ReadRecord(HeldCue& cue) = 0;
  const ReaderSettings& Settings() const { return settings_; }

 private:
  const ReaderSettings settings_;
  HeldCue cues_[2];
  int ahead_ = 0;
  bool started_ = false;
  bool has_ahead_ = false;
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
      : HeldCueReader(settings), input_(input), parse_(parse), line_break_(line_break) {}

 private:
  bool ReadRecord(HeldCue& cue) override;

  TextFileReader& input_;
  const TimedLineParser parse_;
  const std::string_view line_break_;
  std::optional<std::int64_t> pending_start_;
  std::string pending_text_;
};

// Helpers the line formats share.
namespace held_cue_text {
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
// Takes one to most digits from the front of text.
std::optional<std::int64_t> TakeNumber(std::string_view& text, std::size_t most);
// Takes "HH:MM:SS" (hours of one or more digits) in milliseconds, separated by separator.
std::optional<std::int64_t> TakeClock(std::string_view& text, char separator = ':');
// Takes the digits of a fraction of a second, as many as there are, in milliseconds.
std::optional<std::int64_t> TakeFraction(std::string_view& text);
bool TakeChar(std::string_view& text, char c);
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix);
// Where part first stands in text, in any case; npos where it does not.
std::size_t FindIgnoringCase(std::string_view text, std::string_view part);
std::string_view TrimmedBlanks(std::string_view text);
// The lines of the probe's bytes, after a byte order mark, blank ones skipped.
class ProbeLines {
 public:
  explicit ProbeLines(std::string_view start);
  // The next line that is not blank; nullopt at the end.
  std::optional<std::string_view> Next();

 private:
  std::string_view rest_;
};
}  // namespace held_cue_text
