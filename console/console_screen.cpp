/*
 * Draws text by appending bytes to output_ and, for a terminal, keeps a grid of cells that mirrors
 * the screen, so that Redraw can rebuild it and erasing knows what stands before the cursor. Text
 * passes through Write, which splits it into characters and holds back an unfinished UTF-8 one, to
 * WriteCharacter, which updates cells, cursor and colours together. Calls that move, clear or end
 * the line first release the held bytes, so that they land where they were written. A transcript
 * uses no cells and gets plain text with line breaks. The bytes stay here until TakeOutput.
 */
#include "console/console_screen.h"

#include <algorithm>
#include <charconv>
#include <cwchar>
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

// Static storage for CodePage437Glyph to return a view into, since a view of its parameter would
// dangle; "A" (65) is at index 33.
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

// The box of the menu and the parking block where the terminal has no such characters.
char AsciiGlyph(unsigned char character) {
  switch (character) {
    case 186:
      return '|';
    case 205:
      return '=';
    case 187:
    case 188:
    case 200:
    case 201:
      return '+';
    case 219:
      return ' ';
    default:
      return character >= 32 && character < 127 ? static_cast<char>(character) : '?';
  }
}

// The columns of one UTF-8 character in the locale (which is UTF-8); 1 for
// what the locale cannot measure, so that the terminal shows it as it can.
int Utf8Columns(std::string_view character) {
  if (character.size() == 1) return 1;
  std::mbstate_t state{};
  wchar_t wide = 0;
  // The comparison also catches the error results, which are huge unsigned values, and a zero
  // character, which gives 0.
  if (std::mbrtowc(&wide, character.data(), character.size(), &state) != character.size()) return 1;
  const int columns = wcwidth(wide);
  return columns < 0 ? 1 : columns;
}

// Palette numbers of the PC to the ANSI colour order (red and blue swapped).
constexpr std::array<int, 8> kAnsiColour{0, 4, 2, 6, 1, 5, 3, 7};

// Palette 1 gives 30 + 4 = 34, blue; palette 12 gives 90 + 1 = 91, bright red.
int SgrForeground(Colour colour) {
  const int palette = static_cast<int>(colour);
  return (palette < 8 ? 30 : 90) + kAnsiColour[palette % 8];
}

int SgrBackground(Colour colour) {
  const int palette = static_cast<int>(colour);
  return (palette < 8 ? 40 : 100) + kAnsiColour[palette % 8];
}

void AppendNumber(std::string& out, int number) {
  // The longest 32-bit int takes 11 characters with its sign, so the conversion cannot run out of
  // room.
  char digits[12];
  const auto result = std::to_chars(digits, digits + sizeof digits, number);
  out.append(digits, result.ptr);
}

// The sequence names the row first: column 5, row 3 becomes ESC [ 3 ; 5 H.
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

// A transcript is UTF-8 whatever the locale says, box characters included.
ConsoleScreen::ConsoleScreen(ConsoleEnd end, TerminalCharset charset)
    : end_(end), charset_(end == ConsoleEnd::kTerminal ? charset : TerminalCharset::kUtf8) {}

// Null outside the screen, which lets callers probe the neighbours of a cell and a cursor past the
// last column without checking first.
ConsoleScreen::Cell* ConsoleScreen::CellAt(int column, int row) {
  if (column < 1 || column > kColumns || row < 1 || row > kRows) return nullptr;
  return &cells_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
}

void ConsoleScreen::ShowColours(Colour text, Colour background) {
  // Repeated colours cost no bytes. After a reset sequence colours_known_ must be false, or the
  // colours would be taken as still in force.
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
    // Comes before the erase, because many terminals fill the erased screen with the background in
    // force.
    ShowColours(text_colour_, background_colour_);
    output_ += "\x1b[H\x1b[2J";
    for (auto& row : cells_) row.fill(Cell{" ", text_colour_, background_colour_, false});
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
  // A transcript has no positions: a change of row becomes a line break, and a jump within a row
  // that has text becomes one space.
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
    // The text is redirected into joined, which therefore has to outlive the loop. An "é" split
    // over two calls is put together here.
    joined = unfinished_character_ + std::string(text);
    unfinished_character_.clear();
    text = joined;
  }
  const bool in_columns = end_ == ConsoleEnd::kTerminal && charset_ == TerminalCharset::kUtf8;
  while (!text.empty()) {
    if (charset_ == TerminalCharset::kUtf8 && utf8::IsUnfinishedCharacter(text)) {
      unfinished_character_ = text;
      return;
    }
    const std::size_t length =
        charset_ == TerminalCharset::kUtf8 ? utf8::FirstCharacterLength(text) : 1;
    const std::string_view character = text.substr(0, length);
    if (length == 1 && IsControl(static_cast<unsigned char>(text[0]))) {
      WriteCharacter("?");
    } else {
      WriteCharacter(character, in_columns ? Utf8Columns(character) : 1);
    }
    text.remove_prefix(length);
  }
}

