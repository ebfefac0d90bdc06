#include "support/read_cues.h"

#include <memory>

#include "platform/text_file_reader.h"
#include "support/temp_folder.h"

std::string TimesAndLines(const Cue& cue) {
  std::string shown = std::to_string(cue.start.MillisecondCount()) + "-" +
                      std::to_string(cue.end.MillisecondCount()) + " ";
  for (std::size_t line = 0; line < cue.lines.size(); ++line) {
    if (line > 0) shown += '|';
    shown += cue.lines[line];
  }
  return shown;
}

std::string ReadCues(CueReaderEntry open, const std::string& file_name, const std::string& bytes,
                     const ReaderSettings& settings,
                     const std::function<std::string(const Cue&)>& describe) {
  TempFolder folder;
  WriteFileBytes(folder.File(file_name), bytes);
  TextFileReader input(folder.File(file_name));
  const std::unique_ptr<CueReader> reader = open(input, settings);
  std::string seen;
  while (const Cue* cue = reader->Next()) {
    if (!seen.empty()) seen += "; ";
    seen += describe(*cue);
  }
  return seen;
}

std::ostream& operator<<(std::ostream& out, const SeenCue& cue) {
  return out << cue.start << "-" << cue.end << " '" << cue.text << "' [" << cue.spans << "] a"
             << cue.alignment << (cue.is_last ? " last" : "");
}

std::vector<SeenCue> ReadSeenCues(CueReaderEntry open, const std::string& file_name,
                                  const std::string& bytes, const ReaderSettings& settings) {
  static constexpr const char* kKindNames[] = {"i", "b", "u", "s", "colour", "font", "size"};
  TempFolder folder;
  WriteFileBytes(folder.File(file_name), bytes);
  TextFileReader input(folder.File(file_name));
  const std::unique_ptr<CueReader> reader = open(input, settings);
  std::vector<SeenCue> seen;
  while (const Cue* cue = reader->Next()) {
    SeenCue one{cue->start.MillisecondCount(), cue->end.MillisecondCount(), "", "",
                cue->alignment, cue->is_last};
    for (std::size_t line = 0; line < cue->lines.size(); ++line) {
      if (line > 0) one.text += '|';
      one.text += cue->lines[line];
      if (line >= cue->styles.size()) continue;
      for (const StyleSpan& span : cue->styles[line]) {
        if (!one.spans.empty()) one.spans += ' ';
        one.spans += std::string(kKindNames[static_cast<int>(span.kind)]) + "@" +
                     std::to_string(line) + ":" + std::to_string(span.begin) + "-" +
                     std::to_string(span.end);
        if (span.value != 0) one.spans += "=" + std::to_string(span.value);
        if (!span.font.empty()) one.spans += "=" + std::string(span.font);
      }
    }
    seen.push_back(one);
  }
  return seen;
}
