#include <gtest/gtest.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "formats/convert.h"
#include "formats/formats.h"
#include "support/program_run.h"
#include "support/temp_folder.h"

namespace {

// A waited-for screen that has not come by then is taken to be wrong.
constexpr auto kScreenWaitLimit = std::chrono::seconds(15);
// Numbered as ApplySgr does it: parameter 31 minus 30. Bright red, parameter 91, would be 9 and
// does not count as the bar.
constexpr int kAnsiRed = 1;

// Makes one shell word of the text. Inside single quotes only the quote itself is special, so it
// closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string Quoted(std::string_view text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Returns what the command writes to standard output, or an empty string if it cannot be started.
// The exit status is not passed on.
std::string CommandOutput(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  std::size_t count = 0;
  while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, count);
  pclose(pipe);
  return output;
}

// One character cell of the captured pane: its text and colours (ANSI colour
// numbers, -1 for the terminal's default).
struct Cell {
  std::string text;
  int foreground = -1;
  int background = -1;
};
using Screen = std::vector<std::vector<Cell>>;

// Applies the parameters of one colour sequence, the text between "ESC[" and "m", to the current
// colours. Attributes other than colours, such as bold, change nothing.
void ApplySgr(std::string_view parameters, int& foreground, int& background) {
  std::vector<int> values;
  int value = 0;
  for (const char c : parameters) {
    if (c == ';') {
      values.push_back(value);
      value = 0;
    } else if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
    }
  }
  // The last number has no semicolon after it. Empty parameters also end up here as a single 0,
  // which resets both colours, as a terminal does.
  values.push_back(value);
  for (std::size_t i = 0; i < values.size(); ++i) {
    const int v = values[i];
    if (v == 0 || v == 39) foreground = -1;
    if (v == 0 || v == 49) background = -1;
    if (v >= 30 && v <= 37) foreground = v - 30;
    if (v >= 90 && v <= 97) foreground = v - 90 + 8;
    if (v >= 40 && v <= 47) background = v - 40;
    if (v >= 100 && v <= 107) background = v - 100 + 8;
    if ((v == 38 || v == 48) && i + 1 < values.size()) {
      // "38;5;12" sets the foreground to 12 from the palette, while "38;2;r;g;b" gives a direct
      // colour, which is passed over. In both forms the operands are skipped, or a palette index
      // such as 31 would be taken for a red foreground.
      const bool indexed = values[i + 1] == 5;
      if (indexed && i + 2 < values.size()) (v == 38 ? foreground : background) = values[i + 2];
      i += indexed ? 2 : 4;
    }
  }
}

// The pane as tmux shows it with its attributes, one row per line.
Screen ParseCapture(std::string_view capture) {
  // Starts with one row, and a newline opens the next, so a capture that ends in a newline gives
  // an empty last row. The colours carry over from row to row until a sequence changes them.
  Screen screen(1);
  int foreground = -1;
  int background = -1;
  std::size_t at = 0;
  while (at < capture.size()) {
    const auto byte = static_cast<unsigned char>(capture[at]);
    if (byte == '\n') {
      screen.emplace_back();
      ++at;
    } else if (byte == 0x1b && at + 1 < capture.size() && capture[at + 1] == '[') {
      // Finds the letter that ends the sequence. Those other than "m" are dropped whole, and a
      // sequence cut off at the end of the capture stops the parsing.
      const std::size_t end = capture.find_first_of("ABCDEFGHJKSTfmnsu", at + 2);
      if (end == std::string_view::npos) break;
      if (capture[end] == 'm') {
        ApplySgr(capture.substr(at + 2, end - at - 2), foreground, background);
      }
      at = end + 1;
    } else {
      // Takes the following bytes of the form 10xxxxxx into the same cell, so that a cell holds
      // one UTF-8 character. A wide character is a single cell too, so behind one the cell index
      // no longer equals the screen column.
      std::size_t length = 1;
      while (at + length < capture.size() &&
             (static_cast<unsigned char>(capture[at + length]) & 0xC0) == 0x80) {
        ++length;
      }
      screen.back().push_back({std::string(capture.substr(at, length)), foreground, background});
      at += length;
    }
  }
  return screen;
}

