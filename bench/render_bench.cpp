// Render mode over the synthetic recording (5000 strokes of 200 points at 120 Hz): the
// recording is saved as an event file, opened in a headless drawing window and replayed as an
// unattended run does (no waits, a PNG result at the end), without and with the replay export
// (numbered PNG frames and a GIF, the profile's default 15 s at 8 frames a second), beside the
// bare player on the same stream. Reported as the multiple of the recording's real time (goal:
// at least 20 times real time).
#include <benchmark/benchmark.h>

#include <QApplication>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "drawwindow/drawWindow.h"
#include "drawwindow/eventPlayback.h"
#include "events/eventData.h"
#include "syntheticRecording.h"

namespace {

using namespace vg;
using namespace vg::bench;
namespace fs = std::filesystem;

constexpr int kStrokes = 5000;

void setUp() {
  static const bool done = [] {
    installEventFactories();
    if (QApplication::instance() == nullptr) {
      qputenv("QT_QPA_PLATFORM", "offscreen");
      static int argc = 1;
      static char arg0[] = "render_bench";
      static char* argv[] = {arg0, nullptr};
      new QApplication(argc, argv);
    }
    return true;
  }();
  (void)done;
}

std::string benchDir() {
  return (fs::temp_directory_path() / ("vg_render_bench_" + std::to_string(::getpid()))).string();
}

// The synthetic stream saved as an event file (the recorder takes the loaded stream over).
std::string recordingFile(int strokes) {
  const std::string dir = benchDir();
  fs::create_directories(dir);
  const std::string path = dir + "/synthetic.zv6";
  if (fs::exists(path)) return path;
  const std::vector<Byte> bytes = recording(strokes);
  ReplayPaper doc;
  loadRecording(doc, bytes, strokes);
  changeToEventAppendMode(doc.paper, true);
  saveEventFile(path, *eventRecorderOf(doc.paper), false, true, -1, -1);
  return path;
}

struct RenderHost : IReplayHost {
  SReplaySettings s;
  SEventExportSettings e;
  Integer code = -1;
  SReplaySettings replaySettings() const override { return s; }
  SEventExportSettings exportSettings() const override { return e; }
  void renderQuit(const std::string&, Integer c) override { code = c; }
};

void setCounters(benchmark::State& state, int strokes) {
  state.counters["x real time"] = benchmark::Counter(double(strokes) * kPointsPerStroke / kSampleHz,
                                                     benchmark::Counter::kIsIterationInvariantRate);
}

void BM_BarePlayer(benchmark::State& state) {
  setUp();
  const std::string path = recordingFile(kStrokes);
  for (auto _ : state) {
    state.PauseTiming();
    ReplayPaper doc;
    state.ResumeTiming();
    if (doc.paper.StartEventPlaying(path) != ersOK) state.SkipWithError("start failed");
    while (playEventStep(doc.paper) == epsContinue) {
    }
  }
  setCounters(state, kStrokes);
}
BENCHMARK(BM_BarePlayer)->Unit(benchmark::kSecond)->Iterations(1);

void BM_RenderMode(benchmark::State& state) {
  setUp();
  const std::string path = recordingFile(kStrokes);
  const bool exporting = state.range(0) != 0;
  const std::string out = benchDir() + (exporting ? "/export" : "/plain");
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(out);
    fs::create_directories(out);
    RenderHost host;
    host.s.renderMode = true;
    host.s.renderPng = true;
    host.s.renderOutputDir = out;
    if (exporting) {
      host.e.ExportSerialImages = host.e.ExportGIFAnimation = true;
      host.e.ExportPath = out;
      host.e.ExportGIFWidth = host.e.ExportGIFHeight = 640;
      host.e.AnimationLength = 15;
      host.e.AnimationFPS = 8;
    }
    TDrawWindow window{SDrawWindowLinks{}};
    TEventPlayback& p = TEventPlayback::attach(window, host);
    state.ResumeTiming();
    if (!p.openZVS(path)) state.SkipWithError("open failed");
    p.ReadEventExportSettings();
    while (window.m_eventPlaying && !p.ended) p.playEventZVS();
    if (host.code != 8) state.SkipWithError("the render did not end with 8");
  }
  setCounters(state, kStrokes);
}
BENCHMARK(BM_RenderMode)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
