// Copy captions of hostile lists, plain comparison beside the pattern reference: 10,000
// captions of 2,000 bytes, and 20 captions of 60,000 bytes after a 30,000-byte base (the
// patterns took 32 s and 55 s there before the plain form). The ratio is reference / plain.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "layers/copyCaption.h"

namespace {

std::vector<std::string> manyCaptions(const std::string& base, int n, std::size_t len) {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.push_back(base + std::string(len, char('a' + i % 7)));
  return out;
}

template <bool Plain>
void BM_CopyCaption(benchmark::State& state, std::size_t baseLen, int n, std::size_t len) {
  const std::string base(baseLen, 'a');
  const std::vector<std::string> captions = manyCaptions(base, n, len);
  for (auto _ : state) {
    benchmark::DoNotOptimize(Plain ? vg::makeCopyCaption(base, captions)
                                   : vg::makeCopyCaptionRegex(base, captions));
  }
}

void BM_Plain10000x2000(benchmark::State& s) { BM_CopyCaption<true>(s, 100, 10000, 2000); }
void BM_Plain20x60000(benchmark::State& s) { BM_CopyCaption<true>(s, 30000, 20, 60000); }
// The reference on a tenth of the first list; the second one takes it tens of seconds.
void BM_Regex1000x2000(benchmark::State& s) { BM_CopyCaption<false>(s, 100, 1000, 2000); }
void BM_Plain1000x2000(benchmark::State& s) { BM_CopyCaption<true>(s, 100, 1000, 2000); }

}  // namespace

BENCHMARK(BM_Plain10000x2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Plain20x60000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Regex1000x2000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Plain1000x2000)->Unit(benchmark::kMillisecond);