// The text from column (counted from 1) on the row, as many characters as asked.
std::string TextAt(const Screen& screen, int column, int row, std::size_t length) {
  std::string text;
  if (row < 1 || static_cast<std::size_t>(row) > screen.size()) return text;
  const std::vector<Cell>& cells = screen[static_cast<std::size_t>(row - 1)];
  for (std::size_t i = 0; i < length; ++i) {
    // Cells beyond the end of the row read as blanks, because a captured row may stop at its last
    // visible character. A missing row gives an empty text instead, which matches no prompt.
    const std::size_t index = static_cast<std::size_t>(column - 1) + i;
    text += index < cells.size() ? cells[index].text : std::string(" ");
  }
  return text;
}

// Returns -2 where the screen has no such cell, to keep that apart from -1, the terminal's default
// colour. Row and column count from 1.
int ForegroundAt(const Screen& screen, int column, int row) {
  if (static_cast<std::size_t>(row) > screen.size()) return -2;
  const std::vector<Cell>& cells = screen[static_cast<std::size_t>(row - 1)];
  return static_cast<std::size_t>(column) <= cells.size()
             ? cells[static_cast<std::size_t>(column - 1)].foreground
             : -2;
}

// The menu rows whose label is drawn in red.
std::vector<int> HighlightedRows(const Screen& screen) {
  std::vector<int> rows;
  // Rows 3 to 24 lie between the top and bottom lines of the box, and labels start in column 40,
  // so the first letter's colour stands for the row.
  for (int row = 3; row <= 24; ++row) {
    if (ForegroundAt(screen, 40, row) == kAnsiRed) rows.push_back(row);
  }
  return rows;
}

// A tmux server of its own with one pane, 80x25 unless asked, that runs a shell script.
class TmuxPane {
 public:
  // The environment variable TMUX is removed so that the tests also work when started inside tmux,
  // and the empty configuration keeps a user's settings out. The script command is quoted twice:
  // once for the shell that starts tmux, once for the shell that tmux starts in the pane.
  TmuxPane(const std::filesystem::path& folder, const std::string& script_file, int columns = 80,
           int rows = 25)
      : tmux_("env -u TMUX tmux -L " + Quoted(UniqueServerName()) + " -f /dev/null ") {
    std::system((tmux_ + "new-session -d -x " + std::to_string(columns) + " -y " +
                 std::to_string(rows) + " -c " + Quoted(folder.string()) + " " +
                 Quoted("sh " + Quoted(script_file)))
                    .c_str());
  }
  // Ends the script too, which would otherwise stay in its long sleep. Tests declare the folder
  // before the pane, so the pane is destroyed first, while the folder object still exists.
  ~TmuxPane() { std::system((tmux_ + "kill-server 2>/dev/null").c_str()); }
  // A copy would share the server name, and its destructor would kill the server that the original
  // still uses.
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  // The shell splits the keys into words, and tmux takes each word as a key name or else as text:
  // "sample.sub Enter" types the name and presses Enter. Characters special to the shell must be
  // quoted by the caller.
  void SendKeys(const std::string& keys) { std::system((tmux_ + "send-keys " + keys).c_str()); }
  // Bytes as they are, each in two hexadecimal digits: "1b 5b".
  void SendBytes(const std::string& hex) { SendKeys("-H " + hex); }
  void Resize(int columns, int rows) {
    std::system((tmux_ + "resize-window -x " + std::to_string(columns) + " -y " +
                 std::to_string(rows))
                    .c_str());
  }
  // The -e option keeps the colour sequences in the capture; without it the red bar could not be
  // found.
  Screen Capture() { return ParseCapture(CommandOutput(tmux_ + "capture-pane -p -e")); }
  // Captures until the screen satisfies the test; the last capture either way.
  Screen WaitFor(const std::function<bool(const Screen&)>& test) {
    // On a timeout nothing is reported here: the caller gets the last capture, and its own checks
    // then fail with the actual screen. The condition may also ignore the screen and look at
    // files.
    const auto deadline = std::chrono::steady_clock::now() + kScreenWaitLimit;
    Screen screen = Capture();
    while (!test(screen) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      screen = Capture();
    }
    return screen;
  }

 private:
  // A server of its own for every pane: a new session on the name of a server
  // that is still shutting down would die with it.
  static std::string UniqueServerName() {
    // The process id separates test processes running at the same time, the counter the panes
    // within one process.
    static int panes = 0;
    return "rivlet-test-" + std::to_string(getpid()) + "-" + std::to_string(++panes);
  }

