// A pasted 4096 x 4096 layer and a 4096 x 4096 image packet, recorded and replayed. Recording
// the paste writes the layer's used pixels as 0/97 behind the paste event 4/119; the image
// packet 12/4 carries the pixels of a picture pasted into a layer. Replay reads them back into a
// fresh document. Beside them memcpy of the same pixel bytes (goal: each way within 3 times).
// Every round times a fresh document, and in the same round two copies of the pixel bytes:
// into a buffer written before (warm_over_memcpy: ours over that copy) and into memory fresh
// from the system in huge pages, as block memory and recording segments come the first time
// (fresh_over_memcpy_fresh). A closing document offers its block memory and segments back to
// the system (hugePages.h), and the next round's document takes them again while the system
// has not claimed them: the first round writes fresh memory (on these machines the first write
// to a fresh huge page costs more than copying into it), the later rounds reused memory. The
// first round's ratios and faults are reported apart from the median of the later rounds'.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "codec/stream.h"
#include "core/TrueCnvs.h"
#include "core/hugePages.h"
#include "core/vtc.h"
#include "document/paper.h"
#include "events/eventPlayer.h"
#include "events/paperRecorder.h"
#include "layers/layerData.h"
#include "roundTiming.h"

namespace {

using namespace vg;

constexpr Integer kSide = 4096;
constexpr std::int64_t kPixelBytes = std::int64_t(kSide) * kSide * 4;
constexpr int kRounds = 6;

void copyRows(const TMTC& tc, Byte* dst);
const TMTC& picture();

// Per-round thread times of ours and of the two copies, and our page faults.
struct RoundLog {
  std::vector<double> ratio, freshRatio, faults;
  std::vector<Byte> dst = std::vector<Byte>(std::size_t(kPixelBytes), 1);
  double t0 = 0, f0 = 0;
  void begin() {
    vgbench::mark("begin");
    f0 = vgbench::threadMinorFaults();
    t0 = vgbench::threadSeconds();
  }
  void end() {
    const double ours = vgbench::threadSeconds() - t0;
    vgbench::mark("end");
    faults.push_back(vgbench::threadMinorFaults() - f0);
    const double c0 = vgbench::threadSeconds();
    copyRows(picture(), dst.data());
    benchmark::DoNotOptimize(dst.data());
    ratio.push_back(ours / (vgbench::threadSeconds() - c0));
    void* fresh = hugePageMap(std::size_t(kPixelBytes));
    if (fresh == nullptr) return;
    const double h0 = vgbench::threadSeconds();
    copyRows(picture(), static_cast<Byte*>(fresh));
    benchmark::DoNotOptimize(fresh);
    freshRatio.push_back(ours / (vgbench::threadSeconds() - h0));
    hugePageUnmap(fresh, std::size_t(kPixelBytes));
  }
  void report(benchmark::State& st) const {
    if (ratio.empty()) return;
    st.counters["first_over_memcpy"] = ratio.front();
    st.counters["first_faults"] = faults.front();
    if (!freshRatio.empty()) st.counters["first_over_memcpy_fresh"] = freshRatio.front();
    if (ratio.size() < 2) return;
    vgbench::reportSpread(st, "warm_over_memcpy", {ratio.begin() + 1, ratio.end()});
    if (freshRatio.size() == ratio.size())
      vgbench::reportSpread(st, "fresh_over_memcpy_fresh",
                            {freshRatio.begin() + 1, freshRatio.end()});
    vgbench::reportSpread(st, "warm_faults", {faults.begin() + 1, faults.end()});
  }
};

void installFactories() {
  static const bool installed = [] {
    installEventFactories();
    return true;
  }();
  (void)installed;
}

Cardinal pixelAt(std::uint32_t& s) {
  s ^= s << 13;
  s ^= s >> 17;
  s ^= s << 5;
  return s | 0xFF000000u;
}

// A recording document of kSide x kSide whose layer 1 is painted over every block.
struct LiveDoc {
  LiveDoc() {
    paper.startPaintMode();
    paper.setActiveStroke(&stroke);
    paper.eventEditCreate("doc", paper.FlowImage(), kSide, kSide, 72, false, false);
    paper.eventLayerAdd(paper.FlowImage(), 1, kSide, kSide, LM_STD, 255, true, true);
  }
  void paintLayer() {
    CBlockVMTC* img = paper.getLayer(1)->Image();
    std::uint32_t s = 0x2545F491u;
    for (Integer by = 0; by < img->repSize.y; ++by)
      for (Integer bx = 0; bx < img->repSize.x; ++bx) {
        psBlockPack p = img->seekBlockBP(bx, by, true);
        auto* px = static_cast<Cardinal*>(p->vAddr);
        for (Integer j = 0; j < p->size.x * p->size.y; ++j) px[j] = pixelAt(s);
      }
  }
  CEventRecorder& rec() { return *eventRecorderOf(paper); }
  // The whole stream recorded so far and its event count.
  std::vector<Byte> stream() {
    std::vector<Byte> out(rec().curLength);
    rec().readDataEx(0, out.data(), Cardinal(out.size()));
    return out;
  }
  // The factories are in place before the document makes its recorder.
  bool installed = (installFactories(), true);
  TPaper paper{nullptr, 64, 64, nullptr, 0, nullptr};
  TStroke stroke;
};

const TMTC& picture() {
  static const std::unique_ptr<TMTC> tc = [] {
    auto t = std::make_unique<TMTC>(kSide, kSide);
    std::uint32_t s = 0x9E3779B9u;
    for (Integer y = 0; y < kSide; ++y) {
      auto* row = static_cast<Cardinal*>(t->seek(0, y));
      for (Integer x = 0; x < kSide; ++x) row[x] = pixelAt(s);
    }
    return t;
  }();
  return *tc;
}

void BM_RecordPastedLayer(benchmark::State& st) {
  RoundLog log;
  for (auto _ : st) {
    st.PauseTiming();
    auto doc = std::make_unique<LiveDoc>();
    doc->paintLayer();
    const std::vector<CLayerData*> layers{doc->paper.getLayer(1)};
    st.ResumeTiming();
    log.begin();
    if (!doc->rec().pushEventPasteLayers(1, layers, 0)) st.SkipWithError("record");
    st.PauseTiming();
    log.end();
    doc.reset();
    st.ResumeTiming();
  }
  st.SetBytesProcessed(st.iterations() * kPixelBytes);
  log.report(st);
}
BENCHMARK(BM_RecordPastedLayer)->Unit(benchmark::kMillisecond)->Iterations(kRounds);

void BM_RecordImagePacket(benchmark::State& st) {
  const TMTC& tc = picture();
  RoundLog log;
  for (auto _ : st) {
    st.PauseTiming();
    auto doc = std::make_unique<LiveDoc>();
    st.ResumeTiming();
    log.begin();
    if (!doc->rec().pushEventImage(1, tc, nullptr, nullptr, 4)) st.SkipWithError("record");
    st.PauseTiming();
    log.end();
    doc.reset();
    st.ResumeTiming();
  }
  st.SetBytesProcessed(st.iterations() * kPixelBytes);
  log.report(st);
}
BENCHMARK(BM_RecordImagePacket)->Unit(benchmark::kMillisecond)->Iterations(kRounds);

// Replays the stream into a fresh document, timing only its last event.
void replayLast(benchmark::State& st, const std::vector<Byte>& bytes, Cardinal events) {
  RoundLog log;
  for (auto _ : st) {
    st.PauseTiming();
    auto paper = std::make_unique<TPaper>(nullptr, 64, 64, nullptr, 0, nullptr);
    TStroke tool;
    paper->setActiveStroke(&tool);
    paper->startPaintMode();
    paper->CreateEventPlayer();
    CEventPlayer* player = eventPlayerOf(*paper);
    TMemoryStream in(bytes);
    player->loadData(in, Cardinal(bytes.size()), events);
    const char* failed = player->startPlaying() != ersOK ? "start" : nullptr;
    // Starting plays the first event (the new paper).
    for (Cardinal k = 2; failed == nullptr && k < events; ++k)
      if (playEventStep(*paper) != epsContinue) failed = "replay";
    if (failed != nullptr) {
      st.SkipWithError(failed);
      break;
    }
    st.ResumeTiming();
    log.begin();
    if (playEventStep(*paper) == epsError) {
      st.SkipWithError("last event");
      break;
    }
    st.PauseTiming();
    log.end();
    paper.reset();
    st.ResumeTiming();
  }
  st.SetBytesProcessed(st.iterations() * kPixelBytes);
  log.report(st);
}

void BM_ReplayPastedLayer(benchmark::State& st) {
  LiveDoc doc;
  doc.paintLayer();
  doc.rec().pushEventPasteLayers(1, {doc.paper.getLayer(1)}, 0);
  replayLast(st, doc.stream(), doc.rec().eventCnt);
}
BENCHMARK(BM_ReplayPastedLayer)->Unit(benchmark::kMillisecond)->Iterations(kRounds);

void BM_ReplayImagePacket(benchmark::State& st) {
  LiveDoc doc;
  doc.rec().pushEventImage(1, picture(), nullptr, nullptr, 4);
  replayLast(st, doc.stream(), doc.rec().eventCnt);
}
BENCHMARK(BM_ReplayImagePacket)->Unit(benchmark::kMillisecond)->Iterations(kRounds);

void copyRows(const TMTC& tc, Byte* dst) {
  const std::size_t row = std::size_t(kSide) * 4;
  for (Integer y = 0; y < kSide; ++y) std::memcpy(dst + std::size_t(y) * row, tc.seek(0, y), row);
}

// The peer: the same pixel bytes copied into a buffer written before.
void BM_MemcpyPixels(benchmark::State& st) {
  const TMTC& tc = picture();
  std::vector<Byte> dst(std::size_t(kPixelBytes), 1);
  for (auto _ : st) {
    copyRows(tc, dst.data());
    benchmark::DoNotOptimize(dst.data());
  }
  st.SetBytesProcessed(st.iterations() * kPixelBytes);
}
BENCHMARK(BM_MemcpyPixels)->Unit(benchmark::kMillisecond);

// The peer into fresh memory in huge pages, as block memory and a recording's new segments come.
void BM_MemcpyPixelsFresh(benchmark::State& st) {
  const TMTC& tc = picture();
  for (auto _ : st) {
    void* dst = hugePageMap(std::size_t(kPixelBytes));
    if (dst == nullptr) {
      st.SkipWithError("no memory");
      break;
    }
    copyRows(tc, static_cast<Byte*>(dst));
    benchmark::DoNotOptimize(dst);
    hugePageUnmap(dst, std::size_t(kPixelBytes));
  }
  st.SetBytesProcessed(st.iterations() * kPixelBytes);
}
BENCHMARK(BM_MemcpyPixelsFresh)->Unit(benchmark::kMillisecond);

}  // namespace
