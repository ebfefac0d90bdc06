#include "console/console_screen.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "console/line_editor.h"
#include "console/utf8.h"

namespace {

// The glyphs of code page 437 that are not ASCII, as UTF-8.
constexpr std::array<std::string_view, 32> kLowGlyphs{
    " ", "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼",
    "►", "◄", "↕", "‼", "¶", "§", "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼"};
constexpr std::string_view kHouse = "⌂";
constexpr std::array<std::string_view, 128> kHighGlyphs{
    "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å",
    "É", "æ", "Æ", "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ",
    "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»",
    "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐",
    "└", "┴", "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧",
    "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀",
    "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩",
    "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", "\u00A0"};

constexpr std::array<char, 95> kPrintableAscii = [] {
  std::array<char, 95> characters{};
  for (std::size_t i = 0; i < characters.size(); ++i) characters[i] = static_cast<char>(32 + i);
  return characters;
}();

std::string_view CodePage437Glyph(unsigned char character) {
  if (character < 32) return kLowGlyphs[character];
  if (character == 127) return kHouse;
  if (character > 127) return kHighGlyphs[character - 128];
  return std::string_view(&kPrintableAscii[character - 32], 1);
}

// Palette numbers of the PC to the ANSI colour order (red and blue swapped).
constexpr std::array<int, 8> kAnsiColour{0, 4, 2, 6, 1, 5, 3, 7};

int SgrForeground(Colour colour) {
  const int palette = static_cast<int>(colour);
  return (palette < 8 ? 30 : 90) + kAnsiColour[palette % 8];
}

int SgrBackground(Colour colour) {
  const int palette = static_cast<int>(colour);
  return (palette < 8 ? 40 : 100) + kAnsiColour[palette % 8];
}

void AppendNumber(std::string& out, int number) {
  char digits[12];
  const auto result = std::to_chars(digits, digits + sizeof digits, number);
  out.append(digits, result.ptr);
}

std::string CursorTo(int column, int row) {
  std::string sequence = "\x1b[";
  AppendNumber(sequence, row);
  sequence += ';';
  AppendNumber(sequence, column);
  sequence += 'H';
  return sequence;
}

bool IsControl(unsigned char byte) { return byte < 32 || byte == 127; }

}  // namespace

ConsoleScreen::ConsoleScreen(ConsoleEnd end) : end_(end) {}

ConsoleScreen::Cell* ConsoleScreen::CellAt(int column, int row) {
  if (column < 1 || column > kColumns || row < 1 || row > kRows) return nullptr;
  return &cells_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
}

void ConsoleScreen::ShowColours(Colour text, Colour background) {
  if (colours_known_ && text == shown_text_colour_ && background == shown_background_colour_) {
    return;
  }
  output_ += "\x1b[";
  AppendNumber(output_, SgrForeground(text));
  output_ += ';';
  AppendNumber(output_, SgrBackground(background));
  output_ += 'm';
  colours_known_ = true;
  shown_text_colour_ = text;
  shown_background_colour_ = background;
}

void ConsoleScreen::MoveTerminalCursor(int column, int row) {
  output_ += CursorTo(column, row);
  column_ = column;
  row_ = row;
}

void ConsoleScreen::Clear() {
  ReleaseUnfinishedCharacter();
  if (end_ == ConsoleEnd::kTranscript) {
    StartFreshLine();
  } else {
    ShowColours(text_colour_, background_colour_);
    output_ += "\x1b[H\x1b[2J";
    for (auto& row : cells_) row.fill(Cell{{' '}, 1, text_colour_, background_colour_});
    lowest_row_drawn_ = 0;
  }
  column_ = 1;
  row_ = 1;
}

void ConsoleScreen::GoTo(int column, int row) {
  ReleaseUnfinishedCharacter();
  if (column < 1 || column > kColumns || row < 1 || row > kRows) return;
  if (end_ == ConsoleEnd::kTerminal) {
    MoveTerminalCursor(column, row);
    return;
  }
  if (row != row_) {
    StartFreshLine();
  } else if (column != column_ && line_has_text_) {
    output_ += ' ';
  }
  column_ = column;
  row_ = row;
}

void ConsoleScreen::Write(std::string_view text) {
  std::string joined;
  if (!unfinished_character_.empty()) {
    joined = unfinished_character_ + std::string(text);
    unfinished_character_.clear();
    text = joined;
  }
  while (!text.empty()) {
    if (utf8::IsUnfinishedCharacter(text)) {
      unfinished_character_ = text;
      return;
    }
    const std::size_t length = utf8::FirstCharacterLength(text);
    if (length == 1 && IsControl(static_cast<unsigned char>(text[0]))) {
      WriteCharacter("?");
    } else {
      WriteCharacter(text.substr(0, length));
    }
    text.remove_prefix(length);
  }
}

