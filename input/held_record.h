#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/cue.h"
#include "input/cue_reader.h"
#include "input/microdvd.h"
#include "platform/text_file_reader.h"

// One cue as a plain-text reader holds it: copies of its display lines and
// frame texts, so that it outlives the input's buffer until read anew.
class HeldRecord {
 public:
  // A record keeps at most this many display lines; the rest are dropped, so
  // that an input of endless text lines is read in constant memory.
  static constexpr std::size_t kMostLines = 64;

  void Clear() {
    text_.clear();
    line_bounds_.clear();
  }
  void AddLine(std::string_view line);
  // Adds the lines of text, which separator breaks.
  void AddJoinedLines(std::string_view text, std::string_view separator);
  // The same where either of two separators of one length breaks them.
  void AddJoinedLines(std::string_view text, std::string_view separator,
                      std::string_view other_separator);
  // Whether a line added is not empty.
  bool HasText() const { return !text_.empty(); }
  void SetTimes(CueTime start, CueTime end) {
    start_ = start;
    end_ = end;
  }
  // Frame times, whose texts are kept as the input wrote them.
  void SetFrames(std::int32_t start, std::string_view start_text, std::int32_t end,
                 std::string_view end_text);
  // The cue of what was added; a record of no line shows one empty line.
  Cue& Finish();

 private:
  std::string text_;
  std::vector<std::pair<std::size_t, std::size_t>> line_bounds_;
  std::vector<std::string_view> lines_;
  std::string frame_texts_;
  std::size_t start_frame_length_ = 0;
  CueTime start_ = CueTime::Milliseconds(0);
  CueTime end_ = CueTime::Milliseconds(0);
  Cue cue_;
};

// A reader that reads one record ahead, so that each cue knows whether it is
// the last. ReadRecord fills the record given and says whether there was one.
class HeldRecordReader : public CueReader {
 public:
  const Cue* Next() final;

 protected:
  explicit HeldRecordReader(TextFileReader& input) : input_(input) {}
  virtual bool ReadRecord(HeldRecord& record) = 0;
  TextFileReader& Input() { return input_; }

 private:
  TextFileReader& input_;
  HeldRecord records_[2];
  int ahead_ = 0;
  bool started_ = false;
  bool has_ahead_ = false;
};

// The formats of one line a cue: fill_record takes a line into the record
// given and says whether it was one of the format's; other lines are skipped.
using RecordLineFiller = bool (*)(std::string_view line, HeldRecord& record);
class OneLineRecordReader final : public HeldRecordReader {
 public:
  OneLineRecordReader(TextFileReader& input, RecordLineFiller fill_record)
      : HeldRecordReader(input), fill_record_(fill_record) {}

 private:
  bool ReadRecord(HeldRecord& record) override {
    while (!Input().AtEnd()) {
      if (fill_record_(Input().ReadLineView(), record)) return true;
    }
    return false;
  }

  const RecordLineFiller fill_record_;
};

// The pieces that the plain-text formats' lines are made of, each taken from
// the front of text where it stands there.
namespace record_text {

// Blanks (spaces and tabs) from the front.
void SkipBlanks(std::string_view& text);
bool Take(std::string_view& text, std::string_view expected);
// From one to most digits as a number.
std::optional<std::int64_t> TakeNumber(std::string_view& text, std::size_t most);
// A frame number that fits the cue model, with the digits it was written in.
std::optional<std::pair<std::int32_t, std::string_view>> TakeFrame(std::string_view& text);
// H:MM:SS then separator and a fraction of a second of one to three digits
// (hundredths as written, milliseconds with three), in milliseconds; hours
// of any number of digits up to nine.
std::optional<std::int64_t> TakeClock(std::string_view& text, char separator);
// The first line of start that is not blank, after a byte order mark.
std::string_view FirstTextLine(std::string_view start);
// The lines of start after the first that is not blank.
std::string_view AfterFirstTextLine(std::string_view start);

}  // namespace record_text
