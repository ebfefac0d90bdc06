#pragma once

#include <string_view>

// Keeps a terminal on standard input in raw mode while the console runs: no
// echo, no line buffering, no flow control (Ctrl+S and Ctrl+Q arrive as keys),
// no CR-to-LF mapping; Ctrl+C, Ctrl+Z and Ctrl+\ keep their signals.
//
// The terminal is put back as it was found by Restore, and also when the
// program ends by SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE or SIGABRT (the
// signal then ends the program as it would have). On Ctrl+Z the terminal is
// put back before the program stops, and raw mode returns when it resumes.
//
// When standard output is a terminal, a change of its window size (SIGWINCH)
// and a resumption are told through WakeDescriptor, so that a wait for input
// can wait for them too, whichever thread the signal reached.
//
// Signal handlers reach only static storage, so at most one TerminalMode may
// exist at a time: the console's.
class TerminalMode {
 public:
  // output_descriptor receives the leave bytes when a signal ends the program.
  TerminalMode(int input_descriptor, int output_descriptor);
  ~TerminalMode();
  TerminalMode(const TerminalMode&) = delete;
  TerminalMode& operator=(const TerminalMode&) = delete;

  // The bytes that a signal writes to the output before the program stops
  // or ends (default colours, cursor below the screen). At most 63 bytes.
  void SetLeaveSequence(std::string_view bytes);
  // True once after a suspension by Ctrl+Z has ended.
  bool TakeResumed();
  // True once after the window size changed.
  bool TakeResized();
  // Readable after a resize or a resumption; -1 when those are not watched.
  int WakeDescriptor() const;
  // Empties WakeDescriptor until the next resize or resumption.
  void DrainWake();
  // Puts the terminal settings back; the handlers stay but do nothing more.
  void Restore();
};
