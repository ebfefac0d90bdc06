#include "writers/dvd_subtitle.h"

#include "input/dvd_subtitle_reader.h"
#include "platform/text_encoding.h"
#include "timecode/clock.h"
#include "pipeline/conversion.h"
#include "pipeline/cue_text.h"
#include "pipeline/format.h"

void WriteDvdSubtitle(Conversion& conversion, const WriterSettings& settings) {
  const StyledClock<ClockStyle::kColons> clock(settings.frame_rate, settings.TimeRetiming());
  TextFileWriter& file = conversion.Output();
  file.Line("{HEAD");
  file.Line("DISCID=");
  file.Line("DVDTITLE=");
  if (settings.character_set.empty()) {
    file.Line("CODEPAGE=1250");
  } else if (const CharacterSet character_set = CharacterSetOf(settings.character_set);
             character_set.code_page) {
    file.Line("CODEPAGE=", *character_set.code_page);
  } else {
    // An encoding with no Windows code page: its name says what it is.
    file.Line("CODEPAGE=", character_set.name);
  }
  file.Line("FORMAT=ASCII");
  file.Line("LANG=EN");
  file.Line("TITLE=1");
  file.Line("ORIGINAL=ORIGINAL");
  file.Line("AUTHOR=");
  file.Line("WEB=");
  file.Line("INFO=....");
  file.Line("LICENSE=....");
  file.Line("}");
  conversion.ForEachCue([&](TextBuffer& out, const Cue& cue) {
    out.Line("{T ", clock(cue.start));
    WriteDisplayLines(out, cue);
    out.Line("}");
    out.Line("{T ", clock(cue.end));
    out.Line();
    out.Line("}");
  });
}

const Format kDvdSubtitleFormat = {
    .name = "dvdsubtitle",
    .common_name = "DVDSubtitle",
    .label = "DVDSubtitle (*.SUB)",
    .extension = ".Sub",
    .menu_number = 1,
    .write = WriteDvdSubtitle,
    .probe = DvdSubtitleProbeScore,
    .open = OpenDvdSubtitleReader,
};
