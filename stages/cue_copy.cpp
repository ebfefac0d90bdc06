#include "stages/cue_copy.h"

#include "common/copy_bytes.h"

void CueCopy::AssignAllButLines(const Cue& cue) {
  const std::span<const std::string_view> lines = cue_.lines;
  const std::span<const std::span<const StyleSpan>> styles = cue_.styles;
  AssignFields(cue);
  cue_.lines = lines;
  cue_.styles = styles;
}

inline void CueCopy::AssignFields(const Cue& cue) {
  cue_ = cue;
  // Most inputs have none of these: nothing to copy.
  if (!cue.webvtt_settings.empty() || !cue.lrc_tags.empty() || !cue.spruce_settings.empty() ||
      !cue.start_frame_text.empty() || !cue.end_frame_text.empty()) {
    CopyTextsOfFields(cue);
  }
}

void CueCopy::CopyTextsOfFields(const Cue& cue) {
  if (!cue.webvtt_settings.empty()) {
    webvtt_settings_.assign(cue.webvtt_settings);
    cue_.webvtt_settings = webvtt_settings_;
  }
  if (!cue.lrc_tags.empty()) {
    lrc_tags_.assign(cue.lrc_tags);
    cue_.lrc_tags = lrc_tags_;
  }
  if (!cue.spruce_settings.empty()) {
    spruce_settings_.assign(cue.spruce_settings);
    cue_.spruce_settings = spruce_settings_;
  }
  if (!cue.start_frame_text.empty() || !cue.end_frame_text.empty()) {
    frame_texts_.assign(cue.start_frame_text);
    frame_texts_.append(cue.end_frame_text);
    cue_.start_frame_text = std::string_view(frame_texts_).substr(0, cue.start_frame_text.size());
    cue_.end_frame_text = std::string_view(frame_texts_).substr(cue.start_frame_text.size());
  }
}

void CueCopy::TakeEndOf(const Cue& other) {
  const std::size_t start_length = cue_.start_frame_text.size();
  frame_texts_.resize(start_length);
  frame_texts_.append(other.end_frame_text);
  cue_.start_frame_text = std::string_view(frame_texts_).substr(0, start_length);
  cue_.end_frame_text = std::string_view(frame_texts_).substr(start_length);
  cue_.end = other.end;
}

void CueCopy::Assign(const Cue& cue) {
  if (cue.styles.empty() && !cue.lines.empty()) {
    AssignFields(cue);
    // Without spans the lines are copied in one pass, into room that only
    // grows, as do the views of them.
    std::size_t bytes = 0;
    for (const std::string_view line : cue.lines) bytes += line.size();
    if (text_.size() < bytes) text_.resize(bytes);
    if (lines_.size() < cue.lines.size()) lines_.resize(cue.lines.size());
    char* into = text_.data();
    for (std::size_t line = 0; line < cue.lines.size(); ++line) {
      const std::size_t size = cue.lines[line].size();
      CopyBytes(into, cue.lines[line].data(), size);
      lines_[line] = std::string_view(into, size);
      into += size;
    }
    cue_.lines = std::span<const std::string_view>(lines_).first(cue.lines.size());
    return;
  }
  AssignAllButLines(cue);
  BeginLines();
  for (std::size_t line = 0; line < cue.lines.size(); ++line) {
    AddLine(cue.lines[line], line < cue.styles.size() ? cue.styles[line]
                                                      : std::span<const StyleSpan>());
  }
  EndLines();
}

void CueCopy::BeginLines() {
  text_.clear();
  line_ends_.clear();
  spans_.clear();
  span_ends_.clear();
  fonts_.clear();
  font_offsets_.clear();
}

void CueCopy::AddLine(std::string_view text, std::span<const StyleSpan> spans) {
  text_.append(text);
  line_ends_.push_back(text_.size());
  for (const StyleSpan& span : spans) {
    spans_.push_back(span);
    font_offsets_.push_back(fonts_.size());
    fonts_.append(span.font);
  }
  span_ends_.push_back(spans_.size());
}

void CueCopy::EndLines() {
  lines_.clear();
  line_spans_.clear();
  bool any_span = false;
  for (std::size_t line = 0, begin = 0, span_begin = 0; line < line_ends_.size(); ++line) {
    lines_.emplace_back(std::string_view(text_).substr(begin, line_ends_[line] - begin));
    line_spans_.emplace_back(spans_.data() + span_begin, span_ends_[line] - span_begin);
    any_span = any_span || span_ends_[line] != span_begin;
    begin = line_ends_[line];
    span_begin = span_ends_[line];
  }
  for (std::size_t span = 0; span < spans_.size(); ++span) {
    const std::size_t end = span + 1 < spans_.size() ? font_offsets_[span + 1] : fonts_.size();
    spans_[span].font = std::string_view(fonts_).substr(font_offsets_[span], end - font_offsets_[span]);
  }
  // A cue shows at least one line.
  if (lines_.empty()) lines_.emplace_back();
  cue_.lines = lines_;
  cue_.styles = any_span ? std::span<const std::span<const StyleSpan>>(line_spans_)
                         : std::span<const std::span<const StyleSpan>>();
}
