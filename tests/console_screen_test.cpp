/*
 * Checks the exact bytes that ConsoleScreen produces for its two kinds of output: a terminal, with
 * cursor and colour sequences, and a transcript, with plain text. A test draws something, and
 * TakeOutput hands over the output gathered since its last call, so the calls before a comparison
 * decide what it sees. The screen remembers position, colours and drawn characters between calls,
 * which the wrapping, erasing and redrawing tests rely on. Tests with wide characters need a UTF-8
 * locale and are skipped where none can be set.
 */
#include "console/console_screen.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "console/line_editor.h"

namespace {

TEST(ConsoleScreenTerminal, MapsThePaletteToTerminalColours) {
  ConsoleScreen screen(ConsoleEnd::kTerminal);
  const auto shown_in = [&screen](Colour text, Colour background) {
    screen.SetTextColour(text);
    screen.SetBackgroundColour(background);
    screen.Write("x");
    return screen.TakeOutput();
  };
  EXPECT_EQ(shown_in(Colour::kWhite, Colour::kBlack), "\x1b[97;40mx");
  EXPECT_EQ(shown_in(Colour::kRed, Colour::kCyan), "\x1b[31;46mx");
  EXPECT_EQ(shown_in(Colour::kCyan, Colour::kRed), "\x1b[36;41mx");
  EXPECT_EQ(shown_in(Colour::kBlue, Colour::kBrown), "\x1b[34;43mx");
  EXPECT_EQ(shown_in(Colour::kYellow, Colour::kLightBlue), "\x1b[93;104mx");
  // Unchanged colours are not sent again.
  EXPECT_EQ(shown_in(Colour::kYellow, Colour::kLightBlue), "x");
}

TEST(ConsoleScreenTerminal, WritesCodePage437AsUtf8AndMovesWithCursorSequences) {
  ConsoleScreen screen(ConsoleEnd::kTerminal);
  screen.SetTextColour(Colour::kWhite);
  screen.GoTo(38, 2);
  for (const unsigned char c : {201, 205, 187, 186, 200, 188, 219}) screen.WriteCodePage437(c);
  // The sequence names the row first, so GoTo(38, 2) becomes 2;38. The black background is sent
  // although the test never set it.
  EXPECT_EQ(screen.TakeOutput(), "\x1b[2;38H\x1b[97;40m╔═╗║╚╝█");
  // Column 81, row 26 and column 0 lie outside the 80x25 screen; no cursor sequence goes out for
  // them.
  screen.GoTo(81, 1);
  screen.GoTo(1, 26);
  screen.GoTo(0, 5);
  EXPECT_EQ(screen.TakeOutput(), "");
}

TEST(ConsoleScreenTerminal, WrapsAtColumn80AndErasesBackAcrossTheWrap) {
  ConsoleScreen screen(ConsoleEnd::kTerminal);
  screen.SetTextColour(Colour::kWhite);
  screen.GoTo(79, 4);
  // These fill columns 79 and 80. The line break is held back until another character needs the
  // next row.
  screen.Write("ab");
  screen.TakeOutput();
  screen.Write("c");
  EXPECT_EQ(screen.TakeOutput(), "\r\nc");
  LineEdit two_back;
  two_back.erased = "bc";
  screen.EchoLineEdit(two_back);
  // The last character goes first: "c" in row 5, then "b" in column 80 of row 4. The second move
  // undoes the step that writing the blank made.
  EXPECT_EQ(screen.TakeOutput(), "\x1b[5;1H \x1b[5;1H\x1b[4;80H \x1b[4;80H");
}

TEST(ConsoleScreenTerminal, TypedCharacterGoesOutWhenItsLastByteCame) {
  ConsoleScreen screen(ConsoleEnd::kTerminal);
  screen.SetTextColour(Colour::kWhite);
  screen.Write("\xe2");
  screen.Write("\x82");
  EXPECT_EQ(screen.TakeOutput(), "");
  screen.Write("\xac");
  EXPECT_EQ(screen.TakeOutput(), "\x1b[97;40m\xe2\x82\xac");
}

TEST(ConsoleScreenTerminal, LeavesTheCursorBelowEverythingDrawn) {
  ConsoleScreen screen(ConsoleEnd::kTerminal);
  screen.GoTo(3, 25);
  screen.Write("Start");
  screen.GoTo(1, 5);
  screen.Write("File Not Found");
  // The cursor was last on row 5, but row 25 is the lowest one drawn, so the shell's prompt must
  // start below that.
  EXPECT_EQ(screen.LeaveSequence(), "\x1b[0m\x1b[25;1H\r\n");
  ConsoleScreen closing(ConsoleEnd::kTerminal);
  closing.Clear();
  closing.Write("Done");
  closing.EndLine();
  EXPECT_EQ(closing.LeaveSequence(), "\x1b[0m");
}

TEST(ConsoleScreenTerminal, FinalMessageOfAParkedMenuGoesBelowTheScreen) {
  ConsoleScreen screen(ConsoleEnd::kTerminal);
  screen.GoTo(38, 25);
  screen.WriteCodePage437(200);
  screen.SetTextColour(Colour::kBlack);
  screen.GoTo(1, 1);
  screen.WriteCodePage437(219);
  screen.GoTo(1, 1);
  screen.TakeOutput();
  screen.PrepareFinalMessage();
  screen.Write("Oops");
  // The text colour was left black, so white on black is sent before the message; otherwise it
  // could not be seen.
  EXPECT_EQ(screen.TakeOutput(), "\x1b[25;1H\x1b[97;40m\r\nOops");
}

TEST(ConsoleScreenTerminal, DrawsTheBoxInAsciiAndTypedBytesAtOnceWhereTheLocaleIsNotUtf8) {
  ConsoleScreen screen(ConsoleEnd::kTerminal, TerminalCharset::kSingleByte);
  screen.SetTextColour(Colour::kWhite);
  screen.GoTo(38, 2);
  for (const unsigned char c : {201, 205, 187, 186, 200, 188, 219}) screen.WriteCodePage437(c);
  EXPECT_EQ(screen.TakeOutput(), "\x1b[2;38H\x1b[97;40m+=+|++ ");
  // A Latin-1 "é" is one character of its own, not the start of a longer one.
  screen.Write("\xe9");
  EXPECT_EQ(screen.TakeOutput(), "\xe9");
  LineEdit two_back;
  two_back.erased = "\xc3\xa9";
  screen.EchoLineEdit(two_back);
  // The box characters took columns 38 to 44 and the typed byte column 45. In this charset two
  // erased bytes are two characters, so columns 45 and 44 are blanked.
  EXPECT_EQ(screen.TakeOutput(), "\x1b[2;45H \x1b[2;45H\x1b[2;44H \x1b[2;44H");
}

// The console's locale is set by the program; here the test sets one for wcwidth.
class ConsoleScreenInUtf8Locale : public testing::Test {
 protected:
  void SetUp() override {
    // Copied, because a later setlocale call may overwrite the returned text. TearDown runs after
    // a skip as well and needs the copy.
    saved_ = std::setlocale(LC_CTYPE, nullptr);
    for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8", "en_US.utf8"}) {
      if (std::setlocale(LC_CTYPE, name) != nullptr) return;
    }
    GTEST_SKIP() << "no UTF-8 locale to measure wide characters in";
  }
  void TearDown() override { std::setlocale(LC_CTYPE, saved_.c_str()); }

