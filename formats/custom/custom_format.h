#pragma once

#include <cstddef>
#include <string_view>

#include "common/short_string.h"
#include "formats/custom/string_list.h"
#include "pipeline/conversion.h"
#include "pipeline/format.h"
#include "pipeline/writer_settings.h"
#include "timecode/clock.h"

enum class TimeMode { kFrameBased, kTimeBased };

// How the template is filled for every cue, as the user chose it.
struct TemplateFilling {
  TimeMode time_mode = TimeMode::kFrameBased;
  // The clock style of the time-based mode.
  ClockStyle clock_style = ClockStyle::kSub;
  // Stands for each "|" of the cue text.
  ShortString new_line_token;
  // What the conversion does to the clock times (--clean rounds, --shift
  // moves); the dialogue's cut times by default.
  Retiming retiming = {};
};

// The clock style for the typed time structure; kSub for any text it does not know.
ClockStyle ClockStyleForTimeStructure(std::string_view time_structure);

// What the placeholders of one cue stand for. Each template line first turns
// the first "|" left in text into the new-line token (ReplaceBar), so the
// following template lines of the same cue see that change.
struct TemplateFields {
  ShortString start;
  ShortString end;
  ShortString text;
  // text holds no "|" before this position.
  std::size_t bars_from = 0;
};

// Puts token in place of the first "|" of the fields' text, cut to 255 characters.
void ReplaceBar(TemplateFields& fields, std::string_view token);

// The fields of a cue; a time is only rendered when wanted.
TemplateFields FieldsOfCue(const Cue& cue, const TemplateFilling& filling, double frame_rate,
                           bool start_wanted = true, bool end_wanted = true);

// Writes every cue of the input through the template, one output line per
// template line.
void ConvertThroughTemplate(Conversion& conversion, const StringList& custom_template,
                            const TemplateFilling& filling, double frame_rate);

// Asks the settings' template source for the header lines, the template and
// how to fill it, then converts.
void WriteCustomFormat(Conversion& conversion, const WriterSettings& settings);

extern const Format kCustomFormat;
