// The material sets' hot paths. Pyramids of image nibs of 1000 x 1000 and 3000 x 2000 (every
// level of every row resampled from the level before it) beside pixman reducing the same chain
// of level sizes bilinearly (PIXMAN_a8, scale transform, SRC); compare items (destination
// pixels) per second, ours against pixman's (goal: at least 0.5). The icons of 200 nibs (half
// standard, half 100 x 100 image nibs with their pyramids) at 32 and 48 px: one iteration draws
// all 200 (goal: within a 16 ms frame). The screen tone over 4096 x 4096 weights, per pixel and
// by rows, beside memcpy of the same bytes (goal for the rows: at least 0.25 of memcpy's byte
// rate).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "brush/nibRipmap.h"
#include "brush/penShape.h"
#include "core/channel.h"
#include "materials/toneMngr.h"
#include "ui/nibIcons.h"

#ifdef VG_HAVE_PIXMAN
#include <pixman.h>
#endif

namespace {

using namespace vg;

std::unique_ptr<TChannel> nibPicture(Integer w, Integer h) {
  auto c = std::make_unique<TChannel>(w, h);
  for (Integer y = 0; y < h; ++y)
    for (Integer x = 0; x < w; ++x) *c->at(x, y) = static_cast<Byte>((x * 7 + y * 13) ^ (x >> 3));
  return c;
}

// The destination pixels of every level but the first.
std::int64_t pyramidPixels(const TNibRipmap& p) {
  std::int64_t n = 0;
  for (const auto& row : p)
    for (const TChannel* c : row) n += std::int64_t(c->Width()) * c->Height();
  return n - std::int64_t(p[0][0]->Width()) * p[0][0]->Height();
}

void BM_MakeRipmap(benchmark::State& st) {
  const auto img = nibPicture(Integer(st.range(0)), Integer(st.range(1)));
  std::int64_t items = 0;
  for (auto _ : st) {
    auto store = MakeRipmap(*img);
    benchmark::DoNotOptimize(store.get());
    items = pyramidPixels(store->levels());
  }
  st.SetItemsProcessed(st.iterations() * items);
}
BENCHMARK(BM_MakeRipmap)->Args({1000, 1000})->Args({3000, 2000})->Unit(benchmark::kMillisecond);

#ifdef VG_HAVE_PIXMAN
// The same chain of sizes, each level reduced from the one before by pixman's bilinear filter.
void BM_PixmanPyramid(benchmark::State& st) {
  const auto img = nibPicture(Integer(st.range(0)), Integer(st.range(1)));
  const auto store = MakeRipmap(*img);
  const TNibRipmap& p = store->levels();
  auto a8 = [](const TChannel* c) {
    pixman_image_t* i = pixman_image_create_bits(PIXMAN_a8, c->Width(), c->Height(), nullptr, 0);
    auto* bits = reinterpret_cast<Byte*>(pixman_image_get_data(i));
    const int stride = pixman_image_get_stride(i);
    for (Integer y = 0; y < c->Height(); ++y)
      std::memcpy(bits + std::ptrdiff_t(y) * stride, c->at(0, y), std::size_t(c->Width()));
    return i;
  };
  // Source and destination of every step, as the pyramid makes them.
  struct Step {
    pixman_image_t *src, *dst;
  };
  std::vector<Step> steps;
  std::vector<pixman_image_t*> images;
  for (std::size_t r = 0; r < p.size(); ++r) {
    for (std::size_t k = 0; k < p[r].size(); ++k) {
      const TChannel* from = k > 0 ? p[r][k - 1] : (r > 0 ? p[r - 1][0] : nullptr);
      if (from == nullptr) continue;
      Step s{a8(from), a8(p[r][k])};
      pixman_transform_t t;
      pixman_transform_init_scale(
          &t, pixman_double_to_fixed(double(from->Width()) / p[r][k]->Width()),
          pixman_double_to_fixed(double(from->Height()) / p[r][k]->Height()));
      pixman_image_set_transform(s.src, &t);
      pixman_image_set_filter(s.src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
      steps.push_back(s);
      images.push_back(s.src);
      images.push_back(s.dst);
    }
  }
  for (auto _ : st)
    for (const Step& s : steps)
      pixman_image_composite32(PIXMAN_OP_SRC, s.src, nullptr, s.dst, 0, 0, 0, 0, 0, 0,
                               pixman_image_get_width(s.dst), pixman_image_get_height(s.dst));
  st.SetItemsProcessed(st.iterations() * pyramidPixels(p));
  for (pixman_image_t* i : images) pixman_image_unref(i);
}
BENCHMARK(BM_PixmanPyramid)->Args({1000, 1000})->Args({3000, 2000})->Unit(benchmark::kMillisecond);
#endif

void BM_NibIcons200(benchmark::State& st) {
  const Integer side = Integer(st.range(0));
  std::vector<std::unique_ptr<CPenShapeObj>> nibs;
  for (int i = 0; i < 200; ++i) {
    auto nib = std::make_unique<CPenShapeObj>();
    SPenParam pen;
    initPenParam(pen, Single(2 + i % 40));
    pen.degree = i * 37 % 3600;
    pen.flatRate = 400 + i % 600;
    nib->setData(nullptr, &pen, nullptr);
    if (i % 2 == 1) {
      nib->attachImage(nibPicture(100, 100), false);
      nib->setAntiOff(i % 4 == 1);
      nib->MakeRipmap();
    }
    nibs.push_back(std::move(nib));
  }
  ui::TMemoryGraphic normal, selected;
  const ui::TNibIconColors colors{ui::TColor32::fromBgra(0xFFFFFFFF),
                                  ui::TColor32::fromBgra(0xFF3070C0),
                                  ui::TColor32::fromBgra(0xFF000000)};
  for (auto _ : st)
    for (const auto& nib : nibs) ui::MakeNibIcons(*nib, side, side, normal, selected, colors);
  st.SetItemsProcessed(st.iterations() * 200);
}
BENCHMARK(BM_NibIcons200)->Arg(32)->Arg(48)->Unit(benchmark::kMillisecond);

constexpr Integer kToneSide = 4096;

void BM_EffectScreenTone(benchmark::State& st) {
  CToneMngr tones;
  tones.makeDefault();
  std::vector<Byte> weights(std::size_t(kToneSide) * kToneSide);
  for (std::size_t i = 0; i < weights.size(); ++i) weights[i] = Byte(i * 31);
  std::vector<Byte> out(weights.size());
  for (auto _ : st) {
    for (Integer y = 0; y < kToneSide; ++y) {
      const Byte* w = weights.data() + std::size_t(y) * kToneSide;
      Byte* o = out.data() + std::size_t(y) * kToneSide;
      for (Integer x = 0; x < kToneSide; ++x) o[x] = Byte(tones.effectScreenTone(x, y, w[x]));
    }
    benchmark::DoNotOptimize(out.data());
  }
  st.SetBytesProcessed(st.iterations() * std::int64_t(weights.size()));
}
BENCHMARK(BM_EffectScreenTone)->Unit(benchmark::kMillisecond);

// The row form the goal is measured with.
void BM_EffectScreenToneRow(benchmark::State& st) {
  CToneMngr tones;
  tones.makeDefault();
  std::vector<Byte> weights(std::size_t(kToneSide) * kToneSide);
  for (std::size_t i = 0; i < weights.size(); ++i) weights[i] = Byte(i * 31);
  std::vector<Byte> out(weights.size());
  for (auto _ : st) {
    for (Integer y = 0; y < kToneSide; ++y)
      tones.effectScreenToneRow(0, y, weights.data() + std::size_t(y) * kToneSide,
                                out.data() + std::size_t(y) * kToneSide, kToneSide);
    benchmark::DoNotOptimize(out.data());
  }
  st.SetBytesProcessed(st.iterations() * std::int64_t(weights.size()));
}
BENCHMARK(BM_EffectScreenToneRow)->Unit(benchmark::kMillisecond);

void BM_MemcpyToneBytes(benchmark::State& st) {
  std::vector<Byte> a(std::size_t(kToneSide) * kToneSide, 7), b(a.size());
  for (auto _ : st) {
    std::memcpy(b.data(), a.data(), a.size());
    benchmark::DoNotOptimize(b.data());
  }
  st.SetBytesProcessed(st.iterations() * std::int64_t(a.size()));
}
BENCHMARK(BM_MemcpyToneBytes)->Unit(benchmark::kMillisecond);

}  // namespace
