#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

// The variables that preload library into a run of the program, from a copy
// in folder: LD_PRELOAD splits its list at spaces, and the build may lie
// under a path with one. A sanitized build is told not to mind that its
// runtime is no longer loaded first.
std::vector<std::pair<std::string, std::string>> PreloadFromCopy(
    const std::filesystem::path& library, const std::filesystem::path& folder);
