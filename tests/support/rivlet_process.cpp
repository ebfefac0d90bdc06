#include "support/rivlet_process.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// A run that has not ended by then is taken to hang.
constexpr auto kHangLimit = std::chrono::seconds(30);
constexpr uid_t kNobody = 65534;
constexpr fs::perms kAnyoneMayStart = fs::perms::owner_all | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read |
                                      fs::perms::others_exec;

// Resetting the descriptor to -1 makes a second call harmless and keeps a reused number from being
// closed by mistake.
void CloseIfOpen(int& descriptor) {
  if (descriptor >= 0) close(descriptor);
  descriptor = -1;
}

void MakePipe(int& read_end, int& write_end) {
  int ends[2];
  // Close-on-exec keeps the original pipe ends out of the started program. If it inherited the
  // write end of its own input, it would never see the end of that input.
  if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  read_end = ends[0];
  write_end = ends[1];
}

// In a forked child: false when the ids cannot be changed.
bool BecomeUser(uid_t user) {
  // When the ids do change, the groups go first, because after setuid has given up root the
  // process may no longer change them.
  if (user == geteuid()) return true;
  return setgroups(0, nullptr) == 0 && setgid(user) == 0 && setuid(user) == 0;
}

// Made once per test process, removed at its end.
const fs::path& CopyAnyoneMayStart() {
  // The folder is declared before the copy, so it exists when the lambda runs. Both are set up on
  // the first call only.
  static const TempFolder folder;
  static const fs::path copy = [] {
    const fs::path path = folder.Path() / "rivlet";
    fs::copy_file(RIVLET_BINARY, path);
    fs::permissions(path, kAnyoneMayStart);
    // The folder needs opening up too: mkdtemp creates it for its owner alone, and others could
    // not reach the copy inside.
    fs::permissions(folder.Path(), kAnyoneMayStart);
    return path;
  }();
  return copy;
}

std::string ProgramStartedBy(std::optional<uid_t> user) {
  if (!user || *user == geteuid()) return RIVLET_BINARY;
  return CopyAnyoneMayStart().string();
}

}  // namespace

RivletProcess::RivletProcess(const ProcessSetup& setup) {
  // Built before the fork: the child only calls what is safe there.
  const std::string program = ProgramStartedBy(setup.user);
  std::vector<char*> argument_pointers{const_cast<char*>(program.c_str())};
  for (const std::string& argument : setup.arguments) {
    argument_pointers.push_back(const_cast<char*>(argument.c_str()));
  }
  argument_pointers.push_back(nullptr);
  int child_input = -1;
  int child_output = -1;
  int child_errors = -1;
  MakePipe(child_input, input_);
  if (!setup.output_file && !setup.output_closed) MakePipe(output_, child_output);
  MakePipe(errors_, child_errors);
  // The program may stop reading early; writing to it then must not kill the test.
  signal(SIGPIPE, SIG_IGN);
  child_ = fork();
  if (child_ < 0) throw std::runtime_error("fork failed");
  if (child_ == 0) {
    dup2(child_input, STDIN_FILENO);
    dup2(child_errors, STDERR_FILENO);
    if (setup.output_file) {
      const int file = open(setup.output_file->c_str(), O_WRONLY | O_CLOEXEC);
      if (file < 0) _exit(127);
      dup2(file, STDOUT_FILENO);
    } else if (setup.output_closed) {
      close(STDOUT_FILENO);
    } else {
      dup2(child_output, STDOUT_FILENO);
    }
    if (setup.user && !BecomeUser(*setup.user)) _exit(127);
    // After the change of user: a folder that user cannot enter is no place to run.
    if (chdir(setup.folder.c_str()) != 0) _exit(127);
    if (setup.path_variable) setenv("PATH", setup.path_variable->c_str(), 1);
    for (const auto& [name, value] : setup.environment) setenv(name.c_str(), value.c_str(), 1);
    signal(SIGPIPE, SIG_DFL);
    execv(program.c_str(), argument_pointers.data());
    _exit(127);
  }
  CloseIfOpen(child_input);
  CloseIfOpen(child_output);
  CloseIfOpen(child_errors);
  fcntl(input_, F_SETFL, O_NONBLOCK);
}

