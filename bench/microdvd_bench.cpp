#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "common/short_string.h"
#include "formats/microdvd/microdvd_lines.h"
#include "sample_cues.h"

namespace {

const std::vector<std::string>& SampleLines() {
  static const std::vector<std::string> lines = MakeSampleCueLines(4096);
  return lines;
}

void ParseCueOfSampleLines(benchmark::State& state) {
  const std::vector<std::string>& lines = SampleLines();
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ParseCue(lines[next]));
    next = (next + 1) % lines.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ParseCueOfSampleLines);

}  // namespace
