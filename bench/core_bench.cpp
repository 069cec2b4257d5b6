/*
 * Times mul255 with first operands 0 to 255, the second fixed at 200.
 */
#include <benchmark/benchmark.h>

#include "core/types.h"

namespace {

void BM_Mul255(benchmark::State& state) {
  vg::Cardinal acc = 0;
  for (auto _ : state) {
    for (vg::Cardinal a = 0; a < 256; ++a) acc += vg::mul255(a, 200);
    benchmark::DoNotOptimize(acc);
  }
}
BENCHMARK(BM_Mul255);

}  // namespace
