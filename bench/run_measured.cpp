// Usage: rivlet_run_measured REPORT_FILE PROGRAM [ARGUMENT...]
// Runs the program with this process's standard streams and writes
// "<wall seconds> <peak resident KiB> <exit status>" to REPORT_FILE. The child is
// forked from this small process rather than from the script that calls it, so
// its peak resident memory is not inflated by the script's own.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <string>

namespace {

double Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

template <typename Number>
void AppendNumber(std::string& text, Number number) {
  char digits[64];
  const auto result = std::to_chars(digits, digits + sizeof digits, number);
  text.append(digits, result.ptr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: rivlet_run_measured REPORT_FILE PROGRAM [ARGUMENT...]\n", stderr);
    return 2;
  }
  const double started = Now();
  const pid_t child = fork();
  if (child < 0) {
    std::perror("fork");
    return 2;
  }
  if (child == 0) {
    execvp(argv[2], argv + 2);
    std::perror(argv[2]);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  while (wait4(child, &status, 0, &usage) < 0) {
    if (errno != EINTR) {
      std::perror("wait4");
      return 2;
    }
  }
  const double elapsed = Now() - started;
  const int exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);

  std::string report;
  AppendNumber(report, elapsed);
  report += ' ';
  AppendNumber(report, usage.ru_maxrss);
  report += ' ';
  AppendNumber(report, exit_status);
  report += '\n';
  std::FILE* file = std::fopen(argv[1], "w");
  if (file == nullptr || std::fputs(report.c_str(), file) < 0 || std::fclose(file) != 0) {
    std::perror(argv[1]);
    return 2;
  }
  return 0;
}
