#include "formats/scc/scc_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "formats/scc/cea608.h"
#include "formats/scc/scc_timecode.h"
#include "pipeline/held_cue.h"
#include "pipeline/record_text.h"
#include "platform/refusal.h"

using cea608::Colour;

namespace {

// One place of the caption grid; an empty text is a place never written.
struct Cell {
  std::string_view text;
  Colour colour = Colour::kWhite;
  bool italic = false;
  bool underline = false;
};
using Row = std::array<Cell, cea608::kColumns>;
using Memory = std::array<Row, cea608::kRows>;

bool HasText(const Row& row) {
  for (const Cell& cell : row) {
    if (!cell.text.empty() && cell.text != " " && cell.text != "\u00A0") return true;
  }
  return false;
}

bool HasText(const Memory& memory) {
  for (const Row& row : memory) {
    if (HasText(row)) return true;
  }
  return false;
}

void Clear(Memory& memory) { memory.fill(Row{}); }

std::optional<int> HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A row or column as an index of the grid.
std::size_t At(int place) { return static_cast<std::size_t>(place); }

enum class Mode : std::uint8_t { kPopOn, kRollUp, kPaintOn };

class SccReader final : public CueReader {
 public:
  SccReader(TextFileReader& input, const ReaderSettings& settings)
      : input_(input), with_styles_(settings.style_codes == StyleCodes::kTranslate) {
    Clear(memories_[0]);
    Clear(memories_[1]);
  }

  const Cue* Next() override {
    if (line_number_ == 0) ReadHeader();
    while (ready_ < 2 && !ended_) Step();
    if (ready_ == 0) return nullptr;
    Cue& cue = slots_[first_ready_].Finish(CueTime::Milliseconds(0), with_styles_);
    first_ready_ = (first_ready_ + 1) % kSlots;
    --ready_;
    cue.is_last = ready_ == 0 && ended_;
    return &cue;
  }

 private:
  // Two cues read ahead (one word may end a cue and show the next) and the
  // one given, whose text lives until the next call.
  static constexpr std::size_t kSlots = 3;

  [[noreturn]] void Refuse(const std::string& problem) const {
    throw Refusal::AtLine(input_.File().Name(), static_cast<std::uint64_t>(line_number_), problem);
  }

  void ReadHeader() {
    while (!input_.AtEnd()) {
      ++line_number_;
      const std::string_view line = record_text::TrimmedBlanks(input_.ReadLineView());
      if (line.empty()) continue;
      if (line != kSccHeader) Refuse("not the Scenarist SCC header (" + std::string(kSccHeader) + ")");
      return;
    }
    line_number_ = 1;
    Refuse("no Scenarist SCC header (" + std::string(kSccHeader) + ")");
  }

  // Decodes the next byte pair, reading the next line where one is done.
  void Step() {
    while (words_.empty()) {
      if (input_.AtEnd()) {
        EndOfInput();
        return;
      }
      ++line_number_;
      StartLine(input_.ReadLineView());
    }
    std::size_t length = 0;
    while (length < words_.size() && !IsBlank(words_[length])) ++length;
    const std::string_view word = words_.substr(0, length);
    words_.remove_prefix(length);
    while (!words_.empty() && IsBlank(words_.front())) words_.remove_prefix(1);
    std::uint8_t bytes[2] = {};
    for (std::size_t index = 0; index < 4 && word.size() == 4; ++index) {
      const std::optional<int> digit = HexDigit(word[index]);
      if (!digit) break;
      bytes[index / 2] = static_cast<std::uint8_t>(bytes[index / 2] << 4 | *digit);
      if (index == 3) {
        Decode(bytes[0], bytes[1]);
        ++frame_;
        return;
      }
    }
    Refuse("'" + std::string(word) + "' is no byte pair (four hexadecimal digits)");
  }

  void StartLine(std::string_view line) {
    line = record_text::TrimmedBlanks(line);
    if (line.empty()) return;
    const std::optional<std::int64_t> frame = FrameOfTimecode(line.substr(0, 11));
    if (!frame) {
      Refuse("'" + std::string(line.substr(0, 11)) +
             "' is no timecode (hh:mm:ss;ff drop-frame or hh:mm:ss:ff)");
    }
    if (line.size() == 11 || !IsBlank(line[11])) Refuse("no byte pairs after the timecode");
    frame_ = *frame;
    words_ = record_text::TrimmedBlanks(line.substr(11));
    // A code repeated on the next line is a new one.
    has_last_control_ = false;
  }

  void EndOfInput() {
    ended_ = true;
    if (shown_since_ && HasText(Displayed())) {
      const std::int64_t start = MillisecondsOfFrame(*shown_since_);
      Emit(start, start + kLastCueWithoutEndMilliseconds);
    }
    shown_since_.reset();
  }

  Memory& Displayed() { return memories_[displayed_]; }
  Memory& NonDisplayed() { return memories_[1 - displayed_]; }
  Memory& Target() { return mode_ == Mode::kPopOn ? NonDisplayed() : Displayed(); }