  std::string saved_;
};

TEST_F(ConsoleScreenInUtf8Locale, WideCharacterWrapsWholeAndIsErasedInBothColumns) {
  ConsoleScreen screen(ConsoleEnd::kTerminal);
  screen.SetTextColour(Colour::kWhite);
  screen.GoTo(78, 4);
  screen.Write("字");
  screen.TakeOutput();
  // Column 80 is left blank: the character does not fit there.
  screen.Write("幕");
  EXPECT_EQ(screen.TakeOutput(), " \r\n幕");
  screen.Write("a");
  LineEdit three_back;
  three_back.erased = "幕a";
  screen.EchoLineEdit(three_back);
  // The leading "a" is the output of the Write above, which had not been taken yet. The wide
  // character is blanked with two spaces from its first column.
  EXPECT_EQ(screen.TakeOutput(), "a\x1b[5;3H \x1b[5;3H\x1b[5;1H  \x1b[5;1H");
  three_back.erased = "字";
  screen.EchoLineEdit(three_back);
  // The erase steps over the filler blank in column 80, straight to columns 78 and 79.
  EXPECT_EQ(screen.TakeOutput(), "\x1b[4;78H  \x1b[4;78H");
}

TEST_F(ConsoleScreenInUtf8Locale, RedrawsWideCharactersOnceAndACombiningMarkWithItsLetter) {
  ConsoleScreen screen(ConsoleEnd::kTerminal);
  screen.SetTextColour(Colour::kWhite);
  screen.Clear();
  screen.Write("字e\u0301x");
  LineEdit one_back;
  one_back.erased = "x";
  screen.EchoLineEdit(one_back);
  screen.TakeOutput();
  screen.Redraw();
  const std::string redrawn = screen.TakeOutput();
  EXPECT_NE(redrawn.find("\x1b[1;1H\x1b[97;40m字e\u0301 "), std::string::npos) << redrawn;
  // Backspace takes the mark off its letter.
  one_back.erased = "\u0301";
  screen.EchoLineEdit(one_back);
  // The mark shares the cell of its letter, so the cell in column 3 is blanked and the "e" written
  // again without it.
  EXPECT_EQ(screen.TakeOutput(), "\x1b[1;3H \x1b[1;3He");
}

