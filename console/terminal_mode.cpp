/*
 * Puts a terminal into raw mode and gives it back on normal exit, on an ending signal and around a
 * suspension. The constructor fills the static state before it installs the handlers that use it.
 * The handlers for resuming and resizing set a flag and write to a pipe; the console waits on the
 * pipe, drains it and asks the Take methods what happened. Once active is 0, PutTerminalBack does
 * nothing.
 */
#include "console/terminal_mode.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGABRT};

// Everything the signal handlers need, in static storage.
struct SignalReachableState {
  int input = -1;
  int output = -1;
  bool has_saved_settings = false;
  termios saved_settings{};
  volatile std::sig_atomic_t active = 0;
  char leave_bytes[64] = {};
  volatile std::sig_atomic_t leave_length = 0;
  volatile std::sig_atomic_t resumed = 0;
  volatile std::sig_atomic_t resized = 0;
  // A self-pipe: the handlers write a byte that wakes the console's wait.
  int wake_read = -1;
  int wake_write = -1;
};

SignalReachableState state;

// Works on a copy, so the saved settings stay as they were. ISIG is not cleared, which is why
// Ctrl+C and Ctrl+Z still raise signals.
termios RawSettings(termios settings) {
  settings.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | ISTRIP | IXON |
                                             IXOFF | IXANY | PARMRK);
  settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  // A read waits for at least one byte, with no timeout.
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  return settings;
}

// Async-signal-safe: write and tcsetattr only.
void PutTerminalBack() {
  if (state.active == 0) return;
  const auto length = static_cast<std::size_t>(state.leave_length);
  std::size_t written = 0;
  while (written < length) {
    const ssize_t result = write(state.output, state.leave_bytes + written, length - written);
    if (result < 0 && errno == EINTR) continue;
    // Any other failure gives up on the leave bytes but still goes on to restore the settings.
    if (result <= 0) break;
    written += static_cast<std::size_t>(result);
  }
  if (state.has_saved_settings) tcsetattr(state.input, TCSADRAIN, &state.saved_settings);
}

void Wake() {
  if (state.wake_write < 0) return;
  const char byte = 0;
  // A full pipe already wakes the wait.
  [[maybe_unused]] const ssize_t written = write(state.wake_write, &byte, 1);
}

void EnterRawMode() {
  if (tcgetattr(state.input, &state.saved_settings) != 0) return;
  state.has_saved_settings = true;
  const termios raw = RawSettings(state.saved_settings);
  tcsetattr(state.input, TCSADRAIN, &raw);
}

void SetHandler(int signal_number, void (*handler)(int), int flags = 0) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(signal_number, &action, nullptr);
}

void Unblock(int signal_number) {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, signal_number);
  sigprocmask(SIG_UNBLOCK, &signals, nullptr);
}

// A signal is blocked while its handler runs, so the default action must be set and the signal
// unblocked before raise can end the program at once. Clearing active keeps a second ending signal
// from writing the leave bytes again.
void EndBySignal(int signal_number) {
  PutTerminalBack();
  state.active = 0;
  SetHandler(signal_number, SIG_DFL);
  Unblock(signal_number);
  raise(signal_number);
}

void SuspendBySignal(int signal_number) {
  // The interrupted code may be about to read errno, which the calls below can change.
  const int saved_errno = errno;
  const bool was_active = state.active != 0;
  PutTerminalBack();
  SetHandler(signal_number, SIG_DFL);
  Unblock(signal_number);
  // The program stops inside this call and goes on from here when it is continued.
  raise(signal_number);
  // Resumed: the settings may have been changed meanwhile; those are now the ones to restore.
  SetHandler(signal_number, SuspendBySignal);
  if (was_active) {
    if (state.has_saved_settings) EnterRawMode();
    // The flag is set before the wake, so whoever the pipe wakes finds it.
    state.resumed = 1;
    Wake();
  }
  errno = saved_errno;
}

void NoteResize(int) {
  const int saved_errno = errno;
  state.resized = 1;
  Wake();
  errno = saved_errno;
}

// Non-blocking ends keep a handler from hanging on a full pipe and let DrainWake stop at an empty
// one. If the pipe cannot be made, both descriptors stay -1 and waking does nothing.
void OpenWakePipe() {
  int ends[2];
  if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) return;
  state.wake_read = ends[0];
  state.wake_write = ends[1];
}

}  // namespace

TerminalMode::TerminalMode(int input_descriptor, int output_descriptor) {
  state.input = input_descriptor;
  state.output = output_descriptor;
  const bool input_is_terminal = isatty(input_descriptor) != 0;
  // With no terminal at either end, nothing is changed and the signals keep their handling.
  if (!input_is_terminal && isatty(output_descriptor) == 0) return;
  if (input_is_terminal) EnterRawMode();
  state.active = 1;
  for (const int signal_number : kEndingSignals) SetHandler(signal_number, EndBySignal);
  SetHandler(SIGTSTP, SuspendBySignal);
  if (isatty(output_descriptor) == 0) return;
  OpenWakePipe();
  // SA_RESTART: the signal may reach a thread that writes the output file.
  SetHandler(SIGWINCH, NoteResize, SA_RESTART);
}

TerminalMode::~TerminalMode() { Restore(); }

void TerminalMode::SetLeaveSequence(std::string_view bytes) {
  // A sequence that does not fit is left out whole rather than cut: 63 bytes pass, 64 give length
  // 0.
  const std::size_t length = bytes.size() < sizeof state.leave_bytes ? bytes.size() : 0;
  // While the length is 0 a signal writes no leave bytes, so it cannot send a half-copied mixture.
  // The fences keep the compiler from moving the copy outside that span.
  state.leave_length = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  std::memcpy(state.leave_bytes, bytes.data(), length);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  state.leave_length = static_cast<std::sig_atomic_t>(length);
}

// Several resumptions before a call count as one.
bool TerminalMode::TakeResumed() {
  if (state.resumed == 0) return false;
  state.resumed = 0;
  return true;
}

bool TerminalMode::TakeResized() {
  if (state.resized == 0) return false;
  state.resized = 0;
  return true;
}

int TerminalMode::WakeDescriptor() const { return state.wake_read; }

void TerminalMode::DrainWake() {
  char bytes[64];
  while (state.wake_read >= 0 && read(state.wake_read, bytes, sizeof bytes) > 0) {
  }
}

void TerminalMode::Restore() {
  if (state.active == 0) return;
  // Here only the settings go back, without the leave bytes. A second call returns at the check
  // above, so an explicit Restore and the destructor may both run.
  state.leave_length = 0;
  PutTerminalBack();
  state.active = 0;
}
