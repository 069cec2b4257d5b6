// Cosine, sine, arc tangent of a quotient and power of four doubles at a time from glibc's vector
// maths library. Their results lie within a few units in the last place of the scalar functions',
// not always on them: a caller that must give the scalar functions' results checks the roundings
// that follow and takes the scalar functions where the difference could show.
#pragma once

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

namespace vg {

__attribute__((target("avx2"))) __m256d vecCos4(__m256d x);
__attribute__((target("avx2"))) __m256d vecSin4(__m256d x);
__attribute__((target("avx2"))) __m256d vecPow4(__m256d x, __m256d y);
// atan2(y, x) in each lane.
__attribute__((target("avx2"))) __m256d vecAtan2_4(__m256d y, __m256d x);

}  // namespace vg
#endif
