#pragma once

#include <cstddef>
#include <string_view>

#include "common/short_string.h"
#include "custom/string_list.h"
#include "input/microdvd.h"
#include "writers/conversion.h"

enum class TimeMode { kFrameBased, kTimeBased };

// How the template is filled for every cue, as the user chose it.
struct TemplateFilling {
  TimeMode time_mode = TimeMode::kFrameBased;
  // The clock style of the time-based mode.
  std::string_view style_tag = "sub";
  // Stands for each "|" of the cue text.
  ShortString new_line_token;
};

// The clock style tag for the typed time structure; "sub" for any text it does not know.
std::string_view StyleTagForTimeStructure(std::string_view time_structure);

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

// One template line with the first "<START>", "<END>" and "<TEXT>" filled in
// for the cue, in that order, each in what the one before it left, cut to 255
// characters.
ShortString FillTemplateLine(const ShortString& template_line, TemplateFields& fields,
                             const TemplateFilling& filling);

// Writes every cue of the input through the template, one output line per
// template line, then closes the input and the output.
void ConvertThroughTemplate(Conversion& conversion, const StringList& custom_template,
                            const TemplateFilling& filling, double frame_rate);

// Asks for the header lines, the template and how to fill it, then converts.
void WriteCustomFormat(const InputFile& input, const ShortString& output_base_name,
                       double frame_rate);
