// A recorded stroke through the document (begin, 2000 moves, end) on a 4000 x 3000 layer at
// diameters 20 and 200, pencil and water colour: packets per second with the worst packet as a
// counter, beside the brush engine alone on the same packets (the document's share of the moves
// is moves_cpu_ms less the engine's time); the same stroke through the drawing window's stroke
// document (under the composite lock) beside it straight; and the end of a stroke whose box is
// 1000 x 1000.
// On a shared machine the wall-clock worst packet mostly measures preemption: the _cpu counters
// take the thread's own processor time, and p999_move_cpu_ms, the 99.9th percentile of the
// moves' processor times, leaves out the few that the machine's load still stretches;
// BM_MachineControl shows how far the machine alone stretches a fixed piece of work.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <vector>

#include "document/paper.h"
#include "view/strokePackets.h"
#include "roundTiming.h"

namespace {

using vg::Cardinal;
using vg::Integer;
using vg::Single;

vg::TBrushParam brush(Single diameter, vg::Byte mode) {
  vg::TBrushParam bp;
  bp.Init();
  bp.mode = mode;
  bp.diameter = diameter;
  bp.hardness = 0.8f;
  bp.opacity = 100.0f;
  return bp;
}

std::vector<vg::TStrokePacket> line(Integer n, Single x0, Single y0, Single dx, Single dy) {
  std::vector<vg::TStrokePacket> v(static_cast<std::size_t>(n));
  for (Integer i = 0; i < n; ++i) {
    auto& p = v[static_cast<std::size_t>(i)];
    p.info = i == 0 ? vg::siBeginStroke : i == n - 1 ? vg::siEndStroke : vg::siStroking;
    p.x = x0 + dx * static_cast<Single>(i);
    p.y = y0 + dy * static_cast<Single>(i) + static_cast<Single>((i * 13) % 7);
    p.pressure = 0.4f + static_cast<Single>(i % 6) * 0.1f;
  }
  return v;
}

using vgbench::threadSeconds;

struct Doc {
  std::unique_ptr<vg::TPaper> paper;
  vg::TStroke stroke;
  Doc(Integer w, Integer h) {
    paper = std::make_unique<vg::TPaper>(nullptr, 64, 64, nullptr, 0);
    paper->startPaintMode();
    paper->eventEditCreate("bench", paper->FlowImage(), w, h, 72, false, false);
    paper->setActiveStroke(&stroke);
    stroke.m_drawLayer = 0;
    stroke.m_drawColor = 0xFF3060A0u;
  }
};

// The brush engine alone on planes of the document's size.
struct Engine {
  vg::TChannel ch{4000, 3000};
  vg::TMTC img{4000, 3000};
  vg::TStrokeManager m;
  Engine(Single diameter, vg::Byte mode) {
    m.SetBrushParam(brush(diameter, mode));
    m.SetStrokeTarget(&ch, &img, nullptr, vg::TPoint{}, false);
  }
  void stroke(std::vector<vg::TStrokePacket> v) {
    m.InitStroke(false);
    for (auto& p : v) m.AddStrokePacket(p);
  }
};

void BM_DocumentStroke(benchmark::State& state) {
  const Single diameter = static_cast<Single>(state.range(0));
  const auto mode = static_cast<vg::Byte>(state.range(1));
  Doc d(4000, 3000);
  d.paper->SetBrushParam(brush(diameter, mode));
  const auto packets = line(2000, 100, 200, 1.7f, 1.1f);
  double worst = 0, begin = 0, worstCpu = 0, movesCpu = 0, endCpu = 0;
  std::vector<double> moveCpu;
  for (auto _ : state) {
    auto v = packets;
    vg::sBox box;
    for (std::size_t i = 0; i < v.size(); ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      const double c0 = threadSeconds();
      if (i == 0)
        d.paper->eventStrokeBegin6(&d.stroke, v[i], false);
      else
        d.paper->eventStrokeAdd6(&d.stroke, v[i], false);
      const double c = threadSeconds() - c0;
      const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      movesCpu += c;
      if (i == 0) {
        begin = std::max(begin, t);
      } else {
        worst = std::max(worst, t);
        worstCpu = std::max(worstCpu, c);
        moveCpu.push_back(c);
      }
    }
    const double c0 = threadSeconds();
    d.paper->eventStrokeEnd6(&d.stroke, box, false);
    endCpu += threadSeconds() - c0;
  }
  state.SetItemsProcessed(state.iterations() * 2000);
  state.counters["worst_move_ms"] = worst * 1e3;
  state.counters["worst_move_cpu_ms"] = worstCpu * 1e3;
  state.counters["moves_cpu_ms"] = movesCpu * 1e3 / double(state.iterations());
  state.counters["end_cpu_ms"] = endCpu * 1e3 / double(state.iterations());
  state.counters["begin_ms"] = begin * 1e3;
  if (!moveCpu.empty()) {
    const auto at = moveCpu.begin() + static_cast<std::ptrdiff_t>(double(moveCpu.size()) * 0.999);
    std::nth_element(moveCpu.begin(), at, moveCpu.end());
    state.counters["p999_move_cpu_ms"] = *at * 1e3;
  }
}
BENCHMARK(BM_DocumentStroke)
    ->Args({20, 0})
    ->Args({200, 0})
    ->Args({20, 1})
    ->Args({200, 1})
    ->Unit(benchmark::kMillisecond);

// The brush engine alone on the same packets into planes of the same size.
void BM_EngineStroke(benchmark::State& state) {
  Engine e(static_cast<Single>(state.range(0)), static_cast<vg::Byte>(state.range(1)));
  const auto packets = line(2000, 100, 200, 1.7f, 1.1f);
  for (auto _ : state) e.stroke(packets);
  state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_EngineStroke)
    ->Args({20, 0})
    ->Args({200, 0})
    ->Args({20, 1})
    ->Args({200, 1})
    ->Unit(benchmark::kMillisecond);

// The document's share of the moves against the engine's, interleaved in one process: each
// iteration draws the packets with the engine alone (as BM_EngineStroke) and then through the
// document, each timed once around its moves by the thread's processor clock (no per-move
// clock reads, which cost about as much as a small move). share_ratio is the median over the
// iterations of (document moves - engine) / engine; the goal is below 1. The third argument 1
// composes the flow over each packet's whole box (the reference path) for comparison.
void BM_DocumentShare(benchmark::State& state) {
  const Single diameter = static_cast<Single>(state.range(0));
  const auto mode = static_cast<vg::Byte>(state.range(1));
  Doc d(4000, 3000);
  d.paper->SetBrushParam(brush(diameter, mode));
  d.paper->setPlainFlowUpdate(state.range(2) != 0);
  Engine eng(diameter, mode);
  const auto packets = line(2000, 100, 200, 1.7f, 1.1f);
  // The thread's processor time of the engine's stroke, and of the document's moves.
  auto engineStroke = [&] {
    const double c0 = threadSeconds();
    eng.stroke(packets);
    return threadSeconds() - c0;
  };
  auto documentMoves = [&] {
    auto v = packets;
    d.paper->eventStrokeBegin6(&d.stroke, v[0], false);
    const double c0 = threadSeconds();
    for (std::size_t i = 1; i < v.size(); ++i) d.paper->eventStrokeAdd6(&d.stroke, v[i], false);
    const double t = threadSeconds() - c0;
    vg::sBox box;
    d.paper->eventStrokeEnd6(&d.stroke, box, false);
    return t;
  };
  // One stroke each first, so that no timed stroke pays the first touch of the planes' pages.
  engineStroke();
  documentMoves();
  std::vector<double> engine, doc, ratio;
  for (auto _ : state) {
    const double e = engineStroke();
    const double t = documentMoves();
    engine.push_back(e);
    doc.push_back(t);
    ratio.push_back((t - e) / e);
  }
  auto median = [](std::vector<double>& x) {
    const auto at = x.begin() + static_cast<std::ptrdiff_t>(x.size() / 2);
    std::nth_element(x.begin(), at, x.end());
    return *at;
  };
  state.counters["engine_cpu_ms"] = median(engine) * 1e3;
  state.counters["doc_moves_cpu_ms"] = median(doc) * 1e3;
  state.counters["share_ratio"] = median(ratio);
}
BENCHMARK(BM_DocumentShare)
    ->Args({20, 0, 0})
    ->Args({200, 0, 0})
    ->Args({20, 1, 0})
    ->Args({200, 1, 0})
    ->Args({200, 0, 1})
    ->Args({200, 1, 1})
    ->Unit(benchmark::kMillisecond);

// A recorded stroke (undo record at its end) as the drawing window paints it, through the
// window's stroke document, which holds the document's composite lock over each begin, point
// and end, beside the same stroke straight into the document's recording methods; the two
// alternate, and lock_ratio, the median of window / straight processor time, is what the lock
// costs a stroke while no merge pass runs.
void BM_WindowRoadStroke(benchmark::State& state) {
  Doc d(4000, 3000);
  d.paper->SetBrushParam(brush(static_cast<Single>(state.range(0)), 0));
  const auto window = vg::makePaperStrokeDocument(*d.paper);
  const auto packets = line(2000, 100, 200, 1.7f, 1.1f);
  auto stroke = [&](bool road) {
    auto v = packets;
    vg::sBox box;
    const double c0 = threadSeconds();
    for (std::size_t i = 0; i < v.size(); ++i) {
      if (road && i == 0)
        window->strokeBegin6(&d.stroke, v[i]);
      else if (road)
        window->strokeAdd6(&d.stroke, v[i]);
      else if (i == 0)
        d.paper->eventStrokeBegin6(&d.stroke, v[i], true);
      else
        d.paper->eventStrokeAdd6(&d.stroke, v[i], true);
    }
    if (road)
      window->strokeEnd6(&d.stroke, box);
    else
      d.paper->eventStrokeEnd6(&d.stroke, box, true);
    const double c = threadSeconds() - c0;
    d.paper->disposeUndoAll();
    return c;
  };
  std::vector<double> straight, road, ratio;
  for (auto _ : state) {
    const double a = stroke(false);
    const double b = stroke(true);
    straight.push_back(a);
    road.push_back(b);
    ratio.push_back(b / a);
  }
  auto median = [](std::vector<double>& x) {
    const auto at = x.begin() + static_cast<std::ptrdiff_t>(x.size() / 2);
    std::nth_element(x.begin(), at, x.end());
    return *at;
  };
  state.counters["straight_cpu_ms"] = median(straight) * 1e3;
  state.counters["window_cpu_ms"] = median(road) * 1e3;
  state.counters["lock_ratio"] = median(ratio);
}
BENCHMARK(BM_WindowRoadStroke)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

// The machine itself: 2000 chunks of fixed register arithmetic (about as long as a move),
// each timed like a move. On a shared virtual machine the thread's processor clock also runs
// while the host has taken the processor away (the guest shows no steal time), so single
// chunks can read milliseconds; a document's worst move is to be read against
// worst_chunk_cpu_ms of the same run.
void BM_MachineControl(benchmark::State& state) {
  double worst = 0;
  std::vector<double> chunks;
  for (auto _ : state) {
    for (Cardinal k = 0; k < 2000; ++k) {
      const double c0 = threadSeconds();
      Cardinal a = k;
      for (int i = 0; i < 20000; ++i) a = a * 1664525u + 1013904223u;
      benchmark::DoNotOptimize(a);
      const double c = threadSeconds() - c0;
      worst = std::max(worst, c);
      chunks.push_back(c);
    }
  }
  state.counters["worst_chunk_cpu_ms"] = worst * 1e3;
  if (!chunks.empty()) {
    auto at = chunks.begin() + static_cast<std::ptrdiff_t>(double(chunks.size()) * 0.999);
    std::nth_element(chunks.begin(), at, chunks.end());
    state.counters["p999_chunk_cpu_ms"] = *at * 1e3;
    at = chunks.begin() + static_cast<std::ptrdiff_t>(chunks.size() / 2);
    std::nth_element(chunks.begin(), at, chunks.end());
    state.counters["median_chunk_cpu_ms"] = *at * 1e3;
  }
}
BENCHMARK(BM_MachineControl)->Unit(benchmark::kMillisecond);

// The end of a stroke whose box is 1000 x 1000 (with its undo record).
void BM_StrokeEnd1000(benchmark::State& state) {
  Doc d(2000, 2000);
  d.paper->SetBrushParam(brush(40, 0));
  const auto packets = line(60, 100, 100, 16.5f, 16.5f);
  for (auto _ : state) {
    state.PauseTiming();
    d.paper->disposeUndoAll();
    auto v = packets;
    d.paper->eventStrokeBegin6(&d.stroke, v[0], false);
    for (std::size_t i = 1; i < v.size(); ++i) d.paper->eventStrokeAdd6(&d.stroke, v[i], false);
    state.ResumeTiming();
    vg::sBox box;
    d.paper->eventStrokeEnd6(&d.stroke, box, true);
  }
}
BENCHMARK(BM_StrokeEnd1000)->Unit(benchmark::kMillisecond);

}  // namespace
