// The seeded render filters on the 4096 x 4096 opaque noise layer, whole selection, beside GEGL
// (threads set to 1) on the same size: plasma beside gegl:plasma, noise (amount 64) beside
// gegl:noise-rgb, diffuse (range 10, plain and radial) beside gegl:noise-spread, clouds and
// rocks (tile 256) beside gegl:perlin-noise, the colour halftone (diameter 8) on one and three
// threads beside gegl:newsprint. Goals: each at least half GEGL's one-thread rate; the halftone
// on three threads at least twice its rate on one.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "filters/filterCore.h"
#include "filters/filterThreads.h"
#include "filters/renderFilters.h"

#include "filterBenchDoc.h"

#if defined(VG_HAVE_GEGL)
#include <gegl.h>
#endif

namespace vg {
namespace {

constexpr Integer kRenderSide = bench::kFilterBenchSide;
constexpr std::int64_t kRenderPixels = std::int64_t(kRenderSide) * kRenderSide;

// Arg: 0 plasma, 1 noise 64, 2 diffuse 10, 3 radial diffuse 10, 4 clouds and rocks (tile 256),
// 5 halftone d 8 on one thread, 6 the same on three.
void BM_Render(benchmark::State& state) {
  bench::FilterBenchDoc doc(false);
  sFltObj4 plasma;
  plasma.data0.all = 12345;
  plasma.data1.w1 = 256;
  plasma.data2.b0 = 1;
  plasma.data2.b1 = 255;
  sFltObj4 noise;
  noise.data0.all = 64;
  noise.data2.all = 99;
  sFltObj4 difuse;
  difuse.data0.all = 10;
  difuse.data2.all = 7;
  sFltObj4 radial = difuse;
  radial.data3.b0 = 1;
  sFltObj6 rock;
  rock.data0.all = Integer(0xFF000000u);
  rock.data1.all = Integer(0xFFFFFFFFu);
  rock.data2.all = 5;
  rock.data3.w0 = 256;
  rock.data3.w1 = 256;
  rock.data4.w0 = 100;
  sFltObj4 halftone;
  halftone.data0.all = 8;
  halftone.data1.all = 18;
  halftone.data2.all = 72;
  struct Run {
    fptrFilter4 k;
    const void* rec;
    Integer len;
  };
  const Run runs[] = {{&kernelPlasma, &plasma, 16},    {&kernelNoise4, &noise, 16},
                      {&kernelDifuse, &difuse, 16},    {&kernelDifuse, &radial, 16},
                      {&kernelRock, &rock, 24},        {&kernelHalftone, &halftone, 16},
                      {&kernelHalftone, &halftone, 16}};
  const Run& r = runs[state.range(0)];
  setFilterProcessorCount(state.range(0) == 6 ? 3 : 1);
  CFlt4Core core(doc.paper.get(), doc.paper->FlowImage(), 0, r.k, false);
  for (auto _ : state) benchmark::DoNotOptimize(core.Filter(r.rec, r.len, nullptr));
  setFilterProcessorCount(0);
  state.SetItemsProcessed(state.iterations() * kRenderPixels);
}
BENCHMARK(BM_Render)->DenseRange(0, 6)->Unit(benchmark::kMillisecond)->UseRealTime();

#if defined(VG_HAVE_GEGL)
// Arg: 0 gegl:plasma, 1 gegl:noise-rgb, 2 gegl:noise-spread (10), 3 gegl:perlin-noise,
// 4 gegl:newsprint (period 8).
void BM_Gegl(benchmark::State& state) {
  static const bool ready = [] {
    gegl_init(nullptr, nullptr);
    g_object_set(gegl_config(), "threads", 1, nullptr);
    return true;
  }();
  (void)ready;
  const Babl* fmt = babl_format("R'G'B'A u8");
  const GeglRectangle rect{0, 0, kRenderSide, kRenderSide};
  const std::size_t n = static_cast<std::size_t>(kRenderPixels);
  std::vector<std::uint32_t> pixels(n), out(n);
  for (Integer y = 0; y < kRenderSide; ++y)
    for (Integer x = 0; x < kRenderSide; ++x)
      pixels[std::size_t(y * kRenderSide + x)] =
          0xFF000000u | Cardinal(x * 2654435761u ^ y * 40503u) >> 8;
  GeglBuffer* buf = gegl_buffer_new(&rect, fmt);
  gegl_buffer_set(buf, &rect, 0, fmt, pixels.data(), GEGL_AUTO_ROWSTRIDE);
  GeglNode* graph = gegl_node_new();
  GeglNode* src =
      gegl_node_new_child(graph, "operation", "gegl:buffer-source", "buffer", buf, nullptr);
  GeglNode* op = nullptr;
  switch (state.range(0)) {
    case 0:
      op = gegl_node_new_child(graph, "operation", "gegl:plasma", "width", kRenderSide, "height",
                               kRenderSide, nullptr);
      break;
    case 1:
      op = gegl_node_new_child(graph, "operation", "gegl:noise-rgb", nullptr);
      break;
    case 2:
      op = gegl_node_new_child(graph, "operation", "gegl:noise-spread", "amount-x", 10, "amount-y",
                               10, nullptr);
      break;
    case 3:
      op = gegl_node_new_child(graph, "operation", "gegl:perlin-noise", nullptr);
      break;
    default:
      op = gegl_node_new_child(graph, "operation", "gegl:newsprint", "period", 8.0, nullptr);
      break;
  }
  if (state.range(0) == 1 || state.range(0) == 2 || state.range(0) == 4) gegl_node_link(src, op);
  Integer seed = 1;
  for (auto _ : state) {
    if (state.range(0) <= 2) gegl_node_set(op, "seed", Integer(seed++), nullptr);
    if (state.range(0) == 3) gegl_node_set(op, "zoff", double(seed++), nullptr);
    if (state.range(0) == 4) gegl_node_set(op, "period", 8.0 + 1e-6 * double(seed++), nullptr);
    gegl_node_blit(op, 1.0, &rect, fmt, out.data(), GEGL_AUTO_ROWSTRIDE, GEGL_BLIT_DEFAULT);
    benchmark::DoNotOptimize(out.data());
  }
  g_object_unref(graph);
  g_object_unref(buf);
  state.SetItemsProcessed(state.iterations() * kRenderPixels);
}
BENCHMARK(BM_Gegl)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

}  // namespace
}  // namespace vg