RivletProcess::~RivletProcess() {
  CloseIfOpen(input_);
  CloseIfOpen(output_);
  CloseIfOpen(errors_);
  // After Finish child_ is -1, and kill with -1 would signal every process the caller may signal.
  if (child_ > 0) {
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
  }
}

void RivletProcess::Send(std::string_view keys) {
  queued_keys_.append(keys);
  WriteQueuedKeys();
}

void RivletProcess::WriteQueuedKeys() {
  while (!queued_keys_.empty() && input_ >= 0) {
    const ssize_t count = write(input_, queued_keys_.data(), queued_keys_.size());
    if (count < 0 && errno == EINTR) continue;
    if (count < 0 && errno == EAGAIN) return;  // the pipe is full: later
    if (count <= 0) {
      // Dropping the rest leaves the queue empty, so a pending close can go ahead below.
      queued_keys_.clear();  // the program no longer reads
      break;
    }
    queued_keys_.erase(0, static_cast<std::size_t>(count));
  }
  // The input is closed only once Finish has asked for it and the last queued byte is written.
  if (queued_keys_.empty() && input_closing_) CloseIfOpen(input_);
}

bool RivletProcess::Collect(std::chrono::milliseconds timeout) {
  if (output_ < 0 && errors_ < 0) return false;
  // An idle pipe is almost always writable, so watching it with nothing queued would make poll
  // return at once, over and over.
  const int waiting_input = queued_keys_.empty() ? -1 : input_;
  pollfd watched[3] = {{output_, POLLIN, 0}, {errors_, POLLIN, 0}, {waiting_input, POLLOUT, 0}};
  // After an interrupted poll the revents fields are still zero, so this round does nothing and
  // the caller tries again.
  if (poll(watched, 3, static_cast<int>(timeout.count())) < 0 && errno != EINTR) return false;
  if ((watched[2].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) WriteQueuedKeys();
  std::string* sinks[2] = {&run_.output, &run_.errors};
  int* sources[2] = {&output_, &errors_};
  for (int i = 0; i < 2; ++i) {
    // A hang-up also leads to a read: it first drains what is left, and a later read of 0 bytes
    // closes the source.
    if ((watched[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
    char buffer[4096];
    const ssize_t count = read(*sources[i], buffer, sizeof buffer);
    if (count > 0) {
      sinks[i]->append(buffer, static_cast<std::size_t>(count));
    } else if (count == 0 || errno != EINTR) {
      CloseIfOpen(*sources[i]);
    }
  }
  return true;
}

bool RivletProcess::WaitForOutputEnding(std::string_view text) {
  const auto deadline = std::chrono::steady_clock::now() + kHangLimit;
  // The test looks at everything collected so far, so text that has already arrived succeeds
  // without another read.
  while (!run_.output.ends_with(text)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || output_ < 0 || !Collect(left)) return false;
  }
  return true;
}

ProgramRun RivletProcess::Finish() {
  input_closing_ = true;
  WriteQueuedKeys();
  const auto deadline = std::chrono::steady_clock::now() + kHangLimit;
  bool hung = false;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      hung = true;
      break;
    }
    if (!Collect(left)) break;
  }
  // The kill must come before waitpid, which would otherwise wait without limit for a hung child.
  if (hung) kill(child_, SIGKILL);
  int status = 0;
  waitpid(child_, &status, 0);
  child_ = -1;
  wait_status_ = status;
  // A child ended by a signal also gets -1; wait_status_ keeps the details.
  run_.exit_code = !hung && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run_;
}

void RivletProcess::SendSignal(int signal_number) { kill(child_, signal_number); }

bool CanRunAsUser(uid_t user) {
  const TempFolder folder;
  // The child enters the folder after changing user, so the folder must be open to others. A
  // failed setup exits with 127 and so gives false.
  fs::permissions(folder.Path(), kAnyoneMayStart);
  RivletProcess program({.folder = folder.Path(), .arguments = {"--version"}, .user = user});
  return program.Finish().exit_code == 0;
}

uid_t UnprivilegedUser() { return geteuid() == 0 ? kNobody : geteuid(); }
