#include "input/subviewer1_reader.h"

#include <optional>
#include <string>

#include "pipeline/held_cue.h"
#include "pipeline/record_text.h"

using namespace record_text;

namespace {

// "[hh:mm:ss]" alone on its line.
std::optional<std::int64_t> ParseTimeLine(std::string_view line) {
  line = TrimmedBlanks(line);
  if (!Take(line, '[')) return std::nullopt;
  const std::optional<std::int64_t> time = TakeClock(line);
  if (!time || line != "]") return std::nullopt;
  return time;
}

class SubViewer1Reader final : public HeldCueReader {
 public:
  SubViewer1Reader(TextFileReader& input, const ReaderSettings& settings)
      : HeldCueReader(input, settings) {}

 private:
  bool ReadRecord(HeldCue& cue) override {
    std::optional<std::int64_t> start;
    while (!start && !Input().AtEnd()) start = ParseTimeLine(Input().ReadLineView());
    if (!start) return false;
    cue.Begin(*start);
    if (Input().AtEnd()) return true;
    cue.AppendLines(Input().ReadLineView(), "|");
    if (Input().AtEnd()) return true;
    const std::optional<std::int64_t> end = ParseTimeLine(Input().ReadLineView());
    if (end) cue.SetEnd(*end);
    return true;
  }

};

}  // namespace

int SubViewer1ProbeScore(std::string_view start) {
  ProbeLines lines(start);
  const std::optional<std::string_view> first = lines.Next();
  if (!first) return 0;
  const std::string_view line = TrimmedBlanks(*first);
  if (StartsWithIgnoringCase(line, "[TITLE]")) return 100;
  return ParseTimeLine(line) ? 60 : 0;
}

std::unique_ptr<CueReader> OpenSubViewer1Reader(TextFileReader& input,
                                                const ReaderSettings& settings) {
  return std::make_unique<SubViewer1Reader>(input, settings);
}
