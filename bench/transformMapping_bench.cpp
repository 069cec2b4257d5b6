// The free transform's inverse mapping per destination pixel: source centres (calcInversePos) at
// perspective ratios 100, 50 and 0, and the full transform records (apply and preview forms),
// for a turned perspective quadrilateral filling the destination; beside pixman composing the
// same destination through the same projective matrix with nearest sampling (when installed).
// Compare items per second: the ratio to pixman is the figure of interest.
//
// Per destination pixel pixman (PIXMAN_OP_SRC) transforms the point in fixed point, reads one
// 4-byte source pixel (transparent outside the source) and writes one 4-byte pixel. calcInversePos
// writes the 8-byte centre of a 12-byte record (after clearing the previous call's rectangle,
// here the same one: a second 8-byte write); the transform-info forms write the whole 12-byte
// record (centre, both ripmap levels and weights) from one grid row per destination row. Every
// form runs once before timing, so that no side pays for first-touch pages.
#include <benchmark/benchmark.h>

#include <memory>

#include "transform/selectTransform.h"

#ifdef VG_HAVE_PIXMAN
#include <pixman.h>
#endif

namespace {

using namespace vg;

// The source rectangle and the quadrilateral (its bounding box is the destination).
struct Scene {
  Integer W, H;
  sRect src;
  TPointF TL, TR, BR, BL;
};

Scene scene(Integer W, Integer H) {
  const Single w = Single(W), h = Single(H);
  return {W,
          H,
          {W / 8, H / 8, W / 8 + W * 3 / 4, H / 8 + H * 3 / 4},
          {0.12f * w, 0.0f},
          {w, 0.18f * h},
          {0.82f * w, h},
          {0.0f, 0.74f * h}};
}

std::unique_ptr<TSelectTransform> makeTransform(const Scene& s, Word ratio) {
  auto t = std::make_unique<TSelectTransform>(nullptr, nullptr, 0);
  t->setFirstParam(s.src, ttLayerImage, {s.W, s.H}, mmAnisotropic);
  t->setTransformPoints(s.TL, s.TR, s.BR, s.BL);
  t->setPerspectiveRatio(ratio);
  t->SnapViewPoints();
  return t;
}

void BM_InversePos(benchmark::State& st) {
  const Scene s = scene(Integer(st.range(0)), Integer(st.range(1)));
  auto t = makeTransform(s, Word(st.range(2)));
  t->calcInversePos(0, true);  // every form: one call outside the timing (first-touch pages)
  for (auto _ : st) {
    t->calcInversePos(0, true);
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations() * s.W * s.H);
}

void BM_TransformInfoApply(benchmark::State& st) {
  const Scene s = scene(Integer(st.range(0)), Integer(st.range(1)));
  auto t = makeTransform(s, Word(st.range(2)));
  Integer mx, my;
  t->calcTransformInfoApply(mx, my);
  for (auto _ : st) {
    t->calcTransformInfoApply(mx, my);
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations() * s.W * s.H);
}

void BM_TransformInfoPreview(benchmark::State& st) {
  const Scene s = scene(Integer(st.range(0)), Integer(st.range(1)));
  auto t = makeTransform(s, Word(st.range(2)));
  Integer mx, my;
  t->calcTransformInfoPreview(mx, my);  // allocates the rectangle layout
  for (auto _ : st) {
    t->calcTransformInfoPreview(mx, my);
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations() * s.W * s.H);
}

#define VG_SIZES(ratio) ->Args({3840, 2160, ratio})->Args({8000, 6000, ratio})
BENCHMARK(BM_InversePos) VG_SIZES(100) VG_SIZES(50) VG_SIZES(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransformInfoApply) VG_SIZES(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransformInfoPreview) VG_SIZES(100)->Unit(benchmark::kMillisecond);

#ifdef VG_HAVE_PIXMAN
void BM_PixmanProjectiveNearest(benchmark::State& st) {
  const Scene s = scene(Integer(st.range(0)), Integer(st.range(1)));
  auto t = makeTransform(s, 100);
  t->setTransformProcVersion(2);  // absolute parameters: the matrix maps paper to paper
  HomographyParam h;
  if (!t->calcHomographyParam(0, h)) {
    st.SkipWithError("no homography");
    return;
  }
  const Integer sw = s.src.x1 - s.src.x0, sh = s.src.y1 - s.src.y0;
  // pixman reads the source image at its own origin: shift the result by the rectangle.
  pixman_f_transform f;
  const double m[3][3] = {{h.a - h.g * s.src.x0, h.b - h.h * s.src.x0, h.c - 1.0 * s.src.x0},
                          {h.d - h.g * s.src.y0, h.e - h.h * s.src.y0, h.f - 1.0 * s.src.y0},
                          {h.g, h.h, 1.0}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) f.m[i][j] = m[i][j];
  pixman_transform xf;
  pixman_transform_from_pixman_f_transform(&xf, &f);
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, sw, sh, nullptr, 0);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, s.W, s.H, nullptr, 0);
  pixman_image_set_transform(src, &xf);
  pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
  pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, s.W, s.H);
  for (auto _ : st) {
    pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, s.W, s.H);
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations() * s.W * s.H);
  pixman_image_unref(src);
  pixman_image_unref(dst);
}
BENCHMARK(BM_PixmanProjectiveNearest)
    ->Args({3840, 2160})
    ->Args({8000, 6000})
    ->Unit(benchmark::kMillisecond);
#endif

}  // namespace
