// Gradient fills: drawGradation over a 4096 x 4096 picture for each shape, map and repetition
// with 2, 8 and 64 stops, beside pixman's linear, radial and conical gradients of the same stops
// (PIXMAN_OP_SRC into an a8r8g8b8 picture); and the 256-entry table of the gradient-map filter.
// Compare the rates (items per second = pixels).
#include <benchmark/benchmark.h>

#include <vector>

#include "core/TrueCnvs.h"
#include "gradient/colorSlot.h"
#include "gradient/gradation.h"

#ifdef VG_HAVE_PIXMAN
#include <pixman.h>
#endif

namespace {

using namespace vg;

constexpr Integer kSide = 4096;

// Builds the same stops for a given n on every run, so timings can be compared between runs. The
// multiplier spreads the colours: stop 0 is 0x102030 and stop 1 is 0x4F3DAB, with the top byte
// forced to 0xFF.
CColorSlotGroup stopsOf(int n) {
  CColorSlotGroup g(16);
  for (int i = 0; i < n; ++i) {
    const Cardinal c = 0xFF000000u | (Cardinal(i * 0x3F1D7B + 0x102030) & 0xFFFFFF);
    // For n = 8 the third argument runs 8192, 8193, 8194, then 8192 again, so the shares are
    // nearly but not exactly equal. The last one stays within 200 to 255, so the cast to Byte
    // never wraps.
    g.setColor(i, c, 65536 / n + (i % 3), Byte(200 + i % 56));
  }
  g.refresh();
  return g;
}

void BM_drawGradation(benchmark::State& state) {
  const int stops = int(state.range(0));
  const Integer type = Integer(state.range(1)), map = Integer(state.range(2)),
                rep = Integer(state.range(3));
  CColorSlotGroup g = stopsOf(stops);
  CGradation grad(&g);
  grad.setGradType(type, map, rep, 3);
  // The points are 16.16 fixed point and match p0 and p1 of the pixman benchmark.
  grad.setPos({1000 * 65536, 1500 * 65536}, {3000 * 65536, 2500 * 65536});
  TMTC img(kSide, kSide);
  img.fillAll(0);  // the pages touched before timing, as pixman's picture is
  for (auto _ : state) {
    // The box is rebuilt on each pass, so every pass asks for the full picture.
    sBox box{0, 0, kSide, kSide};
    grad.drawGradation(img, box);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(kSide) * kSide);
}
BENCHMARK(BM_drawGradation)
    ->ArgNames({"stops", "type", "map", "rep"})
    ->ArgsProduct({{2, 8, 64}, {0, 1, 2}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The table through getColors (the stops walked once), and through getColor per entry (each
// entry scans the stops from the first).
void BM_gradientMapTable(benchmark::State& state) {
  CColorSlotGroup g = stopsOf(int(state.range(0)));
  CGradation grad({0, 0}, {510 * 65536, 0}, &g);
  TPoint pos[256];
  // x rises through 1, 3, up to 511, the same 256 points that the per-entry benchmark asks for one
  // at a time.
  for (Integer i = 0; i < 256; ++i) pos[i] = TPoint{2 * i + 1, 0};
  Cardinal table[256];
  for (auto _ : state) {
    grad.getColors(pos, 256, table);
    benchmark::DoNotOptimize(table);
  }
  state.SetItemsProcessed(state.iterations() * 256);
}
BENCHMARK(BM_gradientMapTable)->Arg(2)->Arg(8)->Arg(64)->Unit(benchmark::kMicrosecond);

void BM_gradientMapTablePlain(benchmark::State& state) {
  CColorSlotGroup g = stopsOf(int(state.range(0)));
  CGradation grad({0, 0}, {510 * 65536, 0}, &g);
  Cardinal table[256];
  for (auto _ : state) {
    for (Integer i = 0; i < 256; ++i) table[i] = grad.getColor(TPoint{2 * i + 1, 0});
    benchmark::DoNotOptimize(table);
  }
  state.SetItemsProcessed(state.iterations() * 256);
}
BENCHMARK(BM_gradientMapTablePlain)->Arg(2)->Arg(8)->Arg(64)->Unit(benchmark::kMicrosecond);

#ifdef VG_HAVE_PIXMAN
void BM_pixmanGradient(benchmark::State& state) {
  const int stops = int(state.range(0));
  const int kind = int(state.range(1));
  std::vector<pixman_gradient_stop_t> st(static_cast<std::size_t>(stops));
  for (int i = 0; i < stops; ++i) {
    const Cardinal c = Cardinal(i * 0x3F1D7B + 0x102030);
    // Positions run from 0 to exactly 1. The divisor needs at least two stops, which the
    // registered counts meet.
    st[std::size_t(i)].x = pixman_double_to_fixed(double(i) / (stops - 1));
    // Multiplying by 257 widens a byte to 16 bits, so 0xFF becomes 0xFFFF. The low byte of c goes
    // to red: stop 0 gets red 0x3030, green 0x2020 and blue 0x1010.
    st[std::size_t(i)].color = {Word((c & 0xFF) * 257), Word(((c >> 8) & 0xFF) * 257),
                                Word(((c >> 16) & 0xFF) * 257), Word((200 + i % 56) * 257)};
  }
  pixman_image_t* src = nullptr;
  const pixman_point_fixed_t p0{pixman_int_to_fixed(1000), pixman_int_to_fixed(1500)};
  const pixman_point_fixed_t p1{pixman_int_to_fixed(3000), pixman_int_to_fixed(2500)};
  if (kind == 0) {
    src = pixman_image_create_linear_gradient(&p0, &p1, st.data(), stops);
  } else if (kind == 1) {
    // Both circles are centred on p0. The outer radius is the distance from p0 to p1, sqrt(2000² +
    // 1000²), about 2236.
    src = pixman_image_create_radial_gradient(&p0, &p0, 0, pixman_int_to_fixed(2236), st.data(),
                                              stops);
  } else {
    src = pixman_image_create_conical_gradient(&p0, 0, st.data(), stops);
  }
  // Without a repeat mode pixman leaves pixels beyond the end stops transparent, which would make
  // much of the picture cheaper to fill.
  pixman_image_set_repeat(src, PIXMAN_REPEAT_NORMAL);
  // Zero-filling touches the pages before timing. The vector owns the pixels and must outlive dst,
  // which only points at them.
  std::vector<std::uint32_t> bits(std::size_t(kSide) * kSide);
  pixman_image_t* dst =
      pixman_image_create_bits(PIXMAN_a8r8g8b8, kSide, kSide, bits.data(), kSide * 4);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kSide, kSide);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(dst);
  pixman_image_unref(src);
  state.SetItemsProcessed(state.iterations() * std::int64_t(kSide) * kSide);
}
BENCHMARK(BM_pixmanGradient)
    ->ArgNames({"stops", "kind"})
    ->ArgsProduct({{2, 8, 64}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);
#endif

}  // namespace
