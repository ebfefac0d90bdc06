#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

// The frames of SCC's timecodes, at 30000/1001 frames per second: drop-frame
// labels ("hh:mm:ss;ff") skip frames 00 and 01 of every minute but each tenth
// so that they keep to the clock; non-drop labels ("hh:mm:ss:ff") count every
// frame at 30 a second and fall behind it.

// The frame that a timecode names; none for anything else, or for a drop-frame
// label that is dropped.
std::optional<std::int64_t> FrameOfTimecode(std::string_view timecode);
// A drop-frame label, "hh:mm:ss;ff".
struct DropFrameLabel {
  std::array<char, 11> text;
  std::string_view View() const { return {text.data(), text.size()}; }
};
// The drop-frame label of a frame.
DropFrameLabel DropFrameTimecode(std::int64_t frame);

// The time of a frame, to the nearest millisecond, and the frame nearest to a time.
constexpr std::int64_t MillisecondsOfFrame(std::int64_t frame) { return (frame * 1001 + 15) / 30; }
constexpr std::int64_t FrameNearest(std::int64_t milliseconds) {
  return (milliseconds * 30 + 500) / 1001;
}