  std::string tmux_;
};

std::function<bool(const Screen&)> Shows(std::string_view text, int column, int row) {
  // The text is copied into the function, which may outlive the characters that the view points
  // to. Its size in bytes serves as the number of cells, so the text has to be ASCII.
  return [text = std::string(text), column, row](const Screen& screen) {
    return TextAt(screen, column, row, text.size()) == text;
  };
}

// Joins the rows as captured, without padding, mainly to show the screen in failure messages.
std::string ScreenText(const Screen& screen) {
  std::string text;
  for (const auto& row : screen) {
    for (const Cell& cell : row) text += cell.text;
    text += '\n';
  }
  return text;
}

// The shell creates a file before the command writes into it, so existence alone would be too
// early. The newline shows that the line is complete.
bool FileHasLine(const std::string& path) {
  return std::filesystem::exists(path) && ReadFileBytes(path).find('\n') != std::string::npos;
}

// A UTF-8 locale that this system has; empty when it has none.
std::string Utf8Locale() {
  // The name is copied before the trials below change the locale, and it is set again at the end,
  // so the search leaves the test process as it was.
  const std::string current = std::setlocale(LC_CTYPE, nullptr);
  std::string found;
  for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8", "en_US.utf8"}) {
    if (std::setlocale(LC_CTYPE, name) != nullptr) {
      found = name;
      break;
    }
  }
  std::setlocale(LC_CTYPE, current.c_str());
  return found;
}

