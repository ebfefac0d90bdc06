#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "pipeline/reading_rules.h"
#include "platform/text_file_writer.h"
#include "pipeline/stage_settings.h"
#include "timecode/retiming.h"

// The custom format's template, asked for once the output exists
// (formats/custom/template_source.h); only the custom writer reads it.
class TemplateSource;
class Diagnostics;

// What a writer gets besides the conversion, the same for every format.
struct WriterSettings {
  // Frames per second; not read by the formats that copy the frame numbers.
  double frame_rate = 0.0;
  // Asked only by a format that needs a template; may be null for the others.
  TemplateSource* template_source = nullptr;
  // Where warnings about the input go (platform/diagnostics.h); null: nowhere.
  Diagnostics* diagnostics = nullptr;
  // Called where the reader gave no cue, once the output is made and before
  // it is closed: what it throws leaves no output file. Unset: nothing is done.
  std::function<void()> on_no_cue = nullptr;
  // The rules the conversion reads the input by (batch mode's clean ones but
  // under --legacy, --styles); the dialogue's by default.
  MicroDvdRules reading = {};
  // Output as today's players want it (batch mode but under --legacy): among
  // others the SubStation Alpha output is a whole script. The formats only
  // batch mode offers always are.
  bool clean = false;
  // How every cue time is rounded (nearest in clean output).
  TimeRounding rounding = TimeRounding::kCut;
  // What the shift stage moves every cue by (--shift); the writers see the
  // cues moved.
  std::int64_t shift_milliseconds = 0;
  // What the other stages do to the cues before the writer sees them.
  StageSettings stages = {};
  // The frame rate that the frame-numbered formats write their frames at
  // (--to-fps); 0: they keep the frames of the input.
  double output_frame_rate = 0.0;
  // The encoding the output is written in (an iconv name, --to-encoding);
  // empty: UTF-8 as the writers make it.
  std::string output_encoding = {};
  // The encoding that a header naming a character set names (SAMI,
  // DVDSubtitle), as CharacterSetOf takes it: empty for the dialogue's header.
  std::string character_set = {};
  // What a file of the output's name may be: the input itself, which the
  // output replaces once written (it is written apart and renamed over its
  // name at the end), another file it replaces, or none (--no-clobber).
  TextFileWriter::Replacing replacing = TextFileWriter::Replacing::kAnotherFile;
  // An open descriptor (standard output) that the output is written to in
  // place, instead of the named file.
  std::optional<int> output_descriptor = {};
  // The input's first line declared the frame rate: it is no cue.
  bool skip_first_line = false;

  Retiming TimeRetiming() const { return {rounding}; }
};
