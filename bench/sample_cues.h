#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Deterministic MicroDVD cue lines shaped like a film's: frame numbers that
// grow through about an hour and a half at 25 frames per second and then start
// again, short sentences, every other cue split into two display lines by "|".
// Each line is given without its line end.
std::vector<std::string> MakeSampleCueLines(std::size_t count);

// The same lines as a file, each ending in CR LF.
void WriteSampleCueFile(const std::string& path, std::size_t count);