TEST(ConsoleInRealTerminal, DrawsTheDialogueMovesTheBarAndPutsTheTerminalBack) {
  if (std::system("command -v tmux >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "tmux is not installed, so the program cannot be tried in a real terminal";
  }
  const std::string utf8_locale = Utf8Locale();
  if (utf8_locale.empty()) GTEST_SKIP() << "no UTF-8 locale to draw the box lines in";
  TempFolder folder;
  WriteFileBytes(folder.File("sample.sub"), "{25}{50}Hello|World\r\n{75}{100}Bye");
  WriteFileBytes(folder.File("run.sh"),
                 "export LC_ALL=" + utf8_locale + "\nstty -g > before.txt\n" +
                     Quoted(RIVLET_BINARY) +
                     "\necho $? > code.txt\nstty -g > after.txt\nsleep 600\n");
  TmuxPane pane(folder.Path(), folder.File("run.sh"));

  pane.WaitFor(Shows("Input File: ", 1, 4));
  pane.SendKeys("sample.sub Enter");
  pane.WaitFor(Shows("Input File FPS: ", 1, 5));
  pane.SendKeys("25 Enter");
  pane.WaitFor(Shows("Output File: ", 1, 6));
  pane.SendKeys("out Enter");
  Screen screen = pane.WaitFor([](const Screen& s) { return HighlightedRows(s).size() == 1; });

  EXPECT_EQ(TextAt(screen, 2, 1, 11), " Rivlet 1.4") << ScreenText(screen);
  EXPECT_EQ(TextAt(screen, 1, 4, 22), "Input File: sample.sub");
  EXPECT_EQ(TextAt(screen, 1, 5, 18), "Input File FPS: 25");
  EXPECT_EQ(TextAt(screen, 1, 6, 16), "Output File: out");
  const auto formats = MenuFormats();
  for (std::size_t entry = 0; entry < formats.size(); ++entry) {
    const int row = 3 + static_cast<int>(entry);
    EXPECT_EQ(TextAt(screen, 40, row, formats[entry]->label.size()), formats[entry]->label);
    EXPECT_EQ(TextAt(screen, 38, row, 1), "║");
    EXPECT_EQ(TextAt(screen, 77, row, 1), "║");
  }
  std::string double_line;
  for (int i = 0; i < 38; ++i) double_line += "═";
  EXPECT_EQ(TextAt(screen, 39, 2, 38), double_line);
  EXPECT_EQ(TextAt(screen, 39, 25, 38), double_line);
  EXPECT_EQ(TextAt(screen, 38, 2, 1), "╔");
  EXPECT_EQ(TextAt(screen, 77, 2, 1), "╗");
  EXPECT_EQ(TextAt(screen, 38, 25, 1), "╚");
  EXPECT_EQ(TextAt(screen, 77, 25, 1), "╝");
  EXPECT_EQ(TextAt(screen, 3, 25, 24), "Start Conversion    Exit");
  EXPECT_EQ(HighlightedRows(screen), std::vector<int>{3});

  pane.SendKeys("Down Down");
  screen = pane.WaitFor([](const Screen& s) { return HighlightedRows(s) == std::vector<int>{5}; });
  EXPECT_EQ(HighlightedRows(screen), std::vector<int>{5});
  pane.SendKeys("Up");
  screen = pane.WaitFor([](const Screen& s) { return HighlightedRows(s) == std::vector<int>{4}; });
  EXPECT_EQ(HighlightedRows(screen), std::vector<int>{4});

  pane.SendKeys("e");
  pane.WaitFor([&folder](const Screen&) { return FileHasLine(folder.File("after.txt")); });
  ASSERT_TRUE(FileHasLine(folder.File("after.txt")));
  EXPECT_EQ(ReadFileBytes(folder.File("code.txt")), "1\n");
  EXPECT_EQ(ReadFileBytes(folder.File("after.txt")), ReadFileBytes(folder.File("before.txt")));
  EXPECT_TRUE(FileHasLine(folder.File("before.txt")));
}

// The cells of the first row whose text starts with text; none when no row does.
std::vector<Cell> RowStartingWith(const Screen& screen, std::string_view text) {
  for (const auto& row : screen) {
    std::string row_text;
    for (const Cell& cell : row) row_text += cell.text;
    if (row_text.starts_with(text)) {
      // Returns one cell for each byte of the text, which fits ASCII text such as the mark.
      return {row.begin(), row.begin() + static_cast<std::ptrdiff_t>(text.size())};
    }
  }
  return {};
}

// An ending signal while the program waits, at the menu or in the middle of an
// answer: the terminal's settings are put back exactly, the colours are the
// terminal's own again, and the program ends by that very signal.
TEST(ConsoleInRealTerminal, EndingSignalsPutTheTerminalBack) {
  if (std::system("command -v tmux >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "tmux is not installed, so the program cannot be tried in a real terminal";
  }
  // A point at which the signal is to arrive. reach starts at the first prompt and returns once
  // the screen shows that the point is reached.
  struct Moment {
    std::string name;
    std::function<void(TmuxPane&)> reach;
  };
  const std::vector<Moment> moments = {
      {"menu",
       [](TmuxPane& pane) {
         pane.SendKeys("sample.sub Enter");
         pane.WaitFor(Shows("Input File FPS: ", 1, 5));
         pane.SendKeys("25 Enter");
         pane.WaitFor(Shows("Output File: ", 1, 6));
         pane.SendKeys("out Enter");
         pane.WaitFor([](const Screen& s) { return HighlightedRows(s).size() == 1; });
       }},
      {"answer being typed",
       [](TmuxPane& pane) {
         pane.SendKeys("samp");
         pane.WaitFor(Shows("Input File: samp", 1, 4));
       }},
  };
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    for (const Moment& moment : moments) {
      SCOPED_TRACE(moment.name + ", signal " + std::to_string(signal_number));
      // Each combination gets its own folder and pane, so no result file of an earlier run can
      // satisfy a wait.
      TempFolder folder;
      WriteFileBytes(folder.File("sample.sub"), "{25}{50}Hello|World\r\n{75}{100}Bye");
      // The program runs under the process id written to pid.txt; afterwards
      // the mark shows the colours that it left the terminal in.
      WriteFileBytes(folder.File("run.sh"),
                     "stty -g > before.txt\nsh -c 'echo $$ > pid.txt; exec \"$0\"' " +
                         Quoted(RIVLET_BINARY) +
                         "\necho $? > code.txt\nstty -g > after.txt\necho MARK\nsleep 600\n");
      TmuxPane pane(folder.Path(), folder.File("run.sh"));
      pane.WaitFor(Shows("Input File: ", 1, 4));
      moment.reach(pane);
      // The id is written before the program starts, so the file is complete once the first prompt
      // has been seen.
      ASSERT_TRUE(FileHasLine(folder.File("pid.txt")));
      const pid_t program = std::stoi(ReadFileBytes(folder.File("pid.txt")));
      ASSERT_EQ(kill(program, signal_number), 0);

      // The mark is printed after the last result file is written, so seeing it means that all of
      // them can be read.
      const Screen screen =
          pane.WaitFor([](const Screen& s) { return !RowStartingWith(s, "MARK").empty(); });
      ASSERT_TRUE(FileHasLine(folder.File("after.txt"))) << ScreenText(screen);
      // A shell reports a command ended by a signal as 128 plus the signal's number: SIGTERM, 15,
      // gives 143.
      EXPECT_EQ(ReadFileBytes(folder.File("code.txt")), std::to_string(128 + signal_number) + "\n");
      EXPECT_EQ(ReadFileBytes(folder.File("after.txt")), ReadFileBytes(folder.File("before.txt")));
      const std::vector<Cell> mark = RowStartingWith(screen, "MARK");
      ASSERT_EQ(mark.size(), 4u) << ScreenText(screen);
      for (const Cell& cell : mark) {
        EXPECT_EQ(cell.foreground, -1);
        EXPECT_EQ(cell.background, -1);
      }
    }
  }
}

constexpr std::string_view kSample = "{25}{50}Hello|World\r\n{75}{100}Bye";

// Runs the program in the locale; its exit code goes to code.txt.
std::string ProgramScript(const std::string& locale) {
  // code.txt appears only after the program has ended, which ExpectConverted waits for.
  return "export LC_ALL=" + locale + "\n" + Quoted(RIVLET_BINARY) +
         "\necho $? > code.txt\nsleep 600\n";
}

// What the dialogue writes for the menu entry (counted from 0) through a pipe.
std::string ConversionThroughPipe(std::size_t entry) {
  TempFolder folder;
  WriteFileBytes(folder.File("sample.sub"), kSample);
  RunRivlet(folder.Path(), "sample.sub\n25\nout\n" + std::string(entry, 'P') + "s");
  return ReadFileBytes(folder.File("out" + std::string(MenuFormats()[entry]->extension)));
}

// The row as shown, without the blanks at its end.
std::string RowText(const Screen& screen, int row) {
  if (row < 1 || static_cast<std::size_t>(row) > screen.size()) return {};
  std::string text;
  for (const Cell& cell : screen[static_cast<std::size_t>(row - 1)]) text += cell.text;
  // For a blank row find_last_not_of returns npos, and npos + 1 wraps to 0, so the result is
  // empty.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

std::function<bool(const Screen&)> RowIs(int row, std::string_view text) {
  // Compares the whole row, unlike Shows, so leftover characters behind the expected text make it
  // fail.
  return [row, text = std::string(text)](const Screen& screen) {
    return RowText(screen, row) == text;
  };
}

// The box with every label inside it and the command bar, in double lines.
bool ShowsWholeMenu(const Screen& screen) {
  const auto formats = MenuFormats();
  for (std::size_t entry = 0; entry < formats.size(); ++entry) {
    const int row = 3 + static_cast<int>(entry);
    if (TextAt(screen, 40, row, formats[entry]->label.size()) != formats[entry]->label ||
        TextAt(screen, 38, row, 1) != "║" || TextAt(screen, 77, row, 1) != "║") {
      return false;
    }
  }
  std::string double_line;
  for (int i = 0; i < 38; ++i) double_line += "═";
  return TextAt(screen, 38, 2, 40) == "╔" + double_line + "╗" &&
         TextAt(screen, 38, 25, 40) == "╚" + double_line + "╝" &&
         TextAt(screen, 3, 25, 24) == "Start Conversion    Exit";
}

std::function<bool(const Screen&)> MenuWithBarOn(int row) {
  // Asks for the complete box as well as the bar, so that a half-drawn menu does not end the wait.
  return [row](const Screen& screen) {
    return ShowsWholeMenu(screen) && HighlightedRows(screen) == std::vector<int>{row};
  };
}

void ExpectAnswersOnScreen(const Screen& screen) {
  // Leaves out the output name, because one caller is still at that prompt.
  EXPECT_EQ(TextAt(screen, 2, 1, 11), " Rivlet 1.4") << ScreenText(screen);
  EXPECT_EQ(TextAt(screen, 1, 2, 24), "  ======================");
  EXPECT_EQ(TextAt(screen, 1, 4, 22), "Input File: sample.sub");
  EXPECT_EQ(TextAt(screen, 1, 5, 18), "Input File FPS: 25");
}

void TypeAnswersUpToTheMenu(TmuxPane& pane) {
  pane.WaitFor(Shows("Input File: ", 1, 4));
  // Both answers go in at once: the second waits in the terminal's input until the program asks
  // for it. The wait for the menu is left to the caller, since its look depends on the locale.
  pane.SendKeys("sample.sub Enter 25 Enter");
  pane.WaitFor(Shows("Output File: ", 1, 6));
  pane.SendKeys("out Enter");
}

// The program ended with exit code 0 and wrote file_name with the bytes that
// the menu entry (counted from 0) gives.
void ExpectConverted(TmuxPane& pane, const TempFolder& folder, std::size_t entry,
                     const std::string& file_name) {
  // The script writes code.txt after the program has ended, so the converted file is finished by
  // then. A failed ASSERT leaves just this function, not the calling test.
  pane.WaitFor([&folder](const Screen&) { return FileHasLine(folder.File("code.txt")); });
  ASSERT_TRUE(FileHasLine(folder.File("code.txt"))) << ScreenText(pane.Capture());
  EXPECT_EQ(ReadFileBytes(folder.File("code.txt")), "0\n");
  ASSERT_TRUE(std::filesystem::exists(folder.File(file_name))) << file_name;
  // The same entry converted through a pipe serves as the reference, so the bytes must not depend
  // on how the dialogue was shown.
  EXPECT_EQ(ReadFileBytes(folder.File(file_name)), ConversionThroughPipe(entry));
}

class ConsoleInRealWindow : public testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) {
      GTEST_SKIP() << "tmux is not installed, so the program cannot be tried in a real terminal";
    }
    utf8_locale_ = Utf8Locale();
    if (utf8_locale_.empty()) GTEST_SKIP() << "no UTF-8 locale to run the program in";
    WriteFileBytes(folder_.File("sample.sub"), kSample);
    // A test may replace this script, as long as it does so before it creates its pane.
    WriteFileBytes(folder_.File("run.sh"), ProgramScript(utf8_locale_));
  }

  TempFolder folder_;
  std::string utf8_locale_;
};

