// The native document file beside zlib in the same run: saving and loading ten 4000 x 4000
// layers (the top third of each committed noise, the middle third committed flat colour, the
// bottom third empty) through memory, beside zlib's level-1 compress and uncompress of the same
// packed blocks in runs of 16. Bytes/s are of the layers' full pixel data; compare the save with
// compress (goal: at least 0.8 of its speed) and the load with the save (goal: within 1.5 x).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <memory>
#include <vector>

#include "document/paper.h"
#include "codec/stream.h"
#include "files/paperChunks.h"
#include "files/paperFile.h"
#include "layers/layerData.h"

namespace {

using vg::Byte;
using vg::Integer;

constexpr Integer kSide = 4000;
constexpr Integer kLayers = 10;

void fillLayer(vg::CBlockVMTC& img, unsigned seed) {
  uint32_t s = 2463534242u ^ seed;
  for (Integer by = 0; by < img.repSize.y; ++by)
    for (Integer bx = 0; bx < img.repSize.x; ++bx) {
      const Integer third = by * 3 / img.repSize.y;
      if (third == 2) continue;
      vg::psBlockPack p = img.seekBlockBP(bx, by, true);
      auto* px = static_cast<uint32_t*>(p->vAddr);
      for (Integer i = 0; i < 32 * 32; ++i) {
        if (third == 0) {
          s ^= s << 13;
          s ^= s >> 17;
          s ^= s << 5;
          px[i] = s;
        } else {
          px[i] = 0xFF4080C0u + seed;
        }
      }
    }
}

struct Doc {
  Doc() : paper(nullptr, 64, 64, nullptr, 0) {
    paper.eventEditCreate("bench", paper.FlowImage(), kSide, kSide, 72, false, false);
    for (Integer i = 1; i < kLayers; ++i) paper.CreateLayer(i, kSide, kSide, vg::LM_STD, 255, true);
    for (Integer i = 0; i < kLayers; ++i) fillLayer(*paper.getLayer(i)->Image(), unsigned(i));
  }
  vg::TPaper paper;
};

Doc& doc() {
  static Doc d;
  return d;
}

const std::vector<Byte>& savedFile() {
  static std::vector<Byte> bytes = [] {
    vg::TMemoryStream m;
    vg::writePaperHeader(m, doc().paper, vg::kPaperFlagLayers);
    vg::writeLayers(m, doc().paper, nullptr);
    return m.bytes();
  }();
  return bytes;
}

// The committed blocks of every layer packed in runs of up to 16, as the writer packs them.
const std::vector<std::vector<Byte>>& packedRuns() {
  static std::vector<std::vector<Byte>> runs = [] {
    std::vector<std::vector<Byte>> out;
    for (Integer i = 0; i < kLayers; ++i) {
      const vg::CBlockVMTC& img = *doc().paper.getLayer(i)->Image();
      std::vector<Byte> run;
      for (Integer by = 0; by < img.repSize.y; ++by)
        for (Integer bx = 0; bx < img.repSize.x; ++bx) {
          const vg::SBlockPack* p = img.seekBlockBP(bx, by);
          if (!p->commit) continue;
          const Byte* b = static_cast<const Byte*>(p->vAddr);
          run.insert(run.end(), b, b + 4096);
          if (run.size() == 16 * 4096) out.push_back(std::move(run)), run.clear();
        }
      if (!run.empty()) out.push_back(std::move(run));
    }
    return out;
  }();
  return runs;
}

constexpr int64_t kLayerBytes = int64_t(kSide) * kSide * 4 * kLayers;

void BM_DocSave(benchmark::State& st) {
  // The document and the size of its file are made before the timing starts.
  const std::size_t reserve = savedFile().size() + (1 << 20);
  for (auto _ : st) {
    vg::TMemoryStream m;
    m.reserve(reserve);
    vg::writePaperHeader(m, doc().paper, vg::kPaperFlagLayers);
    benchmark::DoNotOptimize(vg::writeLayers(m, doc().paper, nullptr));
  }
  st.SetBytesProcessed(int64_t(st.iterations()) * kLayerBytes);
}

void BM_DocLoad(benchmark::State& st) {
  const std::vector<Byte>& file = savedFile();
  for (auto _ : st) {
    vg::TMemoryStream m(file);
    vg::TPaper p(nullptr, 64, 64, nullptr, 0);
    benchmark::DoNotOptimize(vg::loadPaperStream(m, p, "bench.kxi"));
  }
  st.SetBytesProcessed(int64_t(st.iterations()) * kLayerBytes);
}

void BM_ZlibCompress1(benchmark::State& st) {
  const auto& runs = packedRuns();
  std::vector<Byte> out(compressBound(16 * 4096));
  for (auto _ : st)
    for (const auto& r : runs) {
      uLongf n = uLongf(out.size());
      benchmark::DoNotOptimize(compress2(out.data(), &n, r.data(), uLong(r.size()), 1));
    }
  st.SetBytesProcessed(int64_t(st.iterations()) * kLayerBytes);
}

void BM_ZlibUncompress(benchmark::State& st) {
  const auto& runs = packedRuns();
  std::vector<std::vector<Byte>> packed;
  for (const auto& r : runs) {
    std::vector<Byte> out(compressBound(uLong(r.size())));
    uLongf n = uLongf(out.size());
    compress2(out.data(), &n, r.data(), uLong(r.size()), 1);
    out.resize(n);
    packed.push_back(std::move(out));
  }
  std::vector<Byte> out(16 * 4096);
  for (auto _ : st)
    for (const auto& p : packed) {
      uLongf n = uLongf(out.size());
      benchmark::DoNotOptimize(uncompress(out.data(), &n, p.data(), uLong(p.size())));
    }
  st.SetBytesProcessed(int64_t(st.iterations()) * kLayerBytes);
}

}  // namespace

BENCHMARK(BM_DocSave)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ZlibCompress1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DocLoad)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ZlibUncompress)->Unit(benchmark::kMillisecond)->UseRealTime();
