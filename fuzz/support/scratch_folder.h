#pragma once

#include <string>
#include <string_view>

// A private folder under the temporary folder for the files of one fuzzing
// process; it is made on first use and removed when the process ends normally.
const std::string& ScratchFolder();

// The path of a file in ScratchFolder().
std::string ScratchFile(std::string_view name);

// Creates or replaces the file with exactly these bytes; aborts if that fails.
void WriteScratchFile(const std::string& path, std::string_view bytes);
std::string ReadScratchFile(const std::string& path);