// Keys typed while the window is too small wait, and the screen they lead to
// is drawn whole once it is large enough.
TEST_F(ConsoleInRealWindow, StartsInASmallWindowAndGoesOnOnceEnlarged) {
  TmuxPane pane(folder_.Path(), folder_.File("run.sh"), 60, 20);
  const std::string too_small = "Rivlet needs a window of at least 80x25; this one is ";
  Screen screen = pane.WaitFor(RowIs(1, too_small + "60x20."));
  EXPECT_EQ(RowText(screen, 1), too_small + "60x20.") << ScreenText(screen);
  for (int row = 2; row <= 20; ++row) EXPECT_EQ(RowText(screen, row), "") << row;

  pane.SendKeys("sample.sub Enter 25 Enter");
  // Now wide enough but still five rows too low: the notice must stay, with the new size in it.
  pane.Resize(80, 20);
  screen = pane.WaitFor(RowIs(1, too_small + "80x20."));
  EXPECT_EQ(RowText(screen, 1), too_small + "80x20.") << ScreenText(screen);
  // The input prompt belongs on this row, so a blank row shows that the waiting answers have not
  // been drawn.
  EXPECT_EQ(RowText(screen, 4), "");

  pane.Resize(80, 25);
  screen = pane.WaitFor(Shows("Output File: ", 1, 6));
  // The answers typed into the small window have been taken and are drawn with the rest.
  ExpectAnswersOnScreen(screen);
  EXPECT_EQ(RowText(screen, 6), "Output File:");
  EXPECT_EQ(TextAt(screen, 3, 25, 24), "Start Conversion    Exit");
  pane.SendKeys("out Enter");
  pane.WaitFor(MenuWithBarOn(3));
  // One step down from entry 0 selects entry 1.
  pane.SendKeys("Down s");
  ExpectConverted(pane, folder_, 1, "out.Scr");
}