void ConsoleScreen::ReleaseUnfinishedCharacter() {
  // Nothing can complete the character now, so its bytes go out one by one. The explicit clear is
  // needed because a moved-from string has no specified content.
  const std::string held = std::move(unfinished_character_);
  unfinished_character_.clear();
  for (std::size_t i = 0; i < held.size(); ++i) WriteCharacter(std::string_view(held).substr(i, 1));
}

void ConsoleScreen::WriteCodePage437(unsigned char character) {
  ReleaseUnfinishedCharacter();
  if (charset_ == TerminalCharset::kUtf8) {
    WriteCharacter(CodePage437Glyph(character));
  } else {
    const char glyph = AsciiGlyph(character);
    WriteCharacter(std::string_view(&glyph, 1));
  }
}

void ConsoleScreen::WriteCharacter(std::string_view character, int columns) {
  if (end_ == ConsoleEnd::kTranscript) {
    // Counted even for hidden text, so that GoTo can tell a jump from a move to where the cursor
    // already is.
    ++column_;
    // Text in the colour of its background cannot be seen on a terminal, so the transcript leaves
    // it out.
    if (text_colour_ == background_colour_) return;
    output_ += character;
    line_has_text_ = true;
    return;
  }
  if (columns == 0) {
    // A combining mark joins the character before it, in its cell.
    output_ += character;
    Cell* previous = CellAt(column_ - 1, row_);
    // An empty cell is the right half of a wide character, whose bytes are one cell further left.
    if (previous != nullptr && previous->bytes.empty()) previous = CellAt(column_ - 2, row_);
    if (previous != nullptr) previous->bytes += character;
    return;
  }
  // A wide character does not fit into the last column: a space fills it, marked as a gap so that
  // erasing can step over it, and the wrap below takes the character to the next row.
  if (columns == 2 && column_ == kColumns) {
    WriteCharacter(" ");
    if (Cell* gap = CellAt(kColumns, row_)) gap->is_gap = true;
  }
  // The wrap waits for the next character, so after a full row column_ stays at 81 and a following
  // EndLine does not leave an empty row.
  if (column_ > kColumns) {
    ShowColours(text_colour_, background_colour_);
    output_ += "\r\n";
    column_ = 1;
    ++row_;
  }
  ShowColours(text_colour_, background_colour_);
  output_ += character;
  if (Cell* cell = CellAt(column_, row_)) {
    // Must look at the old cells, so it runs before the new character is stored.
    BreakWideCharactersUnder(column_, columns);
    *cell = Cell{std::string(character), text_colour_, background_colour_, false};
    if (columns == 2) {
      // Empty bytes mark the right half; Redraw skips it, and erasing recognises the pair by it.
      if (Cell* right_half = CellAt(column_ + 1, row_)) {
        *right_half = Cell{"", text_colour_, background_colour_, false};
      }
    }
  }
  lowest_row_drawn_ = std::max(lowest_row_drawn_, row_);
  column_ += columns;
}

