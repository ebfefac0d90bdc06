#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/short_string.h"
#include "platform/text_file_reader.h"
#include "sample_cues.h"
#include "support/temp_folder.h"

namespace {

constexpr std::size_t kSampleCues = 200000;

void ReadLinesOfSampleFile(benchmark::State& state) {
  const TempFolder folder;
  const std::string path = folder.File("sample.sub");
  WriteSampleCueFile(path, kSampleCues);
  const auto file_size = static_cast<std::int64_t>(std::filesystem::file_size(path));
  ShortString line;
  for (auto _ : state) {
    TextFileReader reader(path);
    reader.ReadLine(line);
    while (!reader.AtEnd()) reader.ReadLine(line);
    benchmark::DoNotOptimize(line);
  }
  state.SetBytesProcessed(state.iterations() * file_size);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kSampleCues));
}
BENCHMARK(ReadLinesOfSampleFile)->Unit(benchmark::kMillisecond);

// The conversion loop's way: views into the buffer, copied only across refills.
void ReadLineViewsOfSampleFile(benchmark::State& state) {
  const TempFolder folder;
  const std::string path = folder.File("sample.sub");
  WriteSampleCueFile(path, kSampleCues);
  const auto file_size = static_cast<std::int64_t>(std::filesystem::file_size(path));
  for (auto _ : state) {
    TextFileReader reader(path);
    std::string_view line = reader.ReadLineView();
    while (!reader.AtEnd()) line = reader.ReadLineView();
    benchmark::DoNotOptimize(line);
  }
  state.SetBytesProcessed(state.iterations() * file_size);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kSampleCues));
}
BENCHMARK(ReadLineViewsOfSampleFile)->Unit(benchmark::kMillisecond);

}  // namespace
