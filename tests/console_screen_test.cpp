#include "console/console_screen.h"

#include <gtest/gtest.h>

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
  EXPECT_EQ(screen.TakeOutput(), "\x1b[2;38H\x1b[97;40m╔═╗║╚╝█");
  screen.GoTo(81, 1);
  screen.GoTo(1, 26);
  screen.GoTo(0, 5);
  EXPECT_EQ(screen.TakeOutput(), "");
}

TEST(ConsoleScreenTerminal, WrapsAtColumn80AndErasesBackAcrossTheWrap) {
  ConsoleScreen screen(ConsoleEnd::kTerminal);
  screen.SetTextColour(Colour::kWhite);
  screen.GoTo(79, 4);
  screen.Write("ab");
  screen.TakeOutput();
  screen.Write("c");
  EXPECT_EQ(screen.TakeOutput(), "\r\nc");
  LineEdit two_back;
  two_back.erased_characters = 2;
  screen.EchoLineEdit(two_back);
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
  EXPECT_EQ(screen.TakeOutput(), "\x1b[25;1H\x1b[97;40m\r\nOops");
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
    screen.EchoLineEdit(editor.Apply(static_cast<unsigned char>(key)));
  }
  screen.EchoFinishedLine(editor.Line());
  EXPECT_EQ(screen.TakeOutput(), "Input File: sample.sub\n");
}

}  // namespace
