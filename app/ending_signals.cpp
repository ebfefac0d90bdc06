#include "app/ending_signals.h"

#include <csignal>

#include "platform/temporary_files.h"

namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Written before the handlers are installed; the handlers only read them.
struct sigaction earlier_actions[std::size(kEndingSignals)];

const struct sigaction* EarlierAction(int signal_number) {
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
    if (kEndingSignals[i] == signal_number) return &earlier_actions[i];
  }
  return nullptr;
}

// Async-signal-safe, and fine on any thread: the default action ends the
// whole process whichever thread raises the signal.
void EndBySignal(int signal_number) {
  RemoveTemporaryFiles();
  const struct sigaction* earlier = EarlierAction(signal_number);
  // The console's handler puts the terminal back and ends the program itself.
  if (earlier != nullptr && earlier->sa_handler != SIG_DFL && earlier->sa_handler != SIG_IGN) {
    earlier->sa_handler(signal_number);
  }
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(signal_number, &default_action, nullptr);
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, signal_number);
  pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
  raise(signal_number);
}

}  // namespace

void RemoveTemporaryFilesOnEndingSignals() {
  struct sigaction action {};
  action.sa_handler = EndBySignal;
  sigemptyset(&action.sa_mask);
  // A second ending signal waits until the first has done its work.
  for (const int signal_number : kEndingSignals) sigaddset(&action.sa_mask, signal_number);
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
    sigaction(kEndingSignals[i], nullptr, &earlier_actions[i]);
    if (earlier_actions[i].sa_handler == SIG_IGN) continue;
    sigaction(kEndingSignals[i], &action, nullptr);
  }
}
