#include "input/macsub_reader.h"

#include <cstdint>
#include <optional>
#include <utility>

#include "pipeline/held_cue.h"
#include "pipeline/record_text.h"

namespace {

using namespace record_text;

std::optional<std::pair<std::int32_t, std::string_view>> ParseFrameLine(std::string_view line) {
  if (!Take(line, "/")) return std::nullopt;
  const auto frame = TakeFrame(line);
  if (!frame || !IsBlankLine(line)) return std::nullopt;
  return frame;
}

class MacSubReader final : public HeldCueReader {
 public:
  MacSubReader(TextFileReader& input, const ReaderSettings& settings)
      : HeldCueReader(input, settings) {}

 private:
  bool ReadRecord(HeldCue& cue) override {
    std::optional<std::pair<std::int32_t, std::string_view>> start;
    while (!start && !Input().AtEnd()) start = ParseFrameLine(Input().ReadLineView());
    if (!start) return false;
    cue.BeginAtFrame(start->first, start->second);
    while (!Input().AtEnd()) {
      const std::string_view line = Input().ReadLineView();
      if (const auto end = ParseFrameLine(line)) {
        cue.SetEndFrame(end->first, end->second);
        return true;
      }
      cue.AddLine(line);
    }
    // The input ended before the end frame: the cue ends where it starts.
    cue.EndWhereItStarts();
    return true;
  }
};

}  // namespace

// A frame line first, and another after the text.
int MacSubProbeScore(std::string_view start) {
  if (!ParseFrameLine(FirstTextLine(start))) return 0;
  std::string_view rest = AfterFirstTextLine(start);
  while (!rest.empty()) {
    const std::size_t stop = rest.find('\n');
    std::string_view line = rest.substr(0, stop);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (ParseFrameLine(line)) return 90;
    rest.remove_prefix(stop == std::string_view::npos ? rest.size() : stop + 1);
  }
  return 50;
}

std::unique_ptr<CueReader> OpenMacSubReader(TextFileReader& input,
                                            const ReaderSettings& settings) {
  return std::make_unique<MacSubReader>(input, settings);
}
