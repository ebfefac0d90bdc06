#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/short_string.h"
#include "console/console_screen.h"
#include "console/key_decoder.h"
#include "console/terminal_mode.h"
#include "platform/runtime_error.h"

// The program's 80x25 colour text console: the screen on standard output, the
// keyboard on standard input. Columns and rows count from 1 at the top left.
//
// Standard output that is a terminal is drawn with VT/ANSI sequences; any other
// gets a readable transcript without escape sequences (see ConsoleScreen).
// Standard input that is a terminal is put into raw mode for as long as the
// console lives, and put back on every way out (see TerminalMode); any other
// is read the same way, one key per byte.
//
// When standard input ends while a key or a line is awaited, the read throws a
// Refusal (exit code 1) with a one-line message.
//
// Output is gathered and sent before every wait for a key, by Flush and by Restore.
class Console {
 public:
  Console(int input_descriptor, int output_descriptor);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // The whole screen in the current background colour; the cursor goes to 1, 1.
  void ClearScreen() { screen_.Clear(); }
  void GoTo(int column, int row) { screen_.GoTo(column, row); }
  void SetTextColour(Colour colour) { screen_.SetTextColour(colour); }
  void SetBackgroundColour(Colour colour) { screen_.SetBackgroundColour(colour); }
  // Text at the cursor, in the current colours. Bytes go out as they are
  // (typed text is UTF-8); control characters are shown as "?".
  void Write(std::string_view text) { screen_.Write(text); }
  // One character of code page 437 (box lines, blocks) at the cursor.
  void WriteCodePage437(unsigned char character) { screen_.WriteCodePage437(character); }
  // The cursor to the start of the next line.
  void EndLine() { screen_.EndLine(); }

  // One key, without echo: a character, or for an extended key a zero and then,
  // at the next call, its scan code (see KeyDecoder).
  unsigned char ReadKey();
  // One line with echo and the editing keys of LineEditor, ended by Enter,
  // which moves the cursor to the start of the next line.
  ShortString ReadLine();
  // A real number typed as a line (see NumberText, ParseRealNumber); lines of
  // blanks are skipped, the rest of the line after the number is discarded.
  // A number of wrong syntax ends the program with run-time error 106 at the
  // code location of `reading`.
  double ReadReal(FailingOperation reading);

  // Before a message that ends the program: readable colours on a fresh line,
  // away from the menu (see ConsoleScreen::PrepareFinalMessage).
  void PrepareFinalMessage() { screen_.PrepareFinalMessage(); }
  void Flush();
  // Leaves the terminal as it was found; the console is of no further use.
  void Restore();
  // The errno value of the first write to the output that failed, 0 while
  // none has. After a failure nothing more is written there.
  int OutputError() const { return output_error_; }

 private:
  // Hands the decoder one more byte, or tells it that none follows at once.
  // False when standard input has ended and the decoder holds nothing more.
  bool FeedDecoder();
  // Reads what standard input has, waiting for it; false at its end.
  bool ReadInput();
  bool InputArrivesSoon();
  // Shows what was written and tells the signal handlers how to leave the screen.
  void PrepareToWait();

  int input_;
  int output_;
  ConsoleScreen screen_;
  TerminalMode terminal_mode_;
  KeyDecoder decoder_;
  std::string previous_answer_;
  char input_bytes_[256] = {};
  std::size_t input_position_ = 0;
  std::size_t input_length_ = 0;
  bool input_ended_ = false;
  bool restored_ = false;
  int output_error_ = 0;
};

// The console of the program: standard input and standard output.
Console& TheConsole();