void ConsoleScreen::ReleaseUnfinishedCharacter() {
  const std::string held = std::move(unfinished_character_);
  unfinished_character_.clear();
  for (std::size_t i = 0; i < held.size(); ++i) WriteCharacter(std::string_view(held).substr(i, 1));
}

void ConsoleScreen::WriteCodePage437(unsigned char character) {
  ReleaseUnfinishedCharacter();
  WriteCharacter(CodePage437Glyph(character));
}

void ConsoleScreen::WriteCharacter(std::string_view character) {
  if (end_ == ConsoleEnd::kTranscript) {
    ++column_;
    if (text_colour_ == background_colour_) return;
    output_ += character;
    line_has_text_ = true;
    return;
  }
  if (column_ > kColumns) {
    ShowColours(text_colour_, background_colour_);
    output_ += "\r\n";
    column_ = 1;
    ++row_;
  }
  ShowColours(text_colour_, background_colour_);
  output_ += character;
  if (Cell* cell = CellAt(column_, row_)) {
    std::copy(character.begin(), character.end(), cell->bytes.begin());
    cell->length = static_cast<unsigned char>(character.size());
    cell->text = text_colour_;
    cell->background = background_colour_;
  }
  lowest_row_drawn_ = std::max(lowest_row_drawn_, row_);
  ++column_;
}

void ConsoleScreen::EndLine() {
  ReleaseUnfinishedCharacter();
  if (end_ == ConsoleEnd::kTranscript) {
    output_ += '\n';
    line_has_text_ = false;
  } else {
    ShowColours(text_colour_, background_colour_);
    output_ += "\r\n";
  }
  column_ = 1;
  ++row_;
}

void ConsoleScreen::StartFreshLine() {
  if (end_ == ConsoleEnd::kTranscript) {
    if (line_has_text_) EndLine();
  } else if (column_ > 1) {
    EndLine();
  }
}

void ConsoleScreen::EraseCharacterBeforeCursor() {
  int column = column_ - 1;
  int row = row_;
  if (column < 1) {
    if (row == 1) return;
    column = kColumns;
    --row;
  }
  // Absolute moves: a terminal that has just filled its last column holds its
  // cursor there, where a backspace would land one column too far left.
  MoveTerminalCursor(column, row);
  WriteCharacter(" ");
  MoveTerminalCursor(column, row);
}

void ConsoleScreen::EchoLineEdit(const LineEdit& edit) {
  if (end_ == ConsoleEnd::kTranscript) return;
  if (edit.erased_characters > 0) ReleaseUnfinishedCharacter();
  for (std::size_t i = 0; i < edit.erased_characters; ++i) EraseCharacterBeforeCursor();
  Write(edit.typed);
}

void ConsoleScreen::EchoFinishedLine(std::string_view line) {
  if (end_ == ConsoleEnd::kTranscript) Write(line);
  EndLine();
}

void ConsoleScreen::PrepareFinalMessage() {
  ReleaseUnfinishedCharacter();
  text_colour_ = Colour::kWhite;
  background_colour_ = Colour::kBlack;
  if (end_ == ConsoleEnd::kTerminal && column_ == 1 && row_ == 1 && lowest_row_drawn_ > 1) {
    MoveTerminalCursor(1, lowest_row_drawn_);
    EndLine();
  }
  StartFreshLine();
}

std::string ConsoleScreen::LeaveSequence() const {
  if (end_ == ConsoleEnd::kTranscript) return {};
  std::string sequence = "\x1b[0m";
  if (lowest_row_drawn_ >= row_) sequence += CursorTo(1, lowest_row_drawn_) + "\r\n";
  return sequence;
}

void ConsoleScreen::Leave() {
  ReleaseUnfinishedCharacter();
  if (end_ == ConsoleEnd::kTranscript) return;
  output_ += LeaveSequence();
  colours_known_ = false;
  if (lowest_row_drawn_ >= row_) {
    row_ = lowest_row_drawn_ + 1;
    column_ = 1;
  }
}

void ConsoleScreen::Redraw() {
  ReleaseUnfinishedCharacter();
  if (end_ == ConsoleEnd::kTranscript) return;
  colours_known_ = false;
  output_ += "\x1b[0m\x1b[H\x1b[2J";
  for (int row = 1; row <= kRows; ++row) {
    output_ += CursorTo(1, row);
    for (const Cell& cell : cells_[static_cast<std::size_t>(row - 1)]) {
      ShowColours(cell.text, cell.background);
      output_.append(cell.bytes.data(), cell.length);
    }
  }
  output_ += CursorTo(std::min(column_, kColumns), std::min(row_, kRows));
}

std::string ConsoleScreen::TakeOutput() {
  std::string taken;
  taken.swap(output_);
  return taken;
}