TEST_F(ConsoleInRealWindow, ResizedAtTheMenuDrawsItWhole) {
  TmuxPane pane(folder_.Path(), folder_.File("run.sh"));
  TypeAnswersUpToTheMenu(pane);
  pane.WaitFor(MenuWithBarOn(3));
  pane.SendKeys("Down Down");
  pane.WaitFor(MenuWithBarOn(5));

  pane.Resize(50, 15);
  // The line is longer than this window is wide; the terminal wraps it.
  const std::string too_small = "Rivlet needs a window of at least 80x25; this one is 50x15.";
  const auto shows_too_small = [&too_small](const Screen& s) {
    // The message has 59 characters: 50 fill row 1 and "is 50x15." wraps to row 2. The 50th is a
    // blank, which RowText would cut off, so row 1 is read with TextAt.
    return TextAt(s, 1, 1, 50) + RowText(s, 2) == too_small && RowText(s, 3).empty();
  };
  Screen screen = pane.WaitFor(shows_too_small);
  EXPECT_TRUE(shows_too_small(screen)) << ScreenText(screen);
  pane.Resize(80, 25);
  // The bar must come back on row 5, where it was before the window shrank, and not on the first
  // entry.
  screen = pane.WaitFor(MenuWithBarOn(5));
  EXPECT_TRUE(ShowsWholeMenu(screen)) << ScreenText(screen);
  EXPECT_EQ(HighlightedRows(screen), std::vector<int>{5});
  ExpectAnswersOnScreen(screen);
  EXPECT_EQ(TextAt(screen, 1, 6, 16), "Output File: out");

  // From entry 2 on row 5 one more step leads to entry 3, so the selection itself survived the
  // resize, not just its picture.
  pane.SendKeys("Down s");
  ExpectConverted(pane, folder_, 3, "out.Psb");
}

