#include <gtest/gtest.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "formats/output_format.h"
#include "support/temp_folder.h"

namespace {

// A waited-for screen that has not come by then is taken to be wrong.
constexpr auto kScreenWaitLimit = std::chrono::seconds(15);
constexpr int kAnsiRed = 1;

std::string Quoted(std::string_view text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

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
      const bool indexed = values[i + 1] == 5;
      if (indexed && i + 2 < values.size()) (v == 38 ? foreground : background) = values[i + 2];
      i += indexed ? 2 : 4;
    }
  }
}

// The pane as tmux shows it with its attributes, one row per line.
Screen ParseCapture(std::string_view capture) {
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
      const std::size_t end = capture.find_first_of("ABCDEFGHJKSTfmnsu", at + 2);
      if (end == std::string_view::npos) break;
      if (capture[end] == 'm') {
        ApplySgr(capture.substr(at + 2, end - at - 2), foreground, background);
      }
      at = end + 1;
    } else {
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
    const std::size_t index = static_cast<std::size_t>(column - 1) + i;
    text += index < cells.size() ? cells[index].text : std::string(" ");
  }
  return text;
}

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
  for (int row = 3; row <= 24; ++row) {
    if (ForegroundAt(screen, 40, row) == kAnsiRed) rows.push_back(row);
  }
  return rows;
}

// A tmux server of its own with one 80x25 pane that runs a shell script.
class TmuxPane {
 public:
  TmuxPane(const std::filesystem::path& folder, const std::string& script_file)
      : tmux_("env -u TMUX tmux -L " + Quoted(UniqueServerName()) + " -f /dev/null ") {
    std::system((tmux_ + "new-session -d -x 80 -y 25 -c " + Quoted(folder.string()) + " " +
                 Quoted("sh " + Quoted(script_file)))
                    .c_str());
  }
  ~TmuxPane() { std::system((tmux_ + "kill-server 2>/dev/null").c_str()); }
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  void SendKeys(const std::string& keys) { std::system((tmux_ + "send-keys " + keys).c_str()); }
  Screen Capture() { return ParseCapture(CommandOutput(tmux_ + "capture-pane -p -e")); }
  // Captures until the screen satisfies the test; the last capture either way.
  Screen WaitFor(const std::function<bool(const Screen&)>& test) {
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
    static int panes = 0;
    return "rivlet-test-" + std::to_string(getpid()) + "-" + std::to_string(++panes);
  }

  std::string tmux_;
};

std::function<bool(const Screen&)> Shows(std::string_view text, int column, int row) {
  return [text = std::string(text), column, row](const Screen& screen) {
    return TextAt(screen, column, row, text.size()) == text;
  };
}

std::string ScreenText(const Screen& screen) {
  std::string text;
  for (const auto& row : screen) {
    for (const Cell& cell : row) text += cell.text;
    text += '\n';
  }
  return text;
}

bool FileHasLine(const std::string& path) {
  return std::filesystem::exists(path) && ReadFileBytes(path).find('\n') != std::string::npos;
}

TEST(ConsoleInRealTerminal, DrawsTheDialogueMovesTheBarAndPutsTheTerminalBack) {
  if (std::system("command -v tmux >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "tmux is not installed, so the program cannot be tried in a real terminal";
  }
  TempFolder folder;
  WriteFileBytes(folder.File("sample.sub"), "{25}{50}Hello|World\r\n{75}{100}Bye");
  WriteFileBytes(folder.File("run.sh"),
                 "stty -g > before.txt\n" + Quoted(RIVLET_BINARY) +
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
  const auto formats = OutputFormats();
  for (std::size_t entry = 0; entry < formats.size(); ++entry) {
    const int row = 3 + static_cast<int>(entry);
    EXPECT_EQ(TextAt(screen, 40, row, formats[entry].label.size()), formats[entry].label);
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
      ASSERT_TRUE(FileHasLine(folder.File("pid.txt")));
      const pid_t program = std::stoi(ReadFileBytes(folder.File("pid.txt")));
      ASSERT_EQ(kill(program, signal_number), 0);

      const Screen screen =
          pane.WaitFor([](const Screen& s) { return !RowStartingWith(s, "MARK").empty(); });
      ASSERT_TRUE(FileHasLine(folder.File("after.txt"))) << ScreenText(screen);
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

}  // namespace
