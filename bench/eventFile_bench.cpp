// Event recording and the event-data container: recording one pen point (goal: well under 1 %
// of the 1 ms between two samples of a 1000 Hz pen), and saving and loading a 100 MB stream
// beside zlib's level-1 compress2 and uncompress over the same 64 KiB segments (goal: at least
// 0.8 of zlib's rate; the loader's peer is BM_ZlibUncompressKept, which keeps what it inflates).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "brush/strokeManager.h"
#include "core/hugePages.h"
#include "events/eventData.h"

namespace {

using namespace vg;

class BenchPaper : public IEventPaper {
 public:
  BenchPaper() {
    TBrushParam p;
    p.Init();
    mngr.SetBrushParam(p);
  }
  Cardinal getLayerBindVersion() const override { return 0x50000; }
  Cardinal getShapeRendererVersion() const override { return 2; }
  Cardinal getCanvasColor() const override { return 0xFFFFFF; }
  void getGradationFX(TPoint& a, TPoint& b) const override { a = b = {}; }
  SGradAttr getGradType() const override { return {}; }
  Integer getActiveLayerIndex() const override { return 0; }
  Integer getActiveMaskIndex() const override { return 0; }
  Byte getEditMode() const override { return 0; }
  bool isMaskEnabled() const override { return false; }
  ePaintLevel getPaintLevel() const override { return PAINT_LEVEL_kX6; }
  sSize getPaperSize() const override { return {2000, 2000}; }
  const TStrokeManager* getStrokeMngr6() const override { return &mngr; }
  const SPenRenderState* getPenRender(ePaintLevel) const override { return nullptr; }
  SStrokeParam getStrokeParam(ePaintLevel) override { return {}; }
  void disposeRedo() override {}
  Integer getLayerCount() const override { return 1; }
  const TFontList* getTextList(Integer) const override { return nullptr; }
  TStrokeManager mngr;
};

struct Recording {
  BenchPaper paper;
  SEvStrokeFields stroke;
  CEventRecorder rec{&paper};
  Recording() { rec.startRecording(&stroke, nullptr, 234, 234); }
};

// A pen wandering over the paper: what a long painting session records.
void recordStrokes(Recording& r, Cardinal bytes) {
  Cardinal seed = 1;
  auto rnd = [&] { return Single((seed = seed * 1103515245u + 12345u) >> 16 & 0x7FFF) / 32768.0f; };
  Single x = 1000, y = 1000;
  while (r.rec.curLength < bytes) {
    r.paper.mngr.SetJitterSeed(Integer(seed));
    r.rec.pushEventStrokeBegin(x, y, 0.5f);
    for (int i = 0; i < 200; ++i) {
      x += rnd() * 4 - 2;
      y += rnd() * 4 - 2;
      r.rec.pushEventStrokeAdd(x, y, rnd());
    }
    r.rec.pushEventStrokeEnd();
  }
}

constexpr Cardinal kStreamBytes = 100u << 20;

Recording& bigRecording() {
  static Recording* r = [] {
    auto* p = new Recording;
    recordStrokes(*p, kStreamBytes);
    return p;
  }();
  return *r;
}

void BM_RecordPoint(benchmark::State& state) {
  auto r = std::make_unique<Recording>();
  r->rec.pushEventStrokeBegin(0, 0, 1);
  Cardinal n = 0;
  for (auto _ : state) {
    r->rec.pushEventStrokeAdd(Single(n & 1023), Single(n >> 10 & 1023), 0.5f);
    if (++n == 1000000) {
      state.PauseTiming();
      r = std::make_unique<Recording>();
      r->rec.pushEventStrokeBegin(0, 0, 1);
      n = 0;
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RecordPoint);

void BM_SaveEventData(benchmark::State& state) {
  Recording& r = bigRecording();
  for (auto _ : state) {
    TMemoryStream out;
    if (writeEventData(out, r.rec, -1, -1, nullptr) != kEvdOk) state.SkipWithError("save failed");
    benchmark::DoNotOptimize(out.bytes().data());
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * r.rec.topEventPos);
}
BENCHMARK(BM_SaveEventData)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ZlibCompress2(benchmark::State& state) {
  Recording& r = bigRecording();
  std::vector<Byte> out(compressBound(r.rec.unitLen));
  for (auto _ : state) {
    for (Cardinal i = 0; i < r.rec.getDataSegCount(); ++i) {
      const Cardinal n = std::min(r.rec.unitLen, r.rec.topEventPos - i * r.rec.unitLen);
      uLongf c = out.size();
      compress2(out.data(), &c, r.rec.segment(i).buffer.get(), n, 1);
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * r.rec.topEventPos);
}
BENCHMARK(BM_ZlibCompress2)->Unit(benchmark::kMillisecond)->UseRealTime();

TMemoryStream& savedBig() {
  static TMemoryStream* m = [] {
    auto* out = new TMemoryStream;
    writeEventData(*out, bigRecording().rec, -1, -1, nullptr);
    return out;
  }();
  return *m;
}

void BM_LoadEventData(benchmark::State& state) {
  TMemoryStream& in = savedBig();
  CEventMngr player(nullptr);
  player.start(nullptr, nullptr, 8, 8);
  for (auto _ : state) {
    in.seek(0);
    if (readEventData(in, &player, nullptr, true) != kEvdOk) state.SkipWithError("load failed");
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * bigRecording().rec.topEventPos);
}
BENCHMARK(BM_LoadEventData)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ZlibUncompress(benchmark::State& state) {
  TMemoryStream& in = savedBig();
  std::vector<Byte> seg(65536);
  for (auto _ : state) {
    Integer pos = kZevpHeaderBytes;
    while (pos < in.size()) {
      Cardinal size, ulen;
      std::memcpy(&size, in.bytes().data() + pos + 4, 4);
      std::memcpy(&ulen, in.bytes().data() + pos + 12, 4);
      uLongf n = ulen;
      uncompress(seg.data(), &n, in.bytes().data() + pos + kZbevHeaderBytes, size - 20);
      benchmark::DoNotOptimize(seg.data());
      pos += 8 + Integer(size);
    }
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * bigRecording().rec.topEventPos);
}
BENCHMARK(BM_ZlibUncompress)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same inflation as a loader keeps its result: every chunk into its own place of a block
// as large as the stream (the loader fills 100 MB of segments; one 64 KiB buffer reused for
// every chunk stays in the cache and the address cache). The block is in huge pages as the
// loader's segments are (on these machines 100 MB of small pages costs more in address
// misses than the inflation). Argument fresh 1: a new block each round, faulted in as the
// loader's fresh segments are; 0: one block written over every round.
void BM_ZlibUncompressKept(benchmark::State& state) {
  TMemoryStream& in = savedBig();
  const Cardinal total = bigRecording().rec.topEventPos;
  const bool fresh = state.range(0) != 0;
  const std::size_t bytes = (std::size_t(total) + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
  Byte* kept = nullptr;
  for (auto _ : state) {
    if (fresh && kept != nullptr) hugePageUnmap(std::exchange(kept, nullptr), bytes);
    if (kept == nullptr) kept = static_cast<Byte*>(hugePageMap(bytes));
    if (kept == nullptr) {
      state.SkipWithError("no memory");
      break;
    }
    Integer pos = kZevpHeaderBytes;
    Cardinal at = 0;
    while (pos < in.size()) {
      Cardinal size, ulen;
      std::memcpy(&size, in.bytes().data() + pos + 4, 4);
      std::memcpy(&ulen, in.bytes().data() + pos + 12, 4);
      uLongf n = std::min(ulen, total - at);
      uncompress(kept + at, &n, in.bytes().data() + pos + kZbevHeaderBytes, size - 20);
      at += Cardinal(n);
      pos += 8 + Integer(size);
    }
    benchmark::DoNotOptimize(kept);
  }
  if (kept != nullptr) hugePageUnmap(kept, bytes);
  state.SetBytesProcessed(std::int64_t(state.iterations()) * bigRecording().rec.topEventPos);
}
BENCHMARK(BM_ZlibUncompressKept)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("fresh")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
