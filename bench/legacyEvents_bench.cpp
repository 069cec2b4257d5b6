// Legacy event files (.dud). Loading a 64 MiB synthetic file (every entry checked) and writing
// it back locked (the bytes of the file, then the file itself through the safe replacement),
// each beside memcpy of the same bytes in interleaved rounds (goal: at least a quarter of
// memcpy's rate). A headless replay of 5000 legacy strokes of 200 points through the
// interpreter beside the same document calls made directly (goal: the interpreter adds at most
// 10 %).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "../tests/support/legacyDud.h"
#include "brush/stroke.h"
#include "document/paper.h"
#include "drawwindow/legacyInterpreter.h"
#include "events/eventPacket.h"
#include "events/paperRecorder.h"
#include "roundTiming.h"

namespace {

using namespace vg;
using vg::test::DudPen;
using vg::test::DudPoint;
using vg::test::DudWriter;

// Generates legacy stroke files in memory and times the loader, the locked writer and the
// interpreter over them. The points all come from wander, so a file replayed by the interpreter
// and the direct document calls draw the same strokes from the same indices. The load and save
// benchmarks share one big file built on first use; the replay builds a smaller one of its own.
// Each round times both sides one after the other and keeps their ratio, and reportSpread receives
// the ratios once the rounds are over.
constexpr int kPoints = 200;

// A stroke of kPoints points wandering over a side x side paper.
std::vector<DudPoint> wander(int i, int side) {
  std::vector<DudPoint> pts;
  for (int k = 0; k < kPoints; ++k) {
    // Keeps both coordinates from 4 to side - 5: with side 512 the remainder is 0 to 503 and x is
    // 4 to 507.
    const int x = (i * 37 + k * 3) % (side - 8) + 4;
    const int y = (i * 53 + k * 2 + (k % 7)) % (side - 8) + 4;
    // Pressure climbs by 5 a point from 300 to 995 at k = 139, then starts again at 300 at k =
    // 140, so it stays below the 1024 that replayDirect divides by.
    pts.push_back({SmallInt(x), SmallInt(y), SmallInt(300 + (k * 5) % 700)});
  }
  return pts;
}

// Mode, colour, width and points here must match the settings in replayDirect, or the two replays
// no longer do the same work.
DudWriter strokesFile(int strokes, int side) {
  DudWriter w;
  w.create(Word(side), Word(side));
  DudPen pen;
  // The file's pen width carries a factor of 256; replayDirect passes the same width as plain 2.
  pen.width = 2 * 256;
  for (int i = 0; i < strokes; ++i) {
    // The red value wraps at 256: stroke 37 gives 259, stored as 3.
    pen.r = Byte(i * 7);
    w.stroke(Word(i % 2 == 0 ? 0 : 3), pen, wander(i, side));
  }
  w.end();
  return w;
}

const DudWriter& bigFile() {
  // The static local is filled once, on the first call, and the same bytes then serve the load and
  // the save benchmark.
  static const DudWriter w = [] {
    DudWriter d;
    d.create(1024, 1024);
    DudPen pen;
    int i = 0;
    // The size is tested before each entry, so the file ends at or just past 64 MiB, with the last
    // entry whole.
    while (d.bytes.size() < (64u << 20)) {
      // Entries 8, 17, 26 and so on are rectangle fills, so the loader meets more than one kind of
      // entry.
      if (i % 9 == 8)
        d.rectFill(0, i % 100, i % 80, 20, 20, 1, 2, 3);
      else
        d.stroke(Word(i % 5), pen, wander(i, 1024));
      ++i;
    }
    d.end();
    return d;
  }();
  return w;
}

void BM_LegacyLoadBesideMemcpy(benchmark::State& state) {
  const DudWriter& w = bigFile();
  std::vector<Byte> copy(w.bytes.size());
  std::vector<double> ratios;
  // One container, as memcpy has one destination: both write into memory already mapped.
  TEventPacket ev;
  for (auto _ : state) {
    // The checker and the flag start fresh in each round, while the packet container is reused.
    TEventChecker c;
    bool prot = false;
    double t0 = vgbench::threadSeconds();
    std::memcpy(copy.data(), w.bytes.data(), copy.size());
    // Makes the compiler treat the copied bytes as read, so that it can't drop the memcpy being
    // timed.
    benchmark::ClobberMemory();
    const double tCopy = vgbench::threadSeconds() - t0;
    t0 = vgbench::threadSeconds();
    if (!ev.LoadFromMemory(w.bytes.data(), w.bytes.size(), c, prot)) state.SkipWithError("load");
    const double tLoad = vgbench::threadSeconds() - t0;
    // A rate relative to memcpy: a copy of 10 ms beside a load of 40 ms gives 0.25, exactly the
    // goal.
    ratios.push_back(tCopy / tLoad);
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(w.bytes.size()));
  vgbench::reportSpread(state, "load/memcpy rate", ratios);
}
BENCHMARK(BM_LegacyLoadBesideMemcpy)->Unit(benchmark::kMillisecond)->Iterations(9);

void BM_LegacyLockedSaveBesideMemcpy(benchmark::State& state) {
  const DudWriter& w = bigFile();
  TEventPacket ev;
  TEventChecker c;
  bool prot = false;
  // Loaded once before the rounds, so that only the writing is timed.
  if (!ev.LoadFromMemory(w.bytes.data(), w.bytes.size(), c, prot)) state.SkipWithError("load");
  std::vector<Byte> copy(w.bytes.size()), out;
  const std::string path = "/tmp/vg-legacy-bench.dud";
  std::vector<double> bytesRatio, fileRatio;
  for (auto _ : state) {
    double t0 = vgbench::threadSeconds();
    std::memcpy(copy.data(), w.bytes.data(), copy.size());
    benchmark::ClobberMemory();
    const double tCopy = vgbench::threadSeconds() - t0;
    t0 = vgbench::threadSeconds();
    if (!ev.buildFileBytes(true, 1, out)) state.SkipWithError("bytes");
    const double tBytes = vgbench::threadSeconds() - t0;
    t0 = vgbench::threadSeconds();
    if (!ev.SaveToFile(path, true)) state.SkipWithError("save");
    const double tFile = vgbench::threadSeconds() - t0;
    bytesRatio.push_back(tCopy / tBytes);
    fileRatio.push_back(tCopy / tFile);
  }
  // Removed after the last round, so from the second round on each save replaces an existing file.
  std::remove(path.c_str());
  vgbench::reportSpread(state, "locked bytes/memcpy rate", bytesRatio);
  vgbench::reportSpread(state, "locked file/memcpy rate", fileRatio);
}
BENCHMARK(BM_LegacyLockedSaveBesideMemcpy)->Unit(benchmark::kMillisecond)->Iterations(5);

struct BenchPaper {
  BenchPaper() {
    paper = std::make_unique<TPaper>(nullptr, 64, 64, nullptr, 0, nullptr);
    paper->setActiveStroke(&tool);
    paper->startPaintMode();
    paper->switchPaintLevel(PAINT_LEVEL_kX1);
  }
  // Declared before paper and so destroyed after it: the paper is given the address of tool and
  // must not outlive it.
  TStroke tool, stroke;
  std::unique_ptr<TPaper> paper;
};

// The interpreter over the file, one call per entry or point.
double replayInterpreted(const DudWriter& w) {
  BenchPaper d;
  TEventPacket ev;
  TEventChecker c;
  bool prot = false;
  // Loading happens before the clock starts; only the interpreter's calls are measured.
  ev.LoadFromMemory(w.bytes.data(), w.bytes.size(), c, prot);
  TLegacyInterpreter interp(*d.paper);
  bool refresh = false;
  Word inst = 0;
  const double t0 = vgbench::threadSeconds();
  // The condition does all the work: each call handles the next step, and the loop ends when
  // EventAnalyze returns false.
  while (interp.EventAnalyze(ev, d.stroke, refresh, inst)) {
  }
  return vgbench::threadSeconds() - t0;
}

// The same document calls, made directly from the points.
double replayDirect(int strokes, int side) {
  BenchPaper d;
  TPaper& doc = *d.paper;
  // The layer that the strokes are drawn on has to exist before the first EventStrokeBegin; it is
  // made ahead of the clock.
  doc.LayerCreate("bench", doc.FlowImage(), side, side, 0, false, true);
  DudPen pen;
  const double t0 = vgbench::threadSeconds();
  for (int i = 0; i < strokes; ++i) {
    const std::vector<DudPoint> pts = wander(i, side);
    TStroke& s = d.stroke;
    s.SetDrawMode(TDrawMode(i % 2 == 0 ? 0 : 3));
    s.SetDrawLayer(0);
    // Red goes into bits 16 to 23 with the same byte wrap as in strokesFile: stroke 37 gives
    // 0x030000.
    s.SetDrawColor(Cardinal(Byte(i * 7)) << 16);
    s.SetPenIfSize(false);
    s.SetPenIfTrans(false);
    s.SetPenIfEdge(false);
    s.SetPenMin(0);
    s.SetPenWidth(2);
    s.SetPenGamma(1);
    s.SetPenEffect(0);
    s.SetPenEnv(0);
    s.SetPenSpeed(0);
    TFlowImage* flow = doc.FlowImage();
    // Point 0 opens the stroke, so the loop below starts at 1 and adds the other 199. A pressure
    // of 300 becomes about 0.293.
    doc.EventStrokeBegin(flow, &s, pts[0].x, pts[0].y, Single(pts[0].p) / 1024.0f, true);
    for (int k = 1; k < kPoints; ++k) {
      sBox box{};
      doc.EventStrokeAdd(flow, &s, pts[std::size_t(k)].x, pts[std::size_t(k)].y,
                         Single(pts[std::size_t(k)].p) / 1024.0f, 0, true, &box);
      // The stroke is closed after its last point is added but before that point's box is merged.
      if (k == kPoints - 1) doc.EventStrokeEnd(flow, &s, box, true);
      // Shifts the box by the view position before it is clipped to the side x side layer.
      box.x -= flow->ViewPos().x;
      box.y -= flow->ViewPos().y;
      const Integer x0 = std::max<Integer>(box.x, 0), y0 = std::max<Integer>(box.y, 0);
      // The far edges use the unclipped origin, so clipping on the left also narrows the box: x =
      // -3 with w = 10 gives x0 = 0, x1 = 7 and a width of 7.
      const Integer x1 = std::min<Integer>(box.x + box.w, side);
      const Integer y1 = std::min<Integer>(box.y + box.h, side);
      // A box wholly outside the layer leaves no area and is not merged.
      if (x1 > x0 && y1 > y0) {
        sBox b{x0, y0, x1 - x0, y1 - y0};
        doc.UpdateMergedImages(&b);
      }
    }
  }
  return vgbench::threadSeconds() - t0;
}

void BM_LegacyReplayBesideDirectCalls(benchmark::State& state) {
  // The static initializer installs the factories once per process, however often the benchmark
  // function is entered.
  static const bool installed = [] {
    installEventFactories();
    return true;
  }();
  (void)installed;
  const int strokes = int(state.range(0));
  constexpr int kSide = 512;
  const DudWriter w = strokesFile(strokes, kSide);
  std::vector<double> ratios;
  for (auto _ : state) {
    const double direct = replayDirect(strokes, kSide);
    const double interpreted = replayInterpreted(w);
    // Here lower is better, unlike the memcpy ratios: 1.1 is the 10 % limit.
    ratios.push_back(interpreted / direct);
  }
  state.counters["strokes"] = strokes;
  vgbench::reportSpread(state, "interpreter/direct time", ratios);
}
BENCHMARK(BM_LegacyReplayBesideDirectCalls)->Arg(5000)->Unit(benchmark::kSecond)->Iterations(3);

}  // namespace
