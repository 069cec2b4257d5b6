/*
 * Computes cosine, sine, power and arctangent on four doubles at once, for x86-64 builds. With GCC
 * each function forwards to a libmvec routine; with Clang eachLane stores the lanes and calls the
 * scalar function on each. All are built for AVX2, so callers must run them only on processors
 * that have it.
 */
#include "filters/vectorMaths.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <cmath>

#if !defined(__clang__)
extern "C" {
// In these vector ABI names d means AVX2, N unmasked, 4 the lanes, and each v one vector argument.
__attribute__((target("avx2"))) __m256d _ZGVdN4v_cos(__m256d);
__attribute__((target("avx2"))) __m256d _ZGVdN4v_sin(__m256d);
__attribute__((target("avx2"))) __m256d _ZGVdN4vv_pow(__m256d, __m256d);
__attribute__((target("avx2"))) __m256d _ZGVdN4vv_atan2(__m256d, __m256d);
}
#endif

namespace vg {

#if defined(__clang__)
namespace {

// Clang passes these vector arguments through memory, while the library takes them in
// registers: a clang build (the sanitizer build) takes the scalar library's value in each lane.
template <class F>
__attribute__((target("avx2"))) __m256d eachLane(__m256d x, __m256d y, F f) {
  // The aligned load and store below fault on addresses that are not multiples of 32.
  alignas(32) double v[4], e[4];
  _mm256_store_pd(v, x);
  _mm256_store_pd(e, y);
  for (int k = 0; k < 4; ++k) v[k] = f(v[k], e[k]);
  return _mm256_load_pd(v);
}

}  // namespace

__attribute__((target("avx2"))) __m256d vecCos4(__m256d x) {
  return eachLane(x, x, [](double a, double) { return std::cos(a); });
}
__attribute__((target("avx2"))) __m256d vecSin4(__m256d x) {
  return eachLane(x, x, [](double a, double) { return std::sin(a); });
}
__attribute__((target("avx2"))) __m256d vecPow4(__m256d x, __m256d y) {
  return eachLane(x, y, [](double a, double b) { return std::pow(a, b); });
}
__attribute__((target("avx2"))) __m256d vecAtan2_4(__m256d y, __m256d x) {
  return eachLane(y, x, [](double a, double b) { return std::atan2(a, b); });
}
#else
__attribute__((target("avx2"))) __m256d vecCos4(__m256d x) { return _ZGVdN4v_cos(x); }
__attribute__((target("avx2"))) __m256d vecSin4(__m256d x) { return _ZGVdN4v_sin(x); }
__attribute__((target("avx2"))) __m256d vecPow4(__m256d x, __m256d y) {
  return _ZGVdN4vv_pow(x, y);
}
// y comes first, as in std::atan2: a lane with y = 1 and x = 0 gives pi / 2.
__attribute__((target("avx2"))) __m256d vecAtan2_4(__m256d y, __m256d x) {
  return _ZGVdN4vv_atan2(y, x);
}
#endif

}  // namespace vg
#endif
