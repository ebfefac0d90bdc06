#include "console/console.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "common/real_number.h"
#include "console/line_editor.h"
#include "platform/refusal.h"
#include "platform/write_all.h"

namespace {

// How long an ESC may wait for the rest of its sequence before it counts as
// the Escape key; a remote terminal may send a sequence in more than one piece.
constexpr int kEscapeWaitMilliseconds = 100;

constexpr const char* kInputEnded = "The input ended before the dialogue was finished.";

void WaitFor(int descriptor, short events) {
  pollfd waiting{descriptor, events, 0};
  poll(&waiting, 1, -1);
}

}  // namespace

Console::Console(int input_descriptor, int output_descriptor)
    : input_(input_descriptor),
      output_(output_descriptor),
      screen_(isatty(output_descriptor) != 0 ? ConsoleEnd::kTerminal : ConsoleEnd::kTranscript),
      terminal_mode_(input_descriptor, output_descriptor) {}

Console::~Console() { Restore(); }

unsigned char Console::ReadKey() {
  while (!decoder_.HasKey()) {
    if (!FeedDecoder()) throw Refusal(kInputEnded);
  }
  return decoder_.TakeKey();
}

bool Console::FeedDecoder() {
  if (input_position_ < input_length_) {
    decoder_.Feed(static_cast<unsigned char>(input_bytes_[input_position_++]));
    return true;
  }
  if (decoder_.IsInsideSequence() && (input_ended_ || !InputArrivesSoon())) {
    decoder_.EndOfBurst();
    return true;
  }
  if (input_ended_) return false;
  if (!ReadInput()) input_ended_ = true;
  return true;
}

void Console::PrepareToWait() {
  Flush();
  terminal_mode_.SetLeaveSequence(screen_.LeaveSequence());
}

bool Console::InputArrivesSoon() {
  PrepareToWait();
  pollfd waiting{input_, POLLIN, 0};
  return poll(&waiting, 1, kEscapeWaitMilliseconds) > 0;
}

bool Console::ReadInput() {
  for (;;) {
    PrepareToWait();
    const ssize_t count = read(input_, input_bytes_, sizeof input_bytes_);
    if (count > 0) {
      input_position_ = 0;
      input_length_ = static_cast<std::size_t>(count);
      return true;
    }
    if (count == 0) return false;
    if (errno == EINTR) {
      if (terminal_mode_.TakeResumed()) screen_.Redraw();
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      WaitFor(input_, POLLIN);
    } else {
      return false;
    }
  }
}

ShortString Console::ReadLine() {
  LineEditor editor(previous_answer_);
  while (!editor.Finished()) screen_.EchoLineEdit(editor.Apply(ReadKey()));
  screen_.EchoFinishedLine(editor.Line());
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

void Console::Flush() {
  const std::string bytes = screen_.TakeOutput();
  // After a failure nothing is left to show the screen on; whoever ends the
  // program tells of it.
  if (output_error_ == 0) output_error_ = WriteAllBytes(output_, bytes);
}

void Console::Restore() {
  if (restored_) return;
  restored_ = true;
  screen_.Leave();
  Flush();
  terminal_mode_.Restore();
}

Console& TheConsole() {
  static Console console(STDIN_FILENO, STDOUT_FILENO);
  return console;
}
