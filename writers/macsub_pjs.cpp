#include "writers/macsub_pjs.h"

#include <algorithm>
#include <string_view>

#include "writers/conversion.h"
#include "writers/cue_text.h"

namespace {

// The spaces that right-align a frame text in seven columns; a longer text goes out whole.
std::string_view PjsPadding(std::string_view frame_text) {
  constexpr std::string_view kField = "       ";
  return kField.substr(std::min(frame_text.size(), kField.size()));
}

}  // namespace

void WriteMacSub(Conversion& conversion, const WriterSettings& /*settings*/) {
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    out.Line('/', cue.start_frame_text);
    WriteDisplayLines(out, cue);
    out.Line('/', cue.end_frame_text);
  });
}

void WritePjs(Conversion& conversion, const WriterSettings& /*settings*/) {
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    out.Line(PjsPadding(cue.start_frame_text), cue.start_frame_text, ',',
             PjsPadding(cue.end_frame_text), cue.end_frame_text, ", \"", JoinedLines(cue, LineBreakMarkup::kBar), '"');
  });
}
