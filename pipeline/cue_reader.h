#pragma once

#include <cstdint>
#include <memory>

#include "common/cue.h"
#include "pipeline/reading_rules.h"

class Diagnostics;
class InputFile;

// Refuses, by throwing, an input that its reader would refuse as it reads,
// read whole from its start: first, where the output is written in place.
using WholeInputTest = void (*)(const InputFile& input, const MicroDvdRules& rules);

// How a reader treats its input: the markup in the text, the rules of a
// MicroDVD input's lines, the shape test, the warnings.
struct ReaderSettings {
  // The markup the reader knows stays text, is taken out, or becomes style
  // spans and the cue's alignment, as MicroDVD's codes do.
  StyleCodes style_codes = StyleCodes::kKeep;
  // Markup the reader does not know is taken out (--clean); else it is text.
  bool remove_unknown_markup = false;
  // The rules a MicroDVD input is read by (--clean, --styles); the dialogue's by default.
  MicroDvdRules microdvd_rules = {};
  // Every line but the last must be a cue line, tested as the lines are read:
  // a MicroDVD reader throws NotMicroDvdRefusal at the first that is not.
  bool tests_shape = false;
  // Where tests_shape is set: the same test of the whole input.
  WholeInputTest shape_test = nullptr;
  // Where warnings about the input go; null: nowhere.
  Diagnostics* diagnostics = nullptr;
  // The frames per second that a frame-numbered input's frames are timed at,
  // and that the frames of a second in Spruce STL's clock times count; 0
  // where it is not known.
  double frame_rate = 0.0;
};

// Reads the cues of one input in file order, one record at a time.
class CueReader {
 public:
  virtual ~CueReader() = default;
  // The next cue, with is_last set where no cue follows; null after the last.
  // The cue and its views last until the next call.
  virtual const Cue* Next() = 0;
  // The input line, from 1, of the cue Next gave last, where each cue is one
  // line of the input; 0 where cues are told by their count instead.
  virtual std::int64_t LineOfLastCue() const { return 0; }
  // Whether the cue Next gave lasts one call more, to the end of the call
  // after: a stage that reads one cue ahead of such a source keeps a view of
  // it rather than a copy.
  virtual bool CuesLastOneCallMore() const { return false; }
};

class TextFileReader;

// Opens a format's reader on the conversion's input, from where it stands.
using CueReaderEntry = std::unique_ptr<CueReader> (*)(TextFileReader& input,
                                                     const ReaderSettings& settings);
