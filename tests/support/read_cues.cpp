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