TEST(ConsoleScreenTranscript, WritesTextInOrderWithoutEscapeSequences) {
  ConsoleScreen screen(ConsoleEnd::kTranscript);
  screen.SetTextColour(Colour::kRed);
  screen.SetBackgroundColour(Colour::kCyan);
  screen.Clear();
  screen.GoTo(3, 25);
  screen.Write("Start");
  screen.GoTo(23, 25);
  screen.Write("Exit\x1b");
  screen.GoTo(2, 1);
  screen.Write(" Rivlet");
  screen.EndLine();
  screen.EndLine();
  screen.GoTo(38, 2);
  screen.WriteCodePage437(201);
  screen.GoTo(77, 2);
  screen.WriteCodePage437(187);
  // The parking block: black on black, invisible.
  screen.SetTextColour(Colour::kBlack);
  screen.SetBackgroundColour(Colour::kBlack);
  screen.GoTo(1, 1);
  screen.WriteCodePage437(219);
  screen.GoTo(1, 1);
  screen.SetTextColour(Colour::kWhite);
  screen.GoTo(40, 3);
  screen.Write("Label");
  screen.Clear();
  screen.Write("Done");
  // A jump to the right on the same row becomes one space, and a jump to another row or a Clear
  // starts a new line unless one has just begun. The escape byte turns into "?", and the black
  // block leaves no trace.
  EXPECT_EQ(screen.TakeOutput(), "Start Exit?\n Rivlet\n\n╔ ╗\nLabel\nDone");
  screen.Leave();
  EXPECT_EQ(screen.TakeOutput(), "");
}

TEST(ConsoleScreenTranscript, ShowsOnlyTheFinishedAnswer) {
  ConsoleScreen screen(ConsoleEnd::kTranscript);
  screen.SetTextColour(Colour::kWhite);
  screen.Write("Input File: ");
  LineEditor editor("");
  for (const char key : std::string("samplx\x08"
                                    "e.sub")) {
    // A transcript cannot take characters back, so the edits write nothing here and the answer
    // comes as a whole from EchoFinishedLine.
    screen.EchoLineEdit(editor.Apply(static_cast<unsigned char>(key)));
  }
  screen.EchoFinishedLine(editor.Line());
  EXPECT_EQ(screen.TakeOutput(), "Input File: sample.sub\n");
}

}  // namespace
