#include "pipeline/held_cue.h"

#include <algorithm>
#include <limits>
#include <memory>

void HeldCue::AddLines(std::string_view text, std::string_view separator) {
  while (true) {
    const std::size_t at = text.find(separator);
    AddLine(text.substr(0, at));
    if (at == std::string_view::npos) return;
    text.remove_prefix(at + separator.size());
  }
}

void HeldCue::AddLines(std::string_view text, std::string_view separator,
                       std::string_view other_separator) {
  while (true) {
    const std::size_t at = std::min(text.find(separator), text.find(other_separator));
    AddLine(text.substr(0, at));
    if (at == std::string_view::npos) return;
    // Both separators are as long.
    text.remove_prefix(at + separator.size());
  }
}

void HeldCue::AppendLines(std::string_view text, std::string_view line_break) {
  for (std::size_t at; (at = text.find(line_break)) != std::string_view::npos;) {
    Append(text.substr(0, at));
    BreakLine();
    text.remove_prefix(at + line_break.size());
  }
  Append(text);
}

void HeldCue::AddSpan(StyleSpan::Kind kind, std::uint32_t begin, std::uint32_t value,
                      std::string_view font) {
  const std::uint32_t end = LinePosition();
  if (full_ || begin >= end) return;
  spans_.push_back({closed_lines_, StyleSpan{kind, begin, end, value, font}, font_names_.size()});
  font_names_.append(font);
}

void HeldCue::KeepLines() {
  if (!in_place_) return;
  in_place_ = false;
  start_ = in_place_cue_.start;
  end_ = in_place_cue_.end;
  Clear();
  for (const std::string_view line : in_place_cue_.lines) AddLine(line);
}

Cue& HeldCue::FinishCopied(CueTime end_if_unknown, bool with_styles) {
  const std::string_view text = text_;
  std::size_t line_start = 0;
  for (std::size_t line = 0; line < closed_lines_; ++line) {
    lines_[line] = text.substr(line_start, line_ends_[line] - line_start);
    line_start = line_ends_[line];
  }
  lines_[closed_lines_] = text.substr(line_start_);
  cue_.lines = std::span<const std::string_view>(lines_.data(), closed_lines_ + 1);
  cue_.start = start_;
  cue_.end = end_.value_or(end_if_unknown);
  cue_.styles = {};
  cue_.alignment = with_styles ? alignment_ : 0;
  if (start_.IsFrame()) {
    const std::string_view frames = frame_texts_;
    cue_.start_frame_text = frames.substr(0, start_frame_length_);
    cue_.end_frame_text = frames.substr(start_frame_length_);
  } else {
    cue_.start_frame_text = {};
    cue_.end_frame_text = {};
  }
  cue_.is_last = false;
  if (with_styles && !spans_.empty()) GiveSpans();
  return cue_;
}

void HeldCue::GiveSpans() {
  std::stable_sort(spans_.begin(), spans_.end(), [](const HeldSpan& a, const HeldSpan& b) {
    return a.line != b.line ? a.line < b.line : a.span.begin < b.span.begin;
  });
  ordered_spans_.clear();
  const std::string_view font_names = font_names_;
  for (const HeldSpan& held : spans_) {
    StyleSpan span = held.span;
    span.font = font_names.substr(held.font_offset, held.span.font.size());
    ordered_spans_.push_back(span);
  }
  const std::size_t line_count = cue_.lines.size();
  std::size_t taken = 0;
  for (std::size_t line = 0; line < line_count; ++line) {
    std::size_t count = 0;
    while (taken + count < spans_.size() && spans_[taken + count].line == line) ++count;
    line_spans_[line] = std::span<const StyleSpan>(ordered_spans_.data() + taken, count);
    taken += count;
  }
  cue_.styles = std::span<const std::span<const StyleSpan>>(line_spans_.data(), line_count);
}

const Cue* HeldCueReader::Next() {
  // The first record too is read here, not in the constructor: ReadRecord is
  // the derived reader's.
  return cues_.Next([this](HeldCue& cue) { return ReadRecord(cue); },
                    settings_.style_codes == StyleCodes::kTranslate);
}

bool TimedLineReader::ReadRecord(HeldCue& cue) {
  bool started = false;
  if (pending_start_) {
    cue.Begin(*pending_start_);
    cue.AppendLines(pending_text_, line_break_);
    pending_start_.reset();
    started = true;
  }
  while (!Input().AtEnd()) {
    const std::optional<TimedLine> line = parse_(Input().ReadLineView());
    if (!line) continue;
    if (line->text.empty()) {
      if (!started) continue;
      cue.SetEnd(line->time);
      return true;
    }
    if (started) {
      pending_start_ = line->time;
      pending_text_.assign(line->text);
      return true;
    }
    cue.Begin(line->time);
    cue.AppendLines(line->text, line_break_);
    started = true;
  }
  return started;
}

void ReadEveryCue(const InputFile& input, const MicroDvdRules& rules, CueReaderEntry open,
                  const ReaderSettings& settings) {
  TextFileReader lines(input, TextFileReader::kBufferBytes, rules.longest_line + 1);
  const std::unique_ptr<CueReader> reader = open(lines, settings);
  while (reader->Next() != nullptr) {
  }
}
