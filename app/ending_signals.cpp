#include "app/ending_signals.h"

#include <signal.h>

#include "platform/temporary_files.h"

namespace {

// Every catchable signal whose default action ends the process; the real-time
// signals, whose numbers are known only at run time, are added to them.
constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT,
                                  SIGBUS,  SIGFPE,  SIGUSR1,   SIGSEGV, SIGUSR2, SIGPIPE,
                                  SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM,
                                  SIGPROF, SIGIO,   SIGPWR,    SIGSYS};

// Written before the handlers are installed, by signal number; the handlers
// only read them.
struct sigaction earlier_actions[NSIG];

template <typename Action>
void ForEachEndingSignal(Action&& action) {
  for (const int signal_number : kEndingSignals) action(signal_number);
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
    action(signal_number);
  }
}

// Async-signal-safe, and fine on any thread: the default action ends the
// whole process whichever thread raises the signal.
void EndBySignal(int signal_number, siginfo_t* info, void* context) {
  RemoveTemporaryFiles();
  const struct sigaction& earlier = earlier_actions[signal_number];
  // The console's handler puts the terminal back and ends the program itself;
  // one that takes the signal's details (a sanitizer's) gets them.
  if ((earlier.sa_flags & SA_SIGINFO) != 0) {
    earlier.sa_sigaction(signal_number, info, context);
  } else if (earlier.sa_handler != SIG_DFL && earlier.sa_handler != SIG_IGN) {
    earlier.sa_handler(signal_number);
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

void InstallHandlers() {
  struct sigaction action {};
  action.sa_sigaction = EndBySignal;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  // A second ending signal waits until the first has done its work.
  ForEachEndingSignal([&action](int signal_number) { sigaddset(&action.sa_mask, signal_number); });
  ForEachEndingSignal([&action](int signal_number) {
    sigaction(signal_number, nullptr, &earlier_actions[signal_number]);
    const struct sigaction& earlier = earlier_actions[signal_number];
    if ((earlier.sa_flags & SA_SIGINFO) == 0 && earlier.sa_handler == SIG_IGN) return;
    sigaction(signal_number, &action, nullptr);
  });
}

}  // namespace

void RemoveTemporaryFilesOnEndingSignals() { SetTemporaryFilePreparation(InstallHandlers); }
