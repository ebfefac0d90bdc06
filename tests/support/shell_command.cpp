/*
 * Quotes words for a POSIX shell and captures what a shell command prints.
 */
#include "support/shell_command.h"

#include <cstdio>

std::string ShellQuoted(const std::string& argument) {
  std::string quoted = "'";
  // A quote closes the word, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
  for (const char c : argument) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::optional<std::string> OutputOf(const std::string& command) {
  FILE* const pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string output;
  char buffer[4096];
  for (std::size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, got);
  // A nonzero status discards even output that was already read.
  if (pclose(pipe) != 0) return std::nullopt;
  return output;
}
