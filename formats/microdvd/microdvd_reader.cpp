#include "formats/microdvd/microdvd_reader.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/microdvd/microdvd_lines.h"
#include "platform/diagnostics.h"

namespace {

// The number, from 1, of the line that begins at offset, by reading the input
// again up to there: the reader's first, within the start a stream keeps.
std::int64_t LineNumberAt(const InputFile& input, std::uint64_t offset) {
  TextFileReader reader(input);
  std::int64_t lines_before = 0;
  reader.ForEachLineBefore(offset, [&lines_before](std::string_view, std::uint64_t, bool) {
    ++lines_before;
    return true;
  });
  return lines_before + 1;
}

class MicroDvdReader final : public CueReader {
 public:
  MicroDvdReader(TextFileReader& input, const ReaderSettings& settings)
      : input_(input),
        rules_(settings.microdvd_rules),
        tests_shape_(settings.tests_shape),
        diagnostics_(settings.diagnostics),
        reads_in_buffer_(!rules_.break_at_every_bar && rules_.style_codes == StyleCodes::kKeep &&
                         !rules_.skip_blank_lines),
        longest_whole_line_(std::min(rules_.longest_line, input.LongestLine())),
        start_offset_(input.Offset()) {
    parsed_.frame_rate = settings.frame_rate;
  }

  const Cue* Next() override {
    if (reads_in_buffer_) {
      if (const Cue* cue = NextInBuffer()) return cue;
    }
    return NextLine();
  }

  std::int64_t LineOfLastCue() const override { return LineNumber(last_cue_line_); }

 private:
  // Any line, read through ReadLineView.
  const Cue* NextLine() {
    if (rules_.skip_blank_lines) return NextPastBlankLines();
    if (input_ended_) return Ended();
    const std::int64_t line_read = ++lines_read_;
    std::string_view line = input_.ReadLineView();
    const bool is_last = input_.AtEnd();
    input_ended_ = is_last;
    const bool was_cut = Cut(line);
    ParseCue(line, parsed_, rules_);
    // The last line may be a trailer such as "END".
    if (tests_shape_ && !is_last && !parsed_.is_cue_line) RefuseInput();
    return Given(line_read, is_last, was_cut);
  }

  // The number in the input of the line that the reader read as its line_read-th:
  // counted as they are read, as a stream is not read again.
  std::int64_t LineNumber(std::int64_t line_read) const {
    return LineNumberAt(input_.File(), start_offset_) + line_read - 1;
  }

  // Where blank lines are skipped, a cue waits for the next line that is not
  // blank, which tells whether the cue is the last; its line is copied, as a
  // line read lasts only until the next.
  const Cue* NextPastBlankLines() {
    for (;;) {
      if (input_ended_) {
        if (!holding_) return Ended();
        holding_ = false;
        given_line_.swap(held_line_);
        ParseCue(given_line_, parsed_, rules_);
        return Given(held_line_read_, true, held_cut_);
      }
      const std::int64_t line_read = ++lines_read_;
      std::string_view line = input_.ReadLineView();
      const bool is_last = input_.AtEnd();
      input_ended_ = is_last;
      const bool was_cut = Cut(line);
      if (IsBlankLine(line)) continue;
      if (tests_shape_ && !is_last && !IsCueLine(line)) RefuseInput();
      if (holding_) {
        given_line_.swap(held_line_);
        const std::int64_t given_line_read = held_line_read_;
        const bool given_cut = held_cut_;
        Hold(line, line_read, was_cut);
        ParseCue(given_line_, parsed_, rules_);
        return Given(given_line_read, false, given_cut);
      }
      if (is_last) {
        ParseCue(line, parsed_, rules_);
        return Given(line_read, true, was_cut);
      }
      Hold(line, line_read, was_cut);
    }
  }

  // Nearly every line: a cue line that lies whole in the input's buffer, the
  // byte after its stop too, as ReadLineView takes it, and that no rule cuts,
  // parsed in one pass over the buffer; null, nothing read, for any other.
  const Cue* NextInBuffer() {
    const std::string_view bytes = input_.Buffered();
    const std::size_t length = ParseCueLineAt(bytes, parsed_);
    if (length > longest_whole_line_ || bytes.size() - length < 3 ||
        bytes[length] == TextFileReader::kEndOfFileMark) {
      return nullptr;
    }
    input_.Pass(length + (bytes[length] == '\r' && bytes[length + 1] == '\n' ? 2 : 1));
    input_ended_ = input_.AtEnd();
    return Given(++lines_read_, input_ended_, false);
  }

  void Hold(std::string_view line, std::int64_t line_read, bool was_cut) {
    held_line_.assign(line);
    held_line_read_ = line_read;
    held_cut_ = was_cut;
    holding_ = true;
  }

  // The line cut where the rules say; true where it was.
  bool Cut(std::string_view& line) const {
    if (!rules_.cut_at_character_boundary || line.size() <= rules_.longest_line) return false;
    line = CutAtCharacterBoundary(line, rules_.longest_line);
    return true;
  }

  [[noreturn]] void RefuseInput() const {
    throw NotMicroDvdRefusal(input_.File().Name() + ": not a MicroDVD file");
  }

  const Cue* Given(std::int64_t line_read, bool is_last, bool was_cut) {
    if (was_cut && first_cut_ == 0) first_cut_ = line_read;
    last_cue_line_ = line_read;
    parsed_.cue.is_last = is_last;
    return &parsed_.cue;
  }

  // After the last cue: the warning of a line cut short, once.
  const Cue* Ended() {
    if (rules_.cut_at_character_boundary && first_cut_ != 0 && diagnostics_ != nullptr) {
      const std::string longest = std::to_string(rules_.longest_line);
      diagnostics_->Warn("line " + std::to_string(LineNumber(first_cut_)) +
                         ": longer than " + longest + " bytes; such lines are cut to at most " +
                         longest + " bytes where a character begins");
      first_cut_ = 0;
    }
    return nullptr;
  }

  TextFileReader& input_;
  const MicroDvdRules rules_;
  const bool tests_shape_;
  Diagnostics* const diagnostics_;
  // Whether a line is first tried in the buffer: the rules split it at its
  // first "|" alone, keep its codes as text and keep blank lines. Once the
  // input has ended, the buffer has no line to give.
  const bool reads_in_buffer_;
  // Lines up to this long are kept whole, by the input and by the rules.
  const std::size_t longest_whole_line_;
  MicroDvdCue parsed_;
  // Where the reader's first line begins.
  const std::uint64_t start_offset_;
  bool input_ended_ = false;
  // Lines are counted from the reader's first, 1: the lines read, and those
  // of the first cut line (0 for none), the last cue, the cue held.
  std::int64_t lines_read_ = 0;
  std::int64_t first_cut_ = 0;
  std::int64_t last_cue_line_ = 0;
  std::string held_line_;
  std::string given_line_;
  std::int64_t held_line_read_ = 0;
  bool held_cut_ = false;
  bool holding_ = false;
};

}  // namespace

std::unique_ptr<CueReader> OpenMicroDvdReader(TextFileReader& input,
                                              const ReaderSettings& settings) {
  return std::make_unique<MicroDvdReader>(input, settings);
}
