/*
 * Turns input bytes into keys, lines and numbers, and sends the gathered screen output before it
 * blocks for more. ReadKey loops over a window check, a look for a decoded key and one step of
 * FeedDecoder, which uses up the buffered bytes before it polls; ReadLine builds on ReadKey, and
 * ReadReal on ReadLine. Once the input has ended, the bytes already gathered are still decoded
 * before the next read throws.
 */
#include "console/console.h"

#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "common/real_number.h"
#include "console/line_editor.h"
#include "platform/refusal.h"
#include "platform/write_all.h"

namespace {

// How long an ESC may wait for the rest of its sequence before it counts as
// the Escape key: over a slow remote link a sequence may come in pieces far apart.
constexpr int kEscapeWaitMilliseconds = 500;

constexpr const char* kInputEnded = "The input ended before the dialogue was finished.";

// Where a signal ends the program while the window is too small: after the one line shown.
constexpr std::string_view kLeaveSmallWindow = "\x1b[0m\r\n";

struct WindowSize {
  int columns;
  int rows;
};

// None when the terminal does not tell.
std::optional<WindowSize> ReadWindowSize(int descriptor) {
  winsize size{};
  if (ioctl(descriptor, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
    return std::nullopt;
  }
  return WindowSize{size.ws_col, size.ws_row};
}

// An unknown size counts as large enough, so a terminal that does not tell its size never blocks
// the dialogue.
bool IsTooSmall(const std::optional<WindowSize>& size) {
  return size && (size->columns < ConsoleScreen::kColumns || size->rows < ConsoleScreen::kRows);
}

std::string SmallWindowScreen(const WindowSize& size) {
  return "\x1b[0m\x1b[H\x1b[2JRivlet needs a window of at least 80x25; this one is " +
         std::to_string(size.columns) + "x" + std::to_string(size.rows) + ".";
}

// nl_langinfo answers for the locale in force at the call, so the program must have set LC_CTYPE
// before it constructs a Console.
TerminalCharset LocaleCharset() {
  return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0 ? TerminalCharset::kUtf8
                                                         : TerminalCharset::kSingleByte;
}

}  // namespace

Console::Console(int input_descriptor, int output_descriptor)
    : input_(input_descriptor),
      output_(output_descriptor),
      screen_(isatty(output_descriptor) != 0 ? ConsoleEnd::kTerminal : ConsoleEnd::kTranscript,
              LocaleCharset()),
      terminal_mode_(input_descriptor, output_descriptor) {}

Console::~Console() { Restore(); }

unsigned char Console::ReadKey() {
  for (;;) {
    // Checked before a decoded key is handed out too, so no key reaches the program while the
    // window is too small.
    KeepWindowLargeEnough();
    if (decoder_.HasKey()) return decoder_.TakeKey();
    if (!FeedDecoder()) throw Refusal(kInputEnded);
  }
}

bool Console::FeedDecoder() {
  if (input_position_ < input_bytes_.size()) {
    decoder_.Feed(static_cast<unsigned char>(input_bytes_[input_position_++]));
    return true;
  }
  const bool sequence_waits = decoder_.IsInsideSequence();
  if (input_ended_) {
    if (!sequence_waits) return false;
    // No byte can follow any more, so a lone ESC is settled without the wait; true sends ReadKey
    // back to look for the key.
    decoder_.EndOfBurst();
    return true;
  }
  PrepareToWait();
  // Only a begun sequence has a time limit; between keys the wait is endless.
  switch (AwaitInput(sequence_waits ? kEscapeWaitMilliseconds : -1)) {
    case Arrival::kInput:
      if (!ReadAvailableInput()) input_ended_ = true;
      break;
    case Arrival::kNothing:
      decoder_.EndOfBurst();
      break;
    case Arrival::kWindowEvent:
      break;
  }
  return true;
}

void Console::PrepareToWait() {
  Flush();
  terminal_mode_.SetLeaveSequence(screen_.LeaveSequence());
}

Console::Arrival Console::AwaitInput(int timeout_milliseconds) {
  pollfd waiting[2] = {{input_, POLLIN, 0}, {terminal_mode_.WakeDescriptor(), POLLIN, 0}};
  const nfds_t count = waiting[1].fd >= 0 ? 2 : 1;
  const int ready = poll(waiting, count, timeout_milliseconds);
  if (ready == 0) return Arrival::kNothing;
  // A signal that cut the wait short may have been a resize or a resumption.
  if (ready < 0) return errno == EINTR ? Arrival::kWindowEvent : Arrival::kInput;
  // The window goes first; input that is ready as well stays unread and is found by the next poll.
  if (count == 2 && waiting[1].revents != 0) {
    terminal_mode_.DrainWake();
    return Arrival::kWindowEvent;
  }
  return Arrival::kInput;
}

bool Console::ReadAvailableInput() {
  char bytes[256];
  const ssize_t count = read(input_, bytes, sizeof bytes);
  if (count == 0) return false;
  // An interrupted or empty read only means trying again; any other error is treated like the end
  // of the input.
  if (count < 0) return errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK;
  // Drops the decoded bytes so that the buffer does not grow with the session; the position must
  // go back to 0 with them.
  input_bytes_.erase(0, input_position_);
  input_position_ = 0;
  input_bytes_.append(bytes, static_cast<std::size_t>(count));
  return true;
}

void Console::KeepWindowLargeEnough() {
  // Both flags are taken before the test: joined by || in one condition, the second could stay set
  // and cause another redraw later.
  const bool resumed = terminal_mode_.TakeResumed();
  const bool resized = terminal_mode_.TakeResized();
  const bool first_key = !window_measured_;
  window_measured_ = true;
  if (!resumed && !resized && !first_key) return;
  if (IsTooSmall(ReadWindowSize(output_))) {
    WaitForLargeWindow();
  } else if (first_key) {
    return;
  }
  screen_.Redraw();
}

void Console::WaitForLargeWindow() {
  // Drawn whole once the window is large enough.
  screen_.TakeOutput();
  std::optional<WindowSize> size = ReadWindowSize(output_);
  while (IsTooSmall(size) && !input_ended_) {
    Send(SmallWindowScreen(*size));
    terminal_mode_.SetLeaveSequence(kLeaveSmallWindow);
    Arrival arrival = AwaitInput(-1);
    // Keys typed meanwhile are only stored, not decoded; a window event ends this loop.
    for (; arrival == Arrival::kInput; arrival = AwaitInput(-1)) {
      if (!ReadAvailableInput()) {
        // Nobody can type any more: the dialogue goes on to its end.
        input_ended_ = true;
        return;
      }
    }
    // Taken before the size is read: taken afterwards, they could swallow a change that the size
    // does not show yet.
    terminal_mode_.TakeResumed();
    terminal_mode_.TakeResized();
    size = ReadWindowSize(output_);
  }
}

ShortString Console::ReadLine() {
  LineEditor editor(previous_answer_);
  while (!editor.Finished()) screen_.EchoLineEdit(editor.Apply(ReadKey()));
  screen_.EchoFinishedLine(editor.Line());
  // The editor gets the whole line back as the previous answer next time, while the caller's copy
  // is cut to 255 characters.
  previous_answer_ = editor.Line();
  return ShortString(editor.Line());
}

double Console::ReadReal(FailingOperation reading) {
  for (;;) {
    const ShortString line = ReadLine();
    const std::string_view text = NumberText(line);
    if (text.empty()) continue;
    if (const std::optional<double> number = ParseRealNumber(text)) return *number;
    throw RuntimeError(RuntimeErrorNumber::kInvalidNumericFormat, reading, std::string(text),
                       "invalid numeric format");
  }
}

void Console::Flush() { Send(screen_.TakeOutput()); }

void Console::Send(std::string_view bytes) {
  // After a failure nothing is left to show the screen on; whoever ends the
  // program tells of it.
  if (output_error_ == 0) output_error_ = WriteAllBytes(output_, bytes);
}

void Console::Restore() {
  if (restored_) return;
  restored_ = true;
  // Leave only gathers its closing sequence, so Flush has to follow it. Setting restored_
  // beforehand makes the destructor harmless after an explicit call.
  screen_.Leave();
  Flush();
  terminal_mode_.Restore();
}

Console& TheConsole() {
  // Built at the first call and destroyed at normal program exit, where the destructor restores
  // the terminal.
  static Console console(STDIN_FILENO, STDOUT_FILENO);
  return console;
}
