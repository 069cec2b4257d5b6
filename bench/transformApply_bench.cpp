// Applying a free transform: a 4096 x 4096 opaque layer through a turned (30 degrees), scaled
// (0.7) perspective quadrilateral into a plain destination by the ripmap mapping (the pyramid
// and the resampling timed apart) and by the area average at scales 0.25 and 0.05; the nearest
// view composite of a 1920 x 1080 box at levels 0 and 2; beside pixman composing the same
// destination through the same projective matrix (bilinear and nearest) when installed.
// Items are destination pixels with a source: compare items per second, ours against pixman's.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/TrueCnvs.h"
#include "core/pixelPut.h"
#include "layers/layerData.h"
#include "transform/selectTransform.h"

#ifdef VG_HAVE_PIXMAN
#include <pixman.h>
#endif

namespace {

using namespace vg;

constexpr Integer kSide = 4096;
constexpr sSize kPaper{kSide, kSide};

CLayerData& layer() {
  static std::unique_ptr<CLayerData> ld = [] {
    auto l = std::make_unique<CLayerData>(0, false);
    l->createLayer(kSide, kSide, 64, LM_STD, ltRaster);
    for (Integer y = 0; y < kSide; ++y)
      for (Integer x = 0; x < kSide; ++x)
        l->Image()->setPixel(x, y, 0xFF000000u | Cardinal(x * 7 + y * 13) * 0x010203u);
    l->updateMipmapCaches(false);
    return l;
  }();
  return *ld;
}

// The quadrilateral of the square turned by 30 degrees and scaled about the paper's centre, one
// corner pulled in for perspective.
void quad(Single scale, TPointF q[4]) {
  const Single c = kSide / 2.0f, a = 30.0f * 3.14159265f / 180.0f;
  const TPointF r[4] = {
      {0, 0}, {Single(kSide), 0}, {Single(kSide), Single(kSide)}, {0, Single(kSide)}};
  for (Integer k = 0; k < 4; ++k) {
    const Single x = (r[k].x - c) * scale, y = (r[k].y - c) * scale;
    q[k] = {c + x * std::cos(a) - y * std::sin(a), c + x * std::sin(a) + y * std::cos(a)};
  }
  q[2] = {c + (q[2].x - c) * 0.85f, c + (q[2].y - c) * 0.85f};
}

std::unique_ptr<TSelectTransform> makeTransform(eMappingMethod m, Single scale) {
  auto t = std::make_unique<TSelectTransform>(nullptr, nullptr, 0);
  t->setFirstParam({0, 0, kSide, kSide}, ttLayerImage, kPaper, m);
  TPointF q[4];
  quad(scale, q);
  t->setTransformPoints(q[0], q[1], q[2], q[3]);
  t->SnapViewPoints();
  return t;
}

// Destination pixels the transform writes.
std::int64_t written(const TMTC& d) {
  std::int64_t n = 0;
  for (Integer y = 0; y < d.Height(); ++y)
    for (Integer x = 0; x < d.Width(); ++x) n += d.getColor(x, y) != 0x00FFFFFFu;
  return n;
}

void BM_ApplyRipmap(benchmark::State& st) {
  auto t = makeTransform(mmAnisotropic, 0.7f);
  TMTC dst(kSide, kSide);
  const sBox box{0, 0, kSide, kSide};
  dst.fillAll(0x00FFFFFFu);
  t->CopyTransformImage(&dst, &layer(), &box, 0, 0, 0);
  const std::int64_t n = written(dst);
  for (auto _ : st) {
    t->CopyTransformImage(&dst, &layer(), &box, 0, 0, 0);
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations() * n);
}

void BM_ApplyRipmapPyramidOnly(benchmark::State& st) {
  auto t = makeTransform(mmAnisotropic, 0.7f);
  t->ensureRectRecords();
  Integer nx = 0, ny = 0;
  t->ripmapLevels(nx, ny);
  TMTC dst(kSide, kSide);
  dst.fillAll(0x00FFFFFFu);
  const sBox box{0, 0, kSide, kSide};
  t->CopyTransformImage(&dst, &layer(), &box, 0, 0, 0);
  const std::int64_t n = written(dst);
  for (auto _ : st) {
    CBlockVMTC* l0 = t->imageRipmap(0, 0);
    l0->ClearAll();
    TPoint at{0, 0};
    sBox all{0, 0, kSide, kSide};
    l0->copyArea(layer().Image(), &at, &all);
    t->buildImageRipmaps(nx, ny, {0, 0, kSide, kSide});
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations() * n);
}

void BM_ApplyIntegration(benchmark::State& st) {
  const Single scale = Single(st.range(0)) / 100.0f;
  auto t = makeTransform(mmIntegration, scale);
  TMTC dst(kSide, kSide);
  const sBox box{0, 0, kSide, kSide};
  dst.fillAll(0x00FFFFFFu);
  t->CopyTransformImage(&dst, &layer(), &box, 0, 0, 0);
  const std::int64_t n = written(dst);
  for (auto _ : st) {
    t->CopyTransformImage(&dst, &layer(), &box, 0, 0, 0);
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations() * n);
}

void BM_ViewNearest(benchmark::State& st) {
  const Integer level = Integer(st.range(0));
  auto t = makeTransform(mmNearestNeighbor, 0.7f);
  TMTC dst(1920, 1080);
  dst.fillAll(0);
  const TPoint pos{0, 0};
  const sBox box{(kSide >> level) / 2 - 960, (kSide >> level) / 2 - 540, 1920, 1080};
  t->CopyTransformImage(&dst, &layer(), &pos, &box, level, 255);
  std::int64_t n = 0;
  for (Integer y = 0; y < dst.Height(); ++y)
    for (Integer x = 0; x < dst.Width(); ++x) n += dst.getColor(x, y) != 0;
  for (auto _ : st) {
    t->CopyTransformImage(&dst, &layer(), &pos, &box, level, 255);
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations() * n);
}

BENCHMARK(BM_ApplyRipmap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplyRipmapPyramidOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplyIntegration)->Arg(25)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewNearest)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

