#include "support/peer_cues.h"

#include <sstream>

namespace {

std::int64_t SubRipMilliseconds(const std::string& clock) {
  return ((std::stoll(clock.substr(0, 2)) * 60 + std::stoll(clock.substr(3, 2))) * 60 +
          std::stoll(clock.substr(6, 2))) *
             1000 +
         std::stoll(clock.substr(9, 3));
}

}  // namespace

std::string WithoutTags(const std::string& text) {
  std::string plain;
  char tag_end = '\0';
  for (const char c : text) {
    if (tag_end == '\0' && (c == '<' || c == '{')) tag_end = c == '<' ? '>' : '}';
    if (tag_end == '\0' && c != '\r') plain += c;
    if (c == tag_end) tag_end = '\0';
  }
  return plain;
}

std::vector<PeerCue> SubRipCues(const std::string& subrip) {
  std::vector<PeerCue> cues;
  std::istringstream lines(WithoutTags(subrip));
  std::string line;
  while (std::getline(lines, line)) {
    const std::size_t arrow = line.find(" --> ");
    if (arrow == std::string::npos) continue;
    PeerCue cue{SubRipMilliseconds(line.substr(0, arrow)),
                SubRipMilliseconds(line.substr(arrow + 5)), ""};
    while (std::getline(lines, line) && !line.empty()) {
      if (!cue.text.empty()) cue.text += '|';
      cue.text += line;
    }
    cues.push_back(cue);
  }
  return cues;
}
