#pragma once

#include <cstdint>
#include <memory>

#include "common/cue.h"
#include "input/microdvd.h"

// How a reader of a format other than MicroDVD treats the markup in the text.
struct ReaderSettings {
  // The markup the reader knows stays text, is taken out, or becomes style
  // spans and the cue's alignment, as MicroDVD's codes do.
  StyleCodes style_codes = StyleCodes::kKeep;
  // Markup the reader does not know is taken out (--clean); else it is text.
  bool remove_unknown_markup = false;
};

// Reads the cues of one input in file order, one record at a time, for the
// formats whose records span several lines.
class CueReader {
 public:
  virtual ~CueReader() = default;
  // The next cue, with is_last set where no cue follows; null after the last.
  // The cue and its views last until the next call.
  virtual const Cue* Next() = 0;
};

class TextFileReader;

// Opens a format's reader on the conversion's input, from where it stands.
using CueReaderEntry = std::unique_ptr<CueReader> (*)(TextFileReader& input,
                                                     const ReaderSettings& settings);