#ifdef VG_HAVE_PIXMAN
// pixman composing a destination of w x h through the transform's matrix (destination to
// source, scaled to the level) from the layer's pixels.
void pixmanRun(benchmark::State& st, pixman_filter_t filter, Integer w, Integer h, Integer level,
               TPoint origin) {
  auto t = makeTransform(mmAnisotropic, 0.7f);
  t->setTransformProcVersion(2);  // absolute parameters
  HomographyParam p;
  if (!t->calcHomographyParam(0, p)) {
    st.SkipWithError("no homography");
    return;
  }
  static std::vector<Cardinal> bits = [] {
    std::vector<Cardinal> b(std::size_t(kSide) * kSide);
    for (Integer y = 0; y < kSide; ++y)
      for (Integer x = 0; x < kSide; ++x)
        b[std::size_t(y) * kSide + x] = layer().Image()->getColor(x, y);
    return b;
  }();
  const double s = double(1 << level);
  pixman_f_transform f;
  // Destination pixel (x, y) of the level is paper ((x + ox) s, (y + oy) s).
  const double m[3][3] = {{p.a * s, p.b * s, p.c + p.a * origin.x * s + p.b * origin.y * s},
                          {p.d * s, p.e * s, p.f + p.d * origin.x * s + p.e * origin.y * s},
                          {p.g * s, p.h * s, 1.0 + p.g * origin.x * s + p.h * origin.y * s}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) f.m[i][j] = m[i][j];
  pixman_transform xf;
  pixman_transform_from_pixman_f_transform(&xf, &f);
  pixman_image_t* src =
      pixman_image_create_bits(PIXMAN_a8r8g8b8, kSide, kSide, bits.data(), kSide * 4);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, nullptr, 0);
  pixman_image_set_transform(src, &xf);
  pixman_image_set_filter(src, filter, nullptr, 0);
  pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, w, h);
  const auto* d = reinterpret_cast<const Cardinal*>(pixman_image_get_data(dst));
  std::int64_t n = 0;
  for (Integer i = 0; i < w * h; ++i) n += d[i] != 0;
  for (auto _ : st) {
    pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, w, h);
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations() * n);
  pixman_image_unref(src);
  pixman_image_unref(dst);
}

void BM_PixmanApplyBilinear(benchmark::State& st) {
  pixmanRun(st, PIXMAN_FILTER_BILINEAR, kSide, kSide, 0, {0, 0});
}
void BM_PixmanApplyNearest(benchmark::State& st) {
  pixmanRun(st, PIXMAN_FILTER_NEAREST, kSide, kSide, 0, {0, 0});
}
void BM_PixmanViewNearest(benchmark::State& st) {
  const Integer level = Integer(st.range(0));
  pixmanRun(st, PIXMAN_FILTER_NEAREST, 1920, 1080, level,
            {(kSide >> level) / 2 - 960, (kSide >> level) / 2 - 540});
}
BENCHMARK(BM_PixmanApplyBilinear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixmanApplyNearest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixmanViewNearest)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
