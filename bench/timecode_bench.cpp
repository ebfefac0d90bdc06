#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "timecode/clock.h"
#include "timecode/milliseconds.h"
#include "timecode/seconds.h"

namespace {

// Frames spread over a film of two hours at up to 60 frames per second.
const std::vector<std::int32_t>& SampleFrames() {
  static const std::vector<std::int32_t> frames = [] {
    std::vector<std::int32_t> spread(4096);
    std::uint32_t state = 12345;
    for (std::int32_t& frame : spread) {
      state = state * 1664525 + 1013904223;
      frame = static_cast<std::int32_t>(state % 432000);
    }
    return spread;
  }();
  return frames;
}

// The rate comes in as thousandths of a frame per second, so 23976 is 23.976.
double RateOf(const benchmark::State& state) { return static_cast<double>(state.range(0)) / 1000; }

void TimeToClockStyle(benchmark::State& state, ClockStyle style) {
  const double rate = RateOf(state);
  const std::vector<std::int32_t>& frames = SampleFrames();
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(TimeToClock(CueTime::Frame(frames[next], rate), rate, style));
    next = (next + 1) % frames.size();
  }
  state.SetItemsProcessed(state.iterations());
}

void TimeToSecondsStyle(benchmark::State& state, SecondsStyle style) {
  const double rate = RateOf(state);
  const std::vector<std::int32_t>& frames = SampleFrames();
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(TimeToSeconds(CueTime::Frame(frames[next], rate), rate, style));
    next = (next + 1) % frames.size();
  }
  state.SetItemsProcessed(state.iterations());
}

void CountMillisecondsOfFrames(benchmark::State& state) {
  const double rate = RateOf(state);
  const std::vector<std::int32_t>& frames = SampleFrames();
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(CountMilliseconds(CueTime::Frame(frames[next], rate), rate));
    next = (next + 1) % frames.size();
  }
  state.SetItemsProcessed(state.iterations());
}

void AtCommonRates(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgName("rate_thousandths")->Arg(25000)->Arg(23976)->Arg(29970);
}

BENCHMARK_CAPTURE(TimeToClockStyle, sub, ClockStyle::kSub)->Apply(AtCommonRates);
BENCHMARK_CAPTURE(TimeToClockStyle, ssa, ClockStyle::kSsa)->Apply(AtCommonRates);
BENCHMARK_CAPTURE(TimeToClockStyle, psb, ClockStyle::kPsb)->Apply(AtCommonRates);
BENCHMARK_CAPTURE(TimeToClockStyle, srt, ClockStyle::kSrt)->Apply(AtCommonRates);
BENCHMARK_CAPTURE(TimeToClockStyle, vsf, ClockStyle::kVsf)->Apply(AtCommonRates);
BENCHMARK_CAPTURE(TimeToClockStyle, txt, ClockStyle::kTxt)->Apply(AtCommonRates);
BENCHMARK_CAPTURE(TimeToClockStyle, colons, ClockStyle::kColons)->Apply(AtCommonRates);
BENCHMARK_CAPTURE(TimeToSecondsStyle, sub, SecondsStyle::kSub)->Apply(AtCommonRates);
BENCHMARK_CAPTURE(TimeToSecondsStyle, mpl, SecondsStyle::kMpl)->Apply(AtCommonRates);
BENCHMARK(CountMillisecondsOfFrames)->Apply(AtCommonRates);

}  // namespace
