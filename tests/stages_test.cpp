#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/cue.h"
#include "platform/diagnostics.h"
#include "stages/disorder_warning.h"
#include "stages/shift.h"
#include "timecode/clock.h"

namespace {

// The cues a test hands to a stage, and where its warnings go.
class GivenCues final : public CueReader {
 public:
  GivenCues(std::vector<Cue> cues, std::int64_t first_line)
      : cues_(std::move(cues)), first_line_(first_line) {}
  const Cue* Next() override { return given_ < cues_.size() ? &cues_[given_++] : nullptr; }
  std::int64_t LineOfLastCue() const override {
    return first_line_ == 0 ? 0 : first_line_ + static_cast<std::int64_t>(given_) - 1;
  }

 private:
  std::vector<Cue> cues_;
  std::size_t given_ = 0;
  std::int64_t first_line_;
};

class Warnings final : public Diagnostics {
 public:
  void Warn(std::string_view message) override { told.emplace_back(message); }
  std::vector<std::string> told;
};

Cue CueAt(CueTime start, CueTime end) {
  Cue cue;
  cue.start = start;
  cue.end = end;
  return cue;
}

}  // namespace

// The stage gives every cue on unchanged and, once they are all given, tells
// the first out of order alone: by its line where the reader names lines,
// else by its count.
TEST(DisorderWarningStage, TellsTheFirstCueOutOfOrderOnceAtTheEnd) {
  const auto at = [](std::int64_t start, std::int64_t end) {
    return CueAt(CueTime::Milliseconds(start), CueTime::Milliseconds(end));
  };
  const std::vector<Cue> cues = {at(0, 10), at(20, 30), at(15, 40), at(50, 45), at(5, 6)};
  for (const std::int64_t first_line : {0, 7}) {
    GivenCues source(cues, first_line);
    Warnings warnings;
    DisorderWarning stage(source, warnings);
    std::vector<std::int64_t> starts;
    while (const Cue* cue = stage.Next()) {
      EXPECT_TRUE(warnings.told.empty());
      starts.push_back(cue->start.MillisecondCount());
    }
    EXPECT_EQ(starts, (std::vector<std::int64_t>{0, 20, 15, 50, 5}));
    EXPECT_EQ(stage.Next(), nullptr);
    ASSERT_EQ(warnings.told.size(), 1u);
    EXPECT_EQ(warnings.told[0],
              first_line == 0 ? "cue 3: it starts before the one above it or ends before it "
                                "starts; the cues are written as they come"
                              : "line 9: a cue starts before the one above it or ends before it "
                                "starts; the cues are written as they come");
  }
  GivenCues in_order({at(0, 10), at(10, 20)}, 0);
  Warnings none;
  DisorderWarning stage(in_order, none);
  while (stage.Next() != nullptr) {
  }
  EXPECT_TRUE(none.told.empty());
}

// The shift moves a millisecond time itself, never below zero; a frame time
// keeps its frame and its move, which a writer adds once it has timed the
// frame: the clock of {29} at 23.976 moved by a second is 00:00:01,200 moved,
// never the millisecond rounded first.
TEST(ShiftStage, MovesMillisecondsAndCarriesTheMoveOfFrames) {
  GivenCues source({CueAt(CueTime::Milliseconds(1000), CueTime::Milliseconds(2000)),
                    CueAt(CueTime::Frame(29, 23.976), CueTime::Frame(40, 23.976))},
                   0);
  Shift stage(source, -1500);
  const Cue* cue = stage.Next();
  ASSERT_NE(cue, nullptr);
  EXPECT_EQ(cue->start.MillisecondCount(), 0);
  EXPECT_EQ(cue->end.MillisecondCount(), 500);
  cue = stage.Next();
  ASSERT_NE(cue, nullptr);
  EXPECT_EQ(cue->start.FrameNumber(), 29);
  EXPECT_EQ(cue->start.FrameShift(), -1500);
  EXPECT_EQ(cue->start.MillisecondCount(), 1210 - 1500);
  EXPECT_FALSE(cue->start.FrameHolds());
  EXPECT_EQ(stage.Next(), nullptr);

  const CueTime frame = CueTime::Frame(29, 23.976);
  // Its millisecond is the nearest, 1,210; the writers time the frame itself.
  EXPECT_EQ(frame.MillisecondCount(), 1210);
  EXPECT_EQ(TimeToClock(frame, 23.976, ClockStyle::kSrt).View(), "00:00:01,200");
  for (const std::int64_t shift : {1000, -1000, 1, -2000}) {
    for (const ClockStyle style : {ClockStyle::kSrt, ClockStyle::kSsa, ClockStyle::kSub}) {
      EXPECT_EQ(TimeToClock(frame.MovedBy(shift), 23.976, style).View(),
                TimeToClock(frame, 23.976, style, {TimeRounding::kCut, shift}).View())
          << shift;
      EXPECT_EQ(
          TimeToClock(frame.MovedBy(shift), 23.976, style, {TimeRounding::kNearest}).View(),
          TimeToClock(frame, 23.976, style, {TimeRounding::kNearest, shift}).View())
          << shift;
    }
  }
  EXPECT_EQ(TimeToClock(frame.MovedBy(1000), 23.976, ClockStyle::kSrt).View(), "00:00:02,200");
}
