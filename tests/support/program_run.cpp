#include "support/program_run.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <stdexcept>

namespace {

// A run that has not ended by then is taken to hang.
constexpr auto kHangLimit = std::chrono::seconds(30);

struct Pipe {
  int read_end = -1;
  int write_end = -1;
  Pipe() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    read_end = ends[0];
    write_end = ends[1];
  }
};

void CloseIfOpen(int& descriptor) {
  if (descriptor >= 0) close(descriptor);
  descriptor = -1;
}

ProgramRun RunBinary(const std::filesystem::path& folder, const std::vector<std::string>& arguments,
                     std::string_view input, const std::string* path_variable) {
  // Built before the fork: the child only calls what is safe there.
  std::vector<char*> argument_pointers{const_cast<char*>(RIVLET_BINARY)};
  for (const std::string& argument : arguments) {
    argument_pointers.push_back(const_cast<char*>(argument.c_str()));
  }
  argument_pointers.push_back(nullptr);
  Pipe to_program;
  Pipe from_output;
  Pipe from_errors;
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    dup2(to_program.read_end, STDIN_FILENO);
    dup2(from_output.write_end, STDOUT_FILENO);
    dup2(from_errors.write_end, STDERR_FILENO);
    if (chdir(folder.c_str()) != 0) _exit(127);
    if (path_variable != nullptr) setenv("PATH", path_variable->c_str(), 1);
    execv(RIVLET_BINARY, argument_pointers.data());
    _exit(127);
  }
  CloseIfOpen(to_program.read_end);
  CloseIfOpen(from_output.write_end);
  CloseIfOpen(from_errors.write_end);
  fcntl(to_program.write_end, F_SETFL, O_NONBLOCK);
  // The program may stop reading early; its refusal must not kill the test.
  signal(SIGPIPE, SIG_IGN);

  ProgramRun run;
  std::size_t input_written = 0;
  if (input.empty()) CloseIfOpen(to_program.write_end);
  const auto deadline = std::chrono::steady_clock::now() + kHangLimit;
  bool hung = false;
  while (from_output.read_end >= 0 || from_errors.read_end >= 0) {
    pollfd watched[3] = {{from_output.read_end, POLLIN, 0},
                         {from_errors.read_end, POLLIN, 0},
                         {to_program.write_end, POLLOUT, 0}};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      hung = true;
      break;
    }
    if (poll(watched, 3, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
    std::string* sinks[2] = {&run.output, &run.errors};
    int* sources[2] = {&from_output.read_end, &from_errors.read_end};
    for (int i = 0; i < 2; ++i) {
      if ((watched[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      char buffer[4096];
      const ssize_t count = read(*sources[i], buffer, sizeof buffer);
      if (count > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(count));
      } else if (count == 0 || errno != EINTR) {
        CloseIfOpen(*sources[i]);
      }
    }
    if ((watched[2].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
      const ssize_t count =
          write(to_program.write_end, input.data() + input_written, input.size() - input_written);
      if (count > 0) input_written += static_cast<std::size_t>(count);
      if (count < 0 && errno != EAGAIN && errno != EINTR) input_written = input.size();
      if (input_written == input.size()) CloseIfOpen(to_program.write_end);
    }
  }
  CloseIfOpen(to_program.write_end);
  CloseIfOpen(from_output.read_end);
  CloseIfOpen(from_errors.read_end);
  if (hung) kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  run.exit_code = !hung && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace

ProgramRun RunRivlet(const std::filesystem::path& folder, std::string_view input,
                     const std::string* path_variable) {
  return RunBinary(folder, {}, input, path_variable);
}

ProgramRun RunRivletWithArguments(const std::filesystem::path& folder,
                                  const std::vector<std::string>& arguments,
                                  std::string_view input) {
  return RunBinary(folder, arguments, input, nullptr);
}