  void Decode(std::uint8_t high, std::uint8_t low) {
    const std::uint8_t first = high & 0x7F;
    const std::uint8_t second = low & 0x7F;
    if (first >= 0x10 && first < 0x20) {
      // A control code with a parity error is ignored; one sent twice in a
      // row is taken once.
      if (!cea608::HasOddParity(high) || !cea608::HasOddParity(low)) {
        has_last_control_ = false;
        return;
      }
      if (has_last_control_ && last_control_[0] == first && last_control_[1] == second) {
        has_last_control_ = false;
        return;
      }
      has_last_control_ = true;
      last_control_[0] = first;
      last_control_[1] = second;
      on_channel_1_ = (first & 0x08) == 0;
      if (on_channel_1_) Control(static_cast<std::uint8_t>(first & 0x17), second);
      return;
    }
    has_last_control_ = false;
    if (!on_channel_1_ || (first > 0 && first < 0x10)) return;
    for (const std::uint8_t byte : {high, low}) {
      if ((byte & 0x7F) < 0x20) continue;
      // A character with a parity error shows as the solid block.
      Write(cea608::StandardCharacter(cea608::HasOddParity(byte) ? byte & 0x7F : 0x7F));
    }
  }

  void Control(std::uint8_t first, std::uint8_t second) {
    if (second >= 0x40) {
      if (const std::optional<cea608::Preamble> preamble = cea608::PreambleOf(first, second)) {
        Address(*preamble);
      }
    } else if (second >= 0x20 && second < 0x30 &&
               (first == cea608::kMiscControlFirst || first == cea608::kMiscControlFirst + 1)) {
      MiscControl(second);
    } else if (first == cea608::kMidRowFirst && second >= 0x20 && second < 0x30) {
      const cea608::MidRow mid_row = cea608::MidRowOf(second);
      const Colour colour_before = style_.colour;
      // The code shows as a plain space; the text after it takes the style.
      style_ = Cell{};
      Write(" ");
      style_.underline = mid_row.underline;
      style_.colour = mid_row.colour.value_or(colour_before);
      style_.italic = !mid_row.colour;
    } else if (first == cea608::kSpecialFirst && second >= 0x30 && second < 0x40) {
      Write(cea608::SpecialCharacter(second));
    } else if ((first == 0x12 || first == 0x13) && second >= 0x20 && second < 0x40) {
      // It replaces the standard character sent before it.
      if (column_ > 0) --column_;
      Write(cea608::ExtendedCharacter(first, second));
    } else if (first == cea608::kTabOffsetFirst && second >= 0x21 && second <= 0x23) {
      column_ = std::min<int>(column_ + (second - 0x20), cea608::kColumns - 1);
    }
  }

  void Address(const cea608::Preamble& preamble) {
    const int row = preamble.row - 1;
    if (mode_ == Mode::kRollUp && row != base_row_) MoveRollUpWindow(row);
    row_ = row;
    column_ = preamble.column;
    style_ = Cell{{}, preamble.colour, preamble.italic, preamble.underline};
  }

  void MiscControl(std::uint8_t code) {
    switch (code) {
      case cea608::kResumeCaptionLoading:
        mode_ = Mode::kPopOn;
        break;
      case cea608::kBackspace:
        if (column_ > 0) {
          --column_;
          Change([&] { Target()[At(row_)][At(column_)] = Cell{}; });
        }
        break;
      case cea608::kDeleteToEndOfRow:
        Change([&] {
          for (int column = column_; column < cea608::kColumns; ++column) {
            Target()[At(row_)][At(column)] = Cell{};
          }
        });
        break;
      case cea608::kRollUp2:
      case cea608::kRollUp3:
      case cea608::kRollUp4:
        if (mode_ != Mode::kRollUp) {
          Boundary([&] { Clear(Displayed()); });
          Clear(NonDisplayed());
          mode_ = Mode::kRollUp;
          base_row_ = cea608::kRows - 1;
          row_ = base_row_;
          column_ = 0;
        }
        roll_up_rows_ = code - cea608::kRollUp2 + 2;
        break;
      case cea608::kResumeDirectCaptioning:
        mode_ = Mode::kPaintOn;
        break;
      case cea608::kEraseDisplayedMemory:
        Boundary([&] { Clear(Displayed()); });
        break;
      case cea608::kCarriageReturn:
        if (mode_ == Mode::kRollUp) Boundary([&] { RollUp(); });
        break;
      case cea608::kEraseNonDisplayedMemory:
        Clear(NonDisplayed());
        break;
      case cea608::kEndOfCaption:
        Boundary([&] { displayed_ = 1 - displayed_; });
        mode_ = Mode::kPopOn;
        break;
      default:
        break;
    }
  }

