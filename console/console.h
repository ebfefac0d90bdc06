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
//
// A terminal's window must hold the 80x25 screen. Before a key is taken, on
// start and after every change of size, a window that is smaller shows one
// line that says so instead, while the keys typed go on being gathered; once
// it is large enough, the whole screen is drawn again and the key is taken.
// Any other change of size draws the whole screen again too.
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
  enum class Arrival { kInput, kWindowEvent, kNothing };

  // Hands the decoder one more byte, or tells it that none follows at once,
  // or returns after a change of the window. False when standard input has
  // ended and the decoder holds nothing more.
  bool FeedDecoder();
  // Waits for input or a change of the window; -1 waits without end.
  Arrival AwaitInput(int timeout_milliseconds);
  // Appends what standard input has to the bytes gathered; false at its end.
  bool ReadAvailableInput();
  // Answers a resize or a resumption: draws the screen again, and first waits
  // while the window is too small.
  void KeepWindowLargeEnough();
  void WaitForLargeWindow();
  // Shows what was written and tells the signal handlers how to leave the screen.
  void PrepareToWait();
  void Send(std::string_view bytes);

  int input_;
  int output_;
  ConsoleScreen screen_;
  TerminalMode terminal_mode_;
  KeyDecoder decoder_;
  std::string previous_answer_;
  // Bytes read and not yet decoded.
  std::string input_bytes_;
  std::size_t input_position_ = 0;
  bool input_ended_ = false;
  // The window's size is read before the first key.
  bool window_measured_ = false;
  bool restored_ = false;
  int output_error_ = 0;
};

// The console of the program: standard input and standard output.
Console& TheConsole();
