// The file codecs beside zlib in the same program: LH5 encode and decode of 1 MiB of
// event-like packets, a 256 x 256 thumbnail and 1 MiB of repeats, beside zlib level 6 and
// inflate of the same bytes; and the block runs of a 10000 x 10000 mask with 30% of its blocks
// committed, beside raw zlib level 1 of the same committed bytes. Compare the times of the
// pairs (bytes/s are of the unpacked data).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <vector>

#include "codec/lh5.h"
#include "layers/maskRecords.h"

namespace {

using vg::Byte;

std::vector<Byte> sample(int kind) {
  std::vector<Byte> v;
  uint32_t s = 12345;
  auto rnd = [&] {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
  };
  if (kind == 0) {  // event-like packets: a code, a length and small varying coordinates
    while (v.size() < (1u << 20)) {
      const Byte code = Byte(0x10 + rnd() % 6);
      v.insert(v.end(), {code, 12, 0, 0});
      for (int i = 0; i < 4; ++i) {
        const uint16_t x = uint16_t(400 + (rnd() % 64));
        v.push_back(Byte(x));
        v.push_back(Byte(x >> 8));
      }
      for (int i = 0; i < 4; ++i) v.push_back(Byte(rnd() % 3));
    }
    v.resize(1u << 20);
  } else if (kind == 1) {  // a thumbnail: smooth gradients with a little noise, opaque
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x)
        v.insert(v.end(), {Byte(x + rnd() % 3), Byte(y), Byte(x ^ y), 255});
  } else {  // repeats
    const char* text = "the quick brown fox jumps over the lazy dog; ";
    while (v.size() < (1u << 20)) v.insert(v.end(), text, text + std::strlen(text));
    v.resize(1u << 20);
  }
  return v;
}

void BM_Lh5Encode(benchmark::State& st) {
  const std::vector<Byte> in = sample(int(st.range(0)));
  std::vector<Byte> work(16384);
  for (auto _ : st) {
    vg::TMemoryStream out;
    benchmark::DoNotOptimize(
        vg::lh5CompressToStream(in.data(), in.size(), work.data(), work.size(), out));
  }
  st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(in.size()));
}

void BM_ZlibDeflate6(benchmark::State& st) {
  const std::vector<Byte> in = sample(int(st.range(0)));
  std::vector<Byte> out(compressBound(uLong(in.size())));
  for (auto _ : st) {
    uLongf n = uLongf(out.size());
    benchmark::DoNotOptimize(compress2(out.data(), &n, in.data(), uLong(in.size()), 6));
  }
  st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(in.size()));
}

void BM_Lh5Decode(benchmark::State& st) {
  const std::vector<Byte> in = sample(int(st.range(0)));
  std::vector<Byte> work(16384);
  vg::TMemoryStream packed;
  vg::lh5CompressToStream(in.data(), in.size(), work.data(), work.size(), packed);
  std::vector<Byte> out(in.size());
  for (auto _ : st)
    benchmark::DoNotOptimize(
        vg::lh5Decompress(packed.bytes().data(), packed.bytes().size(), out.data(), out.size()));
  st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(in.size()));
  st.counters["ratio%"] = 100.0 * double(packed.bytes().size()) / double(in.size());
}

void BM_ZlibInflate(benchmark::State& st) {
  const std::vector<Byte> in = sample(int(st.range(0)));
  std::vector<Byte> packed(compressBound(uLong(in.size())));
  uLongf n = uLongf(packed.size());
  compress2(packed.data(), &n, in.data(), uLong(in.size()), 6);
  std::vector<Byte> out(in.size());
  for (auto _ : st) {
    uLongf m = uLongf(out.size());
    benchmark::DoNotOptimize(uncompress(out.data(), &m, packed.data(), n));
  }
  st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(in.size()));
  st.counters["ratio%"] = 100.0 * double(n) / double(in.size());
}

// 10000 x 10000, every third-ish block committed with mask-like content (soft edges).
vg::CBlockVCH& bigMask() {
  static vg::CBlockVCH m(10000, 10000);
  static bool made = false;
  if (!made) {
    uint32_t s = 7;
    for (vg::Integer by = 0; by < m.repSize.y; ++by)
      for (vg::Integer bx = 0; bx < m.repSize.x; ++bx) {
        s = s * 1664525u + 1013904223u;
        if (s % 10 >= 3) continue;
        vg::psBlockPack p = m.seekBlockBP(bx, by, true);
        Byte* px = static_cast<Byte*>(p->vAddr);
        for (int i = 0; i < 4096; ++i) px[i] = Byte((i % 64) * 4 > 128 ? 255 : (i % 64) * 4);
      }
    made = true;
  }
  return m;
}

void BM_MaskRunsSave(benchmark::State& st) {
  vg::CBlockVCH& m = bigMask();
  // One output stream kept across iterations, as the peer keeps its output buffer: the time
  // is the packing, not the first touch of fresh memory.
  vg::TMemoryStream out;
  std::size_t packed = 0;
  for (auto _ : st) {
    out.seek(0);
    out.truncate(0);
    benchmark::DoNotOptimize(vg::saveMaskBlocks(out, m));
    packed = out.bytes().size();
  }
  const int64_t raw = int64_t(m.getCommitBlockCount()) * 4096;
  st.SetBytesProcessed(int64_t(st.iterations()) * raw);
  st.counters["ratio%"] = 100.0 * double(packed) / double(raw);
}

void BM_ZlibLevel1SameBytes(benchmark::State& st) {
  vg::CBlockVCH& m = bigMask();
  std::vector<Byte> all;
  for (vg::Integer i = 0; i < m.getBlockCount(); ++i) {
    const vg::SBlockPack* p = m.getBlockBase() + i;
    if (p->commit)
      all.insert(all.end(), static_cast<Byte*>(p->vAddr), static_cast<Byte*>(p->vAddr) + 4096);
  }
  std::vector<Byte> out(compressBound(uLong(all.size())));
  uLongf packed = 0;
  for (auto _ : st) {
    uLongf n = uLongf(out.size());
    benchmark::DoNotOptimize(compress2(out.data(), &n, all.data(), uLong(all.size()), 1));
    packed = n;
  }
  st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(all.size()));
  st.counters["ratio%"] = 100.0 * double(packed) / double(all.size());
}

// Arguments: 0 event-like packets, 1 thumbnail, 2 repeats.
BENCHMARK(BM_Lh5Encode)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibDeflate6)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lh5Decode)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibInflate)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MaskRunsSave)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ZlibLevel1SameBytes)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
