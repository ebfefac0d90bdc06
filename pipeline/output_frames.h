#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/cue.h"
#include "timecode/retiming.h"
#include "pipeline/writer_settings.h"

// A cue's frame as a frame-numbered format writes it: the text the input had,
// or a frame number of its own.
class FrameText {
 public:
  explicit FrameText(std::string_view as_written) : text_(as_written) {}
  explicit FrameText(std::int64_t frame) {
    const char* const end = std::to_chars(digits_, digits_ + sizeof digits_, frame).ptr;
    text_ = std::string_view(digits_, static_cast<std::size_t>(end - digits_));
  }
  // The text may point into the object itself.
  FrameText(const FrameText&) = delete;
  FrameText& operator=(const FrameText&) = delete;

  operator std::string_view() const { return text_; }

 private:
  char digits_[20];
  std::string_view text_;
};

// The frames of the formats that copy them (MacSub, PJS, MPlayer): the frame
// texts as the input wrote them, unless the time was moved (--shift) or the
// conversion writes another rate (--to-fps); then the nearest frame at the
// output rate.
class OutputFrames {
 public:
  explicit OutputFrames(const WriterSettings& settings)
      : frame_rate_(settings.frame_rate),
        output_rate_(settings.output_frame_rate > 0 ? settings.output_frame_rate
                                                    : settings.frame_rate),
        retimes_(settings.output_frame_rate > 0) {}

  FrameText Start(const Cue& cue) const { return Of(cue.start, cue.start_frame_text); }
  FrameText End(const Cue& cue) const { return Of(cue.end, cue.end_frame_text); }

 private:
  FrameText Of(CueTime time, std::string_view as_written) const {
    if (!retimes_ && time.FrameHolds()) return FrameText(as_written);
    return FrameText(RetimedFrame(time, frame_rate_, output_rate_, 0));
  }

  double frame_rate_;
  double output_rate_;
  bool retimes_;
};
