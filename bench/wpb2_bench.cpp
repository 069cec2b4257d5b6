// The older layered picture import beside memcpy in the same run: a 4000 x 3000 file of eight
// layers (the even ones photographic, coded mostly as copy runs with short repeats, the odd ones
// one colour), imported from memory into a fresh document: decode, copy-in, release of uniform
// blocks, mipmaps, previews and the composite. memcpy copies the eight decoded 32-bit layers.
// Bytes/s are of the layers' pixels, in processor time of the process; goal: the import at
// least a quarter of memcpy's rate. The file is made before any timing; the first import of a
// run also pays for fresh pages, later ones reuse the heap (--benchmark_repetitions shows both).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "../tests/support/wpb2Writer.h"
#include "codec/stream.h"
#include "document/paper.h"
#include "files/wpb2File.h"

namespace {

constexpr std::uint32_t kWidth = 4000, kHeight = 3000;
constexpr int kLayers = 8;
constexpr std::int64_t kLayerBytes = std::int64_t(kWidth) * kHeight * 4;

// Smooth colour with noise in its low bits; every few pixels a short stretch repeats, as
// flat parts of a photograph do.
std::vector<std::uint32_t> photograph(std::uint32_t seed) {
  std::vector<std::uint32_t> px(std::size_t(kWidth) * kHeight);
  std::uint32_t s = 2463534242u ^ seed;
  for (std::uint32_t y = 0; y < kHeight; ++y)
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      s ^= s << 13;
      s ^= s >> 17;
      s ^= s << 5;
      const std::uint32_t r = (x * 255 / kWidth + (s & 7)) & 0xFF;
      const std::uint32_t g = (y * 255 / kHeight + ((s >> 3) & 7)) & 0xFF;
      const std::uint32_t b = ((x + y + seed * 97) / 29 + ((s >> 6) & 7)) & 0xFF;
      px[std::size_t(y) * kWidth + x] = (r << 16) | (g << 8) | b;
    }
  // Stretches of 3 to 10 equal pixels here and there.
  for (std::size_t i = 0; i + 16 < px.size(); i += 37 + (i % 11)) {
    const std::size_t n = 3 + i % 8;
    for (std::size_t k = 1; k < n; ++k) px[i + k] = px[i];
  }
  return px;
}

const std::vector<vg::Byte>& file() {
  static const std::vector<vg::Byte> bytes = [] {
    vg::test::Wpb2File f;
    f.width = kWidth;
    f.height = kHeight;
    for (int i = 0; i < kLayers; ++i) {
      const bool flat = i % 2 == 1;
      f.layers.push_back(
          {vg::Byte(flat ? vg::LM_MUL : vg::LM_STD),
           255,
           1,
           vg::test::wpbEncode(flat ? std::vector<std::uint32_t>(std::size_t(kWidth) * kHeight,
                                                                 0x204060u + std::uint32_t(i))
                                    : photograph(std::uint32_t(i))),
           {}});
    }
    return f.bytes();
  }();
  return bytes;
}
// Made at start-up, outside every timing.
const std::vector<vg::Byte>& gFile = file();

void BM_Wpb2Import(benchmark::State& st) {
  const std::vector<vg::Byte>& bytes = gFile;
  st.counters["file_MB"] = double(bytes.size()) / (1 << 20);
  for (auto _ : st) {
    vg::TMemoryStream m(bytes);
    vg::TPaper paper(nullptr, 64, 64, nullptr, 0);
    if (vg::importWpb2Stream(m, paper, "bench.wpb") != 1) st.SkipWithError("import failed");
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(std::int64_t(st.iterations()) * kLayerBytes * kLayers);
}

void BM_MemcpyLayers(benchmark::State& st) {
  std::vector<std::uint32_t> src(std::size_t(kWidth) * kHeight * kLayers, 0x11223344u);
  std::vector<std::uint32_t> dst(src.size(), 0);
  for (auto _ : st) {
    std::memcpy(dst.data(), src.data(), src.size() * 4);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(std::int64_t(st.iterations()) * kLayerBytes * kLayers);
}

BENCHMARK(BM_Wpb2Import)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_MemcpyLayers)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
