// Headless replay of a synthetic recording: strokes of 200 points sampled at 120 Hz, each
// behind its target and seed packets, replayed into a fresh document one step per stroke.
// Reported: strokes per second and the multiple of the recording's real time (goal: at least
// 20 times real time).
#include <benchmark/benchmark.h>

#include <vector>

#include "syntheticRecording.h"

namespace {

using namespace vg;
using namespace vg::bench;

void BM_ReplayStrokes(benchmark::State& state) {
  static const bool installed = [] {
    installEventFactories();
    return true;
  }();
  (void)installed;
  const int strokes = int(state.range(0));
  const std::vector<Byte> bytes = recording(strokes);
  for (auto _ : state) {
    state.PauseTiming();
    ReplayPaper doc;
    CEventPlayer* player = loadRecording(doc, bytes, strokes);
    state.ResumeTiming();
    if (player->startPlaying() != ersOK) state.SkipWithError("start failed");
    while (playEventStep(doc.paper) == epsContinue) {
    }
  }
  const double perIteration = double(strokes);
  state.counters["strokes/s"] =
      benchmark::Counter(perIteration, benchmark::Counter::kIsIterationInvariantRate);
  // Real time of the recording per second of replay.
  state.counters["x real time"] = benchmark::Counter(perIteration * kPointsPerStroke / kSampleHz,
                                                     benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ReplayStrokes)->Arg(5000)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
