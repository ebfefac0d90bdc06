#include "formats/scc/scc_timecode.h"

#include <charconv>

namespace {

constexpr std::int64_t kFramesPerMinute = 30 * 60;
constexpr std::int64_t kFramesPerHour = kFramesPerMinute * 60;
// Ten minutes of drop-frame labels: 18 frames fewer than 30 a second gives.
constexpr std::int64_t kFramesPerTenMinutes = 17982;
constexpr std::int64_t kFramesPerDroppingMinute = 1798;

std::optional<int> TwoDigits(std::string_view text) {
  if (text.size() != 2 || text[0] < '0' || text[0] > '9' || text[1] < '0' || text[1] > '9') {
    return std::nullopt;
  }
  return (text[0] - '0') * 10 + (text[1] - '0');
}

void PutTwoDigits(std::int64_t value, char* out) {
  out[0] = static_cast<char>('0' + value / 10 % 10);
  out[1] = static_cast<char>('0' + value % 10);
}

}  // namespace

std::optional<std::int64_t> FrameOfTimecode(std::string_view timecode) {
  if (timecode.size() != 11 || timecode[2] != ':' || timecode[5] != ':' ||
      (timecode[8] != ':' && timecode[8] != ';')) {
    return std::nullopt;
  }
  const std::optional<int> hours = TwoDigits(timecode.substr(0, 2));
  const std::optional<int> minutes = TwoDigits(timecode.substr(3, 2));
  const std::optional<int> seconds = TwoDigits(timecode.substr(6, 2));
  const std::optional<int> frames = TwoDigits(timecode.substr(9, 2));
  if (!hours || !minutes || !seconds || !frames || *minutes >= 60 || *seconds >= 60 ||
      *frames >= 30) {
    return std::nullopt;
  }
  std::int64_t frame =
      *hours * kFramesPerHour + *minutes * kFramesPerMinute + *seconds * 30 + *frames;
  if (timecode[8] == ';') {
    const std::int64_t all_minutes = *hours * 60 + *minutes;
    if (*seconds == 0 && *frames < 2 && *minutes % 10 != 0) return std::nullopt;
    frame -= 2 * (all_minutes - all_minutes / 10);
  }
  return frame;
}

DropFrameLabel DropFrameTimecode(std::int64_t frame) {
  const std::int64_t tens = frame / kFramesPerTenMinutes;
  const std::int64_t within = frame % kFramesPerTenMinutes;
  std::int64_t label = frame + 18 * tens;
  if (within >= 2) label += 2 * ((within - 2) / kFramesPerDroppingMinute);
  DropFrameLabel text{{'0', '0', ':', '0', '0', ':', '0', '0', ';', '0', '0'}};
  PutTwoDigits(label / kFramesPerHour, &text.text[0]);
  PutTwoDigits(label / kFramesPerMinute % 60, &text.text[3]);
  PutTwoDigits(label / 30 % 60, &text.text[6]);
  PutTwoDigits(label % 30, &text.text[9]);
  return text;
}
