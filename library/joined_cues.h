#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include <rivlet/streams.h>

#include "library/conversion_setup.h"
#include "library/streams.h"
#include "pipeline/cue_reader.h"
#include "platform/text_file_reader.h"
#include "stages/cue_copy.h"

// The cues of several inputs, in the order given, as one subtitle (--join):
// each input after the first moved by the end of the latest cue given before
// it, or by the sum of the join offsets up to it. Each input is opened as
// its turn comes, so one is open at a time. The writer's settings are those
// of the first input (its frame rate times the frames of every input);
// construction opens the first and sets them.
class JoinedCues final : public CueReader {
 public:
  JoinedCues(const ConversionSetup& setup, std::span<const rivlet::Input> inputs,
             WriterSettings& writer, Diagnostics& warnings);

  const Cue* Next() override;

 private:
  // Opens the next input with the settings of its own that writer takes;
  // false where none is left.
  bool OpenNext(WriterSettings& writer);
  // The next input that is not empty, each empty one skipped with a warning;
  // none where none is left.
  std::optional<InputOfFormat> OpenNonEmpty();
  // Refuses or warns of the input just read where it gave no cue.
  void EndInput() const;
  // The next cue of the inputs, moved, is_last where its input has no more;
  // null after the last input.
  const Cue* NextMoved();

  const ConversionSetup& setup_;
  const std::span<const rivlet::Input> inputs_;
  Diagnostics& warnings_;
  std::size_t next_input_ = 0;
  std::shared_ptr<const InputFile> file_;
  std::unique_ptr<TextFileReader> text_;
  std::unique_ptr<CueReader> reader_;
  const Format* format_ = nullptr;
  std::int64_t cues_of_input_ = 0;
  // Whether the first input that is not empty has given the writer its settings.
  bool took_settings_ = false;
  // The first input's, at which the frames of every input are timed.
  double frame_rate_ = 0.0;
  std::int64_t offset_milliseconds_ = 0;
  std::int64_t latest_end_milliseconds_ = 0;
  Cue moved_;
  // An input's last cue, kept while the inputs after it are opened to learn
  // whether it is the last of all, and the next input's first cue if not.
  CueCopy last_of_input_;
  const Cue* ahead_ = nullptr;
};
