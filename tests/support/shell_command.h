#pragma once

#include <optional>
#include <string>

// The argument as one word for a POSIX shell: in single quotes, each quote
// inside it written '\''.
std::string ShellQuoted(const std::string& argument);

// The standard output of a shell command, its errors thrown away, or nothing
// when it failed; for the tests that ask installed tools (ffmpeg, aeidon).
std::optional<std::string> OutputOf(const std::string& command);
