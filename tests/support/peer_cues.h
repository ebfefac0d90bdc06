#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A cue as another program reads it back: its times in milliseconds and its
// display lines joined by "|", tags left out.
struct PeerCue {
  std::int64_t start_ms;
  std::int64_t end_ms;
  std::string text;
};

// The text without HTML-like tags, SubStation override blocks and carriage
// returns, which the readers may leave in.
std::string WithoutTags(const std::string& text);

// The cues of a SubRip text such as ffmpeg and ttconv write, tags left out.
std::vector<PeerCue> SubRipCues(const std::string& subrip);
