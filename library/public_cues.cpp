#include "library/public_cues.h"

namespace {

rivlet::StyleSpan OwningSpan(const StyleSpan& span) {
  return {static_cast<rivlet::StyleSpan::Kind>(span.kind), span.begin, span.end, span.value,
          std::string(span.font)};
}

StyleSpan LentSpan(const rivlet::StyleSpan& span) {
  return {static_cast<StyleSpan::Kind>(span.kind), span.begin, span.end, span.value, span.font};
}

class CuesInMemory final : public CueReader {
 public:
  explicit CuesInMemory(std::span<const rivlet::Cue> cues) : cues_(cues) {}

  const Cue* Next() override {
    if (next_ == cues_.size()) return nullptr;
    const rivlet::Cue& given = cues_[next_++];
    lines_.assign(given.lines.begin(), given.lines.end());
    // Every writer takes a cue to have a line.
    if (lines_.empty()) lines_.emplace_back();
    spans_.resize(given.styles.size());
    line_spans_.clear();
    for (std::size_t line = 0; line < given.styles.size(); ++line) {
      spans_[line].clear();
      for (const rivlet::StyleSpan& span : given.styles[line]) spans_[line].push_back(LentSpan(span));
      line_spans_.emplace_back(spans_[line]);
    }
    cue_ = Cue();
    cue_.start = CueTime::Milliseconds(given.start_ms);
    cue_.end = CueTime::Milliseconds(given.end_ms);
    cue_.lines = lines_;
    cue_.styles = line_spans_;
    cue_.alignment = static_cast<std::uint8_t>(given.alignment);
    cue_.webvtt_settings = given.webvtt_settings;
    cue_.lrc_tags = given.lrc_tags;
    cue_.spruce_settings = given.spruce_settings;
    cue_.is_last = next_ == cues_.size();
    return &cue_;
  }

 private:
  std::span<const rivlet::Cue> cues_;
  std::size_t next_ = 0;
  Cue cue_;
  std::vector<std::string_view> lines_;
  std::vector<std::vector<StyleSpan>> spans_;
  std::vector<std::span<const StyleSpan>> line_spans_;
};

}  // namespace

rivlet::Cue OwningCue(const Cue& cue, std::int64_t start_ms, std::int64_t end_ms) {
  rivlet::Cue owning;
  owning.start_ms = start_ms;
  owning.end_ms = end_ms;
  owning.lines.assign(cue.lines.begin(), cue.lines.end());
  owning.alignment = cue.alignment;
  owning.webvtt_settings = cue.webvtt_settings;
  owning.lrc_tags = cue.lrc_tags;
  owning.spruce_settings = cue.spruce_settings;
  for (const std::span<const StyleSpan> spans : cue.styles) {
    std::vector<rivlet::StyleSpan>& line = owning.styles.emplace_back();
    for (const StyleSpan& span : spans) line.push_back(OwningSpan(span));
  }
  return owning;
}

std::unique_ptr<CueReader> ReaderOfCues(std::span<const rivlet::Cue> cues) {
  return std::make_unique<CuesInMemory>(cues);
}
