// The clipboard's bitmaps of a 4000 x 3000 picture: the 32-bit bitmap with bit fields written
// (rows turned bottom-up) and read back, and the 24-bit bitmap composited onto white, beside
// Qt's own conversions of the same picture: mirrored() (rows turned) and
// convertToFormat(Format_RGB888) (four bytes a pixel to three). Compare each of ours with its
// peer's rate by wall time: Qt spreads a large conversion over its thread pool, and the CPU column
// counts the calling thread alone.
#include <benchmark/benchmark.h>

#include <QImage>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/TrueCnvs.h"
#include "drawwindow/clipboardFormats.h"

namespace {

constexpr vg::Integer kW = 4000, kH = 3000;

// A picture with every kind of alpha.
vg::TMTC& picture() {
  static vg::TMTC img(kW, kH);
  static const bool filled = [] {
    for (vg::Integer y = 0; y < kH; ++y) {
      vg::sBGRA* row = img.seekPixel(0, y);
      for (vg::Integer x = 0; x < kW; ++x)
        row[x] = vg::sBGRA{vg::Byte(x), vg::Byte(y), vg::Byte(x + y), vg::Byte(x * 7 + y)};
    }
    return true;
  }();
  (void)filled;
  return img;
}

const QImage& qtPicture() {
  static QImage q = [] {
    QImage i(kW, kH, QImage::Format_ARGB32);
    for (int y = 0; y < kH; ++y)
      std::memcpy(i.scanLine(y), picture().seekPixel(0, y), std::size_t(kW) * 4);
    return i;
  }();
  return q;
}

void setBytes(benchmark::State& state) {
  state.SetBytesProcessed(std::int64_t(state.iterations()) * kW * kH * 4);
}

void BM_DibV5Write(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<vg::Byte> b = vg::clip::dibV5Bytes(picture(), {0, 0, kW, kH});
    benchmark::DoNotOptimize(b.data());
  }
  setBytes(state);
}
BENCHMARK(BM_DibV5Write)->Unit(benchmark::kMillisecond);

void BM_DibV5Read(benchmark::State& state) {
  const std::vector<vg::Byte> b = vg::clip::dibV5Bytes(picture(), {0, 0, kW, kH});
  for (auto _ : state) {
    auto img = vg::clip::readDib(b.data(), b.size());
    benchmark::DoNotOptimize(img.get());
  }
  setBytes(state);
}
BENCHMARK(BM_DibV5Read)->Unit(benchmark::kMillisecond);

void BM_QtMirrored(benchmark::State& state) {
  for (auto _ : state) {
    QImage m = qtPicture().mirrored();
    benchmark::DoNotOptimize(m.constBits());
  }
  setBytes(state);
}
BENCHMARK(BM_QtMirrored)->Unit(benchmark::kMillisecond);

void BM_Dib24OverWhite(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<vg::Byte> b = vg::clip::dibBytes(picture(), {0, 0, kW, kH}, 24);
    benchmark::DoNotOptimize(b.data());
  }
  setBytes(state);
}
BENCHMARK(BM_Dib24OverWhite)->Unit(benchmark::kMillisecond);

void BM_QtConvertRGB888(benchmark::State& state) {
  for (auto _ : state) {
    QImage c = qtPicture().convertToFormat(QImage::Format_RGB888);
    benchmark::DoNotOptimize(c.constBits());
  }
  setBytes(state);
}
BENCHMARK(BM_QtConvertRGB888)->Unit(benchmark::kMillisecond);

}  // namespace
