#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

struct LineEdit;

// The 16 colours of the PC text screen by palette number.
enum class Colour : unsigned char {
  kBlack = 0,
  kBlue = 1,
  kGreen = 2,
  kCyan = 3,
  kRed = 4,
  kMagenta = 5,
  kBrown = 6,
  kLightGrey = 7,
  kDarkGrey = 8,
  kLightBlue = 9,
  kLightGreen = 10,
  kLightCyan = 11,
  kLightRed = 12,
  kLightMagenta = 13,
  kYellow = 14,
  kWhite = 15,
};

// What standard output is: a terminal gets VT/ANSI sequences; anything else
// (a pipe, a file) gets a plain transcript with no escape sequences at all.
enum class ConsoleEnd { kTerminal, kTranscript };

// The character set of the terminal's locale. A UTF-8 terminal gets the box
// lines of code page 437 as they are and text in display columns (wide
// characters take two); any other gets the box in ASCII and one column a byte.
enum class TerminalCharset { kUtf8, kSingleByte };

// Turns the screen operations of the 80x25 console into the bytes for one end.
// Columns and rows count from 1; moves outside the screen are ignored.
//
// Terminal: the screen is drawn from the top left of the terminal, colours by
// SGR, code page 437 characters in the terminal's character set. Text wraps at
// column 80 as on the PC screen, whatever the terminal's width; a wide
// character that does not fit in the row's last column goes to the next row.
// A copy of the screen is kept so that it can be drawn again (after the
// program was suspended, or the window was resized).
//
// Transcript: text comes out in order; a move to another row ends the line
// (when something stands on it), a move along the row leaves one space,
// clearing and colours write nothing, and text in its own background colour
// (the invisible parking block) is left out. Lines end in LF.
//
// Every control character in written text is shown as "?". A character may
// come in pieces over several writes (as it is typed): it goes out once whole.
class ConsoleScreen {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;

  explicit ConsoleScreen(ConsoleEnd end, TerminalCharset charset = TerminalCharset::kUtf8);

  void Clear();
  void GoTo(int column, int row);
  void SetTextColour(Colour colour) { text_colour_ = colour; }
  void SetBackgroundColour(Colour colour) { background_colour_ = colour; }
  void Write(std::string_view text);
  void WriteCodePage437(unsigned char character);
  void EndLine();

  // The echo of an answer being typed: a terminal shows every change, a
  // transcript only the finished line.
  void EchoLineEdit(const LineEdit& edit);
  void EchoFinishedLine(std::string_view line);

  // Before a message that ends the program: white on black, at the start of
  // a line, and below the screen when the cursor is parked in the top left
  // corner of a drawn screen.
  void PrepareFinalMessage();
  // The bytes that leave the terminal as it was found: default colours, and
  // the cursor on a fresh line below everything drawn. Empty for a transcript.
  std::string LeaveSequence() const;
  void Leave();
  // Draws the whole screen again as it stands (terminal only).
  void Redraw();

  // The bytes produced so far and not yet taken.
  std::string TakeOutput();

 private:
  struct Cell {
    // A character and the combining marks after it; empty for the right half
    // of a wide character.
    std::string bytes = " ";
    Colour text = Colour::kLightGrey;
    Colour background = Colour::kBlack;
    // Left blank because a wide character did not fit at the end of the row.
    bool is_gap = false;
  };

  // A character in columns: 0 for a combining mark, 2 for a wide character.
  void WriteCharacter(std::string_view character, int columns = 1);
  // Keeps the cells from holding half of a wide character that is overwritten.
  void BreakWideCharactersUnder(int column, int columns);
  // Writes the bytes held of an unfinished character, one character each.
  void ReleaseUnfinishedCharacter();
  void ShowColours(Colour text, Colour background);
  void MoveTerminalCursor(int column, int row);
  void EraseCharacterBeforeCursor();
  void StartFreshLine();
  Cell* CellAt(int column, int row);

  ConsoleEnd end_;
  TerminalCharset charset_;
  std::string output_;
  std::string unfinished_character_;
  int column_ = 1;
  int row_ = 1;
  Colour text_colour_ = Colour::kLightGrey;
  Colour background_colour_ = Colour::kBlack;
  // Transcript: something stands on the current line.
  bool line_has_text_ = false;
  // Terminal: the colours last sent, and the lowest row drawn since the last clear.
  bool colours_known_ = false;
  Colour shown_text_colour_ = Colour::kLightGrey;
  Colour shown_background_colour_ = Colour::kBlack;
  int lowest_row_drawn_ = 0;
  std::array<std::array<Cell, kColumns>, kRows> cells_{};
};
