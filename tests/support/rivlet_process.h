#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// What one run of the program left behind.
struct ProgramRun {
  int exit_code = -1;  // -1 when it did not end by itself and had to be killed
  std::string output;
  std::string errors;
};

// How a RivletProcess is started.
struct ProcessSetup {
  std::filesystem::path folder = {};
  // Command-line arguments after the program name.
  std::vector<std::string> arguments = {};
  // Replaces PATH for the run.
  std::optional<std::string> path_variable = std::nullopt;
  // Variables set for the run (name, value), beside those it inherits.
  std::vector<std::pair<std::string, std::string>> environment = {};
  // Standard output goes to this file (say /dev/full) instead of a pipe.
  std::optional<std::string> output_file = std::nullopt;
  // Standard output is closed before the program starts.
  bool output_closed = false;
  // The program runs with this user and group id, without supplementary groups.
  // Another user may be unable to reach the build folder (a clone in a private
  // folder), so such a run starts a copy of the binary that anyone may start.
  std::optional<uid_t> user = std::nullopt;
};

// The rivlet binary running in a folder, its standard input a pipe that the
// test writes to when it likes, so that it can act while the program waits.
class RivletProcess {
 public:
  explicit RivletProcess(const ProcessSetup& setup);
  ~RivletProcess();
  RivletProcess(const RivletProcess&) = delete;
  RivletProcess& operator=(const RivletProcess&) = delete;

  // Queues keys for standard input; they are written while the program's
  // output is read, so neither side can block the other.
  void Send(std::string_view keys);
  // Reads standard output until it ends with text; false when the program
  // ended or the time limit passed first.
  bool WaitForOutputEnding(std::string_view text);
  // Closes standard input, collects everything the program writes and waits
  // for its end (killing it when it hangs).
  ProgramRun Finish();
  // Sends the running program a signal.
  void SendSignal(int signal_number);
  // The running program's process id.
  pid_t Pid() const { return child_; }
  // The wait status that Finish collected: how the program ended.
  int WaitStatus() const { return wait_status_; }

 private:
  // Writes queued keys and reads whatever is ready within timeout; false once
  // both output pipes have ended.
  bool Collect(std::chrono::milliseconds timeout);
  void WriteQueuedKeys();

  pid_t child_ = -1;
  int input_ = -1;
  int output_ = -1;
  int errors_ = -1;
  std::string queued_keys_;
  bool input_closing_ = false;
  ProgramRun run_;
  int wait_status_ = 0;
};

// Whether the program really starts as user (a test running as root drops to
// an unprivileged user that way): this process may take the user's ids, and
// the user can reach the copy of the binary under the temporary folder.
bool CanRunAsUser(uid_t user);
// The user id that file permissions apply to in tests: the unprivileged
// "nobody" when running as root, else the current user.
uid_t UnprivilegedUser();