// With a wide character in columns 10 and 11, writing one column at 11 turns cell 10 into a space,
// and writing one at 10 does the same to cell 11. Otherwise Redraw would bring back a half that is
// gone.
void ConsoleScreen::BreakWideCharactersUnder(int column, int columns) {
  // The terminal blanks the other half of a wide character written over.
  Cell* first = CellAt(column, row_);
  Cell* left = CellAt(column - 1, row_);
  if (first != nullptr && first->bytes.empty() && left != nullptr) left->bytes = " ";
  Cell* after = CellAt(column + columns, row_);
  if (after != nullptr && after->bytes.empty()) after->bytes = " ";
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
  // At the start of a row the character before the cursor is at the end of the row above; in row 1
  // there is none.
  if (column < 1) {
    if (row == 1) return;
    column = kColumns;
    --row;
  }
  const Cell* cell = CellAt(column, row);
  // If a wide character wrapped and left a gap in column 80, erasing from column 1 of the next row
  // goes to column 79.
  if (cell != nullptr && cell->is_gap && column > 1) cell = CellAt(--column, row);
  int columns = 1;
  if (cell != nullptr && cell->bytes.empty() && column > 1) {
    cell = CellAt(--column, row);
    columns = 2;
  }
  // Of a character with combining marks the last mark goes.
  std::string kept;
  // For "e" with a combining accent, kept is "e". It is copied now because the blanks below
  // overwrite the cell.
  if (cell != nullptr && utf8::CharacterCount(cell->bytes) > 1) {
    kept = cell->bytes.substr(0, cell->bytes.size() - utf8::LastCharacterLength(cell->bytes));
  }
  // Absolute moves: a terminal that has just filled its last column holds its
  // cursor there, where a backspace would land one column too far left.
  MoveTerminalCursor(column, row);
  for (int i = 0; i < columns; ++i) WriteCharacter(" ");
  MoveTerminalCursor(column, row);
  // Puts the rest of the character back and the cursor behind it; with nothing kept, the cursor
  // stays on the erased place.
  Write(kept);
}

void ConsoleScreen::EchoLineEdit(const LineEdit& edit) {
  // Edits cannot be taken back in a transcript, so EchoFinishedLine writes the line there once it
  // is complete.
  if (end_ == ConsoleEnd::kTranscript) return;
  // Held bytes count among the erased ones, so they must be on the screen before anything is
  // erased.
  if (!edit.erased.empty()) ReleaseUnfinishedCharacter();
  // One erasure for each character shown: the two bytes of "é" are one in UTF-8 but two in a
  // single-byte charset.
  const std::size_t erased_characters = charset_ == TerminalCharset::kUtf8
                                            ? utf8::CharacterCount(edit.erased)
                                            : edit.erased.size();
  for (std::size_t i = 0; i < erased_characters; ++i) EraseCharacterBeforeCursor();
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
  // A cursor at 1, 1 above drawn rows would put the message over them, so it goes below the lowest
  // one. StartFreshLine then finds column 1 and adds nothing.
  if (end_ == ConsoleEnd::kTerminal && column_ == 1 && row_ == 1 && lowest_row_drawn_ > 1) {
    MoveTerminalCursor(1, lowest_row_drawn_);
    EndLine();
  }
  StartFreshLine();
}

// Changes no state, since it is also asked for before each wait, while the screen stays in use.
std::string ConsoleScreen::LeaveSequence() const {
  if (end_ == ConsoleEnd::kTranscript) return {};
  std::string sequence = "\x1b[0m";
  // With the lowest drawn row 20 and the cursor in row 5, the cursor ends up in row 21; a cursor
  // already below the drawing stays where it is.
  if (lowest_row_drawn_ >= row_) sequence += CursorTo(1, lowest_row_drawn_) + "\r\n";
  return sequence;
}

void ConsoleScreen::Leave() {
  ReleaseUnfinishedCharacter();
  if (end_ == ConsoleEnd::kTranscript) return;
  output_ += LeaveSequence();
  colours_known_ = false;
  // The same test as in LeaveSequence, so the recorded position follows the cursor; row_ may
  // change only after the sequence is built.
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
    // Each row is addressed on its own, so the drawing does not depend on how the terminal wraps a
    // full row.
    output_ += CursorTo(1, row);
    for (const Cell& cell : cells_[static_cast<std::size_t>(row - 1)]) {
      // The terminal has already passed this column when it drew the wide character on its left.
      if (cell.bytes.empty()) continue;
      ShowColours(cell.text, cell.background);
      output_ += cell.bytes;
    }
  }
  // column_ can be 81 after a full row, and row_ can pass 25, so both are held to the screen.
  output_ += CursorTo(std::min(column_, kColumns), std::min(row_, kRows));
}

std::string ConsoleScreen::TakeOutput() {
  std::string taken;
  // The swap leaves output_ empty, so no byte is handed out twice.
  taken.swap(output_);
  return taken;
}
