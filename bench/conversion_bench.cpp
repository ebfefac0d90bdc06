#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "formats/convert.h"
#include "formats/formats.h"
#include "sample_cues.h"
#include "support/temp_folder.h"

namespace {

constexpr std::size_t kSampleCues = 100000;

// One input file for every writer, made on first use and removed at exit.
class SampleInput {
 public:
  SampleInput() : input_(folder_.File("sample.sub")), output_base_(folder_.File("output")) {
    WriteSampleCueFile(input_, kSampleCues);
  }
  const std::string& Input() const { return input_; }
  const std::string& OutputBase() const { return output_base_; }

 private:
  TempFolder folder_;
  std::string input_;
  std::string output_base_;
};

const SampleInput& Sample() {
  static const SampleInput sample;
  return sample;
}

// A whole conversion in process: reading, parsing, rendering and writing, without the dialogue.
void ConvertSampleFile(benchmark::State& state, const Format* format) {
  const InputFile input(Sample().Input());
  const ShortString output_base(Sample().OutputBase());
  for (auto _ : state) ConvertTo(*format, input, output_base, {25.0});
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kSampleCues));
}

const bool kConversionsRegistered = [] {
  for (const Format* listed : MenuFormats()) {
    const Format& format = *listed;
    // The template comes from a dialogue or a file; run_benchmarks.py measures it through the binary.
    if (format.needs_template) continue;
    const std::string name = "Convert/" + std::string(format.label);
    benchmark::RegisterBenchmark(name.c_str(), ConvertSampleFile, &format)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