TEST_F(ConsoleInRealWindow, DrawsTheBoxInAsciiWhereTheLocaleIsNotUtf8) {
  WriteFileBytes(folder_.File("run.sh"), ProgramScript("C"));
  TmuxPane pane(folder_.Path(), folder_.File("run.sh"));
  TypeAnswersUpToTheMenu(pane);
  const Screen screen =
      pane.WaitFor([](const Screen& s) { return HighlightedRows(s) == std::vector<int>{3}; });

  const std::string text = ScreenText(screen);
  EXPECT_TRUE(std::all_of(text.begin(), text.end(),
                          [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
      << text;
  const std::string equals_line(38, '=');
  EXPECT_EQ(TextAt(screen, 38, 2, 40), "+" + equals_line + "+") << text;
  EXPECT_EQ(TextAt(screen, 38, 25, 40), "+" + equals_line + "+");
  const auto formats = MenuFormats();
  for (std::size_t entry = 0; entry < formats.size(); ++entry) {
    const int row = 3 + static_cast<int>(entry);
    EXPECT_EQ(TextAt(screen, 38, row, 40),
              "| " + std::string(formats[entry]->label) +
                  std::string(37 - formats[entry]->label.size(), ' ') + "|");
  }
  // The parking block is a space there, black on black.
  EXPECT_EQ(TextAt(screen, 1, 1, 1), " ");
  EXPECT_EQ(TextAt(screen, 3, 25, 24), "Start Conversion    Exit");
  ExpectAnswersOnScreen(screen);

  pane.SendKeys("s");
  ExpectConverted(pane, folder_, 0, "out.Sub");
}

// A wide name wraps at column 80 as a whole character, and Backspace takes
// whole characters off it, back across the wrap.
TEST_F(ConsoleInRealWindow, TypesAndErasesAWideOutputName) {
  const std::vector<std::string> glyphs = {"字", "幕", "文", "件", "名"};
  std::vector<std::string> name;
  // 43 characters of 3 bytes: the last is one too many for 126 bytes.
  for (std::size_t i = 0; i < 43; ++i) name.push_back(glyphs[i % glyphs.size()]);
  const auto joined = [&name](std::size_t from, std::size_t to) {
    std::string text;
    for (std::size_t i = from; i < to; ++i) text += name[i];
    return text;
  };
  std::string hex;
  for (const std::string& glyph : name) {
    for (const char c : glyph) {
      static constexpr char kDigits[] = "0123456789abcdef";
      const auto byte = static_cast<unsigned char>(c);
      // SendBytes wants two hexadecimal digits per byte with a blank between, so the three bytes
      // of a character become three groups.
      hex += std::string{kDigits[byte >> 4], kDigits[byte & 15], ' '};
    }
  }

  TmuxPane pane(folder_.Path(), folder_.File("run.sh"));
  pane.WaitFor(Shows("Input File: ", 1, 4));
  pane.SendKeys("sample.sub Enter 25 Enter");
  pane.WaitFor(Shows("Output File: ", 1, 6));
  pane.SendBytes(hex);
  // Columns 14 to 79 take 33 characters; the 34th does not fit in column 80.
  Screen screen = pane.WaitFor(RowIs(7, joined(33, 42)));
  // The prompt takes 13 columns. The 33 characters behind it fill 66 more, up to column 79, and
  // the other nine of the 42 accepted go to row 7.
  EXPECT_EQ(RowText(screen, 6), "Output File: " + joined(0, 33)) << ScreenText(screen);
  EXPECT_EQ(RowText(screen, 7), joined(33, 42));

  // Ten of the 42 characters go: the nine on row 7 and the last one on row 6, which leaves 32.
  for (int i = 0; i < 10; ++i) pane.SendKeys("BSpace");
  screen = pane.WaitFor(RowIs(6, "Output File: " + joined(0, 32)));
  EXPECT_EQ(RowText(screen, 6), "Output File: " + joined(0, 32)) << ScreenText(screen);
  EXPECT_EQ(RowText(screen, 7), "");
  // Shows that the cursor really returned to row 6, right behind the last character left.
  pane.SendKeys("x");
  screen = pane.WaitFor(RowIs(6, "Output File: " + joined(0, 32) + "x"));
  EXPECT_EQ(RowText(screen, 6), "Output File: " + joined(0, 32) + "x") << ScreenText(screen);

  pane.SendKeys("Enter");
  pane.WaitFor([](const Screen& s) { return HighlightedRows(s) == std::vector<int>{3}; });
  pane.SendKeys("s");
  // The file name proves that the line itself, and not just its picture, lost whole characters.
  ExpectConverted(pane, folder_, 0, joined(0, 32) + "x.Sub");
}

// As over a slow link: an arrow key's sequence in two pieces 200 ms apart is
// still the arrow key, and an Escape that nothing follows still clears the line.
TEST_F(ConsoleInRealWindow, TakesAnArrowKeySplitInTwoAndALoneEscape) {
  TmuxPane pane(folder_.Path(), folder_.File("run.sh"));
  pane.WaitFor(Shows("Input File: ", 1, 4));
  pane.SendKeys("sample.sub Enter 25 Enter");
  pane.WaitFor(Shows("Output File: ", 1, 6));
  pane.SendKeys("junk");
  pane.WaitFor(Shows("Output File: junk", 1, 6));
  pane.SendBytes("1b");
  Screen screen = pane.WaitFor(RowIs(6, "Output File:"));
  EXPECT_EQ(RowText(screen, 6), "Output File:") << ScreenText(screen);
  pane.SendKeys("out Enter");
  screen = pane.WaitFor(MenuWithBarOn(3));

  // The console waits 500 ms for the rest of a sequence. The pieces are sent
  // 200 ms apart, and the time from the start of the first send to the end of
  // the second bounds the wait the program saw: under it, the arrow must be
  // taken. A loaded machine may send them further apart; the program then
  // sees three keys the menu ignores (ESC, "[", "B"), and the try is made again.
  constexpr auto kSequenceWait = std::chrono::milliseconds(500);
  for (int attempt = 0; attempt < 10 && HighlightedRows(screen) != std::vector<int>{4};
       ++attempt) {
    const auto start = std::chrono::steady_clock::now();
    pane.SendBytes("1b 5b");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    pane.SendBytes("42");
    const auto longest_wait = std::chrono::steady_clock::now() - start;
    if (longest_wait < kSequenceWait) {
      screen = pane.WaitFor(MenuWithBarOn(4));
      break;
    }
    // Past any wait of the console, whichever way it took the pieces.
    std::this_thread::sleep_for(kSequenceWait + std::chrono::milliseconds(200));
    screen = pane.Capture();
  }
  ASSERT_EQ(HighlightedRows(screen), std::vector<int>{4}) << ScreenText(screen);
  pane.SendKeys("s");
  ExpectConverted(pane, folder_, 1, "out.Scr");
}

}  // namespace
