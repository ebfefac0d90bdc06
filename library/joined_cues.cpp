#include "library/joined_cues.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <utility>

#include "platform/refusal.h"

JoinedCues::JoinedCues(const ConversionSetup& setup, std::span<const rivlet::Input> inputs,
                       WriterSettings& writer, Diagnostics& warnings)
    : setup_(setup), inputs_(inputs), warnings_(warnings) {
  OpenNext(writer);
}

bool JoinedCues::OpenNext(WriterSettings& writer) {
  reader_.reset();
  text_.reset();
  file_.reset();
  std::optional<InputOfFormat> opened = OpenNonEmpty();
  if (!opened) return false;
  ReaderSettings reading;
  if (opened->format.times_are_frames && took_settings_) {
    // The first input's rate times the frames of all; a rate line is no cue.
    if (!(frame_rate_ > 0)) {
      throw Refusal(opened->file->Name() + ": no frame rate to join its frames by: give -r RATE");
    }
    writer.skip_first_line = DeclaredFrameRateOf(*opened->file).has_value();
  } else if (opened->format.times_are_frames) {
    TakeFrameRate(*opened->file, setup_, writer, warnings_);
  } else {
    TakeMillisecondTimes(setup_, opened->file->Name(), opened->format.common_name, writer);
    reading = ReaderSettingsOf(setup_.options);
  }
  if (!took_settings_) frame_rate_ = writer.frame_rate;
  reading.frame_rate = frame_rate_;
  reading.microdvd_rules = writer.reading;
  reading.tests_shape = opened->format.shape_test != nullptr;
  reading.shape_test = opened->format.shape_test;
  reading.diagnostics = &warnings_;
  file_ = std::move(opened->file);
  text_ = std::make_unique<TextFileReader>(*file_, TextFileReader::kBufferBytes,
                                           reading.microdvd_rules.LineBytesRead());
  if (writer.skip_first_line) text_->ReadLineView();
  reader_ = opened->format.open(*text_, reading);
  format_ = &opened->format;
  cues_of_input_ = 0;
  if (took_settings_) {
    const std::vector<std::int64_t>& offsets = setup_.options.join_offset_ms;
    offset_milliseconds_ =
        offsets.empty() ? latest_end_milliseconds_
                        : std::accumulate(offsets.begin(),
                                          offsets.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                                next_input_, offsets.size())),
                                          std::int64_t{0});
  }
  took_settings_ = true;
  ++next_input_;
  return true;
}

std::optional<InputOfFormat> JoinedCues::OpenNonEmpty() {
  for (; next_input_ < inputs_.size(); ++next_input_) {
    InputOfFormat opened = OpenInputOfFormat(inputs_[next_input_], setup_.input_format,
                                             setup_.options.from_encoding, warnings_);
    if (!opened.is_empty) return opened;
    // Nothing to time: it needs no rate and moves nothing.
    warnings_.Warn("joined input " + opened.file->Name() + " is empty");
  }
  return std::nullopt;
}

void JoinedCues::EndInput() const {
  if (cues_of_input_ > 0) return;
  // As for one input: a reader that --from forces and that finds no cue does
  // not read that format; one that detection chose read a file of no cue.
  if (setup_.input_format != nullptr) RefuseAsNoCueOf(file_->Name(), *format_);
  warnings_.Warn("joined input " + file_->Name() + " holds no cue");
}

const Cue* JoinedCues::Next() {
  const Cue* cue = std::exchange(ahead_, nullptr);
  if (cue == nullptr) cue = NextMoved();
  if (cue == nullptr || !cue->is_last || next_input_ == inputs_.size()) return cue;
  // The inputs after may have no cue: this one is the last unless one does.
  // Opening them ends this input's bytes, so the cue is copied first.
  last_of_input_.Assign(*cue);
  ahead_ = NextMoved();
  last_of_input_.TheCue().is_last = ahead_ == nullptr;
  return &last_of_input_.TheCue();
}

const Cue* JoinedCues::NextMoved() {
  while (reader_ != nullptr) {
    if (const Cue* cue = reader_->Next()) {
      ++cues_of_input_;
      moved_ = *cue;
      moved_.start = cue->start.MovedBy(offset_milliseconds_);
      moved_.end = cue->end.MovedBy(offset_milliseconds_);
      latest_end_milliseconds_ = std::max(latest_end_milliseconds_, moved_.end.MillisecondCount());
      return &moved_;
    }
    EndInput();
    // A later input's own settings tell only how it is read.
    WriterSettings own = setup_.writer;
    if (!OpenNext(own)) return nullptr;
  }
  return nullptr;
}
