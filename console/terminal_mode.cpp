#include "console/terminal_mode.h"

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
};

SignalReachableState state;

termios RawSettings(termios settings) {
  settings.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | ISTRIP | IXON |
                                             IXOFF | IXANY | PARMRK);
  settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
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
    if (result <= 0) break;
    written += static_cast<std::size_t>(result);
  }
  if (state.has_saved_settings) tcsetattr(state.input, TCSADRAIN, &state.saved_settings);
}

void EnterRawMode() {
  if (tcgetattr(state.input, &state.saved_settings) != 0) return;
  state.has_saved_settings = true;
  const termios raw = RawSettings(state.saved_settings);
  tcsetattr(state.input, TCSADRAIN, &raw);
}

void SetHandler(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a read cut short by a resumption comes back so that the
  // screen can be drawn again.
  action.sa_flags = 0;
  sigaction(signal_number, &action, nullptr);
}

void Unblock(int signal_number) {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, signal_number);
  sigprocmask(SIG_UNBLOCK, &signals, nullptr);
}

void EndBySignal(int signal_number) {
  PutTerminalBack();
  state.active = 0;
  SetHandler(signal_number, SIG_DFL);
  Unblock(signal_number);
  raise(signal_number);
}

void SuspendBySignal(int signal_number) {
  const int saved_errno = errno;
  const bool was_active = state.active != 0;
  PutTerminalBack();
  SetHandler(signal_number, SIG_DFL);
  Unblock(signal_number);
  raise(signal_number);
  // Resumed: the settings may have been changed meanwhile; those are now the ones to restore.
  SetHandler(signal_number, SuspendBySignal);
  if (was_active) {
    if (state.has_saved_settings) EnterRawMode();
    state.resumed = 1;
  }
  errno = saved_errno;
}

}  // namespace

TerminalMode::TerminalMode(int input_descriptor, int output_descriptor) {
  state.input = input_descriptor;
  state.output = output_descriptor;
  const bool input_is_terminal = isatty(input_descriptor) != 0;
  if (!input_is_terminal && isatty(output_descriptor) == 0) return;
  if (input_is_terminal) EnterRawMode();
  state.active = 1;
  for (const int signal_number : kEndingSignals) SetHandler(signal_number, EndBySignal);
  SetHandler(SIGTSTP, SuspendBySignal);
}

TerminalMode::~TerminalMode() { Restore(); }

void TerminalMode::SetLeaveSequence(std::string_view bytes) {
  const std::size_t length = bytes.size() < sizeof state.leave_bytes ? bytes.size() : 0;
  state.leave_length = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  std::memcpy(state.leave_bytes, bytes.data(), length);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  state.leave_length = static_cast<std::sig_atomic_t>(length);
}

bool TerminalMode::TakeResumed() {
  if (state.resumed == 0) return false;
  state.resumed = 0;
  return true;
}

void TerminalMode::Restore() {
  if (state.active == 0) return;
  state.leave_length = 0;
  PutTerminalBack();
  state.active = 0;
}