  void RollUp() {
    Memory& memory = Displayed();
    // The rows of the window move up one; the top one leaves the screen.
    const int top = std::max(0, base_row_ - roll_up_rows_ + 1);
    for (int row = 0; row < top; ++row) memory[At(row)] = Row{};
    for (int row = top; row < base_row_; ++row) memory[At(row)] = memory[At(row + 1)];
    memory[At(base_row_)] = Row{};
    column_ = 0;
  }

  void MoveRollUpWindow(int new_base) {
    Memory& memory = Displayed();
    Memory moved;
    Clear(moved);
    for (int offset = 0; offset < roll_up_rows_; ++offset) {
      const int from = base_row_ - offset;
      const int to = new_base - offset;
      if (from >= 0 && to >= 0) moved[At(to)] = memory[At(from)];
    }
    memory = moved;
    base_row_ = new_base;
  }

  // A change of what is shown that ends the cue on screen and starts the next.
  template <typename Apply>
  void Boundary(Apply&& change) {
    if (shown_since_ && HasText(Displayed())) {
      Emit(MillisecondsOfFrame(*shown_since_), MillisecondsOfFrame(frame_));
    }
    change();
    shown_since_.reset();
    if (HasText(Displayed())) shown_since_ = frame_;
  }

  // A change of the memory written to, which shows at once where it is the
  // one displayed.
  template <typename Apply>
  void Change(Apply&& change) {
    change();
    if (mode_ != Mode::kPopOn && !shown_since_ && HasText(Displayed())) shown_since_ = frame_;
  }

  void Write(std::string_view text) {
    Change([&] {
      Cell& cell = Target()[At(row_)][At(column_)];
      cell = style_;
      cell.text = text;
    });
    if (column_ < cea608::kColumns - 1) ++column_;
  }

  void Emit(std::int64_t start, std::int64_t end) {
    HeldCue& cue = slots_[(first_ready_ + ready_) % kSlots];
    ++ready_;
    cue.Begin(start, end);
    bool first_line = true;
    const Memory& memory = Displayed();
    for (int row = 0; row < cea608::kRows; ++row) {
      if (!HasText(memory[At(row)])) continue;
      if (first_line) {
        // The top third of the screen is the top.
        cue.SetAlignment(row < cea608::kRows / 3 ? 8 : 0);
        first_line = false;
      } else {
        cue.BreakLine();
      }
      AppendRow(memory[At(row)], cue);
    }
  }

  static void AppendRow(const Row& row, HeldCue& cue) {
    const auto blank = [](const Cell& cell) {
      return cell.text.empty() || cell.text == " " || cell.text == "\u00A0";
    };
    std::size_t begin = 0;
    std::size_t end = row.size();
    while (blank(row[begin])) ++begin;
    while (blank(row[end - 1])) --end;
    std::uint32_t italic_since = 0;
    std::uint32_t underline_since = 0;
    std::uint32_t colour_since = 0;
    Cell running;
    for (std::size_t column = begin; column <= end; ++column) {
      const Cell cell = column < end ? row[column] : Cell{};
      if (running.italic && !cell.italic) cue.AddSpan(StyleSpan::Kind::kItalic, italic_since);
      if (running.underline && !cell.underline) {
        cue.AddSpan(StyleSpan::Kind::kUnderline, underline_since);
      }
      if (running.colour != Colour::kWhite && cell.colour != running.colour) {
        cue.AddSpan(StyleSpan::Kind::kColour, colour_since, cea608::SpanValueOf(running.colour));
      }
      if (column == end) break;
      if (cell.italic && !running.italic) italic_since = cue.LinePosition();
      if (cell.underline && !running.underline) underline_since = cue.LinePosition();
      if (cell.colour != running.colour) colour_since = cue.LinePosition();
      running = cell;
      cue.Append(cell.text.empty() ? std::string_view(" ") : cell.text);
    }
  }

  TextFileReader& input_;
  const bool with_styles_;
  std::int64_t line_number_ = 0;
  // What is left of the line being decoded, and the frame of its next pair.
  std::string_view words_;
  std::int64_t frame_ = 0;
  bool ended_ = false;

  Memory memories_[2];
  int displayed_ = 0;
  Mode mode_ = Mode::kPopOn;
  int row_ = cea608::kRows - 1;
  int column_ = 0;
  int base_row_ = cea608::kRows - 1;
  int roll_up_rows_ = 2;
  // What the next character is written with (its text unused).
  Cell style_;
  bool on_channel_1_ = true;
  bool has_last_control_ = false;
  std::uint8_t last_control_[2] = {};
  // The frame since which the screen shows what it shows; none while it is blank.
  std::optional<std::int64_t> shown_since_;

  HeldCue slots_[kSlots];
  std::size_t first_ready_ = 0;
  std::size_t ready_ = 0;
};

}  // namespace

std::unique_ptr<CueReader> OpenSccReader(TextFileReader& input, const ReaderSettings& settings) {
  return std::make_unique<SccReader>(input, settings);
}
